#pragma once
// A place for tests that ask the program to delete the root folder: a forked child whose "/" is
// a fresh, empty tmpfs in a private mount namespace. Should a refusal ever regress, the child can
// wipe only that; the machine running the tests never sees it.
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <stdlib.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace throwawayroot {

inline bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of our own: directly as root, inside a user namespace otherwise.
inline bool enterOwnMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0) {
        return true;
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           writeText("/proc/self/setgroups", "deny") &&
           writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

inline bool enterEmptyRoot(const std::string& folder) {
    return enterOwnMountNamespace() &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16m") == 0 &&
           ::chroot(folder.c_str()) == 0 && ::chdir("/") == 0;
}

} // namespace throwawayroot

// Runs `body` with an empty tmpfs as the root folder and returns the text it returned; nullopt
// when such a root cannot be made here (no namespaces allowed).
inline std::optional<std::string> runInThrowAwayRoot(const std::function<std::string()>& body) {
    char folder[] = "/tmp/tasklane-root-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return std::nullopt;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ::rmdir(folder);
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (!throwawayroot::enterEmptyRoot(folder)) {
            ::_exit(125);
        }
        const std::string text = body();
        const bool written =
            ::write(pipeFds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    const bool finished = pid > 0 && ::waitpid(pid, &status, 0) == pid;
    ::rmdir(folder);
    if (finished && WIFEXITED(status) && WEXITSTATUS(status) == 125) {
        return std::nullopt;
    }
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return text + "\n(the child in the throw-away root died)";
    }
    return text;
}
