// The shell's settings for one user: the script type under HKEY_CURRENT_USER\Software\Classes,
// which needs no administrator rights and which the shell merges into HKEY_CLASSES_ROOT.
#include "platform/shellintegration.h"

#include "platform/win32/text_win32.h"

#include <windows.h>

#include <shlobj.h>

namespace platform {

namespace {

constexpr const wchar_t* UserClasses = L"Software\\Classes";
constexpr const char* Extension = ".tln";
constexpr const char* ProgId = "Tasklane.Script";

// An open registry key, closed when it goes out of scope.
class RegistryKey {
  public:
    RegistryKey() = default;
    ~RegistryKey() {
        if (key_ != nullptr) {
            ::RegCloseKey(key_);
        }
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY* receive() { return &key_; }
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

// Creates keys and writes values below the user's classes in order, and stops at the first
// refusal with the text of the error box. Key names are given relative to the classes.
class ClassesWriter {
  public:
    ClassesWriter() {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, UserClasses, 0, nullptr, 0,
                              KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE |
                                  KEY_SET_VALUE | DELETE,
                              nullptr, classes_.receive(), nullptr) != ERROR_SUCCESS) {
            fail("Failed to create key Software\\Classes");
        }
    }

    // Removes the key with everything below it; a key that is not there, or that cannot be
    // removed, is left for the writes that follow to replace or to report.
    void removeTree(const std::string& key) {
        if (result.ok) {
            ::RegDeleteTreeW(classes_.get(), detail::widen(key).c_str());
        }
    }

    bool createKey(const std::string& key) {
        RegistryKey created;
        return result.ok && (::RegCreateKeyExW(classes_.get(), detail::widen(key).c_str(), 0,
                                               nullptr, 0, KEY_SET_VALUE, nullptr,
                                               created.receive(), nullptr) == ERROR_SUCCESS ||
                             fail("Failed to create key " + key));
    }

    // The key's default value when `name` is empty.
    bool writeText(const std::string& key, const std::string& name, const std::string& text) {
        const std::wstring wide = detail::widen(text);
        return writeValue(key, name, REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    }

    bool writeBinary(const std::string& key, const std::string& name, const void* bytes,
                     std::size_t size) {
        return writeValue(key, name, REG_BINARY, bytes, size);
    }

    ShellResult result;

  private:
    // Opens the key without creating it, as the steps before created it.
    bool writeValue(const std::string& key, const std::string& name, DWORD type, const void* bytes,
                    std::size_t size) {
        if (!result.ok) {
            return false;
        }
        RegistryKey opened;
        if (::RegOpenKeyExW(classes_.get(), detail::widen(key).c_str(), 0, KEY_SET_VALUE,
                            opened.receive()) != ERROR_SUCCESS ||
            ::RegSetValueExW(opened.get(), name.empty() ? nullptr : detail::widen(name).c_str(), 0,
                             type, static_cast<const BYTE*>(bytes),
                             static_cast<DWORD>(size)) != ERROR_SUCCESS) {
            return fail("Failed to set data for '" + (name.empty() ? key : name) + "'");
        }
        return true;
    }

    bool fail(const std::string& text) {
        result.ok = false;
        result.error = text;
        return false;
    }

    RegistryKey classes_;
};

std::string verbCommand(const std::string& program, const char* option) {
    return "\"" + program + "\" " + option + " \"%1\"";
}

} // namespace

// The program's picture is its first icon resource on this system, so `iconPng` is not used.
ShellResult registerScriptFileType(const std::string& programPath, const std::string&) {
    const std::string progId = ProgId;
    const std::string shell = progId + "\\Shell\\";
    const unsigned char editFlags[4] = {0, 0, 0, 0};

    ClassesWriter classes;
    // Earlier associations of both keys are replaced whole.
    classes.removeTree(Extension);
    classes.removeTree(progId);
    if (classes.createKey(Extension) && classes.writeText(Extension, "", progId) &&
        classes.createKey(progId) && classes.writeText(progId, "", "Tasklane Script") &&
        classes.writeBinary(progId, "EditFlags", editFlags, sizeof editFlags) &&
        classes.createKey(progId + "\\DefaultIcon") &&
        classes.writeText(progId + "\\DefaultIcon", "", programPath + ",0") &&
        classes.createKey(shell + "Edit\\Command") && classes.createKey(shell + "Open\\Command") &&
        classes.writeText(shell + "Open", "", "Execute") &&
        classes.writeText(shell + "Open\\Command", "", verbCommand(programPath, "-execute")) &&
        classes.writeText(shell + "Edit\\Command", "", verbCommand(programPath, "-edit"))) {
        // Explorer shows the new type's icon and verbs without a new log-on.
        ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    }
    return classes.result;
}

// A script in the Startup folder runs at log-on through its file type; nothing goes beside it.
std::string autostartEntryPath(const std::string&) {
    return {};
}

ShellResult writeAutostartEntry(const std::string&, const std::string&) {
    return {};
}

} // namespace platform
