/*
 * Passes the script file-type registration straight to the platform layer.
 */
#include "shell/filetype.h"

ShellResult RegisterScriptFileType(const std::string& programPath, const std::string& iconPng) {
    return platform::registerScriptFileType(programPath, iconPng);
}
