#include "platform/process.h"

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/posix/unique_fd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <linux/close_range.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// clone3() with the child running a function on a stack of its own, which the C library does
// not offer: the arguments as the kernel takes them, and a small entry point per processor.
struct ChildCloneArguments {
    std::uint64_t flags;
    std::uint64_t pidfd;
    std::uint64_t childTid;
    std::uint64_t parentTid;
    std::uint64_t exitSignal;
    std::uint64_t stack;
    std::uint64_t stackSize;
    std::uint64_t tls;
};
constexpr std::uint64_t ChildCloneClearsHandlers = 0x100000000ULL; // CLONE_CLEAR_SIGHAND

// The new process's pid, or a negated errno. The child calls run(argument) on the stack given
// in the arguments and ends with its result.
extern "C" long tasklane_clone3(ChildCloneArguments* arguments, std::size_t size, int (*run)(void*),
                                void* argument);

#if defined(__x86_64__)
// rdi: arguments, rsi: size, rdx: run, rcx: argument. The system call keeps r8 and r9, so the
// child, which starts on its new stack right after it, still finds run and argument there.
asm(R"(
    .text
    .globl tasklane_clone3
    .hidden tasklane_clone3
    .type tasklane_clone3, @function
tasklane_clone3:
    .cfi_startproc
    mov %rdx, %r8
    mov %rcx, %r9
    mov $435, %eax
    syscall
    test %rax, %rax
    jz 1f
    ret
1:
    .cfi_undefined %rip
    xor %ebp, %ebp
    mov %r9, %rdi
    call *%r8
    mov %eax, %edi
    mov $60, %eax
    syscall
    hlt
    .cfi_endproc
    .size tasklane_clone3, .-tasklane_clone3
)");
#else
extern "C" long tasklane_clone3(ChildCloneArguments*, std::size_t, int (*)(void*), void*) {
    return -ENOSYS;
}
#endif

namespace platform {

namespace {

// ---- finding programs ----

bool hasExecuteBit(const struct stat& st) {
    return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name; // an empty PATH entry stands for the current folder
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::vector<std::string> searchFolders() {
    const std::string path = environmentVariable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::vector<std::string> folders;
    std::string::size_type start = 0;
    for (;;) {
        const auto colon = path.find(':', start);
        folders.push_back(path.substr(start, colon - start));
        if (colon == std::string::npos) {
            return folders;
        }
        start = colon + 1;
    }
}

// Like the shells: the first entry this user may execute wins; failing that, the first file
// marked as a program, so that starting it reports the refusal instead of finding nothing.
std::string searchPath(const std::string& name) {
    std::string refused;
    for (const auto& folder : searchFolders()) {
        const std::string candidate = joinPath(folder, name);
        if (!isProgramFile(candidate)) {
            continue;
        }
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (refused.empty()) {
            refused = candidate;
        }
    }
    return refused;
}

// ---- exit codes and reaping ----

bool endedBySignal(const siginfo_t& info) {
    return info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
}

int exitCodeOf(const siginfo_t& info) {
    return endedBySignal(info) ? 128 + info.si_status : info.si_status;
}

// Children whose background reaper could not be started; reaped without blocking later.
std::mutex pendingMutex;
std::vector<pid_t> pendingReap;

void reapPendingWithoutBlocking() {
    std::lock_guard lock(pendingMutex);
    std::erase_if(pendingReap, [](pid_t pid) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG) != 0) {
            return errno == ECHILD;
        }
        return info.si_pid != 0;
    });
}

extern "C" void* reapWhenEnded(void* arg) {
    const auto pid = static_cast<id_t>(reinterpret_cast<std::intptr_t>(arg));
    siginfo_t info{};
    while (::waitid(P_PID, pid, &info, WEXITED) != 0 && errno == EINTR) {
    }
    return nullptr;
}

// A small detached thread sleeps in waitid() until the child ends, so a program that is no
// longer waited for leaves no zombie behind. It blocks every signal: signals stay with the
// threads that handle them.
void reapInBackground(pid_t pid) {
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    ::pthread_attr_setstacksize(&attr, 128 * 1024);
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    const int rc = ::pthread_create(&thread, &attr, reapWhenEnded,
                                    reinterpret_cast<void*>(static_cast<std::intptr_t>(pid)));
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::lock_guard lock(pendingMutex);
        pendingReap.push_back(pid);
    }
}

// ---- the child until exec: plain system calls only ----

// The child runs on a stack the address sanitizer does not know; its bookkeeping there would
// report false errors and stop the child before it could report its own failure.
#define CHILD_CODE __attribute__((no_sanitize("address")))

CHILD_CODE void applyPriority(ProcessPriority priority) {
    switch (priority) {
    case ProcessPriority::Idle: {
        const sched_param param{};
        ::sched_setscheduler(0, SCHED_IDLE, &param);
        break;
    }
    case ProcessPriority::High:
        ::setpriority(PRIO_PROCESS, 0, -10);
        break;
    case ProcessPriority::RealTime: {
        // The lowest real-time level: ahead of every ordinary process, behind the system's own.
        sched_param param{};
        param.sched_priority = ::sched_get_priority_min(SCHED_RR);
        if (::sched_setscheduler(0, SCHED_RR, &param) != 0 &&
            ::setpriority(PRIO_PROCESS, 0, -20) != 0) {
            ::setpriority(PRIO_PROCESS, 0, -10);
        }
        break;
    }
    case ProcessPriority::Normal:
        break;
    }
}

struct ChildSetup {
    const ProcessStart* start;
    char* const* argv;
    // False when the kernel has reset the signal handlers already (CLONE_CLEAR_SIGHAND).
    bool resetHandlers = true;
    // Written by the child when it gives up before exec: the errno of what failed. The child
    // shares this memory, and this thread resumes only once it has executed or exited.
    int error = 0;
};

[[noreturn]] CHILD_CODE void failInChild(ChildSetup& setup) {
    setup.error = errno;
    ::_exit(127);
}

// Sets every signal this process catches back to its default, asking about each in turn; used
// only where the kernel could not do it while making the child.
CHILD_CODE void resetCaughtSignals() {
    struct sigaction action {};
    for (int sig = 1; sig < NSIG; ++sig) {
        if (::sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
            action.sa_handler != SIG_DFL) {
            ::signal(sig, SIG_DFL);
        }
    }
}

// The child shares this program's memory until exec(): it only reads what was prepared for
// it and makes plain system calls. Its signal handlers are its own copy.
extern "C" CHILD_CODE int runChild(void* arg) {
    auto& setup = *static_cast<ChildSetup*>(arg);
    // Handlers of this program mean nothing in the child; the signals the parent blocked
    // around the start are let through again.
    if (setup.resetHandlers) {
        resetCaughtSignals();
    }
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Nothing of this program's own (sockets, pipes, the X connection) reaches the child.
    // Older kernels lack the call: then only the descriptors already marked stay behind.
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    applyPriority(setup.start->priority); // a refused change leaves the normal priority
    if (!setup.start->workingDir.empty() && ::chdir(setup.start->workingDir.c_str()) != 0) {
        failInChild(setup);
    }
    ::execv(setup.start->program.c_str(), setup.argv);
    failInChild(setup);
}

// The stack the child runs on until exec. One serves every start: this thread sleeps while the
// child uses it (CLONE_VFORK), and the lock keeps starts from other threads off it. Kept for the
// program's life, it costs no mapping and unmapping (nor the flushes of other processors'
// address caches that an unmapping brings) per start.
std::mutex childStackMutex;
alignas(64) char childStack[256 * 1024];

// The child runs on a stack of its own while this thread sleeps until it has executed the
// program or given up (CLONE_VFORK); sharing the memory spares copying this program's page
// tables for every start, which is most of the cost of a fork(). Where the kernel can, it also
// resets the child's signal handlers as it makes the child, which spares the child asking about
// each of the 64 signals: those system calls cost as much as the rest of the start together.
// `endFd` receives a descriptor of the child (CLONE_PIDFD), or stays -1 on kernels without it.
pid_t cloneChild(ChildSetup& setup, int& endFd) {
    static std::atomic<bool> kernelClearsHandlers{true};
    std::lock_guard lock(childStackMutex);
    // No handler of this program may run in the child before they are reset.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    endFd = -1;
    long pid = -ENOSYS;
    if (kernelClearsHandlers) {
        ChildCloneArguments arguments{};
        arguments.flags = CLONE_VM | CLONE_VFORK | CLONE_PIDFD | ChildCloneClearsHandlers;
        arguments.pidfd = reinterpret_cast<std::uintptr_t>(&endFd);
        arguments.exitSignal = SIGCHLD;
        arguments.stack = reinterpret_cast<std::uintptr_t>(childStack);
        arguments.stackSize = sizeof childStack;
        setup.resetHandlers = false;
        pid = tasklane_clone3(&arguments, sizeof arguments, runChild, &setup);
        // Older kernels, other processors and sandboxes that filter the call: the older way.
        kernelClearsHandlers = pid >= 0;
    }
    if (pid < 0) {
        setup.resetHandlers = true;
        endFd = -1;
        pid = ::clone(runChild, childStack + sizeof childStack,
                      CLONE_VM | CLONE_VFORK | CLONE_PIDFD | SIGCHLD, &setup, &endFd);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return static_cast<pid_t>(pid);
}

} // namespace

bool isProgramFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && hasExecuteBit(st);
}

std::string findProgram(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string::npos) {
        return isProgramFile(name) ? absolutePath(name) : std::string();
    }
    return searchPath(name);
}

// Programs here get an argument vector: the launcher splits the text into words.
std::string runCommandLine(const std::string&, const std::string&) {
    return {};
}

std::string absolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return path;
    }
    char* cwd = ::getcwd(nullptr, 0);
    if (cwd == nullptr) {
        return path;
    }
    std::string folder(cwd);
    std::free(cwd);
    return joinPath(folder, path);
}

// The child and its pidfd. A child dropped before it was reaped is reaped in the background.
struct ChildProcess::State {
    pid_t pid = -1;
    UniqueFd endFd;
    bool reaped = false;
    std::optional<int> exitCode;
    int endingSignal = 0;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (pid > 0 && !reaped) {
            reapInBackground(pid);
        }
    }

    void reapedWith(const siginfo_t& info) {
        reaped = true;
        exitCode = exitCodeOf(info);
        endingSignal = endedBySignal(info) ? info.si_status : 0;
    }
};

ChildProcess::ChildProcess() = default;
ChildProcess::~ChildProcess() = default;
ChildProcess::ChildProcess(ChildProcess&& other) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept = default;

bool ChildProcess::started() const {
    return state_ != nullptr;
}

Waitable ChildProcess::endWaitable() const {
    return state_ != nullptr && state_->endFd.valid()
               ? Waitable::ofSystemObject(state_->endFd.get())
               : Waitable();
}

int ChildProcess::endingSignal() const {
    return state_ != nullptr ? state_->endingSignal : 0;
}

std::optional<int> ChildProcess::exitCodeIfEnded() {
    if (state_ == nullptr || state_->reaped) {
        return state_ != nullptr ? state_->exitCode : std::nullopt;
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOHANG) != 0 ||
        info.si_pid == 0) {
        return std::nullopt;
    }
    state_->reapedWith(info);
    return state_->exitCode;
}

int ChildProcess::waitForExitCode() {
    if (state_ == nullptr) {
        return -1;
    }
    if (!state_->reaped) {
        siginfo_t info{};
        int rc;
        do {
            rc = ::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            state_->reapedWith(info);
        } else {
            state_->reaped = true;
            state_->exitCode = -1;
        }
    }
    return state_->exitCode.value_or(-1);
}

ChildProcess startProcess(const ProcessStart& start) {
    // The child writes to the same output: the status lines so far come first.
    flushStdout();
    reapPendingWithoutBlocking();
    if (start.program.empty() || start.arguments.empty()) {
        return {};
    }
    // Everything the child needs is prepared here: it makes plain system calls only.
    std::vector<char*> argv;
    argv.reserve(start.arguments.size() + 1);
    for (const auto& argument : start.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    ChildSetup setup{&start, argv.data()};
    int endFd = -1;
    const pid_t pid = cloneChild(setup, endFd);
    if (pid < 0) {
        return {};
    }
    ChildProcess child;
    child.state_ = std::make_unique<ChildProcess::State>();
    child.state_->pid = pid;
    child.state_->endFd.reset(endFd >= 0 ? endFd
                                         : static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (setup.error != 0) {
        child.waitForExitCode(); // it has already given up; nothing may stay behind
        return {};
    }
    if (start.windowState != WindowState::Default) {
        // Best effort: the program runs either way.
        showFirstWindowAs(static_cast<std::uint32_t>(pid), start.windowState);
    }
    return child;
}

} // namespace platform
