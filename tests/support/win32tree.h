/*
 * Builds and inspects a temporary folder tree for Windows tests with Win32 calls and the standard
 * library alone. Each name is joined to the folder held in dir_ with "\" as UTF-8, widened to
 * UTF-16 by wideOf for the W calls, and names read back are turned into UTF-8 again by utf8Of.
 * Most failures show up as values rather than exceptions: read gives "<missing>", exists and
 * isReadOnly give false, names gives an empty list, and junction returns a reason.
 */
#pragma once
// Folders and files for the Windows tests, made and read with the system's own calls and the
// standard library, never with the program's platform layer: a temporary folder whose paths are
// written with "\", the read-only attribute, junctions, and listings in UTF-8.
#include "support/tempdir.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winioctl.h>

// Copies the bytes into a u8string so std::filesystem reads them as UTF-8, then takes the native
// UTF-16 form.
inline std::wstring wideOf(const std::string& utf8) {
    const std::u8string text(utf8.begin(), utf8.end());
    return std::filesystem::path(text).wstring();
}

// The reverse of wideOf: the path's UTF-8 bytes copied one for one into a std::string.
inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class Win32Tree {
  public:
    // The full path of a name in the folder, "\" between them.
    std::string operator/(const std::string& name) const { return dir_.path() + "\\" + name; }
    std::string path() const { return dir_.path(); }

    void folder(const std::string& name) const {
        // create_directories also makes missing parent folders, so "a\\b" works in one call; it
        // throws if it cannot make them.
        std::filesystem::create_directories(wideOf(*this / name));
    }
    void file(const std::string& name, const std::string& contents) const { write(name, contents); }
    // Reads the whole file in 4096-byte pieces; the loop ends when ReadFile fails or reports 0
    // bytes, which is the end of the file.
    std::string read(const std::string& name) const {
        std::string contents;
        const HANDLE file = ::CreateFileW(wideOf(*this / name).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            // Lets a test tell a file that cannot be opened from an empty one, which gives "".
            return "<missing>";
        }
        char buffer[4096];
        DWORD n = 0;
        while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            contents.append(buffer, n);
        }
        ::CloseHandle(file);
        return contents;
    }
    bool exists(const std::string& name) const {
        // Any attributes at all count, so folders and junctions exist too.
        return ::GetFileAttributesW(wideOf(*this / name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    void setReadOnly(const std::string& name) const {
        // ORs in the bit so the file's other attributes stay as they were.
        const std::wstring path = wideOf(*this / name);
        ::SetFileAttributesW(path.c_str(),
                             ::GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_READONLY);
    }
    bool isReadOnly(const std::string& name) const {
        const DWORD attributes = ::GetFileAttributesW(wideOf(*this / name).c_str());
        // A name whose attributes cannot be read counts as not read-only.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    }
    // The names in a folder of the tree ("" for the tree itself), sorted, "/" after a folder's.
    std::vector<std::string> names(const std::string& folder = "") const {
        std::vector<std::string> names;
        const std::wstring pattern =
            wideOf(folder.empty() ? path() + "\\*" : *this / folder + "\\*");
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
        // A folder that is missing or cannot be listed gives an empty list.
        if (search == INVALID_HANDLE_VALUE) {
            return names;
        }
        do {
            const std::string name = utf8Of(found.cFileName);
            if (name != "." && name != "..") {
                // A junction is a folder that also has the reparse-point attribute, so it gets no
                // "/" and is listed like a file.
                names.push_back(name +
                                ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                         !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                                     ? "/"
                                     : ""));
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        // Byte order of the UTF-8 names, so a test can compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Makes the folder `name` a junction to the folder `target` (full path), as "mklink /J"
    // does. Empty, or why the system could not.
    std::string junction(const std::string& name, const std::string& target) const {
        const std::wstring link = wideOf(*this / name);
        // Fails if anything already has the name, so an existing folder is never turned into a
        // junction.
        if (!::CreateDirectoryW(link.c_str(), nullptr)) {
            return "CreateDirectoryW failed";
        }
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and
        // FILE_FLAG_OPEN_REPARSE_POINT opens the folder itself rather than anything it points to.
        const HANDLE handle =
            ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return "the new folder cannot be opened for writing";
        }
        // The mount point's reparse data: its tag, then the substitute name ("\??\C:\...") and
        // the name shown, each ending with a null.
        const std::wstring substitute = L"\\??\\" + wideOf(target);
        const std::wstring shown = wideOf(target);
        std::vector<WORD> data{0, static_cast<WORD>(substitute.size() * 2),
                               static_cast<WORD>((substitute.size() + 1) * 2),
                               static_cast<WORD>(shown.size() * 2)};
        data.insert(data.end(), substitute.begin(), substitute.end());
        data.push_back(0);
        data.insert(data.end(), shown.begin(), shown.end());
        data.push_back(0);
        // 8 header bytes come first: a 4-byte tag, a 2-byte data length and 2 reserved bytes,
        // which stay 0 because the vector starts zeroed. For "C:\x" the data is 4 + 9 + 5 = 18
        // words, so the length is 36 and the buffer 44 bytes.
        std::vector<char> buffer(8 + data.size() * 2);
        const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
        const WORD length = static_cast<WORD>(data.size() * 2);
        std::copy_n(reinterpret_cast<const char*>(&tag), 4, buffer.data());
        std::copy_n(reinterpret_cast<const char*>(&length), 2, buffer.data() + 4);
        std::copy_n(reinterpret_cast<const char*>(data.data()), data.size() * 2, buffer.data() + 8);
        DWORD returned = 0;
        const bool made =
            ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                              static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
        // Taken before CloseHandle, which may change the last error.
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        if (!made) {
            ::RemoveDirectoryW(link.c_str());
            return "FSCTL_SET_REPARSE_POINT failed with error " + std::to_string(error);
        }
        // A successful call is confirmed by reading the attributes back.
        const DWORD attributes = ::GetFileAttributesW(link.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            return "the folder does not report itself as a reparse point";
        }
        return {};
    }

  private:
    void write(const std::string& name, const std::string& contents) const {
        // CREATE_ALWAYS truncates an existing file, so afterwards it holds only the new contents.
        const HANDLE file = ::CreateFileW(wideOf(*this / name).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
        ::CloseHandle(file);
    }

    // Every path of the tree is built under this folder.
    TempDir dir_;
};
