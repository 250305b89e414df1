#include "platform/filereader.h"
#include "platform/files.h"

#include "platform/posix/directory_posix.h"
#include "platform/posix/ownership_posix.h"
#include "platform/posix/systemerror_posix.h"
#include "platform/posix/unique_fd.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool isSymlink(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string resolvedPath(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

static bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The hidden temporary name a save of `target` writes into: "." and the file's name (shortened,
// so that a target name near the length limit still saves), then ".tasklane-save-" and six
// characters that mkostemp fills in. The marker keeps a user's own hidden files beside the
// script (".job.tln.backup") from ever being taken for a killed save's leftovers.
struct TemporaryName {
    std::string folder; // with its trailing "/", or empty for the current folder
    std::string stem;   // "." + name + ".tasklane-save-"
    std::string pattern() const { return folder + stem + "XXXXXX"; }
};

static TemporaryName temporaryNameOf(const std::string& target) {
    const auto slash = target.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name =
        (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
    return {folder, "." + name + ".tasklane-save-"};
}

static bool isTemporaryOf(const std::string& entry, const std::string& stem) {
    constexpr std::size_t Filled = 6;
    return entry.size() == stem.size() + Filled && entry.compare(0, stem.size(), stem) == 0 &&
           std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(stem.size()), entry.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A save holds a lock on its temporary file until the file has its name, so a save in progress
// is told apart from one that was killed: only the killed one's lock is free.
static UniqueFd lockTemporary(const std::string& temporary) {
    UniqueFd lock(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.valid()) {
        ::flock(lock.get(), LOCK_EX);
    }
    return lock;
}

// Removes the temporary files that saves of the same file left when they were killed: regular
// files of this process's user or any user, named as a save names them, that no save holds.
static void removeStaleTemporaries(const TemporaryName& name) {
    Directory folder = Directory::open(name.folder.empty() ? "." : name.folder);
    std::vector<DirEntry> entries;
    if (!folder.isOpen() || !folder.entries(entries)) {
        return;
    }
    for (const DirEntry& entry : entries) {
        if (entry.type != EntryType::File || !isTemporaryOf(entry.name, name.stem)) {
            continue;
        }
        UniqueFd stale(::openat(descriptorOf(folder), entry.name.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (stale.valid() && ::fstat(stale.get(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::flock(stale.get(), LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(descriptorOf(folder), entry.name.c_str(), 0);
        }
    }
}

// The permission bits of a new file.
static mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the written temporary file the owner, group and mode it must have once it is renamed:
// those of the file it replaces (`old`, else null), or the usual ones of a new file.
static bool settleOwnerAndMode(int fd, const struct stat* old) {
    if (old == nullptr) {
        return ::fchmod(fd, newFileMode()) == 0;
    }
    struct stat created {};
    if (::fstat(fd, &created) != 0) {
        return false;
    }
    detail::takeOverOwnerAndMode(fd, created, *old);
    return true;
}

// The errno-valued steps of a save, reported once at its end.
static int replaceFileAtomicallyErrno(const std::string& path, const std::string& contents) {
    if (path.empty() || path.back() == '/') {
        return EINVAL;
    }
    // Saving through a link updates the file the link points at and keeps the link.
    std::string target = path;
    if (isSymlink(path)) {
        target = resolvedPath(path);
        if (target.empty()) {
            return ENOENT;
        }
    }
    // Only a regular file is replaced, and only one that could be written in place: the rename
    // must neither bypass the read-only attribute (the owner's write permission, also for root)
    // nor turn a device or pipe into a plain file.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing) {
        if (S_ISDIR(old.st_mode)) {
            return EISDIR;
        }
        if (!S_ISREG(old.st_mode)) {
            return EINVAL;
        }
        if ((old.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0) {
            return EACCES;
        }
    }
    const TemporaryName name = temporaryNameOf(target);
    std::string temporary = name.pattern();
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return errno;
    }
    const UniqueFd lock = lockTemporary(temporary);
    int error = 0;
    if (!writeAll(fd.get(), contents.data(), contents.size()) ||
        !settleOwnerAndMode(fd.get(), replacing ? &old : nullptr) || ::fsync(fd.get()) != 0) {
        error = errno;
    }
    if (::close(fd.release()) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    removeStaleTemporaries(name);
    return 0;
}

std::error_code replaceFileAtomically(const std::string& path, const std::string& contents) {
    const int error = replaceFileAtomicallyErrno(path, contents);
    return error == 0 ? std::error_code() : detail::errnoError(error);
}

// ---- Directory -------------------------------------------------------------------------

Directory::Directory(std::unique_ptr<Native> native, std::error_code error)
    : native_(std::move(native)), error_(error) {}
Directory::Directory() = default;
Directory::~Directory() = default;
Directory::Directory(Directory&& other) noexcept = default;
Directory& Directory::operator=(Directory&& other) noexcept = default;

Directory Directory::open(const std::string& path, bool followLink) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.empty() ? "." : path.c_str(), flags);
    return DirectoryAccess::adopt(fd, fd >= 0 ? std::error_code() : detail::lastErrno());
}

Directory Directory::openChild(const std::string& name) const {
    const int fd = ::openat(descriptorOf(*this), name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    return DirectoryAccess::adopt(fd, fd >= 0 ? std::error_code() : detail::lastErrno());
}

Directory Directory::openParent() const {
    const int fd =
        ::openat(descriptorOf(*this), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    return DirectoryAccess::adopt(fd, fd >= 0 ? std::error_code() : detail::lastErrno());
}

Directory::Identity Directory::identity() const {
    struct stat st {};
    if (descriptorOf(*this) < 0 || ::fstat(descriptorOf(*this), &st) != 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

static EntryType typeOf(unsigned char dType, int dirFd, const char* name) {
    switch (dType) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Directory;
    case DT_LNK:
        return EntryType::Symlink;
    case DT_UNKNOWN:
        break;
    default:
        return EntryType::Other;
    }
    // Some file systems do not fill d_type; ask for this one entry.
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryType::Other;
    }
    if (S_ISREG(st.st_mode)) {
        return EntryType::File;
    }
    if (S_ISDIR(st.st_mode)) {
        return EntryType::Directory;
    }
    return S_ISLNK(st.st_mode) ? EntryType::Symlink : EntryType::Other;
}

bool Directory::entries(std::vector<DirEntry>& out) const {
    out.clear();
    if (descriptorOf(*this) < 0) {
        return false;
    }
    const int copy = ::fcntl(descriptorOf(*this), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return false;
    }
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            ok = errno == 0;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        out.push_back(
            {std::string(name), typeOf(entry->d_type, descriptorOf(*this), entry->d_name)});
    }
    ::closedir(dir);
    return ok;
}

bool Directory::removeEntry(const std::string& name) const {
    return ::unlinkat(descriptorOf(*this), name.c_str(), 0) == 0;
}

bool Directory::removeSubfolder(const std::string& name) const {
    return ::unlinkat(descriptorOf(*this), name.c_str(), AT_REMOVEDIR) == 0;
}

std::error_code Directory::makeSubfolder(const std::string& name) const {
    return ::mkdirat(descriptorOf(*this), name.c_str(), 0777) == 0 ? std::error_code()
                                                                   : detail::lastErrno();
}

bool Directory::makeEntryWritable(const std::string& name) const {
    struct stat st {};
    if (::fstatat(descriptorOf(*this), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) != 0) {
        return true; // a link has no permissions of its own
    }
    return ::fchmodat(descriptorOf(*this), name.c_str(), (st.st_mode & 07777) | S_IWUSR, 0) == 0;
}

bool Directory::makeWritable() const {
    struct stat st {};
    if (::fstat(descriptorOf(*this), &st) != 0) {
        return false;
    }
    return (st.st_mode & S_IWUSR) != 0 ||
           ::fchmod(descriptorOf(*this), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool Directory::entryIsReadOnly(const std::string& name) const {
    struct stat st {};
    return ::fstatat(descriptorOf(*this), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// ---- single paths ----------------------------------------------------------------------

bool isReadOnly(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

std::optional<std::int64_t> modificationTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::error_code makeDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? std::error_code() : detail::lastErrno();
}

// Copies a regular file to a new name that must not exist yet, keeping its mode and times.
static int copyToNewFile(const std::string& from, const std::string& to) {
    UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.valid()) {
        return errno;
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) {
        return errno;
    }
    if (!S_ISREG(st.st_mode)) {
        return EXDEV; // folders and special files do not move between file systems
    }
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    if (!out.valid()) {
        return errno;
    }
    std::vector<char> buffer(1 << 19);
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        if (!writeAll(out.get(), buffer.data(), static_cast<std::size_t>(n))) {
            error = errno;
            break;
        }
    }
    if (error == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.get(), times);
    }
    if (::close(out.release()) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(to.c_str());
    }
    return error;
}

static int moveNoReplaceErrno(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) {
        return ENOENT;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // The file system has no no-replace rename: a hard link never replaces either.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return 0;
        }
        error = errno;
        if (error == EPERM && isDirectory(from)) {
            if (pathExists(to)) {
                return EEXIST;
            }
            return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        }
    }
    if (error != EXDEV) {
        return error;
    }
    error = copyToNewFile(from, to);
    if (error != 0) {
        return error;
    }
    if (::unlink(from.c_str()) != 0) {
        error = errno;
        ::unlink(to.c_str()); // keep exactly one copy when the source cannot be removed
        return error;
    }
    return 0;
}

std::error_code moveNoReplace(const std::string& from, const std::string& to) {
    const int error = moveNoReplaceErrno(from, to);
    return error == 0 ? std::error_code() : detail::errnoError(error);
}

} // namespace platform

namespace platform {
bool isWritableFolder(const std::string& path) {
    return isDirectory(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool canHaveFolder(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        return false;
    }
    std::string existing = path;
    while (!pathExists(existing)) {
        existing = existing.substr(0, std::max<std::size_t>(existing.find_last_of('/'), 1));
    }
    return existing == path ? isDirectory(path) : isWritableFolder(existing);
}

bool isOwnFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}
} // namespace platform
