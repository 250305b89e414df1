// Placeholder expansion of item fields: the input is the field's text, then the command-line
// arguments, each after a NUL byte. A text without "%" holds no placeholder and comes out as it
// went in (the runner's trimming aside).
#include "common/data.h"
#include "common/textlines.h"
#include "fuzzcheck.h"
#include "script/placeholders.h"
#include "settings/registry.h"

namespace {

std::string_view trimmedReference(std::string_view text) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ProgramFilesDir = "/opt/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto pieces = splitAtNul(fuzzBytes(data, size));
    const std::string text = pieces.empty() ? std::string() : pieces.front();
    // As the command line gives them: the switch and the script come first.
    std::vector<std::string> arguments{"-execute", "job.tln"};
    arguments.insert(arguments.end(), pieces.begin() + (pieces.empty() ? 0 : 1), pieces.end());
    CommandLineArgs = arguments;
    platform::LocalTime now;
    now.year = 2024;
    now.month = 3;
    now.day = 5;
    now.hour = 9;
    now.minute = 7;
    now.second = 3;
    now.shortMonthName = "Mar";
    now.shortDayName = "Tue";

    const std::string placeholders = ExpandPlaceholders(text);
    const std::string fixed = expandPlaceholdersAt(text, now, arguments);
    const std::string environment = ExpandEnvironment(placeholders);
    if (text.find('%') != std::string::npos) {
        return 0;
    }
    fuzzCheck(placeholders == text, "ExpandPlaceholders leaves a text without % unchanged");
    fuzzCheck(fixed == text, "expandPlaceholdersAt leaves a text without % unchanged");
    fuzzCheck(expandEnvironmentVariables(text) == text,
              "environment expansion leaves a text without % unchanged");
    fuzzCheck(environment == trimmedReference(text),
              "ExpandEnvironment only trims a text without %");
    return 0;
}
