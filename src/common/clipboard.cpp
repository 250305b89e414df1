#include "common/clipboard.h"

bool TClipboard::setText(const std::string&, std::string& error) {
    error = "Clipboard not available";
    return false;
}
