#pragma once

struct TBatchItem;

// Runs one item at once, as the editor's "Start item" does: the fields as written (no
// placeholders, no delay, the tick not looked at), no status lines; a failure shows its fixed
// message box. The progress and message settings are switched off while it runs. True when the
// item did its work (a program: when it started). Its lines go into the run's history record.
bool StartItem(const TBatchItem& item);
