#include "platform/process.h"

#include "platform/files.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/text_win32.h"

#include <windows.h>

namespace platform {

using detail::narrow;
using detail::widen;

// Starting programs is the next step of this layer.
static constexpr const char* StartingPrograms = "Starting programs";

static bool hasProgramExtension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("\\/", dot) != std::string::npos) {
        return false;
    }
    const std::wstring extension = widen(path.substr(dot));
    for (const wchar_t* known : {L".exe", L".com", L".bat", L".cmd"}) {
        if (::CompareStringOrdinal(extension.c_str(), -1, known, -1, TRUE) == CSTR_EQUAL) {
            return true;
        }
    }
    return false;
}

bool isProgramFile(const std::string& path) {
    return isExistingFile(path) && hasProgramExtension(path);
}

std::string findProgram(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    // A name with a folder part is a path; a bare one is looked up as the system does.
    if (name.find_first_of("\\/:") != std::string::npos) {
        const std::string path = absolutePath(name);
        return isProgramFile(path) ? path : std::string();
    }
    const std::wstring wideName = widen(name);
    wchar_t buffer[MAX_PATH];
    const DWORD n = ::SearchPathW(nullptr, wideName.c_str(), L".exe", MAX_PATH, buffer, nullptr);
    if (n == 0 || n >= MAX_PATH) {
        return {};
    }
    const std::string found = narrow(std::wstring_view(buffer, n));
    return isProgramFile(found) ? found : std::string();
}

std::string absolutePath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const std::wstring wide = widen(path);
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    const DWORD n = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    full.resize(n < size ? n : 0);
    return full.empty() ? path : narrow(full);
}

// The child's process handle, which is signalled when it ends. No child is started yet on this
// system (startProcess says so), so none is ever made.
struct ChildProcess::State {
    detail::UniqueHandle process;
};

ChildProcess::ChildProcess() = default;
ChildProcess::~ChildProcess() = default;
ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept = default;

bool ChildProcess::started() const {
    return state_ != nullptr;
}

Waitable ChildProcess::endWaitable() const {
    return state_ != nullptr && state_->process.valid()
               ? Waitable::ofSystemObject(reinterpret_cast<std::intptr_t>(state_->process.get()))
               : Waitable();
}

int ChildProcess::endingSignal() const {
    return 0;
}

std::optional<int> ChildProcess::exitCodeIfEnded() {
    if (state_ == nullptr) {
        return std::nullopt;
    }
    detail::notAvailableYet(StartingPrograms);
}

int ChildProcess::waitForExitCode() {
    detail::notAvailableYet(StartingPrograms);
}

ChildProcess startProcess(const ProcessStart&) {
    detail::notAvailableYet(StartingPrograms);
}

std::optional<int> runProgramAndWait(const std::string&, const std::vector<std::string>&) {
    detail::notAvailableYet(StartingPrograms);
}

} // namespace platform
