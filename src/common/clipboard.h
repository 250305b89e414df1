#pragma once
#include <string>

// The system clipboard as "Text to Clipboard" items use it.
class TClipboard {
public:
    // Replaces the clipboard's content with plain text. On failure `error` says why.
    bool setText(const std::string& text, std::string& error);
};
