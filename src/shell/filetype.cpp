#include "shell/filetype.h"

#include "common/utilities.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "shell/shippedfiles.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view DefaultsGroup = "[Default Applications]";

// The installed entry with this program in its Exec lines: a script opened from the file manager
// is a bare path, which runs it; started from the menu it opens the editor.
std::string desktopEntry(const std::string& program) {
    const std::string exec = DesktopExecArgument(program);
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
        try {
            MakeDirTree(path);
            return true;
        } catch (const MakeDirError&) {
            return fail("Failed to create key " + path);
        }
    }
    bool file(const std::string& path, const std::string& contents) {
        return platform::replaceFileAtomically(path, contents) == 0 ||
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

std::string DesktopStringValue(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (const char c = text[i]) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Readers drop blanks at the start of a value.
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string DesktopExecArgument(const std::string& argument) {
    // Characters with a meaning in an Exec line; an argument holding one must be quoted.
    constexpr std::string_view Reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    if (argument.empty() || argument.find_first_of(Reserved) != std::string::npos) {
        quoted = "\"";
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
        quoted += '"';
    } else {
        // Left bare where nothing needs quoting: simple openers take the first word of the line
        // literally, quotes included.
        quoted = argument;
    }
    std::string exec;
    for (const char c : quoted) {
        exec += c;
        if (c == '%') {
            exec += '%'; // a lone '%' would start a field code
        }
    }
    return DesktopStringValue(exec);
}

ShellResult RegisterScriptFileType(const std::string& programPath, const std::string& iconPng) {
    const std::string data = RemoveBackslash(platform::userDataFolder());
    const std::string config = RemoveBackslash(platform::userConfigFolder());
    const std::string program = platform::absolutePath(programPath);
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
    if (!iconPng.empty() && platform::readWholeFile(iconPng, icon) == 0 &&
        (!steps.folder(icons) || !steps.file(icons + "/tasklane.png", icon))) {
        return steps.result;
    }
    if (!steps.folder(config)) {
        return steps.result;
    }
    // A list that exists but cannot be read is never replaced by the one key we know.
    std::string list;
    if (const int error = platform::readWholeFile(mimeApps, list); error != 0 && error != ENOENT) {
        steps.fail("Failed to set data for '" + mimeApps + "'");
        return steps.result;
    }
    if (!steps.file(mimeApps,
                    withDefaultApplication(list, ScriptMimeType, ScriptDesktopEntryName))) {
        return steps.result;
    }
    // The desktop reads the caches these tools build; where a tool is missing the desktop builds
    // them itself, so neither its absence nor its exit code makes the registration fail.
    platform::runProgramAndWait("update-mime-database", {data + "/mime"});
    platform::runProgramAndWait("update-desktop-database", {applications});
    return steps.result;
}
