#include "platform/processes.h"

#include "platform/win32/handle_win32.h"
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

std::string processRequestMessage(ProcessRequest result) {
    switch (result) {
    case ProcessRequest::Delivered:
        return {};
    case ProcessRequest::NotPermitted:
        return "Access is denied.";
    case ProcessRequest::Ended:
        return "The process has ended.";
    }
    return {};
}

// The process's handle. Never opened yet (open says so), so none is ever made.
struct ProcessRef::Handle {
    detail::UniqueHandle process;
};

ProcessRef::ProcessRef() = default;
ProcessRef::~ProcessRef() = default;
ProcessRef::ProcessRef(ProcessRef&& other) noexcept = default;
ProcessRef& ProcessRef::operator=(ProcessRef&& other) noexcept = default;

bool ProcessRef::isOpen() const {
    return handle_ != nullptr;
}
ProcessRef ProcessRef::open(std::uint32_t) {
    detail::notAvailableYet(ProcessRequests);
}
std::string ProcessRef::name() const {
    detail::notAvailableYet(ProcessRequests);
}
ProcessRequest ProcessRef::kill() const {
    detail::notAvailableYet(ProcessRequests);
}
ProcessRequest ProcessRef::terminate() const {
    detail::notAvailableYet(ProcessRequests);
}

} // namespace platform
