#pragma once
#include <atomic>
#include <string>
#include <vector>

class MessageSink;
struct TConfig;
struct TVersionInfo;

// The program's state that the windows read and change, handed to the windows module when it is
// loaded: a module cannot reach the program's variables by name on every system (a Windows DLL
// imports functions from the program, not data), so it holds these references instead.
struct ProgramContext {
    TConfig& config;
    std::atomic<bool>& stopRequested;
    std::atomic<bool>& closing;
    const std::string& programDir;
    const std::string& desktopDir;
    const std::string& startupDir;
    const bool& executeMode;
    const std::vector<std::string>& commandLineArgs;
    MessageSink* const& messages; // set after the windows are made
    const TVersionInfo& versionInfo;
};

// The context over this program's own state.
const ProgramContext& ThisProgram();
