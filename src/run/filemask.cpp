#include "run/filemask.h"

#include "common/textlines.h"
#include "platform/paths.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

std::string_view characterAt(std::string_view text, std::size_t at) {
    return text.substr(at, utf8SequenceLength(text, at));
}

std::vector<std::string_view> charactersOf(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size(); at += characters.back().size()) {
        characters.push_back(characterAt(text, at));
    }
    return characters;
}

std::vector<std::string_view> splitMasks(std::string_view masks) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= masks.size()) {
        const auto end = std::min(masks.find(';', start), masks.size());
        if (end > start) {
            pieces.push_back(masks.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

bool isEveryNameMask(std::string_view mask) {
    return mask.empty() || mask == "*" || mask == "*.*";
}

// What a "Delete" mask is compared with: the name upper-cased, with "." added when it has none.
std::string deleteSubject(std::string_view name) {
    std::string subject = asciiUpper(name);
    if (subject.find('.') == std::string::npos) {
        subject += '.';
    }
    return subject;
}

// How far a text is from being the subject of some name: a subject holds a "." and is neither
// "." nor ".." (no entry is listed under those).
enum Shape : char { Empty, OneDot, TwoDots, OnlyDots, NoDot, Subject };

Shape nextShape(Shape shape, bool dot) {
    if (!dot) {
        return shape == Empty || shape == NoDot ? NoDot : Subject;
    }
    switch (shape) {
    case Empty:
        return OneDot;
    case OneDot:
        return TwoDots;
    case TwoDots:
    case OnlyDots:
        return OnlyDots;
    default:
        return Subject;
    }
}

bool isSubject(Shape shape) {
    return shape == OnlyDots || shape == Subject;
}

// Two characters of a name and a mask, as the system compares names (letter case ignored on
// some systems).
bool sameCharacter(std::string_view a, std::string_view b) {
    return a == b || platform::sameNameCharacter(a, b);
}

// A breadth-first walk over texts, one character at a time, keeping for each mask the set of
// its places the text so far can have reached ("*" stays at its place while it takes
// characters). Characters the masks do not name behave alike, so the walk tries the masks' own
// characters, "." and one other. The first subject no mask has reached the end of is the
// shortest name the list leaves out; when no new state is left, there is none.
class GapSearch {
  public:
    explicit GapSearch(std::string_view masks) {
        for (const auto piece : splitMasks(masks)) {
            upperMasks_.push_back(asciiUpper(piece));
        }
        std::size_t offset = 1; // after the shape
        for (const auto& mask : upperMasks_) {
            masks_.push_back(Mask{charactersOf(mask), offset});
            offset += masks_.back().characters.size() + 1;
        }
        stateSize_ = offset;
        collectAlphabet();
    }

    MaskListGap run() {
        struct Node {
            std::string state;
            std::size_t parent;
            std::string_view character;
        };
        std::vector<Node> nodes{{start(), 0, {}}};
        std::set<std::string> seen{nodes.front().state};
        std::size_t work = 0;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::string state = nodes[i].state;
            if (isSubject(static_cast<Shape>(state[0])) && !anyMaskDone(state)) {
                std::string name;
                for (std::size_t at = i; at != 0; at = nodes[at].parent) {
                    name.insert(0, nodes[at].character);
                }
                return MaskListGap{name, true};
            }
            for (const auto& character : alphabet_) {
                work += stateSize_;
                if (work > WorkLimit) {
                    return MaskListGap{std::nullopt, false};
                }
                std::string next = step(state, character);
                if (seen.insert(next).second) {
                    nodes.push_back(Node{std::move(next), i, character});
                }
            }
        }
        return MaskListGap{std::nullopt, true};
    }

  private:
    struct Mask {
        std::vector<std::string_view> characters;
        std::size_t offset; // of its places in a state
    };

    // Far beyond any list a user writes; a list past it is taken as matching every name.
    static constexpr std::size_t WorkLimit = std::size_t{1} << 20;

    void collectAlphabet() {
        std::set<std::string> named{"."};
        for (const auto& mask : masks_) {
            for (const auto character : mask.characters) {
                // Names holding a stray byte need no trying: the byte is matched wherever a
                // character the masks do not name would be (and, as a text, could join its
                // neighbours into one character).
                const bool strayByte =
                    character.size() == 1 && static_cast<unsigned char>(character[0]) >= 0x80;
                if (character != "*" && character != "?" && character != "/" &&
                    character != std::string_view("\0", 1) && !strayByte) {
                    named.insert(std::string(character));
                }
            }
        }
        for (char32_t code = U'0';; ++code) {
            const bool usable = (code >= U'0' && code <= U'9') || (code >= U'A' && code <= U'Z') ||
                                (code >= 0xC0 && (code < 0xD800 || code > 0xDFFF));
            std::string character;
            appendUtf8(character, code);
            // One that stands for the characters no mask names: not even in another letter case.
            const bool unnamed =
                std::none_of(named.begin(), named.end(), [&](const std::string& other) {
                    return sameCharacter(other, character);
                });
            if (usable && unnamed) {
                named.insert(character);
                break;
            }
        }
        alphabet_.assign(named.begin(), named.end());
    }

    void close(std::string& state, const Mask& mask) const {
        for (std::size_t i = 0; i < mask.characters.size(); ++i) {
            if (state[mask.offset + i] != 0 && mask.characters[i] == "*") {
                state[mask.offset + i + 1] = 1;
            }
        }
    }

    std::string start() const {
        std::string state(stateSize_, '\0');
        state[0] = Empty;
        for (const auto& mask : masks_) {
            state[mask.offset] = 1;
            close(state, mask);
        }
        return state;
    }

    std::string step(const std::string& state, std::string_view character) const {
        std::string next(stateSize_, '\0');
        next[0] = nextShape(static_cast<Shape>(state[0]), character == ".");
        for (const auto& mask : masks_) {
            for (std::size_t i = 0; i < mask.characters.size(); ++i) {
                if (state[mask.offset + i] == 0) {
                    continue;
                }
                const auto wanted = mask.characters[i];
                if (wanted == "*") {
                    next[mask.offset + i] = 1;
                } else if (wanted == "?" || sameCharacter(wanted, character)) {
                    next[mask.offset + i + 1] = 1;
                }
            }
            close(next, mask);
        }
        return next;
    }

    bool anyMaskDone(const std::string& state) const {
        return std::any_of(masks_.begin(), masks_.end(), [&](const Mask& mask) {
            return state[mask.offset + mask.characters.size()] != 0;
        });
    }

    std::vector<std::string> upperMasks_;
    std::vector<Mask> masks_;
    std::vector<std::string> alphabet_;
    std::size_t stateSize_ = 1;
};

} // namespace

bool WildcardMatch(std::string_view name, std::string_view mask) {
    // On a mismatch only the last star takes one character more: an earlier star could not do
    // better, as the last one can take whatever it would.
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        const auto character = characterAt(name, n);
        // A star is tried first: it must not match a "*" in the name as a plain character,
        // which would leave it nothing to fall back on.
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || sameCharacter(characterAt(mask, m), character))) {
            n += character.size();
            m += mask[m] == '?' ? 1 : character.size();
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            starName += characterAt(name, starName).size();
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    return isEveryNameMask(mask) || WildcardMatch(deleteSubject(name), asciiUpper(mask));
}

bool MatchesMaskList(std::string_view name, std::string_view masks) {
    const auto pieces = splitMasks(masks);
    return pieces.empty() || std::any_of(pieces.begin(), pieces.end(), [&](std::string_view mask) {
               return MatchesMask(name, mask);
           });
}

MaskListGap FindNameNoMaskMatches(std::string_view masks) {
    const auto pieces = splitMasks(masks);
    if (pieces.empty() || std::any_of(pieces.begin(), pieces.end(), isEveryNameMask)) {
        return MaskListGap{};
    }
    return GapSearch(masks).run();
}

bool MaskListMatchesEverything(std::string_view masks) {
    return !FindNameNoMaskMatches(masks).name.has_value();
}

bool MatchesWalkMask(std::string_view name, std::string_view mask) {
    return mask == "*.*" || WildcardMatch(name, mask);
}
