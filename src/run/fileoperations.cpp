#include "run/fileoperations.h"

#include "common/data.h"
#include "common/stopcheck.h"
#include "common/textlines.h"
#include "common/utilities.h"
#include "platform/entryremoval.h"
#include "platform/platform.h"
#include "run/filemask.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

void logLine(std::string line) {
    if (WorkList != nullptr) {
        WorkList->push_back(std::move(line));
    }
}

// Deletes one file as "Delete" does: a read-only file (no owner write permission) fails.
bool deleteOneFile(const std::string& path) {
    if (platform::isReadOnly(path)) {
        return false;
    }
    return platform::removeFile(path);
}

bool logDeletion(const std::string& path) {
    if (deleteOneFile(path)) {
        logLine(path + " deleted.");
        return true;
    }
    logLine("Failed to delete " + path + " - file probably in use!");
    return false;
}

// One folder of a tree being deleted: its name in the folder above, the entries still to
// delete and, while it is among the deepest ones, the open folder itself.
struct TreeLevel {
    std::string name;
    platform::Directory folder;
    platform::Directory::Identity identity;
    std::vector<platform::DirEntry> entries; // last first
    bool listed = false;
    bool ok = true; // false once an entry stayed
};

// Removes every entry of a listed folder that is not a subfolder (read-only ones made writable
// first, links as links) and leaves the subfolders in its list, in the order listed. False when
// stopped.
bool removeFilesOf(TreeLevel& level) {
    const auto firstFolder = std::stable_partition(
        level.entries.begin(), level.entries.end(), [](const platform::DirEntry& entry) {
            return entry.type != platform::EntryType::Directory;
        });
    const std::span<const platform::DirEntry> files(level.entries.begin(), firstFolder);
    const bool finished = platform::removeEntries(
        level.folder, files, platform::ReadOnlyEntries::MakeWritable, StopCheck,
        [&level](std::size_t, bool removed) { level.ok = removed && level.ok; });
    level.entries.erase(level.entries.begin(), firstFolder);
    return finished;
}

// Folders a deletion keeps open at once, far below any limit of open files: deeper in the tree
// the highest ones are closed, and reopened through ".." on the way back.
constexpr std::size_t OpenTreeLevels = 16;

// Empties and removes the subfolder `name` of `parent`, never following a link. The tree may
// be of any depth: the walk keeps its place in a list, not in open folders. An entry that
// cannot be removed leaves its folders in place; everything else goes.
bool deleteSubtree(const platform::Directory& parent, const std::string& name) {
    std::vector<TreeLevel> levels;
    std::size_t lowestOpen = 0; // the open folders are levels[lowestOpen..]
    const auto enter = [&](const std::string& childName, platform::Directory folder) {
        const auto identity = folder.identity();
        levels.push_back(TreeLevel{childName, std::move(folder), identity, {}, false, true});
        if (levels.size() - lowestOpen > OpenTreeLevels) {
            levels[lowestOpen++].folder = platform::Directory();
        }
    };
    platform::Directory top = parent.openChild(name);
    if (!top.isOpen()) {
        return false;
    }
    enter(name, std::move(top));
    for (;;) {
        if (StopCheck()) {
            return false; // what is gone stays gone; the rest of the tree stays whole
        }
        TreeLevel& level = levels.back();
        if (!level.listed) {
            level.listed = true;
            if (!level.folder.makeWritable() || !level.folder.entries(level.entries)) {
                level.ok = false;
                level.entries.clear();
            }
            if (!removeFilesOf(level)) {
                return false; // stopped
            }
            std::reverse(level.entries.begin(), level.entries.end());
        }
        if (!level.entries.empty()) {
            const platform::DirEntry entry = std::move(level.entries.back());
            level.entries.pop_back();
            platform::Directory child = level.folder.openChild(entry.name);
            if (!child.isOpen()) {
                level.ok = false;
                continue;
            }
            enter(entry.name, std::move(child)); // `level` is not used after this
            continue;
        }
        // Everything inside is gone (or stayed): the folder itself is removed from the one above.
        TreeLevel done = std::move(levels.back());
        levels.pop_back();
        if (levels.empty()) {
            done.folder = platform::Directory(); // a folder still open cannot go everywhere
            return done.ok && parent.removeSubfolder(done.name);
        }
        TreeLevel& above = levels.back();
        if (!above.folder.isOpen()) {
            above.folder = done.folder.openParent();
            // A tree moved during the walk could lead ".." elsewhere: nothing more is deleted.
            if (!above.folder.isOpen() || above.folder.identity() != above.identity) {
                return false;
            }
            lowestOpen = levels.size() - 1;
        }
        done.folder = platform::Directory();
        above.ok = done.ok && above.folder.removeSubfolder(done.name) && above.ok;
    }
}

} // namespace

bool IsRootFolder(const std::string& path) {
    return platform::isRootFolder(path);
}

bool IsEmptyTarget(const std::string& path) {
    return trimControl(path).empty();
}

bool IsRefusedDeleteTarget(const std::string& path) {
    if (asciiLower(path) == "c:\\*.*" || IsEmptyTarget(path)) {
        return true;
    }
    return MaskListMatchesEverything(platform::filePart(path)) &&
           IsRootFolder(platform::folderPart(path));
}

bool IsRefusedTreeTarget(const std::string& folder) {
    return asciiLower(folder) == "c:\\" || IsEmptyTarget(folder) || IsRootFolder(folder);
}

namespace {

// The reason of a refused target: no name at all, or the root folder.
std::string refusalReason(const std::string& path, const char* rootReason) {
    return IsEmptyTarget(path) ? "Refused - no file or folder named, nothing deleted!" : rootReason;
}

} // namespace

std::string DeleteRefusal(const std::string& path) {
    return IsRefusedDeleteTarget(path)
               ? refusalReason(path, "Refused - the files of the root folder are never deleted!")
               : std::string();
}

std::string DelTreeRefusal(const std::string& folder) {
    return IsRefusedTreeTarget(folder)
               ? refusalReason(folder, "Refused - the root folder is never deleted!")
               : std::string();
}

std::string RenameRefusal(const std::string& oldName, const std::string& newName) {
    if (IsEmptyTarget(oldName)) {
        return "Refused - no file or folder named, nothing renamed!";
    }
    return IsEmptyTarget(newName) ? "Refused - no new name given, nothing renamed!" : std::string();
}

namespace {

// The entries of `folder` that match the masks, in the order the system lists them.
std::vector<platform::DirEntry> EntriesMatchingIn(const platform::Directory& folder,
                                                  const std::string& masks) {
    std::vector<platform::DirEntry> entries;
    if (!folder.isOpen() || !folder.entries(entries)) {
        return {};
    }
    std::erase_if(entries, [&](const platform::DirEntry& entry) {
        return !MatchesMaskList(entry.name, masks);
    });
    return entries;
}

// The line of one entry deleted (or not) from the folder `dir`.
void logDeletionOf(const std::string& dir, const std::string& name, bool deleted) {
    logLine(deleted ? dir + name + " deleted."
                    : "Failed to delete " + dir + name + " - file probably in use!");
}

} // namespace

std::vector<platform::DirEntry> EntriesMatching(const std::string& Path) {
    return EntriesMatchingIn(platform::Directory::open(platform::folderPart(Path)),
                             platform::filePart(Path));
}

bool DeleteFiles(const std::string& Path) {
    if (WorkList != nullptr) {
        WorkList->clear();
    }
    const std::string dir = platform::folderPart(Path);
    const auto folder = platform::Directory::open(dir);
    const auto matching = EntriesMatchingIn(folder, platform::filePart(Path));

    if (matching.empty()) {
        if (platform::isExistingFile(Path)) {
            return logDeletion(Path);
        }
        logLine("File not found!");
        return false;
    }
    // Each entry by its name in the open folder rather than by its path, so the system looks up
    // one name and not the whole path; a read-only file fails.
    int failures = 0;
    const bool finished =
        platform::removeEntries(folder, matching, platform::ReadOnlyEntries::Fail, StopCheck,
                                [&](std::size_t index, bool deleted) {
                                    logDeletionOf(dir, matching[index].name, deleted);
                                    failures += deleted ? 0 : 1;
                                });
    return finished && failures == 0; // stopped: the files not reached yet stay
}

bool DeleteFolderTree(const std::string& Folder) {
    const std::string folder = RemoveBackslash(Folder);
    if (folder.empty()) {
        return false;
    }
    std::string parentPath = platform::folderPart(folder);
    const std::string name = platform::filePart(folder);
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    const auto parent = platform::Directory::open(parentPath);
    return parent.isOpen() && deleteSubtree(parent, name);
}

std::error_code RenameFile(const std::string& OldName, const std::string& NewName) {
    if (IsEmptyTarget(OldName) || IsEmptyTarget(NewName)) {
        // A blank name is no file, whatever may be called " ".
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return platform::moveNoReplace(OldName, NewName);
}

bool MakeDir(const std::string& Folder) {
    if (Folder.empty()) {
        return false;
    }
    for (const std::string& folder : MissingFolders(Folder)) {
        if (StopCheck()) {
            return false; // the folders made so far stay
        }
        const std::error_code error = platform::makeDirectory(folder);
        if (error && !(error == std::errc::file_exists && platform::isDirectory(folder))) {
            return false;
        }
    }
    return platform::isDirectory(Folder);
}
