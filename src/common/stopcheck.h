#pragma once

// Long work inside an item (the files of a copy, the blocks of a large file, the entries of a
// deletion, the folders of MakeDir) asks this between its steps. It keeps the windows alive,
// handling their pending events every few milliseconds, so status lines show, the window
// repaints and the stop button and the close box answer while the item works; and it says
// whether the run is to stop (StopRequested). The same call serves headless runs, where there
// are no events to handle.
bool StopCheck();
