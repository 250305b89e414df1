#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// Existence tests follow symbolic links, as a user expects of a name.
bool isDirectory(const std::string& path);
// An existing file that is not a folder.
bool isExistingFile(const std::string& path);
bool pathExists(const std::string& path);
// True when the path (not what a link points at) is a symbolic link.
bool isSymlink(const std::string& path);
// The absolute, link-free form of an existing path; empty when it cannot be resolved.
std::string resolvedPath(const std::string& path);

// The largest file the program reads whole: far beyond any script or settings file.
inline constexpr std::uint64_t MaximumReadSize = 256ull * 1024 * 1024;

// Reads the whole of a regular file. Returns no error or why it failed (see systemerror.h):
// is_a_directory for a folder, invalid_argument for a pipe, socket or device (which might never
// end), file_too_large above MaximumReadSize.
std::error_code readWholeFile(const std::string& path, std::string& contents);

// Replaces the file with `contents` atomically: a temporary file in the same folder is written,
// flushed and renamed over the target, so a failure leaves the old file whole. The new file
// keeps the mode of the file it replaces (0666 & ~umask for a new one). Only a regular file that
// could be written in place is replaced: permission_denied for a read-only one (no owner write
// permission, root included) or one this process may not write, is_a_directory for a folder,
// invalid_argument for anything else. A replaced file keeps its owner and group where this
// process may give them (as a copy onto an existing file does). The temporary file is
// ".name.tasklane-save-XXXXXX"; a successful save removes those that killed saves of the same
// file left behind. Returns no error or why it failed.
std::error_code replaceFileAtomically(const std::string& path, const std::string& contents);

enum class EntryType { File, Directory, Symlink, Other };
struct DirEntry {
    std::string name;
    EntryType type = EntryType::Other; // the entry itself; a link is a Symlink, never followed
};

// An open folder, used to walk and change a tree without following links that appear in it.
class Directory {
  public:
    Directory();
    ~Directory();
    Directory(Directory&& other) noexcept;
    Directory& operator=(Directory&& other) noexcept;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // Opens a folder by path (a link to a folder is followed only when followLink is true).
    static Directory open(const std::string& path, bool followLink = true);
    // Opens a subfolder of this one by name, never through a link.
    Directory openChild(const std::string& name) const;
    // Opens the folder that holds this one (its ".."), to walk back up without keeping every
    // folder of a deep walk open.
    Directory openParent() const;

    // Which folder this is, whatever its path: equal only for the same folder.
    struct Identity {
        std::uint64_t device = 0, inode = 0;
        bool operator==(const Identity&) const = default;
    };
    Identity identity() const;

    bool isOpen() const { return native_ != nullptr; }
    // Why the folder could not be opened.
    const std::error_code& error() const { return error_; }

    // Every entry except "." and "..", in the order the system returns them. False on error.
    bool entries(std::vector<DirEntry>& out) const;
    // Removes a non-folder entry (a link is removed as a link).
    bool removeEntry(const std::string& name) const;
    // Removes an empty subfolder.
    bool removeSubfolder(const std::string& name) const;
    // Creates a subfolder by name, however deep this folder lies. Returns no error or why it
    // failed (file_exists when the name is taken).
    std::error_code makeSubfolder(const std::string& name) const;
    // Adds the owner's write permission to an entry (never through a link).
    bool makeEntryWritable(const std::string& name) const;
    // Adds the owner's write permission to this folder itself.
    bool makeWritable() const;
    // True when the entry lacks the owner's write permission (the read-only attribute).
    bool entryIsReadOnly(const std::string& name) const;

  private:
    // The system's own state of an open folder (its handle, and whatever else the system needs
    // to reach its entries), known only to the platform layer, which reaches it as a friend.
    struct Native;
    friend struct DirectoryAccess;
    Directory(std::unique_ptr<Native> native, std::error_code error);

    std::unique_ptr<Native> native_; // null while closed
    std::error_code error_;
};

// True when the file lacks the owner's write permission. Links are not followed.
bool isReadOnly(const std::string& path);
// When the file or folder was last modified, in nanoseconds since 1970-01-01 UTC; links are
// followed. None when it cannot be read.
std::optional<std::int64_t> modificationTime(const std::string& path);
// Removes a file or link; the read-only rule is the caller's (see isReadOnly).
bool removeFile(const std::string& path);
// Creates one folder; its parent must exist. Returns no error or why it failed (file_exists
// when the name is taken).
std::error_code makeDirectory(const std::string& path);

// Moves `from` to `to` without ever replacing an existing `to`; a file moves across file
// systems by copy and delete. Returns no error or why it failed.
std::error_code moveNoReplace(const std::string& from, const std::string& to);

} // namespace platform

namespace platform {
// True when new files may be created in the folder by this process.
bool isWritableFolder(const std::string& path);
// True when the folder exists, or when its nearest existing parent is a folder in which this
// process may create it.
bool canHaveFolder(const std::string& path);
// True when the folder belongs to the user this process runs as.
bool isOwnFolder(const std::string& path);
} // namespace platform
