// The program's command line: the input is its arguments, separated by NUL bytes (as the system
// passes them, none can hold one).
#include "common/textlines.h"
#include "fuzzcheck.h"
#include "platform/files.h"
#include "startup/commandline.h"

namespace {

// Compares everything but the argument list: that list holds every word, so it differs whenever
// later arguments are cut off.
bool sameResult(const CommandLine& a, const CommandLine& b) {
    return a.mode == b.mode && a.scriptPath == b.scriptPath &&
           a.scriptNotFound == b.scriptNotFound && a.exitStatus == b.exitStatus;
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
    // A leading "--exit-status" is taken off; the rest is read as without it.
    const bool exitStatus = asciiUpper(arguments[0]) == "--EXIT-STATUS";
    const std::vector<std::string> words(arguments.begin() + (exitStatus ? 1 : 0), arguments.end());
    fuzzCheck(line.exitStatus == exitStatus && line.arguments == words,
              "only a leading --exit-status is taken off the arguments");
    if (words.empty()) {
        fuzzCheck(line.mode == StartMode::Normal && line.scriptPath.empty(),
                  "no arguments open the editor with nothing");
        return 0;
    }
    // Arguments after the script are the values of %1%, %2%, ... only.
    const std::vector<std::string> firstTwo(
        arguments.begin(),
        arguments.begin() + std::min<std::size_t>((exitStatus ? 3 : 2), arguments.size()));
    // Parsing the shortened list must give the same mode, script and status flags.
    fuzzCheck(sameResult(ParseCommandLine(firstTwo), line),
              "arguments after the second change nothing");

    // Upper-cased once, so "-h" and "-H" are both compared against "-H".
    const std::string word = asciiUpper(words[0]);
    if (word == "--HELP" || word == "-H") {
        fuzzCheck(line.mode == StartMode::Help, "--help and -h print the usage");
    }
    if (line.mode == StartMode::Help || line.mode == StartMode::Version) {
        fuzzCheck(line.scriptPath.empty() && !line.scriptNotFound,
                  "help and version name no script");
    }
    // The script may only come from the first word or, after a mode word, the second one.
    fuzzCheck(line.scriptPath.empty() || line.scriptPath == words[0] ||
                  (words.size() > 1 && line.scriptPath == words[1]),
              "the script is the first or second argument");
    const bool readsScript = line.mode == StartMode::Execute || line.mode == StartMode::DryRun;
    // Edit always needs an existing file; Execute and DryRun need one unless they reported it
    // missing, a case checked below.
    if (line.mode == StartMode::Edit || (readsScript && !line.scriptNotFound)) {
        fuzzCheck(!line.scriptNotFound && platform::isExistingFile(line.scriptPath),
                  "a script to open or run exists");
    }
    if (line.scriptNotFound) {
        fuzzCheck(!platform::isExistingFile(line.scriptPath),
                  "a script reported missing does not exist");
    }
    return 0;
}
