#include "run/launcher.h"

#include "common/data.h"
#include "common/eventpump.h"
#include "common/textlines.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/wait.h"
#include "run/argumentsplitter.h"

#include <cctype>
#include <string_view>

namespace {

// Exact, case-sensitive words; anything else ("high" included) keeps the normal priority.
platform::ProcessPriority priorityClass(const std::string& word) {
    if (word == "Idle") {
        return platform::ProcessPriority::Idle;
    }
    if (word == "High") {
        return platform::ProcessPriority::High;
    }
    if (word == "RealTime") {
        return platform::ProcessPriority::RealTime;
    }
    return platform::ProcessPriority::Normal;
}

// Max wins when both are set.
platform::WindowState windowState(bool Max, bool Min) {
    if (Max) {
        return platform::WindowState::Maximized;
    }
    return Min ? platform::WindowState::Minimized : platform::WindowState::Default;
}

// "scheme:rest" as in http://..., mailto:... A one-letter scheme is not taken, so that
// drive-letter names written for another system stay plain names.
bool isAddress(const std::string& target) {
    const auto colon = target.find(':');
    if (colon == std::string::npos || colon < 2 ||
        !std::isalpha(static_cast<unsigned char>(target[0]))) {
        return false;
    }
    for (std::size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(target[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

platform::ChildProcess startProgram(const std::string& program, const std::string& target,
                                    const std::string& WorkingDir, const std::string& Parameter,
                                    const std::string& Priority, platform::WindowState state) {
    platform::ProcessStart start;
    start.program = program;
    start.arguments.push_back(target);
    for (auto& word : SplitArguments(Parameter)) {
        start.arguments.push_back(std::move(word));
    }
    start.workingDir = WorkingDir;
    start.priority = priorityClass(Priority);
    start.windowState = state;
    return platform::startProcess(start);
}

// Documents, folders and addresses go to the desktop's opener, which picks the application.
// A target that is neither an existing path nor an address has nothing to open. The opener
// takes one argument only, so the Parameter has no place here, nor has the priority.
platform::ChildProcess openWithDesktop(const std::string& target, const std::string& WorkingDir,
                                       platform::WindowState state) {
    std::string document;
    if (!target.empty() && platform::pathExists(target)) {
        // Absolute: the opener starts in the working folder, and a name starting with "-"
        // must not be read as an option.
        document = platform::absolutePath(target);
    } else if (isAddress(target)) {
        document = target;
    } else {
        return {};
    }
    platform::ProcessStart start;
    start.program = platform::findProgram("xdg-open");
    if (start.program.empty()) {
        return {};
    }
    start.arguments = {"xdg-open", document};
    start.workingDir = WorkingDir;
    start.windowState = state;
    return platform::startProcess(start);
}

// Sleeps until the process ends or the run is stopped or the editor closes; the windows stay
// alive meanwhile. A stopped wait leaves the program running.
int waitForEnd(platform::ChildProcess& child) {
    const auto stop = [] { return StopRequested.load() || Closing.load(); };
    const int fd = child.endFd();
    if (fd >= 0) {
        const bool ended =
            Pump != nullptr ? Pump->waitReadable(fd, stop) : platform::waitReadableOrStop(fd, stop);
        if (!ended) {
            return child.exitCodeIfEnded().value_or(StillActive);
        }
    }
    return child.waitForExitCode();
}

} // namespace

int LaunchProgram(const std::string& FileName, const std::string& WorkingDir,
                  const std::string& Parameter, const std::string& Priority, bool Max, bool Min,
                  bool Wait) {
    const std::string target = trimControl(FileName);
    const auto state = windowState(Max, Min);
    const std::string program = platform::findProgram(target);
    const bool opened = program.empty();
    platform::ChildProcess child =
        !opened ? startProgram(program, target, WorkingDir, Parameter, Priority, state)
                : openWithDesktop(target, WorkingDir, state);
    if (!child.started()) {
        return -1;
    }
    if (Wait) {
        const int result = waitForEnd(child);
        // A stopped wait for an opened document counts as a failure ("Run Error!"); a started
        // program reports that it still runs.
        return opened && result == StillActive ? -1 : result;
    }
    return child.exitCodeIfEnded().value_or(StillActive);
}

bool OpenWithDesktop(const std::string& target) {
    return openWithDesktop(trimControl(target), std::string(), windowState(false, false)).started();
}
