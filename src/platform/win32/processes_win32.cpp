#include "platform/processes.h"

#include "platform/win32/text_win32.h"

#include <windows.h>

namespace platform {

// The process list and the requests to processes are the next step of this layer.
static constexpr const char* ProcessList = "The process list";
static constexpr const char* ProcessRequests = "Ending or killing a process";

bool listProcesses(std::vector<ProcessEntry>&, bool) {
    detail::notAvailableYet(ProcessList);
}

bool listProcessesNamed(const std::string&, std::vector<ProcessEntry>&) {
    detail::notAvailableYet(ProcessList);
}

std::uint32_t currentProcessId() {
    return ::GetCurrentProcessId();
}

// Never open yet, so there is nothing to close.
ProcessRef::~ProcessRef() = default;
ProcessRef::ProcessRef(ProcessRef&& other) noexcept : handle_(other.handle_), pid_(other.pid_) {
    other.handle_ = -1;
}
ProcessRef& ProcessRef::operator=(ProcessRef&& other) noexcept {
    handle_ = other.handle_;
    pid_ = other.pid_;
    other.handle_ = -1;
    return *this;
}
ProcessRef ProcessRef::open(std::uint32_t) {
    detail::notAvailableYet(ProcessRequests);
}
std::string ProcessRef::name() const {
    detail::notAvailableYet(ProcessRequests);
}
int ProcessRef::signal(int) const {
    detail::notAvailableYet(ProcessRequests);
}
int ProcessRef::kill() const {
    detail::notAvailableYet(ProcessRequests);
}
int ProcessRef::terminate() const {
    detail::notAvailableYet(ProcessRequests);
}

} // namespace platform
