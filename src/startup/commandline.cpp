#include "startup/commandline.h"

#include "common/textlines.h"
#include "platform/files.h"

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    if (arguments.empty()) {
        return result;
    }
    const std::string& first = arguments[0];
    const std::string second = arguments.size() > 1 ? arguments[1] : std::string();
    if (platform::isExistingFile(first)) {
        result.mode = StartMode::Execute;
        result.scriptPath = first;
        return result;
    }
    const std::string word = asciiUpper(first);
    if (word == "-EXECUTE") {
        result.mode = StartMode::Execute;
        result.scriptPath = second;
        result.scriptNotFound = !platform::isExistingFile(second);
    } else if (word == "-EDIT") {
        result.scriptPath = second;
        result.scriptNotFound = !platform::isExistingFile(second);
        result.mode = result.scriptNotFound ? StartMode::Normal : StartMode::Edit;
    }
    return result;
}
