// A windowless process for the process tests: says "ready" on standard output, then waits.
// With a record file, a SIGTERM is written there ("SIGTERM") before it ends.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int recordFd = -1;

void onTerminate(int) {
    if (recordFd >= 0) {
        const char line[] = "SIGTERM\n";
        [[maybe_unused]] const ssize_t n = ::write(recordFd, line, sizeof line - 1);
    }
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "-") != 0) {
        recordFd = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    struct sigaction action {};
    action.sa_handler = onTerminate;
    ::sigaction(SIGTERM, &action, nullptr);
    const char ready[] = "ready\n";
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, ready, sizeof ready - 1);
    for (;;) {
        ::pause();
    }
}
