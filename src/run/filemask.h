#pragma once
#include <optional>
#include <string>
#include <string_view>

// The one wildcard rule of the program, for "Copy", "Delete" and their preview: "*" matches any
// run of characters (none included), "?" exactly one character, every other character itself.
// A character is a valid UTF-8 sequence; a byte that starts none (a stray continuation byte, a
// cut or over-long sequence, bytes of another encoding) is a character of its own, so "?" takes
// one such byte. Characters compare as the system compares names: byte for byte, letter case
// included, on Linux; letter case ignored on Windows.
bool WildcardMatch(std::string_view name, std::string_view mask);

// "Delete" masks: ASCII letter case ignored (and any letter case where the system ignores it), a
// name without "." matched as if it ended in "." (so "*." takes names without extension); an empty
// mask, "*" and "*.*" match every name.
bool MatchesMask(std::string_view name, std::string_view mask);
// True when one of the ";"-separated masks matches (an empty list matches every name).
bool MatchesMaskList(std::string_view name, std::string_view masks);

// What the search for a name that no mask of a "Delete" list matches found.
struct MaskListGap {
    // The shortest name (of valid UTF-8) that no mask matches; none when every name matches.
    std::optional<std::string> name;
    // False when the list was too intricate to search within a fixed amount of work.
    bool decided = true;
};
// Looks for a name the masks leave out, by following the masks over every name at once (the
// names differ only in which of the masks' own characters they hold), not by trying samples.
MaskListGap FindNameNoMaskMatches(std::string_view masks);
// True when the mask list matches every possible name, and when that could not be decided:
// the root folder's refusal rests on it and errs on the side of refusing.
bool MaskListMatchesEverything(std::string_view masks);

// The walk of a masked "Copy": WildcardMatch, letter case as the system compares names; "*.*"
// stays every name, as scripts use it.
bool MatchesWalkMask(std::string_view name, std::string_view mask);
