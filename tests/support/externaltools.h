#pragma once
// Every program of the system that a test starts, with the Debian package that provides it, so
// that a missing one fails its test with one line that says what to install, and a test can
// check that scripts/packages/test.txt installs each of them.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct ExternalTool {
    std::string_view program;
    std::string_view package;
};

// The table of the programs the tests start (the base system's own tools left out).
const std::vector<ExternalTool>& externalTools();

// Thrown by toolPath(); a test that meets it fails with its one-line message.
class MissingTool : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The full path of one of the programs in the table, looked up in PATH and the system's program
// folders. Throws MissingTool when it is not installed, or when it is not in the table (so no
// test can start a tool that no install step provides).
std::string toolPath(std::string_view program);
// The same, looked up in these folders only.
std::string toolPath(std::string_view program, const std::vector<std::string>& folders);
