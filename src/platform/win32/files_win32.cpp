#include "platform/filereader.h"
#include "platform/files.h"
#include "platform/paths.h"

#include "platform/win32/directory_win32.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/text_win32.h"

// The system's headers need windows.h first.
#include <windows.h>

#include <aclapi.h>
#include <algorithm>
#include <memory>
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
    std::wstring buffer = detail::finalPathOf(handle.get());
    if (buffer.empty()) {
        return {};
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

// ---- Directory -------------------------------------------------------------------------

// The error of a name that is taken, as the callers compare it; the system's own words for
// everything else.
static std::error_code creationError() {
    const DWORD code = ::GetLastError();
    return code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS
               ? std::make_error_code(std::errc::file_exists)
               : std::error_code(static_cast<int>(code), std::system_category());
}

static bool endsWithSeparator(const std::wstring& path) {
    return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

namespace detail {

std::wstring entryPath(const Directory& folder, const std::string& name) {
    const DirectoryAccess::Native* native = DirectoryAccess::native(folder);
    if (native == nullptr) {
        return {};
    }
    return endsWithSeparator(native->path) ? native->path + widen(name)
                                           : native->path + L"\\" + widen(name);
}

} // namespace detail

// Opens a folder by path. Without followLink a reparse point (a symbolic link or a junction)
// is opened as itself and then refused, so a walk never leaves the tree through one.
static Directory openFolder(const std::wstring& path, bool followLink) {
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    UniqueHandle handle(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, flags, nullptr));
    if (!handle.valid()) {
        return DirectoryAccess::adopt(nullptr, detail::lastSystemError());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) {
        return DirectoryAccess::adopt(nullptr, detail::lastSystemError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !followLink) {
        return DirectoryAccess::adopt(
            nullptr, std::make_error_code(std::errc::too_many_symbolic_link_levels));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return DirectoryAccess::adopt(nullptr, std::make_error_code(std::errc::not_a_directory));
    }
    auto native = std::make_unique<DirectoryAccess::Native>();
    native->path = detail::finalPathOf(handle.get());
    if (native->path.empty()) {
        native->path = path;
    }
    native->handle = std::move(handle);
    return DirectoryAccess::adopt(std::move(native), {});
}

Directory::Directory(std::unique_ptr<Native> native, std::error_code error)
    : native_(std::move(native)), error_(error) {}
Directory::Directory() = default;
Directory::~Directory() = default;
Directory::Directory(Directory&& other) noexcept = default;
Directory& Directory::operator=(Directory&& other) noexcept = default;

Directory Directory::open(const std::string& path, bool followLink) {
    return openFolder(widen(path.empty() ? "." : path), followLink);
}

Directory Directory::openChild(const std::string& name) const {
    if (!native_) {
        return Directory(nullptr, std::make_error_code(std::errc::bad_file_descriptor));
    }
    return openFolder(detail::entryPath(*this, name), false);
}

Directory Directory::openParent() const {
    if (!native_) {
        return Directory(nullptr, std::make_error_code(std::errc::bad_file_descriptor));
    }
    // Where the folder is now, not where it was opened: a folder moved since leads to its new
    // parent, as ".." does.
    std::wstring path = detail::finalPathOf(native_->handle.get());
    while (endsWithSeparator(path)) {
        path.pop_back();
    }
    const auto pos = path.find_last_of(L"\\/");
    if (pos == std::wstring::npos) {
        return Directory(nullptr, std::make_error_code(std::errc::no_such_file_or_directory));
    }
    path.erase(pos);
    if (!path.empty() && path.back() == L':') {
        path += L'\\'; // a drive's root keeps its separator ("C:" is a current folder)
    }
    return openFolder(path, true);
}

Directory::Identity Directory::identity() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!native_ || !::GetFileInformationByHandle(native_->handle.get(), &info)) {
        return {};
    }
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

static EntryType typeOfAttributes(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return EntryType::Symlink;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryType::Directory : EntryType::File;
}

bool Directory::entries(std::vector<DirEntry>& out) const {
    out.clear();
    if (!native_) {
        return false;
    }
    // Listed through the open handle, so it is this folder's entries whatever its path names
    // now; the first request starts the listing again from its beginning.
    alignas(8) static thread_local char buffer[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;
    for (;;) {
        if (!::GetFileInformationByHandleEx(native_->handle.get(), request, buffer,
                                            sizeof buffer)) {
            return ::GetLastError() == ERROR_NO_MORE_FILES;
        }
        request = FileIdBothDirectoryInfo;
        for (std::size_t offset = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                out.push_back({detail::narrow(name), typeOfAttributes(entry->FileAttributes)});
            }
            if (entry->NextEntryOffset == 0) {
                break;
            }
            offset += entry->NextEntryOffset;
        }
    }
}

// An entry opened as itself (a link is not followed) for the given access, with what it is.
struct OpenEntry {
    UniqueHandle handle;
    DWORD attributes = 0;
    bool isFolder() const {
        return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
               FILE_ATTRIBUTE_DIRECTORY;
    }
};

static OpenEntry openEntry(const Directory& folder, const std::string& name, DWORD access) {
    const std::wstring path = detail::entryPath(folder, name);
    OpenEntry entry;
    if (path.empty()) {
        return entry;
    }
    entry.handle.reset(::CreateFileW(
        path.c_str(), access | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (entry.handle.valid() && ::GetFileInformationByHandle(entry.handle.get(), &info)) {
        entry.attributes = info.dwFileAttributes;
    } else {
        entry.handle.reset();
    }
    return entry;
}

// Marks the open entry for removal; it goes when its last handle is closed. The system refuses
// a read-only file and a folder that is not empty.
static bool removeOpenEntry(OpenEntry entry) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(entry.handle.get(), FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

bool Directory::removeEntry(const std::string& name) const {
    // The entry checked is the entry removed: a link goes as a link, whatever it points at.
    OpenEntry entry = openEntry(*this, name, DELETE);
    return entry.handle.valid() && !entry.isFolder() && removeOpenEntry(std::move(entry));
}

bool Directory::removeSubfolder(const std::string& name) const {
    OpenEntry entry = openEntry(*this, name, DELETE);
    return entry.handle.valid() && entry.isFolder() && removeOpenEntry(std::move(entry));
}

std::error_code Directory::makeSubfolder(const std::string& name) const {
    const std::wstring path = detail::entryPath(*this, name);
    if (path.empty()) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    return ::CreateDirectoryW(path.c_str(), nullptr) ? std::error_code() : creationError();
}

// Clears the read-only attribute of an entry that has it; a link has no attributes of its own
// that matter and is left as it is.
static bool clearReadOnly(const std::wstring& path) {
    const DWORD attributes = path.empty() ? NoAttributes : ::GetFileAttributesW(path.c_str());
    if (attributes == NoAttributes) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return true;
    }
    const DWORD cleared = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    return ::SetFileAttributesW(path.c_str(), cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared) != 0;
}

bool Directory::makeEntryWritable(const std::string& name) const {
    return clearReadOnly(detail::entryPath(*this, name));
}

bool Directory::makeWritable() const {
    return native_ && clearReadOnly(native_->path);
}

bool Directory::entryIsReadOnly(const std::string& name) const {
    const std::wstring path = detail::entryPath(*this, name);
    const DWORD attributes = path.empty() ? NoAttributes : ::GetFileAttributesW(path.c_str());
    return attributes != NoAttributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool isReadOnly(const std::string& path) {
    const DWORD attributes = ownAttributes(path);
    return attributes != NoAttributes && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::optional<std::int64_t> modificationTime(const std::string& path) {
    const UniqueHandle handle = path.empty() ? UniqueHandle() : openForInformation(path);
    FILETIME written{};
    if (!handle.valid() || !::GetFileTime(handle.get(), nullptr, nullptr, &written)) {
        return std::nullopt;
    }
    // 100-nanosecond steps since 1601-01-01, of which 11,644,473,600 seconds lie before 1970.
    constexpr std::int64_t StepsBefore1970 = 116'444'736'000'000'000;
    const auto steps = static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                                 written.dwLowDateTime);
    return (steps - StepsBefore1970) * 100;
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
    return ::CreateDirectoryW(widen(path).c_str(), nullptr) ? std::error_code() : creationError();
}

static std::wstring fullPathOf(const std::string& path) {
    const std::wstring wide = widen(path);
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD n = size == 0 ? 0 : ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    full.resize(n < size ? n : 0);
    return full;
}

// Which file an entry is (a link itself, not what it names); all zero when it cannot be opened.
static Directory::Identity entryIdentity(const std::wstring& path) {
    const UniqueHandle handle(::CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) {
        return {};
    }
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// A new spelling of the same entry's name, only the letter case changed ("a.txt" to "A.txt"):
// nothing is replaced, although the system finds the new name taken, by the entry itself.
static bool isCaseOnlyRename(const std::string& from, const std::string& to) {
    const std::wstring fullFrom = fullPathOf(from);
    const std::wstring fullTo = fullPathOf(to);
    if (fullFrom.empty() || fullFrom == fullTo ||
        !samePathText(detail::narrow(fullFrom), detail::narrow(fullTo))) {
        return false;
    }
    const Directory::Identity identity = entryIdentity(fullFrom);
    return identity != Directory::Identity{} && identity == entryIdentity(fullTo);
}

// The name the folder holds for the entry, spelled as it is stored.
static std::string storedName(const std::string& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(widen(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return {};
    }
    ::FindClose(search);
    return detail::narrow(found.cFileName);
}

// A case-only rename in two steps, through a temporary name in the same folder, for the file
// systems that take the new spelling for the taken old one and report success for doing nothing
// (Wine does). A failed second step puts the entry back under its old name.
static std::error_code renameThroughTemporary(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = widen(from);
    const std::wstring temporary = widen(folderPart(to) + ".tln" + randomLetters(12) + ".tmp");
    if (!::MoveFileExW(wideFrom.c_str(), temporary.c_str(), 0)) {
        return creationError();
    }
    if (::MoveFileExW(temporary.c_str(), widen(to).c_str(), 0)) {
        return {};
    }
    const std::error_code error = creationError();
    ::MoveFileExW(temporary.c_str(), wideFrom.c_str(), 0);
    return error;
}

static std::error_code renameCaseOnly(const std::string& from, const std::string& to) {
    if (::MoveFileExW(widen(from).c_str(), widen(to).c_str(), 0) &&
        storedName(to) == filePart(to)) {
        return {};
    }
    return renameThroughTemporary(from, to);
}

std::error_code moveNoReplace(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (pathExists(to)) {
        return isCaseOnlyRename(from, to) ? renameCaseOnly(from, to)
                                          : std::make_error_code(std::errc::file_exists);
    }
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a name taken meanwhile too; a file
    // moves to another volume by copy and delete.
    return ::MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_COPY_ALLOWED)
               ? std::error_code()
               : creationError();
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

std::wstring detail::finalPathOf(HANDLE handle) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            return {};
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(n);
    }
}

} // namespace platform
