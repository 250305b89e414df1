#include "platform/filecopy.h"

#include "platform/posix/closer_posix.h"
#include "platform/posix/directory_posix.h"
#include "platform/posix/filecopy_posix.h"
#include "platform/posix/ownership_posix.h"
#include "platform/posix/unique_fd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::atomic<bool> fastPathsAllowed{true};

long long monotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The next piece's size: half after a piece that took too long for a stop to be seen soon, double
// (up to the largest) after one that took under a quarter of that time.
std::size_t nextPieceSize(std::size_t piece, long long tookMs) {
    if (tookMs > CopyPieceTimeMs) {
        return std::max(piece / 2, CopySmallestPiece);
    }
    if (tookMs < CopyPieceTimeMs / 4) {
        return std::min(piece * 2, CopyPieceSize);
    }
    return piece;
}

thread_local CopyStopCheck stopCheck = nullptr;

bool stopAsked() {
    return stopCheck != nullptr && stopCheck();
}

// The kernel's answer for one pair of file systems is the same for every file, so a refusal is
// asked once and then remembered.
struct DevicePair {
    dev_t from;
    dev_t to;
    bool operator==(const DevicePair&) const = default;
};

class RefusalMemory {
  public:
    bool refused(const DevicePair& pair) const {
        return std::find(pairs_.begin(), pairs_.end(), pair) != pairs_.end();
    }
    void remember(const DevicePair& pair) {
        if (!refused(pair)) {
            pairs_.push_back(pair);
        }
    }

  private:
    std::vector<DevicePair> pairs_;
};

// Per thread, as files are copied on two threads at once; a thread learns a refusal by itself.
thread_local RefusalMemory cloneRefusals;
thread_local RefusalMemory rangeRefusals;

// The errors with which the kernel says "not on these file systems" rather than "this failed".
bool isRefusal(int error) {
    return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
           error == ENOTTY;
}

// A hidden name that does not depend on the target's (whose length may already be the limit).
std::string temporaryName() {
    static std::uint64_t state = [] {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return (static_cast<std::uint64_t>(::getpid()) << 32) ^
               static_cast<std::uint64_t>(now.tv_nsec) ^
               (static_cast<std::uint64_t>(now.tv_sec) << 20);
    }();
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    char name[32];
    std::snprintf(name, sizeof name, ".tln%012llx.tmp",
                  static_cast<unsigned long long>(z & 0xFFFFFFFFFFFFULL));
    return name;
}

// A new, empty file in the target folder that no name points at yet, so that nothing is left
// behind when the copy fails (or the program dies). Where the file system cannot make such a
// file, a hidden temporary name stands in; `name` then holds it.
// The file gets `mode`, less the umask.
UniqueFd createTemporary(int folderFd, std::string& name, mode_t mode) {
    name.clear();
    UniqueFd fd;
    if (fastPathsAllowed) {
        fd.reset(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (fd.valid() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
            return fd;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName();
        fd.reset(::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.valid() || errno != EEXIST) {
            return fd;
        }
    }
    return UniqueFd();
}

// Gives the unnamed file a name in the folder; fails with EEXIST when the name is taken.
bool linkUnnamed(int fd, int folderFd, const std::string& name) {
    static bool emptyPathAllowed = true; // older kernels keep this to privileged processes
    if (emptyPathAllowed) {
        if (::linkat(fd, "", folderFd, name.c_str(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        if (errno != ENOENT && errno != EPERM) {
            return false;
        }
        emptyPathAllowed = false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Names the finished unnamed file with a temporary name, for a rename over an existing target.
bool nameUnnamed(int fd, int folderFd, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName();
        if (linkUnnamed(fd, folderFd, name)) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    name.clear();
    return false;
}

bool writeAllAt(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false; // a write that stores nothing will not store more on the next try
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

constexpr off_t ToEndOfFile = -1;

// Moves the bytes of one file into another, from `offset` up to `end` (or the end of file).
class DataCopy {
  public:
    DataCopy(int in, int out, DevicePair devices, off_t size)
        : in_(in), out_(out), devices_(devices), size_(size) {}

    // True when the kernel cloned the whole file.
    bool cloned() {
        if (!fastPathsAllowed || cloneRefusals.refused(devices_)) {
            return false;
        }
        if (::ioctl(out_, FICLONE, in_) == 0) {
            return true;
        }
        if (isRefusal(errno)) {
            cloneRefusals.remember(devices_);
        }
        return false;
    }

    FileCopyResult range(off_t offset, off_t end) {
        bool stopped = false;
        if (kernelRange(offset, end, stopped)) {
            return FileCopyResult::Copied;
        }
        return stopped ? FileCopyResult::Stopped : bufferedRange(offset, end);
    }

  private:
    // Copies in the kernel as far as it will go, piece by piece. True when it reached `end` (or
    // the end of the file); otherwise `offset` is where the buffer takes over, unless `stopped`.
    bool kernelRange(off_t& offset, off_t end, bool& stopped) {
        if (!fastPathsAllowed || rangeRefusals.refused(devices_)) {
            return false;
        }
        std::size_t chunk = CopyPieceSize;
        bool copiedAny = false;
        while (end == ToEndOfFile || offset < end) {
            if (copiedAny && stopAsked()) {
                stopped = true;
                return false;
            }
            const std::size_t want =
                end == ToEndOfFile ? chunk : std::min<std::size_t>(chunk, end - offset);
            loff_t from = offset, to = offset;
            const long long started = monotonicMs();
            const ssize_t n = ::copy_file_range(in_, &from, out_, &to, want, 0);
            chunk = nextPieceSize(chunk, monotonicMs() - started);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                if (isRefusal(errno)) {
                    rangeRefusals.remember(devices_);
                }
                return false; // any other error: the buffer finds out which side failed
            }
            if (n == 0) {
                // Nothing at all may mean a file whose size the kernel does not know (/proc):
                // the buffer reads it. After some data it is the end of the file.
                return copiedAny;
            }
            copiedAny = true;
            offset += n;
            if (end == ToEndOfFile && size_ > 0 && offset >= size_) {
                return true; // the size it had when opened: asking on would return nothing
            }
        }
        return true;
    }

    FileCopyResult bufferedRange(off_t offset, off_t end) {
        while (end == ToEndOfFile || offset < end) {
            if (stopAsked()) {
                return FileCopyResult::Stopped;
            }
            if (!buffer_) {
                buffer_.reset(new char[CopyBufferSize]);
            }
            const std::size_t want = end == ToEndOfFile
                                         ? CopyBufferSize
                                         : std::min<std::size_t>(CopyBufferSize, end - offset);
            const ssize_t n = ::pread(in_, buffer_.get(), want, offset);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return FileCopyResult::ReadFailed;
            }
            if (n == 0) {
                break;
            }
            if (!writeAllAt(out_, buffer_.get(), static_cast<std::size_t>(n), offset)) {
                return FileCopyResult::WriteFailed;
            }
            offset += n;
        }
        return FileCopyResult::Copied;
    }

    int in_;
    int out_;
    DevicePair devices_;
    off_t size_;                     // as opened; 0 where the kernel does not know it
    std::unique_ptr<char[]> buffer_; // one buffer per file, made only when the kernel declines
};

// Copies only the data regions of a file with holes, so the copy keeps its holes.
FileCopyResult copySparse(DataCopy& copy, int in, int out, off_t size) {
    off_t position = 0;
    while (position < size) {
        const off_t data = ::lseek(in, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                break; // only a hole is left
            }
            return copy.range(position, ToEndOfFile); // no hole map here: copy everything
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size) {
            hole = size;
        }
        const FileCopyResult result = copy.range(data, hole);
        if (result != FileCopyResult::Copied) {
            return result;
        }
        position = hole;
    }
    return ::ftruncate(out, size) == 0 ? FileCopyResult::Copied : FileCopyResult::WriteFailed;
}

// Reserves the blocks of a large copy before the data come: a file system that allocates as
// pages are written (ext4) then takes the whole file in one step, which makes the copy itself
// faster. The size stays 0 until data are written, so a source that shrinks meanwhile leaves no
// tail of zeros; only the blocks reserved past the end are given back.
class Preallocation {
  public:
    Preallocation(int out, off_t size)
        : out_(out), size_(size), reserved_(fastPathsAllowed && size >= ReserveFrom &&
                                            ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {}
    // Trims what the data did not fill, when the source ended early.
    void trimTo(FileCopyResult result) const {
        struct stat written {};
        if (reserved_ && result == FileCopyResult::Copied && ::fstat(out_, &written) == 0 &&
            written.st_size < size_) {
            ::ftruncate(out_, written.st_size);
        }
    }

  private:
    static constexpr off_t ReserveFrom = off_t{1} << 20; // below, it costs what it saves
    int out_;
    off_t size_;
    bool reserved_;
};

FileCopyResult copyData(int in, const struct stat& source, int out, dev_t targetDevice) {
    DataCopy copy(in, out, DevicePair{source.st_dev, targetDevice}, source.st_size);
    if (copy.cloned()) {
        return FileCopyResult::Copied;
    }
    const bool hasHoles =
        source.st_size > 0 && static_cast<off_t>(source.st_blocks) * 512 < source.st_size;
    if (hasHoles) {
        return copySparse(copy, in, out, source.st_size);
    }
    const Preallocation reserved(out, source.st_size);
    const FileCopyResult result = copy.range(0, ToEndOfFile);
    reserved.trimTo(result);
    return result;
}

// The checks on an existing target, made before anything is written. `target` receives the
// file that an existing target names (through a link).
FileCopyResult checkTarget(int folderFd, const std::string& name, const struct stat& source,
                           bool& exists, bool& isLink, struct stat& target) {
    exists = false;
    isLink = false;
    if (name.empty()) {
        return FileCopyResult::TargetNotCreated;
    }
    if (::fstatat(folderFd, name.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? FileCopyResult::Copied : FileCopyResult::TargetNotCreated;
    }
    exists = true;
    if (S_ISLNK(target.st_mode)) {
        isLink = true;
        if (::fstatat(folderFd, name.c_str(), &target, 0) != 0) {
            return FileCopyResult::TargetNotCreated; // a link to nothing is not written through
        }
    }
    if (target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
        return FileCopyResult::SameFile;
    }
    // No owner write permission is the read-only mark, and it holds for root too.
    if (S_ISDIR(target.st_mode) || (target.st_mode & S_IWUSR) == 0 ||
        ::faccessat(folderFd, name.c_str(), W_OK, AT_EACCESS) != 0) {
        return FileCopyResult::TargetNotCreated;
    }
    return FileCopyResult::Copied;
}

// The file a link points at, as an absolute path; empty when it cannot be resolved.
std::string linkTarget(int folderFd, const std::string& name) {
    const std::string viaProc =
        folderFd == AT_FDCWD ? name : "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
    char* resolved = ::realpath(viaProc.c_str(), nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Throws away an unfinished copy: its name (if it has one) goes at once, and the space it took
// is given back in the background, so a stop in the middle of a large file returns at once.
void discard(UniqueFd out, int folderFd, const std::string& name) {
    if (!name.empty()) {
        ::unlinkat(folderFd, name.c_str(), 0);
    }
    detail::closeInBackground(std::move(out));
}

// Gives the finished copy `out` (whose status at creation is `created`) the target's name: a new
// name is linked, an existing target (`old`, else null) is replaced by a rename, after the copy
// took over its owner and bits. `temporary` names the copy where the file system could not make
// it unnamed. Whatever does not end as the target is removed.
FileCopyResult nameTarget(UniqueFd out, const struct stat& created, FileCopyResult result,
                          int folderFd, const std::string& name, const struct stat* old,
                          std::string temporary) {
    const bool targetExists = old != nullptr;
    if (result == FileCopyResult::Copied && targetExists) {
        detail::takeOverOwnerAndMode(out.get(), created, *old);
    }
    bool linked = false;
    if (result == FileCopyResult::Copied && temporary.empty()) {
        linked = !targetExists && linkUnnamed(out.get(), folderFd, name);
        if (!linked && !nameUnnamed(out.get(), folderFd, temporary)) {
            result = FileCopyResult::TargetNotCreated;
        }
    }
    if (result != FileCopyResult::Copied) {
        discard(std::move(out), folderFd, temporary);
        return result;
    }
    // Some file systems report lost data only when the file is closed.
    if (::close(out.release()) != 0) {
        result = FileCopyResult::WriteFailed;
        if (linked) {
            ::unlinkat(folderFd, name.c_str(), 0);
        }
    }
    if (result == FileCopyResult::Copied && !linked &&
        ::renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) != 0) {
        result = FileCopyResult::TargetNotCreated;
    }
    if (result != FileCopyResult::Copied && !temporary.empty()) {
        ::unlinkat(folderFd, temporary.c_str(), 0);
    }
    return result;
}

// The existing target `name`, held open so that the rename which replaces it does not free it:
// freeing a file's blocks waits for some disks, and freeReplaced does that off this thread.
UniqueFd holdReplaced(int folderFd, const std::string& name) {
    return UniqueFd(::openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

// Lets go of the file held by holdReplaced; once the copy has replaced it, its blocks are freed
// on another thread.
void freeReplaced(UniqueFd replaced, FileCopyResult result) {
    if (result == FileCopyResult::Copied) {
        detail::closeInBackground(std::move(replaced));
    }
}

// Writes the open source into a temporary file of the target folder, which then takes the
// target's name: a new name is linked, an existing target (`old`, else null) is replaced by a
// rename. A new file gets the source's permission bits less the umask; a replacement is
// private while it is written and takes over the old file's owner and bits when complete.
FileCopyResult writeTarget(int in, const struct stat& source, int folderFd, const std::string& name,
                           const struct stat* old) {
    const bool targetExists = old != nullptr;
    std::string temporary;
    UniqueFd out = createTemporary(folderFd, temporary,
                                   targetExists ? S_IRUSR | S_IWUSR : source.st_mode & 0777);
    if (!out.valid()) {
        return FileCopyResult::TargetNotCreated;
    }
    struct stat created {};
    const FileCopyResult result = ::fstat(out.get(), &created) == 0
                                      ? copyData(in, source, out.get(), created.st_dev)
                                      : FileCopyResult::WriteFailed;
    UniqueFd replaced = targetExists ? holdReplaced(folderFd, name) : UniqueFd();
    const FileCopyResult named =
        nameTarget(std::move(out), created, result, folderFd, name, old, std::move(temporary));
    freeReplaced(std::move(replaced), named);
    return named;
}

// Copies into a target that does not exist yet, made under its own name with O_EXCL; a failed
// copy removes it again, as nothing was there before. False (with nothing made) when the name is
// taken or cannot be made here: the checks of an existing target then decide.
bool copyToNewName(int in, const struct stat& source, int folderFd, const std::string& name,
                   FileCopyResult& result) {
    UniqueFd out = detail::createNewTarget(folderFd, name.c_str(), source);
    if (!out.valid()) {
        return false;
    }
    result = detail::fillNewTarget(in, source, std::move(out), folderFd, name.c_str());
    return true;
}

FileCopyResult copyOpenSource(int in, const struct stat& source, int targetFolderFd,
                              const std::string& targetName) {
    if (detail::copiedUnderItsOwnName(source) && !targetName.empty()) {
        FileCopyResult result = FileCopyResult::Copied;
        if (copyToNewName(in, source, targetFolderFd, targetName, result)) {
            return result;
        }
    }
    bool exists = false, isLink = false;
    struct stat old {};
    const FileCopyResult check =
        checkTarget(targetFolderFd, targetName, source, exists, isLink, old);
    if (check != FileCopyResult::Copied) {
        return check;
    }
    if (isLink) {
        // Written through the link, as opening the name would: the link itself stays.
        const std::string resolved = linkTarget(targetFolderFd, targetName);
        const auto slash = resolved.find_last_of('/');
        if (slash == std::string::npos) {
            return FileCopyResult::TargetNotCreated;
        }
        const std::string folder = slash == 0 ? "/" : resolved.substr(0, slash);
        UniqueFd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folderFd.valid()) {
            return FileCopyResult::TargetNotCreated;
        }
        return writeTarget(in, source, folderFd.get(), resolved.substr(slash + 1), &old);
    }
    return writeTarget(in, source, targetFolderFd, targetName, exists ? &old : nullptr);
}

FileCopyResult copyTo(int sourceFolderFd, const std::string& sourceName, int targetFolderFd,
                      const std::string& targetName) {
    struct stat source {};
    const UniqueFd in = detail::openCopySource(sourceFolderFd, sourceName.c_str(), source);
    if (!in.valid()) {
        return FileCopyResult::SourceUnavailable;
    }
    return copyOpenSource(in.get(), source, targetFolderFd, targetName);
}

} // namespace

namespace detail {

UniqueFd openCopySource(int folderFd, const char* name, struct stat& status) {
    // Non-blocking, so that a named pipe given as source cannot hang the copy.
    UniqueFd in(::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in.valid() || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return UniqueFd();
    }
    return in;
}

bool copiedUnderItsOwnName(const struct stat& source) {
    // Files up to this size are copied by one short kernel call. A larger copy takes long enough
    // to be cut off, so it stays unnamed until complete.
    constexpr off_t limit = off_t{1} << 20;
    return source.st_size <= limit;
}

UniqueFd createNewTarget(int folderFd, const char* name, const struct stat& source) {
    return UniqueFd(::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                             source.st_mode & 0777));
}

FileCopyResult fillNewTarget(int in, const struct stat& source, UniqueFd out, int folderFd,
                             const char* name) {
    struct stat created {};
    FileCopyResult result = ::fstat(out.get(), &created) == 0
                                ? copyData(in, source, out.get(), created.st_dev)
                                : FileCopyResult::WriteFailed;
    if (result != FileCopyResult::Copied) {
        discard(std::move(out), folderFd, name);
        return result;
    }
    // Some file systems report lost data only when the file is closed.
    if (::close(out.release()) != 0) {
        ::unlinkat(folderFd, name, 0);
        return FileCopyResult::WriteFailed;
    }
    return result;
}

UnnamedCopy copyToUnnamed(int in, const struct stat& source, int folderFd, const char* name,
                          const struct stat& old) {
    UnnamedCopy copy;
    if (!fastPathsAllowed) {
        return copy;
    }
    copy.replaced.reset(::openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    copy.file.reset(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, old.st_mode & 0777));
    if (!copy.file.valid() || ::fstat(copy.file.get(), &copy.created) != 0) {
        copy.file.reset();
        return copy;
    }
    copy.source = source;
    copy.result = copyData(in, source, copy.file.get(), copy.created.st_dev);
    if (copy.result == FileCopyResult::Copied) {
        // Replacing a file makes some file systems (ext4) write the new one's data at once; begun
        // here, that work is done off the thread that replaces the targets in order.
        ::sync_file_range(copy.file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    return copy;
}

bool replaceWithUnnamed(UnnamedCopy& copy, int folderFd, const std::string& name,
                        FileCopyResult& result) {
    bool exists = false, isLink = false;
    struct stat old {};
    result = checkTarget(folderFd, name, copy.source, exists, isLink, old);
    if (result != FileCopyResult::Copied) {
        return true; // the same answer a copy in order gives before it writes anything
    }
    if (!exists || isLink) {
        copy.file.reset();
        return false; // a new name gets the source's mode, a link is written through: in order
    }
    result = nameTarget(std::move(copy.file), copy.created, copy.result, folderFd, name, &old, {});
    freeReplaced(std::move(copy.replaced), result);
    return true;
}

} // namespace detail

CopyStopScope::CopyStopScope(CopyStopCheck check) : previous_(stopCheck) {
    stopCheck = check;
}

CopyStopScope::~CopyStopScope() {
    stopCheck = previous_;
}

FileCopyResult copyFile(const std::string& source, const std::string& target) {
    if (source.empty()) {
        return FileCopyResult::SourceUnavailable;
    }
    const auto slash = target.find_last_of('/');
    if (slash == std::string::npos) {
        return copyTo(AT_FDCWD, source, AT_FDCWD, target);
    }
    // A folder that cannot be opened leaves -1, on which the target checks fail.
    const std::string folder = target.substr(0, slash + 1);
    UniqueFd folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return copyTo(AT_FDCWD, source, folderFd.get(), target.substr(slash + 1));
}

FileCopyResult copyFileAt(const Directory& sourceFolder, const std::string& sourceName,
                          const Directory& targetFolder, const std::string& targetName) {
    return copyTo(descriptorOf(sourceFolder), sourceName, descriptorOf(targetFolder), targetName);
}

bool isFolderAt(const Directory& folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(descriptorOf(folder), name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

void setFastPathsAllowed(bool allowed) {
    fastPathsAllowed = allowed;
}

} // namespace platform
