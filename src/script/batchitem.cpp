/*
 * Checks the nine text fields of an item for a CR or LF, stopping at the first field that has one.
 */
#include "script/batchitem.h"

#include "common/textlines.h"

bool holdsLineEnd(const TBatchItem& item) {
    for (const std::string* field :
         {&item.Command, &item.Filename, &item.WorkingDir, &item.Parameter, &item.Priority,
          &item.Max, &item.Min, &item.Delay, &item.Wait}) {
        if (hasLineEnd(*field)) {
            return true;
        }
    }
    return false;
}
