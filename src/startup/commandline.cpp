/*
 * Turns the argument list into a CommandLine, maps a run's outcome to an exit code, and builds the
 * --help and --version texts. ParseCommandLine runs first; its mode decides through PrintsOnly
 * whether a start only prints, and RunExitCode later reads its exitStatus and scriptNotFound
 * flags. Switches are compared after asciiUpper, so letter case never matters, except for
 * NoticeSwitch, which must match exactly.
 */
#include "startup/commandline.h"

#include "common/textlines.h"
#include "platform/files.h"
#include "run/failurenotice.h"
#include "settings/versioninfo.h"

namespace {

bool isExitStatusSwitch(const std::string& word) {
    // A whole-word comparison: a longer word that merely starts with "--exit-status" does not
    // count.
    return asciiUpper(word) == "--EXIT-STATUS";
}

constexpr std::size_t DefaultHistoryRuns = 10;

// A whole number from 1 up, else 0.
std::size_t positiveNumber(const std::string& text) {
    const auto value = parseInt32(text);
    // Values that parseInt32 rejects, zero and negatives all give 0, which callers treat as a
    // missing count: "3" gives 3, while "0", "-2" and "x" give 0.
    return value && *value > 0 ? static_cast<std::size_t>(*value) : 0;
}

} // namespace

CommandLine ParseCommandLine(std::vector<std::string> arguments) {
    CommandLine result;
    // Only the first argument is checked; a later "--exit-status" stays an ordinary argument.
    result.exitStatus = !arguments.empty() && isExitStatusSwitch(arguments.front());
    if (result.exitStatus) {
        arguments.erase(arguments.begin());
    }
    // Stored after the switch is removed, so the kept list never starts with it.
    result.arguments = arguments;
    if (arguments.empty()) {
        return result;
    }
    const std::string& first = arguments[0];
    // An empty second word stands for a missing one in every branch below.
    const std::string second = arguments.size() > 1 ? arguments[1] : std::string();
    const std::string word = asciiUpper(first);
    // Checked before any file test, so a file named "--help" in the current folder is not run by
    // this word.
    if (word == "--HELP" || word == "-H") {
        result.mode = StartMode::Help;
        return result;
    }
    if (word == "--VERSION") {
        result.mode = StartMode::Version;
        return result;
    }
    if (word == "--HISTORY") {
        result.mode = StartMode::History;
        if (asciiUpper(second) == "--SHOW") {
            // Example: "--history --show 3" gives historyShow 3 and leaves historyRuns 0;
            // "--history --show" with no K leaves both at 0.
            result.historyShow = arguments.size() > 2 ? positiveNumber(arguments[2]) : 0;
        } else {
            // "--history" alone gives 10, "--history 5" gives 5, and "--history all" gives 0.
            result.historyRuns = second.empty() ? DefaultHistoryRuns : positiveNumber(second);
        }
        return result;
    }
    if (first == NoticeSwitch) {
        result.mode = StartMode::Notice;
        return result;
    }
    if (word == "--DRY-RUN") {
        result.mode = StartMode::DryRun;
        result.scriptPath = second;
        // The mode stays DryRun even when the file is missing, so the start still only prints and
        // this flag reports the missing script.
        result.scriptNotFound = !platform::isExistingFile(second);
        return result;
    }
    // An existing file wins over "-execute" and "-edit": a file actually named "-edit" is run.
    if (platform::isExistingFile(first)) {
        result.mode = StartMode::Execute;
        result.scriptPath = first;
        return result;
    }
    // With the switch the command line is a run: a bare path that names no file is a script
    // that cannot be found, display or not, not a start of the editor.
    if (result.exitStatus && !first.starts_with('-')) {
        result.mode = StartMode::Execute;
        result.scriptPath = first;
        result.scriptNotFound = true;
        return result;
    }
    if (word == "-EXECUTE") {
        result.mode = StartMode::Execute;
        result.scriptPath = second;
        result.scriptNotFound = !platform::isExistingFile(second);
    } else if (word == "-EDIT") {
        result.scriptPath = second;
        result.scriptNotFound = !platform::isExistingFile(second);
        // A missing -edit script falls back to a plain editor start, while scriptNotFound still
        // carries the notice.
        result.mode = result.scriptNotFound ? StartMode::Normal : StartMode::Edit;
    }
    // An unknown switch, or a missing file without the opt-in switch, ends here as a Normal start.
    return result;
}

int RunExitCode(const CommandLine& commandLine, RunOutcome outcome) {
    // Without the opt-in switch every run exits 0, even one that failed or found no script.
    if (!commandLine.exitStatus) {
        return 0;
    }
    // Tested before the outcome, so a missing script gives 2 whatever outcome the caller passes.
    if (commandLine.scriptNotFound) {
        return 2;
    }
    switch (outcome) {
    case RunOutcome::Succeeded:
        return 0;
    case RunOutcome::ItemFailed:
    case RunOutcome::Stopped:
        return 1;
    case RunOutcome::NotLoaded:
        return 2;
    }
    // Reached only for a value outside the listed enumerators, which counts as a failure.
    return 1;
}

bool PrintsOnly(StartMode mode) {
    // Notice is not listed: the failure-notice helper goes on to show a window.
    return mode == StartMode::Help || mode == StartMode::Version || mode == StartMode::DryRun ||
           mode == StartMode::History;
}

std::string UsageText(const std::string& helpFolder) {
    std::string text =
        "Usage: tasklane [--exit-status] [script.tln | -execute script.tln [args...] |\n"
        "                 -edit script.tln | --dry-run script.tln [args...]]\n"
        "\n"
        "  tasklane                                 opens the editor (needs a display)\n"
        "  tasklane script.tln                      runs the script\n"
        "  tasklane -execute script.tln [args...]   runs the script with arguments\n"
        "  tasklane -edit script.tln                opens the script in the editor\n"
        "  tasklane --dry-run script.tln [args...]  prints what each item would do now, with\n"
        "                                           its fields filled in; changes nothing\n"
        "  tasklane --history [N]                   lists the last N runs (10), newest first\n"
        "  tasklane --history --show K              prints run K of that list, whole\n"
        "  tasklane --help, -h                      prints this text\n"
        "  tasklane --version                       prints the version\n"
        "  tasklane --exit-status <a run as above>  tells in the exit code how the run ended\n"
        "\n"
        "Switches may be written in any letter case. The exit code is 0; with --exit-status\n"
        "first, a run exits 1 when an item failed or the run was stopped, and 2 when the\n"
        "script could not be found or loaded. Without a display a run prints its status\n"
        "lines on standard output, and Ctrl+C stops it. Every run is recorded in the run\n"
        "history (~/.local/state/tasklane/history; KeepHistory=0 in Tasklane.ini stops it).\n"
        "\n"
        "Placeholders in items: %yyyy% %yy% %mm% %mmm% %ddd% %dd% %hh% %nn% %ss% (date and\n"
        "time), %1% %2% ... (the arguments after the script), %programfiles% (/opt/) and\n"
        "%NAME% (the environment variable NAME).\n"
        "\n";
    // helpFolder is expected to end with a separator, as HelpFolder returns it, so the contents
    // page name is appended directly.
    text += helpFolder.empty() ? std::string("Help pages: not installed.\n")
                               : "Help pages: " + helpFolder + "index.html\n";
    return text;
}

std::string VersionText() {
    return VersionInfo.ProductName + " " + VersionInfo.FileVersion + "\n";
}
