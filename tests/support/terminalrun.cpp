/*
 * Runs a program with its standard output and error on a pseudo-terminal set to raw mode. It
 * returns everything the program wrote there. The parent reads the terminal's other end until the
 * read stops yielding data, then reaps the child.
 */
#include "support/terminalrun.h"

#include <cstdlib>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

std::string runOnTerminal(const std::vector<std::string>& argv, const Environment& env) {
    int terminal = -1;
    int side = -1;
    if (::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) {
        return "(no pseudo-terminal)";
    }
    // Raw mode turns off output processing, so a written "\n" arrives unchanged rather than as
    // "\r\n".
    termios mode{};
    ::tcgetattr(side, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(side, TCSANOW, &mode);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::dup2(side, STDOUT_FILENO);
        ::dup2(side, STDERR_FILENO);
        ::close(terminal);
        for (const auto& [name, value] : env) {
            // Only the child's environment changes. A nullopt value removes the variable.
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(side);
    // The parent has closed its copy of the terminal side, so reads end once the child and its
    // inheritors have closed theirs.
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    ::waitpid(pid, nullptr, 0);
    return output;
}
