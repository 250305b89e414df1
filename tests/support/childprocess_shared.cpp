// The parts of the child-process helper that serve every system.
#include "support/childprocess.h"

#include <filesystem>
#include <random>

ProcessResult runToEnd(const std::vector<std::string>& argv, const Environment& env) {
    ChildProcess::Options options;
    options.env = env;
    options.captureStderr = true;
    ChildProcess child(argv.at(0), std::vector<std::string>(argv.begin() + 1, argv.end()), options);
    return child.finish();
}

std::string copyHelper(const TempDir& dir, const std::string& helper, const std::string& name) {
    const std::string target = (dir / name);
    std::filesystem::copy_file(std::string(TASKLANE_TEST_HELPERS) + "/" + helper, target);
    std::filesystem::permissions(target, std::filesystem::perms(0755));
    return target;
}

std::string uniqueLetters(std::size_t count) {
    static std::mt19937 random{std::random_device{}()};
    std::string letters;
    for (std::size_t i = 0; i < count; ++i) {
        letters.push_back(static_cast<char>('a' + random() % 26));
    }
    return letters;
}
