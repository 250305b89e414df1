// The message boxes of a run without a display, on standard error: a name with control
// characters is one escaped line on a terminal, and its bytes on a pipe.
#include "common/consolemessages.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Output {
    const char* name;
    bool terminal;
    std::string expected;
};

void PrintTo(const Output& output, std::ostream* os) {
    *os << output.name;
}

// The two ends of a pseudo-terminal (raw, so nothing is translated) or of a pipe.
bool openOutput(bool terminal, int& reader, int& writer) {
    if (!terminal) {
        int ends[2];
        if (::pipe(ends) != 0) {
            return false;
        }
        reader = ends[0];
        writer = ends[1];
        return true;
    }
    if (::openpty(&reader, &writer, nullptr, nullptr, nullptr) != 0) {
        return false;
    }
    termios mode{};
    ::tcgetattr(writer, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(writer, TCSANOW, &mode);
    return true;
}

// What a child process wrote to standard error through each kind of box.
std::string messagesWritten(bool terminal, const std::string& text) {
    int reader = -1;
    int writer = -1;
    if (!openOutput(terminal, reader, writer)) {
        return "(no output to write to)";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(reader);
        ::dup2(writer, STDERR_FILENO);
        ConsoleMessages messages;
        messages.showError(text);
        messages.showInformation(text);
        messages.showPlain(text);
        ::_exit(0);
    }
    ::close(writer);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    ::waitpid(pid, nullptr, 0);
    return output;
}

class ConsoleMessagesOn : public testing::TestWithParam<Output> {};

TEST_P(ConsoleMessagesOn, ShowNamesAsTheOutputNeeds) {
    const std::string text = "Cannot open /tmp/a\x1b]2;X\a\r\nTasklane: done";
    const std::string expected = GetParam().expected;
    EXPECT_EQ(messagesWritten(GetParam().terminal, text), expected + expected + expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ConsoleMessagesOn,
    testing::Values(
        Output{"Terminal", true, "Tasklane: Cannot open /tmp/a\\033]2;X\\a\\r\\nTasklane: done\n"},
        Output{"Pipe", false, "Tasklane: Cannot open /tmp/a\x1b]2;X\a\r\nTasklane: done\n"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
