#pragma once
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct ProcessResult {
    int exitCode = -1;
    std::string out, err;
    long peakKilobytes = 0; // the largest resident size the program reached
};

// Runs a program to its end and collects its standard output and error. `environment` changes
// the inherited variables: a value of "\x01unset" removes a variable.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment = {}) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            const auto eq = entry.find('=');
            env[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
        }
        for (const auto& [name, value] : environment) {
            if (value == "\x01unset") {
                env.erase(name);
            } else {
                env[name] = value;
            }
        }
        std::vector<std::string> envStrings;
        for (const auto& [name, value] : env) {
            envStrings.push_back(name + "=" + value);
        }
        std::vector<char*> args, envp;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        for (const auto& e : envStrings) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        ::pipe2(outPipe_, O_CLOEXEC);
        ::pipe2(errPipe_, O_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, outPipe_[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errPipe_[1], 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(outPipe_[1]);
        ::close(errPipe_[1]);
    }
    ~ChildProcess() {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    pid_t pid() const { return pid_; }
    void signal(int sig) { ::kill(pid_, sig); }

    ProcessResult wait() {
        ProcessResult result;
        pollfd fds[2] = {{outPipe_[0], POLLIN, 0}, {errPipe_[0], POLLIN, 0}};
        int open = 2;
        char buffer[4096];
        while (open > 0) {
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                    const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                    if (n <= 0) {
                        ::close(fds[i].fd);
                        fds[i].fd = -1;
                        --open;
                    } else {
                        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
                    }
                }
            }
        }
        int status = 0;
        rusage usage{};
        if (pid_ > 0 && ::wait4(pid_, &status, 0, &usage) == pid_) {
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            result.peakKilobytes = usage.ru_maxrss;
        }
        finished_ = true;
        return result;
    }

  private:
    pid_t pid_ = -1;
    int outPipe_[2] = {-1, -1};
    int errPipe_[2] = {-1, -1};
    bool finished_ = false;
};

// The environment of a start without any display.
inline std::map<std::string, std::string> headlessEnvironment() {
    return {{"DISPLAY", "\x01unset"},
            {"WAYLAND_DISPLAY", "\x01unset"},
            {"QT_QPA_PLATFORM", "\x01unset"}};
}
