#pragma once
#include "script/batchitem.h"

#include <string>

// The batch being edited or run, apart from any window: its items and the file they came from.
class BatchDocument {
  public:
    TBatch items;
    std::string CurrentFile;

    // Replaces the items with those of CurrentFile. On failure shows error 1 or 2, clears
    // CurrentFile and keeps the items; callers tell success by CurrentFile being non-empty.
    void LoadBatchFile();
    // Writes the items to CurrentFile (".tln" added to a name without extension). On failure
    // shows error 3 and returns false; the items and CurrentFile stay.
    bool SaveBatchFile();
};
