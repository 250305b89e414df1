#include "script/batchdocument.h"

#include "common/data.h"
#include "script/scriptfile.h"
#include "settings/config.h"

void BatchDocument::LoadBatchFile() {
    switch (readScriptFile(CurrentFile, items)) {
    case ScriptLoadResult::Loaded:
        Config.Modified = false;
        return;
    case ScriptLoadResult::Unreadable:
        data_ShowError(1);
        break;
    case ScriptLoadResult::NotAScript:
        data_ShowError(2);
        break;
    }
    CurrentFile.clear();
}

bool BatchDocument::SaveBatchFile() {
    CurrentFile = withScriptExtension(CurrentFile);
    if (writeScriptFile(CurrentFile, items) != 0) {
        data_ShowError(3);
        return false;
    }
    Config.Modified = false;
    return true;
}
