#include "platform/clipboardholder.h"

namespace platform {

const char* clipboardHolderName() {
    return "tasklane-clipboard.exe";
}

// The system's clipboard calls are the next step of this layer; until then the item fails with
// a reason the run reports.
ClipboardResult putTextOnClipboard(const std::string&, std::string& detail) {
    detail = "Text to Clipboard is not available on Windows yet";
    return ClipboardResult::Failed;
}

} // namespace platform
