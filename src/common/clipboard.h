#pragma once
#include <string>

// The system clipboard as "Text to Clipboard" items use it.
class TClipboard {
  public:
    // Replaces the clipboard's content with plain text; the text stays there after the
    // program has ended. On failure `error` says why, as a status line.
    bool setText(const std::string& text, std::string& error);
};
