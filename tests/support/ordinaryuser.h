#pragma once
#include <functional>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// True when this process holds an elevated (administrator's) token.
inline bool runsElevated() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated =
        ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
        elevation.TokenIsElevated != 0;
    ::CloseHandle(token);
    return elevated;
}

// Windows has no fork, and an elevated token cannot shed its rights inside a process: `check`
// runs here, in this process, when it is an ordinary user's already (not elevated), which is how
// tests normally run there. Returns what `check` returned (0 = every check held), 125 when the
// tests run elevated. What `check` changes in the process stays changed.
inline int runAsOrdinaryUser(const std::function<int()>& check) {
    return runsElevated() ? 125 : check();
}
#else
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `check` in a forked child without root's powers: as "nobody" when the tests run as root,
// as the current user otherwise. Permission failures can then be tested in both cases. Returns
// what `check` returned (0 = every check held), 125 when privileges could not be dropped, -1
// when the child died. Files the child must reach need permissions for "nobody".
inline int runAsOrdinaryUser(const std::function<int()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
            const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
                ::_exit(125);
            }
        }
        ::_exit(check());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif
