#include "run/launcher.h"

#include "common/data.h"
#include "common/eventpump.h"
#include "common/textlines.h"
#include "platform/documentopener.h"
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

LaunchPlan programPlan(const std::string& program, const std::string& target,
                       const std::string& Parameter) {
    LaunchPlan plan;
    plan.program = program;
    plan.arguments.push_back(target);
    // Where programs get one command line they split it themselves: the text goes as written.
    plan.commandLine = platform::runCommandLine(target, Parameter);
    if (!plan.commandLine.empty()) {
        return plan;
    }
    for (auto& word : SplitArguments(Parameter)) {
        plan.arguments.push_back(std::move(word));
    }
    return plan;
}

// What the desktop's opener is given for a target: an existing path made absolute (the opener
// starts in the working folder, and a name starting with "-" must not be read as an option), or
// an address as it is. Nothing for a target that is neither.
std::string documentOf(const std::string& target) {
    if (!target.empty() && platform::pathExists(target)) {
        return platform::absolutePath(target);
    }
    return isAddress(target) ? target : std::string();
}

// Documents, folders and addresses go to the desktop's opener, which picks the application.
// A target that is neither an existing path nor an address has nothing to open. The opener
// takes one argument only, so the Parameter has no place here, nor has the priority.
LaunchPlan openerPlan(const std::string& target) {
    LaunchPlan plan;
    plan.desktopOpener = true;
    // A shell that finds names itself gets the target as written, whatever it names.
    if (platform::shellOpensNames()) {
        if (!target.empty()) {
            plan.throughShell = true;
            plan.arguments.push_back(target);
        }
        return plan;
    }
    const std::string document = documentOf(target);
    if (document.empty()) {
        return plan;
    }
    // Without an opener the plan keeps its arguments and starts nothing.
    platform::OpenerCommand command = platform::openerCommand(document);
    plan.program = std::move(command.program);
    plan.arguments = std::move(command.arguments);
    return plan;
}

platform::ChildProcess start(const LaunchPlan& plan, const std::string& WorkingDir,
                             const std::string& Parameter, const std::string& Priority,
                             platform::WindowState state) {
    if (!plan.startsSomething()) {
        return {};
    }
    if (plan.throughShell) {
        return platform::openWithShell({plan.arguments.back(), Parameter, WorkingDir, state});
    }
    platform::ProcessStart start;
    start.program = plan.program;
    start.arguments = plan.arguments;
    start.commandLine = plan.commandLine;
    start.workingDir = WorkingDir;
    start.priority =
        plan.desktopOpener ? platform::ProcessPriority::Normal : priorityClass(Priority);
    start.windowState = state;
    return platform::startProcess(start);
}

// Sleeps until the process ends or the run is stopped or the editor closes; the windows stay
// alive meanwhile. A stopped wait leaves the program running.
int waitForEnd(platform::ChildProcess& child) {
    const auto stop = [] { return StopRequested.load() || Closing.load(); };
    const platform::Waitable end = child.endWaitable();
    if (end.valid()) {
        const bool ended = Pump != nullptr ? Pump->waitSignalled(end, stop)
                                           : platform::waitSignalledOrStop(end, stop);
        if (!ended) {
            return child.exitCodeIfEnded().value_or(StillActive);
        }
    }
    return child.waitForExitCode();
}

} // namespace

LaunchPlan PlanLaunch(const std::string& FileName, const std::string& Parameter) {
    const std::string target = trimControl(FileName);
    const std::string program = platform::findProgram(target);
    return program.empty() ? openerPlan(target) : programPlan(program, target, Parameter);
}

LaunchResult Launch(const std::string& FileName, const std::string& WorkingDir,
                    const std::string& Parameter, const std::string& Priority, bool Max, bool Min,
                    bool Wait) {
    const LaunchPlan plan = PlanLaunch(FileName, Parameter);
    platform::ChildProcess child =
        start(plan, WorkingDir, Parameter, Priority, windowState(Max, Min));
    if (!child.started()) {
        return {};
    }
    if (Wait) {
        const int result = waitForEnd(child);
        // A stopped wait for an opened document counts as a failure ("Run Error!"); a started
        // program reports that it still runs.
        return {plan.desktopOpener && result == StillActive ? -1 : result, child.endingSignal()};
    }
    return {child.exitCodeIfEnded().value_or(StillActive)};
}

int LaunchProgram(const std::string& FileName, const std::string& WorkingDir,
                  const std::string& Parameter, const std::string& Priority, bool Max, bool Min,
                  bool Wait) {
    return Launch(FileName, WorkingDir, Parameter, Priority, Max, Min, Wait).code;
}

bool OpenWithDesktop(const std::string& target) {
    const std::string document = documentOf(trimControl(target));
    return !document.empty() && platform::openWithDesktop(document);
}
