#pragma once

struct TBatchItem;

// Runs one item at once, as the editor's "Start item" does: the fields as written (no
// placeholders, no delay, the tick not looked at), no status lines; a failure shows its fixed
// message box. The progress and message settings are switched off while it runs.
void StartItem(const TBatchItem& item);
