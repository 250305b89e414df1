// The parts of the child-process helper that serve every system.
#include "support/childprocess.h"

#include <chrono>
#include <filesystem>
#include <random>

// argv.at(0) throws on an empty argv. finish blocks until the program ends, with no timeout;
// standard error is captured apart so result.err holds it.
ProcessResult runToEnd(const std::vector<std::string>& argv, const Environment& env) {
    ChildProcess::Options options;
    options.env = env;
    options.captureStderr = true;
    ChildProcess child(argv.at(0), std::vector<std::string>(argv.begin() + 1, argv.end()), options);
    return child.finish();
}

bool ChildProcess::readUntilLine(const std::string& wanted, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Each readLine gets only the time left, so the whole search shares one deadline; lines
        // before the wanted one are dropped.
        const auto line = readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        if (!line) {
            return false;
        }
        if (*line == wanted) {
            return true;
        }
    }
}

namespace {
// Names are UTF-8 on every system (a path made from a plain string is in the ANSI code page on
// Windows).
std::filesystem::path utf8Path(const std::string& name) {
    // Copies the bytes into a u8string so the path treats them as UTF-8.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}
} // namespace

std::string copyHelper(const TempDir& dir, const std::string& helper, const std::string& name) {
    const std::string target = (dir / name);
    std::filesystem::copy_file(utf8Path(std::string(TASKLANE_TEST_HELPERS) + "/" + helper),
                               utf8Path(target));
    // 0755 makes the copy executable; copy_file throws if it fails.
    std::filesystem::permissions(utf8Path(target), std::filesystem::perms(0755));
    return target;
}

std::string uniqueLetters(std::size_t count) {
    static std::mt19937 random{std::random_device{}()};
    std::string letters;
    for (std::size_t i = 0; i < count; ++i) {
        // The value of random() % 26 is 0 to 25, so each char is 'a' to 'z'.
        letters.push_back(static_cast<char>('a' + random() % 26));
    }
    return letters;
}
