#include "run/processkill.h"

#include "common/data.h"
#include "common/messagesink.h"
#include "common/textlines.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/systemerror.h"
#include "run/windowutils.h"

#include <functional>
#include <stdexcept>

void EnumerateProcesses(TProcessList& List, bool FullPath) {
    std::vector<platform::ProcessEntry> processes;
    if (!platform::listProcesses(processes, FullPath)) {
        throw std::runtime_error(std::string("The process list cannot be read: ") +
                                 platform::errorText(platform::lastError()));
    }
    for (platform::ProcessEntry& process : processes) {
        List.push_back({std::move(process.name), process.pid});
    }
}

void TProcesses::GetInfo() {
    List.clear();
    try {
        EnumerateProcesses(List, true);
    } catch (const std::exception& error) {
        if (Messages != nullptr) {
            Messages->showError(error.what());
        }
    }
}

std::int64_t TProcesses::GetProcessID(const std::string& Name) const {
    for (const TProcessEntry& entry : List) {
        if (equalsIgnoreAsciiCase(entry.Name, Name)) {
            return entry.ID;
        }
    }
    return -1;
}

std::int64_t TProcesses::GetProcessIDAt(int Index) const {
    if (Index < 0 || Index >= ProcessCount()) {
        return -1;
    }
    return List[static_cast<std::size_t>(Index)].ID;
}

std::string TProcesses::GetProcessName(int Index) const {
    if (Index < 0 || Index >= ProcessCount()) {
        return {};
    }
    return List[static_cast<std::size_t>(Index)].Name;
}

namespace {

// Offers each running process whose file name is Name (ASCII case ignored) to `act`, in list
// order, until one is acted on. Each is held open first and checked to still be the program that
// was listed, so a process that ended and left its id to another is never touched.
bool ActOnFirstMatch(const std::string& Name,
                     const std::function<bool(const platform::ProcessRef&)>& act) {
    if (Name.empty()) {
        return false;
    }
    std::vector<platform::ProcessEntry> candidates;
    if (!MatchingProcesses(Name, candidates)) {
        if (Messages != nullptr) {
            Messages->showError(std::string("The process list cannot be read: ") +
                                platform::errorText(platform::lastError()));
        }
        return false;
    }
    for (const platform::ProcessEntry& candidate : candidates) {
        // Each entry's own id: two instances of one program share a name, and the second must
        // still be reachable when the first may not be signalled.
        const auto process = platform::ProcessRef::open(candidate.pid);
        if (!process.isOpen() || process.name() != candidate.name) {
            continue;
        }
        if (act(process)) {
            return true;
        }
    }
    return false;
}

bool CloseOrTerminate(const platform::ProcessRef& process) {
    const TWindowList windows;
    const TMainWindowInfo main = FindMainWindow(process.pid(), &windows);
    if (main.Found && windows.Session().requestClose(main.Handle)) {
        return true;
    }
    // Without a window to close, the system's polite request to end is the close request.
    return process.terminate() == platform::ProcessRequest::Delivered;
}

} // namespace

bool MatchingProcesses(const std::string& Name, std::vector<platform::ProcessEntry>& out) {
    out.clear();
    if (Name.empty()) {
        return true;
    }
    // Only the processes of that name are listed: looking at every one costs a call each.
    if (!platform::listProcessesNamed(Name, out)) {
        return false;
    }
    // The running program is never its own match: ending it would lose the rest of the batch.
    const std::uint32_t self = platform::currentProcessId();
    std::erase_if(out, [self](const platform::ProcessEntry& entry) { return entry.pid == self; });
    return true;
}

bool KillProcess(const std::string& Name) {
    return ActOnFirstMatch(Name, [](const platform::ProcessRef& process) {
        return process.kill() == platform::ProcessRequest::Delivered;
    });
}

bool EndProcess(const std::string& Name) {
    return ActOnFirstMatch(Name, CloseOrTerminate);
}

std::string ProcessFileName(const std::string& path) {
    const std::string folder = platform::folderPart(path);
    return !folder.empty() && platform::isDirectory(folder) ? platform::filePart(path) : path;
}
