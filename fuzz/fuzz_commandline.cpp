// The program's command line: the input is its arguments, separated by NUL bytes (as the system
// passes them, none can hold one).
#include "common/textlines.h"
#include "fuzzcheck.h"
#include "platform/files.h"
#include "startup/commandline.h"

namespace {

bool sameResult(const CommandLine& a, const CommandLine& b) {
    return a.mode == b.mode && a.scriptPath == b.scriptPath && a.scriptNotFound == b.scriptNotFound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto arguments = splitAtNul(fuzzBytes(data, size));
    const CommandLine line = ParseCommandLine(arguments);
    if (arguments.empty()) {
        fuzzCheck(line.mode == StartMode::Normal && line.scriptPath.empty(),
                  "no arguments open the editor with nothing");
        return 0;
    }
    // Arguments after the script are the values of %1%, %2%, ... only.
    const std::vector<std::string> firstTwo(
        arguments.begin(), arguments.begin() + std::min<std::size_t>(2, arguments.size()));
    fuzzCheck(sameResult(ParseCommandLine(firstTwo), line),
              "arguments after the second change nothing");

    const std::string word = asciiUpper(arguments[0]);
    if (word == "--HELP" || word == "-H") {
        fuzzCheck(line.mode == StartMode::Help, "--help and -h print the usage");
    }
    if (PrintsOnly(line.mode)) {
        fuzzCheck(line.scriptPath.empty() && !line.scriptNotFound,
                  "help and version name no script");
    }
    fuzzCheck(line.scriptPath.empty() || line.scriptPath == arguments[0] ||
                  (arguments.size() > 1 && line.scriptPath == arguments[1]),
              "the script is the first or second argument");
    if (line.mode == StartMode::Edit || (line.mode == StartMode::Execute && !line.scriptNotFound)) {
        fuzzCheck(!line.scriptNotFound && platform::isExistingFile(line.scriptPath),
                  "a script to open or run exists");
    }
    if (line.scriptNotFound) {
        fuzzCheck(!platform::isExistingFile(line.scriptPath),
                  "a script reported missing does not exist");
    }
    return 0;
}
