// File names against masks: the "Delete" masks (Windows style, letter case ignored, ";" between
// masks) and the copy walk's patterns give what a plain recursive matcher gives, and a list said
// to match every name matches the input's name, while the name it is said to leave out is not
// matched. The input is the name, a NUL byte and the masks.
#include "common/textlines.h"
#include "fuzzcheck.h"
#include "run/filemask.h"

namespace {

// Bounds the reference matchers' work on long inputs; the fast matchers see every input.
constexpr std::size_t MaxCells = 1 << 16;

// The characters of a text as the masks count them, decoded here by value (a sequence is valid
// when its code point needs all its bytes, is no surrogate and is at most U+10FFFF); any other
// byte is a character of its own.
std::vector<std::string_view> referenceCharacters(std::string_view text) {
    std::vector<std::string_view> characters;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = (lead & 0xE0) == 0xC0   ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 1;
        std::uint32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 1 && at + length <= text.size();
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        valid =
            valid && code >= least[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        const std::size_t taken = valid ? length : 1;
        characters.push_back(text.substr(at, taken));
        at += taken;
    }
    return characters;
}

// Memoised "do the characters name[n..] match mask[m..]".
class ReferenceMatcher {
  public:
    ReferenceMatcher(std::string_view name, std::string_view mask)
        : name_(referenceCharacters(name)), mask_(referenceCharacters(mask)),
          memo_((name_.size() + 1) * (mask_.size() + 1), Unknown) {}

    bool matches() { return at(0, 0); }

  private:
    enum : char { Unknown, No, Yes };

    bool at(std::size_t n, std::size_t m) {
        char& known = memo_[n * (mask_.size() + 1) + m];
        if (known == Unknown) {
            known = compute(n, m) ? Yes : No;
        }
        return known == Yes;
    }

    bool compute(std::size_t n, std::size_t m) {
        if (m == mask_.size()) {
            return n == name_.size();
        }
        const bool more = n < name_.size();
        if (mask_[m] == "*") {
            return at(n, m + 1) || (more && at(n + 1, m));
        }
        if (mask_[m] == "?") {
            return more && at(n + 1, m + 1);
        }
        return more && name_[n] == mask_[m] && at(n + 1, m + 1);
    }

    std::vector<std::string_view> name_;
    std::vector<std::string_view> mask_;
    std::vector<char> memo_;
};

bool referenceDeleteMask(std::string_view name, std::string_view mask) {
    if (mask.empty() || mask == "*" || mask == "*.*") {
        return true;
    }
    std::string subject = asciiUpper(name);
    if (subject.find('.') == std::string::npos) {
        subject += '.';
    }
    const std::string upperMask = asciiUpper(mask);
    return ReferenceMatcher(subject, upperMask).matches();
}

bool referenceDeleteMaskList(std::string_view name, std::string_view masks) {
    bool any = false;
    std::size_t start = 0;
    while (start <= masks.size()) {
        const auto end = std::min(masks.find(';', start), masks.size());
        if (end > start) {
            any = true;
            if (referenceDeleteMask(name, masks.substr(start, end - start))) {
                return true;
            }
        }
        start = end + 1;
    }
    return !any;
}

bool referenceWalkMask(std::string_view name, std::string_view mask) {
    if (mask == "*.*") {
        return true;
    }
    return ReferenceMatcher(name, mask).matches();
}

// A name a folder can list: not empty, not "." or "..", no "/" and no NUL.
bool isPossibleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzzBytes(data, size);
    const auto split = input.find('\0');
    const std::string_view name = input.substr(0, split);
    const std::string_view masks =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const bool deleteMatch = MatchesMaskList(name, masks);
    const bool walkMatch = MatchesWalkMask(name, masks);
    const MaskListGap gap = FindNameNoMaskMatches(masks);
    if (gap.name) {
        fuzzCheck(isPossibleName(*gap.name) && !MatchesMaskList(*gap.name, masks),
                  "the name a mask list is said to leave out is a name it does not match");
    } else if (gap.decided && isPossibleName(name)) {
        fuzzCheck(deleteMatch, "a mask list said to match every name matches this one");
    }
    if ((name.size() + 2) * (masks.size() + 1) > MaxCells) {
        return 0;
    }
    fuzzCheck(deleteMatch == referenceDeleteMaskList(name, masks),
              "the Delete mask matcher agrees with the reference matcher");
    fuzzCheck(walkMatch == referenceWalkMask(name, masks),
              "the copy walk's matcher agrees with the reference matcher");
    return 0;
}
