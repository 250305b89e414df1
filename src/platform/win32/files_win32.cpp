#include "platform/filereader.h"
#include "platform/files.h"

#include "platform/win32/handle_win32.h"
#include "platform/win32/text_win32.h"

// The system's headers need windows.h first.
#include <windows.h>

#include <aclapi.h>
#include <algorithm>
#include <random>

namespace platform {

using detail::UniqueHandle;
using detail::widen;

static constexpr DWORD NoAttributes = INVALID_FILE_ATTRIBUTES;

// The entry's own attributes; a link is not followed.
static DWORD ownAttributes(const std::string& path) {
    return path.empty() ? NoAttributes : ::GetFileAttributesW(widen(path).c_str());
}

// Opens the entry for its attributes only; a link is followed to what it names.
static UniqueHandle openForInformation(const std::string& path) {
    return UniqueHandle(::CreateFileW(widen(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The attributes of what the path names, a link followed; NoAttributes when it does not exist.
static DWORD followedAttributes(const std::string& path) {
    const DWORD own = ownAttributes(path);
    if (own == NoAttributes || (own & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return own;
    }
    const UniqueHandle handle = openForInformation(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) {
        return NoAttributes;
    }
    return info.dwFileAttributes;
}

bool isDirectory(const std::string& path) {
    const DWORD attributes = followedAttributes(path);
    return attributes != NoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isExistingFile(const std::string& path) {
    const DWORD attributes = followedAttributes(path);
    return attributes != NoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool pathExists(const std::string& path) {
    return ownAttributes(path) != NoAttributes;
}

bool isSymlink(const std::string& path) {
    const DWORD attributes = ownAttributes(path);
    return attributes != NoAttributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string resolvedPath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const UniqueHandle handle = openForInformation(path);
    if (!handle.valid()) {
        return {};
    }
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(handle.get(), buffer.data(),
                                                    static_cast<DWORD>(buffer.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            return {};
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(n);
    }
    // The system answers in its long-path form; a user reads and types the usual one.
    constexpr std::wstring_view LongPrefix = L"\\\\?\\";
    constexpr std::wstring_view LongUncPrefix = L"\\\\?\\UNC\\";
    if (buffer.starts_with(LongUncPrefix)) {
        buffer = L"\\\\" + buffer.substr(LongUncPrefix.size());
    } else if (buffer.starts_with(LongPrefix)) {
        buffer.erase(0, LongPrefix.size());
    }
    return detail::narrow(buffer);
}

static std::string::size_type lastSeparatorOf(const std::string& path) {
    return path.find_last_of("\\/:");
}

// The temporary name a save of `target` writes into: "." and the file's name, then
// ".tasklane-save-" and six letters, in the target's folder, as on every system.
struct TemporaryName {
    std::string folder; // with its trailing separator, or empty for the current folder
    std::string stem;
};

static TemporaryName temporaryNameOf(const std::string& target) {
    const auto pos = lastSeparatorOf(target);
    const std::string folder = pos == std::string::npos ? std::string() : target.substr(0, pos + 1);
    const std::string name =
        (pos == std::string::npos ? target : target.substr(pos + 1)).substr(0, 200);
    return {folder, "." + name + ".tasklane-save-"};
}

static std::string randomLetters(std::size_t count) {
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string letters;
    for (std::size_t i = 0; i < count; ++i) {
        letters += Letters[pick(generator)];
    }
    return letters;
}

// Removes the temporary files that killed saves of the same file left. A save in progress keeps
// its file open without delete sharing, so only the leftovers of ended saves can go.
static void removeStaleTemporaries(const TemporaryName& name) {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = widen(name.folder + name.stem + "??????");
    HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string entry = detail::narrow(found.cFileName);
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                0 &&
            entry.size() == name.stem.size() + 6 && entry.starts_with(name.stem)) {
            ::DeleteFileW(widen(name.folder + entry).c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

static bool writeAll(HANDLE file, const std::string& contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const DWORD piece =
            static_cast<DWORD>(std::min<std::size_t>(contents.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, contents.data() + done, piece, &written, nullptr)) {
            return false;
        }
        done += written;
    }
    return true;
}

std::error_code replaceFileAtomically(const std::string& path, const std::string& contents) {
    if (path.empty() || lastSeparatorOf(path) == path.size() - 1) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // Saving through a link updates the file the link points at and keeps the link.
    std::string target = path;
    if (isSymlink(path)) {
        target = resolvedPath(path);
        if (target.empty()) {
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
    }
    // Only a file that could be written in place is replaced: the rename must not bypass the
    // read-only attribute.
    const DWORD old = ownAttributes(target);
    if (old != NoAttributes) {
        if ((old & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::make_error_code(std::errc::is_a_directory);
        }
        if ((old & FILE_ATTRIBUTE_READONLY) != 0) {
            return std::make_error_code(std::errc::permission_denied);
        }
    }
    const TemporaryName name = temporaryNameOf(target);
    std::wstring temporary;
    UniqueHandle file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = widen(name.folder + name.stem + randomLetters(6));
        file.reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) {
            return detail::lastSystemError();
        }
    }
    if (!file.valid()) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (!writeAll(file.get(), contents) || !::FlushFileBuffers(file.get())) {
        const std::error_code error = detail::lastSystemError();
        file.reset();
        ::DeleteFileW(temporary.c_str());
        return error;
    }
    file.reset();
    if (!::MoveFileExW(temporary.c_str(), widen(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::error_code error = detail::lastSystemError();
        ::DeleteFileW(temporary.c_str());
        return error;
    }
    removeStaleTemporaries(name);
    return {};
}

// Walking a tree through open folders is the next step of this layer; until then every use of
// it says so instead of walking nothing.
static constexpr const char* FolderWalks = "Walking folders (copy, delete by mask, tree removal)";

Directory::~Directory() = default;
Directory::Directory(Directory&& other) noexcept : fd_(other.fd_), error_(other.error_) {
    other.fd_ = -1;
}
Directory& Directory::operator=(Directory&& other) noexcept {
    std::swap(fd_, other.fd_);
    error_ = other.error_;
    return *this;
}
Directory Directory::open(const std::string&, bool) {
    detail::notAvailableYet(FolderWalks);
}
Directory Directory::openChild(const std::string&) const {
    detail::notAvailableYet(FolderWalks);
}
Directory Directory::openParent() const {
    detail::notAvailableYet(FolderWalks);
}
Directory::Identity Directory::identity() const {
    detail::notAvailableYet(FolderWalks);
}
bool Directory::entries(std::vector<DirEntry>&) const {
    detail::notAvailableYet(FolderWalks);
}
bool Directory::removeEntry(const std::string&) const {
    detail::notAvailableYet(FolderWalks);
}
bool Directory::removeSubfolder(const std::string&) const {
    detail::notAvailableYet(FolderWalks);
}
std::error_code Directory::makeSubfolder(const std::string&) const {
    detail::notAvailableYet(FolderWalks);
}
bool Directory::makeEntryWritable(const std::string&) const {
    detail::notAvailableYet(FolderWalks);
}
bool Directory::makeWritable() const {
    detail::notAvailableYet(FolderWalks);
}
bool Directory::entryIsReadOnly(const std::string&) const {
    detail::notAvailableYet(FolderWalks);
}

bool isReadOnly(const std::string& path) {
    const DWORD attributes = ownAttributes(path);
    return attributes != NoAttributes && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool removeFile(const std::string& path) {
    const DWORD attributes = ownAttributes(path);
    if (attributes == NoAttributes) {
        return false;
    }
    // A link to a folder is a folder entry of its own; it goes as a link, its target stays.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
               ::RemoveDirectoryW(widen(path).c_str());
    }
    return ::DeleteFileW(widen(path).c_str()) != 0;
}

std::error_code makeDirectory(const std::string& path) {
    if (path.empty()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return ::CreateDirectoryW(widen(path).c_str(), nullptr) ? std::error_code()
                                                            : detail::lastSystemError();
}

std::error_code moveNoReplace(const std::string& from, const std::string& to) {
    if (pathExists(to)) {
        return std::make_error_code(std::errc::file_exists);
    }
    return ::MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_COPY_ALLOWED)
               ? std::error_code()
               : detail::lastSystemError();
}

static std::string withSeparator(const std::string& folder) {
    return folder.empty() || folder.find_last_of("\\/") == folder.size() - 1 ? folder
                                                                             : folder + "\\";
}

bool isWritableFolder(const std::string& path) {
    if (!isDirectory(path)) {
        return false;
    }
    // The one sure test is to create a file there; it goes again when its handle is closed.
    const std::wstring probe = widen(withSeparator(path) + ".tasklane-probe-" + randomLetters(8));
    const UniqueHandle file(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                          nullptr));
    return file.valid();
}

bool canHaveFolder(const std::string& path) {
    std::string folder = path;
    while (!folder.empty() && folder.find_last_of("\\/") == folder.size() - 1) {
        folder.pop_back();
    }
    while (!folder.empty() && !pathExists(folder)) {
        const auto pos = folder.find_last_of("\\/");
        if (pos == std::string::npos) {
            return false;
        }
        folder.erase(pos);
    }
    if (folder.empty() || folder.back() == ':') {
        folder += "\\";
    }
    return folder == withSeparator(path) ? isDirectory(folder)
                                         : isDirectory(folder) && isWritableFolder(folder);
}

bool isOwnFolder(const std::string& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(widen(path).c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                &owner, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    bool own = false;
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        const UniqueHandle owned(token);
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::string buffer(size, '\0');
        if (size != 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
            own = ::EqualSid(user->User.Sid, owner) != 0;
        }
    }
    ::LocalFree(descriptor);
    return own;
}

} // namespace platform
