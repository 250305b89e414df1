#pragma once
#include <QString>

#include <string>
#include <string_view>

// The one conversion between the program's text (bytes, UTF-8 where they are valid) and Qt's.
// It loses nothing: each byte that is not part of a valid UTF-8 character (a name in another
// code page, a cut character) is shown as one character of a private-use block, which converts
// back to that very byte. Valid UTF-8 that encodes one of those characters itself is shown byte
// by byte in the same way, so every text of bytes comes back unchanged.
QString qtText(std::string_view bytes);
std::string textBytes(const QString& text);
