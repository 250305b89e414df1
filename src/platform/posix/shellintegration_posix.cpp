// The desktop's settings as freedesktop.org desktops keep them: a shared-mime-info package, desktop
// entries and mimeapps.list under the user's data and configuration folders.
#include "platform/shellintegration.h"

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/posix/desktopentry_posix.h"
#include "platform/process.h"
#include "shell/shippedfiles.h"

#include <optional>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr const char* ScriptMimeType = "application/x-tasklane-script";
constexpr const char* ScriptDesktopEntryName = "tasklane.desktop";

// The folder without one trailing "/"; the root folder keeps its own.
std::string withoutTrailingSlash(std::string folder) {
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// Creates the folder and every missing folder above it; false when one cannot be made.
bool makeFolders(const std::string& path) {
    for (auto slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (!folder.empty() && !isDirectory(folder) && makeDirectory(folder) &&
            !isDirectory(folder)) {
            return false;
        }
        if (slash == std::string::npos) {
            return isDirectory(path);
        }
    }
}

bool endsWithScriptExtension(const std::string& name) {
    constexpr std::string_view Extension = ".tln";
    if (name.size() <= Extension.size()) {
        return false;
    }
    for (std::size_t i = 0; i < Extension.size(); ++i) {
        const char c = name[name.size() - Extension.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != Extension[i]) {
            return false;
        }
    }
    return true;
}

constexpr std::string_view DefaultsGroup = "[Default Applications]";

// The installed entry with this program in its Exec lines: a script opened from the file manager
// is a bare path, which runs it; started from the menu it opens the editor.
std::string desktopEntry(const std::string& program) {
    const std::string exec = detail::DesktopExecArgument(program);
    const std::string_view field = DesktopEntryProgramField;
    std::string entry = DesktopEntryTemplate;
    for (auto at = entry.find(field); at != std::string::npos;
         at = entry.find(field, at + exec.size())) {
        entry.replace(at, field.size(), exec);
    }
    return entry;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool isGroupLine(std::string_view line) {
    line = trimBlanks(line);
    return !line.empty() && line.front() == '[';
}

bool isKeyLine(std::string_view line, std::string_view key) {
    const auto eq = line.find('=');
    return eq != std::string_view::npos && !isGroupLine(line) &&
           trimBlanks(line.substr(0, eq)) == key;
}

// mimeapps.list with `key` set to `value` in [Default Applications]; every other line stays as it
// was. Each occurrence of the key in such a group is set, so no later duplicate can win.
std::string withDefaultApplication(const std::string& text, const std::string& key,
                                   const std::string& value) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    const std::string entry = key + "=" + value;
    bool inDefaults = false, found = false;
    std::optional<std::size_t> insertAt; // the first defaults group's first line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isGroupLine(lines[i])) {
            inDefaults = trimBlanks(lines[i]) == DefaultsGroup;
            if (inDefaults && !insertAt) {
                insertAt = i + 1;
            }
            continue;
        }
        if (!inDefaults) {
            continue;
        }
        if (isKeyLine(lines[i], key)) {
            lines[i] = entry;
            found = true;
        }
    }
    if (!found) {
        if (insertAt) {
            // Right after the group's last line that is not blank, so the entry stays in it.
            std::size_t at = *insertAt;
            for (std::size_t i = at; i < lines.size() && !isGroupLine(lines[i]); ++i) {
                if (!trimBlanks(lines[i]).empty()) {
                    at = i + 1;
                }
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
        } else {
            if (!lines.empty() && !trimBlanks(lines.back()).empty()) {
                lines.emplace_back();
            }
            lines.emplace_back(DefaultsGroup);
            lines.push_back(entry);
        }
    }
    std::string result;
    for (const auto& line : lines) {
        result += line;
        result += '\n';
    }
    return result;
}

// Writes folders and files in order and stops at the first refusal with the command's message.
class Steps {
  public:
    bool folder(const std::string& path) {
        return makeFolders(path) || fail("Failed to create key " + path);
    }
    bool file(const std::string& path, const std::string& contents) {
        return !replaceFileAtomically(path, contents) ||
               fail("Failed to set data for '" + path + "'");
    }
    bool fail(const std::string& text) {
        result.ok = false;
        result.error = text;
        return false;
    }
    ShellResult result;
};

} // namespace

ShellResult registerScriptFileType(const std::string& programPath, const std::string& iconPng) {
    const std::string data = withoutTrailingSlash(userDataFolder());
    const std::string config = withoutTrailingSlash(userConfigFolder());
    const std::string program = absolutePath(programPath);
    const std::string packages = data + "/mime/packages";
    const std::string applications = data + "/applications";
    const std::string icons = data + "/icons/hicolor/256x256/apps";
    const std::string mimeApps = config + "/mimeapps.list";

    Steps steps;
    if (!steps.folder(packages) || !steps.file(packages + "/tasklane.xml", MimePackageText) ||
        !steps.folder(applications) ||
        !steps.file(applications + "/" + ScriptDesktopEntryName, desktopEntry(program))) {
        return steps.result;
    }
    // The icon is a nicety: without one the desktop shows its generic picture.
    std::string icon;
    if (!iconPng.empty() && !readWholeFile(iconPng, icon) &&
        (!steps.folder(icons) || !steps.file(icons + "/tasklane.png", icon))) {
        return steps.result;
    }
    if (!steps.folder(config)) {
        return steps.result;
    }
    // A list that exists but cannot be read is never replaced by the one key we know.
    std::string list;
    if (const std::error_code error = readWholeFile(mimeApps, list);
        error && error != std::errc::no_such_file_or_directory) {
        steps.fail("Failed to set data for '" + mimeApps + "'");
        return steps.result;
    }
    if (!steps.file(mimeApps,
                    withDefaultApplication(list, ScriptMimeType, ScriptDesktopEntryName))) {
        return steps.result;
    }
    // The desktop reads the caches these tools build; where a tool is missing the desktop builds
    // them itself, so neither its absence nor its exit code makes the registration fail.
    runProgramAndWait("update-mime-database", {data + "/mime"});
    runProgramAndWait("update-desktop-database", {applications});
    return steps.result;
}

std::string autostartEntryPath(const std::string& scriptPath) {
    return scriptPath + ".desktop";
}

ShellResult writeAutostartEntry(const std::string& scriptPath, const std::string& programPath) {
    // The session starts entries from the home folder: both paths must stand on their own.
    const std::string script = absolutePath(scriptPath);
    const std::string program = absolutePath(programPath);
    std::string name = filePart(script);
    if (endsWithScriptExtension(name)) {
        name.resize(name.size() - 4);
    }
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=" +
                              detail::DesktopStringValue(name) +
                              "\n"
                              "Comment=Tasklane script run at log-in\n"
                              "Icon=tasklane\n"
                              "Exec=" +
                              detail::DesktopExecArgument(program) + " -execute " +
                              detail::DesktopExecArgument(script) +
                              "\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n";
    const std::string path = autostartEntryPath(scriptPath);
    if (replaceFileAtomically(path, entry)) {
        return {false, "Failed to set data for '" + path + "'"};
    }
    return {};
}

} // namespace platform
