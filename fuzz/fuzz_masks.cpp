// File names against masks: the "Delete" masks (Windows style, letter case ignored, ";" between
// masks) and the copy walk's shell patterns give what a plain recursive matcher gives. The input
// is the name, a NUL byte and the masks.
#include "common/textlines.h"
#include "fuzzcheck.h"
#include "run/copyengine.h"
#include "run/fileoperations.h"

#include <functional>

namespace {

// Bounds the reference matchers' work on long inputs; the fast matchers see every input.
constexpr std::size_t MaxCells = 1 << 16;

// Memoised "does name[n..] match mask[m..]", where "?" and a step of "*" take `step(n)` bytes.
class ReferenceMatcher {
  public:
    ReferenceMatcher(std::string_view name, std::string_view mask,
                     std::function<std::size_t(std::size_t)> step)
        : name_(name), mask_(mask), step_(std::move(step)),
          memo_((name.size() + 1) * (mask.size() + 1), Unknown) {}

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
        switch (mask_[m]) {
        case '*':
            return at(n, m + 1) || (more && at(n + step_(n), m));
        case '?':
            return more && at(n + step_(n), m + 1);
        default:
            return more && name_[n] == mask_[m] && at(n + 1, m + 1);
        }
    }

    std::string_view name_;
    std::string_view mask_;
    std::function<std::size_t(std::size_t)> step_;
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
    return ReferenceMatcher(subject, upperMask, [](std::size_t) { return 1; }).matches();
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
    return ReferenceMatcher(name, mask,
                            [name](std::size_t n) { return utf8SequenceLength(name, n); })
        .matches();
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
    MaskListMatchesEverything(masks);
    if ((name.size() + 2) * (masks.size() + 1) > MaxCells) {
        return 0;
    }
    fuzzCheck(deleteMatch == referenceDeleteMaskList(name, masks),
              "the Delete mask matcher agrees with the reference matcher");
    fuzzCheck(walkMatch == referenceWalkMask(name, masks),
              "the copy walk's matcher agrees with the reference matcher");
    return 0;
}
