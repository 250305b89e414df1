// The windows module takes functions from the program, never its variables: a module on Windows
// reaches a program's data only through what the program hands it (see ProgramContext).
#include "support/childprocess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The dynamic symbols of a file as the binary tools list them: name and type letter. Names
// bound to a library's version ("cout@GLIBCXX_3.4") belong to that library, not the program.
std::map<std::string, char> dynamicSymbols(const std::string& file, const std::string& which) {
    const ProcessResult listed = runToEnd({"nm", "-D", which, file});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    std::map<std::string, char> symbols;
    std::istringstream lines(listed.out);
    std::string line;
    while (std::getline(lines, line)) {
        // "0000000000012340 T name", or "                 U name" for one taken from elsewhere.
        std::istringstream fields(line.size() > 17 ? line.substr(17) : std::string());
        char type = 0;
        std::string name;
        if (fields >> type >> name && name.find('@') == std::string::npos) {
            symbols.emplace(name, type);
        }
    }
    return symbols;
}

bool isDataType(char type) {
    return std::string("BbDdGgRrSsVvu").find(type) != std::string::npos;
}

TEST(WindowsModule, TakesNoVariableFromTheProgram) {
    const auto taken = dynamicSymbols(TASKLANE_WINDOWS_MODULE, "--undefined-only");
    const auto program = dynamicSymbols(TASKLANE_BINARY, "--defined-only");
    std::vector<std::string> functions, variables;
    for (const auto& [name, type] : taken) {
        const auto defined = program.find(name);
        // A sanitizer build links its runtime into the program, which then holds the runtime's
        // own variables for every module; they are not the program's.
        const bool sanitizerRuntime = name.rfind("__asan_", 0) == 0 ||
                                      name.rfind("__ubsan_", 0) == 0 ||
                                      name.rfind("__lsan_", 0) == 0;
        if (defined != program.end() && !sanitizerRuntime) {
            (isDataType(defined->second) ? variables : functions).push_back(name);
        }
    }
    EXPECT_THAT(variables, ::testing::IsEmpty());
    // The module does use the program: the check looked at real imports.
    EXPECT_FALSE(functions.empty());
}

} // namespace
