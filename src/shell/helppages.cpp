#include "shell/helppages.h"

#include "common/data.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view BesideProgram = "help/";
// From <prefix>/lib/tasklane/ to <prefix>/share/tasklane/help/.
constexpr std::string_view Installed = "../../share/tasklane/help/";
constexpr std::string_view ContentsPage = "index.html";
constexpr std::string_view PageExtension = ".htm";

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

std::string HelpFolder() {
    if (ProgramDir.empty()) {
        return {};
    }
    for (const std::string_view place : {BesideProgram, Installed}) {
        const std::string folder = ProgramDir + std::string(place);
        if (platform::isDirectory(folder)) {
            return folder;
        }
    }
    return {};
}

std::string HelpPagePath(const std::string& topic) {
    if (std::any_of(topic.begin(), topic.end(), platform::isSeparator)) {
        return {};
    }
    std::string page = topic.empty() ? std::string(ContentsPage) : topic;
    if (!topic.empty() && !endsWith(topic, PageExtension)) {
        page += PageExtension;
    }
    const std::string folder = HelpFolder();
    if (folder.empty()) {
        return {};
    }
    const std::string path = folder + page;
    return platform::isExistingFile(path) ? path : std::string();
}
