/*
 * Puts text on the clipboard through the platform layer and turns its result into a status line in
 * `error`; only Done returns true.
 */
#include "common/clipboard.h"

#include "platform/clipboardholder.h"

bool TClipboard::setText(const std::string& text, std::string& error) {
    std::string detail;
    switch (platform::putTextOnClipboard(text, detail)) {
    case platform::ClipboardResult::Done:
        return true;
    case platform::ClipboardResult::NoDisplay:
        error = "Clipboard Error - no display!";
        return false;
    case platform::ClipboardResult::HolderMissing:
        error = std::string("Clipboard Error - ") + platform::clipboardHolderName() +
                " is missing beside the program!";
        return false;
    case platform::ClipboardResult::ToolMissing:
    case platform::ClipboardResult::Failed:
        break;
    }
    // A missing tool and a plain failure both report the platform's own detail text.
    error = "Clipboard Error - " + detail + "!";
    return false;
}
