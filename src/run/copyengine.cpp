#include "run/copyengine.h"

#include "common/stopcheck.h"
#include "common/textlines.h"
#include "common/utilities.h"
#include "platform/filecopy.h"
#include "platform/foldercopy.h"
#include "platform/platform.h"
#include "run/filemask.h"
#include "run/progress.h"
#include "run/progresssink.h"
#include "settings/config.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Creates a missing folder with its parents; a failure shows later, when files go in.
void EnsureFolder(const std::string& folder) {
    if (platform::isDirectory(folder)) {
        return;
    }
    try {
        MakeDirTree(folder);
    } catch (const MakeDirError&) {
    }
}

} // namespace

bool IsMaskSource(const std::string& source) {
    if (source.find('*') != std::string::npos) {
        return true;
    }
    return platform::filePart(source).find('?') != std::string::npos &&
           !platform::pathExists(source);
}

CopyWalkStep CopyWalkStepOf(const platform::Directory& folder, const platform::DirEntry& entry,
                            bool subFolders) {
    const bool isLink = entry.type == platform::EntryType::Symlink;
    if (entry.type == platform::EntryType::Directory ||
        (isLink && platform::isFolderAt(folder, entry.name))) {
        // A folder reached through a link is never walked.
        return subFolders && !isLink ? CopyWalkStep::EnterFolder : CopyWalkStep::Skip;
    }
    // Pipes, sockets and devices hold no file to copy.
    return entry.type == platform::EntryType::Other ? CopyWalkStep::Skip : CopyWalkStep::CopyFile;
}

bool CopyTargetInsideSource(const std::string& sourceDir, const std::string& targetDir) {
    // By whole folder names: a backup into a mirror path (/mnt/backup/tmp/a/ for /tmp/a/) holds
    // the source's text without lying inside it.
    if (!sourceDir.empty() &&
        platform::isInsideFolder(RemoveBackslash(targetDir), RemoveBackslash(sourceDir))) {
        return true;
    }
    // The same test on the real places, which a different spelling cannot get past.
    const std::string realSource = platform::resolvedPath(sourceDir.empty() ? "." : sourceDir);
    const std::string realTarget = platform::resolvedPath(targetDir);
    return !realSource.empty() && !realTarget.empty() &&
           platform::isInsideFolder(realTarget, realSource);
}

std::string CopyItemTarget(const std::string& parameter) {
    return platform::isDirectory(parameter) ? AddBackslash(parameter) : parameter;
}

std::string CopyRefusal(const std::string& source, const std::string& target) {
    if (trimControl(source).empty()) {
        return "Refused - no source named, nothing copied!";
    }
    return trimControl(target).empty() ? "Refused - no target named, nothing copied!"
                                       : std::string();
}

TFileCopy::TFileCopy() = default;
TFileCopy::~TFileCopy() = default;

void TFileCopy::setSourceFile(const std::string& path) {
    if (path != SourceFile) {
        SourceFile = path;
    }
}

void TFileCopy::setTargetFile(const std::string& path) {
    if (path != TargetFile) {
        TargetFile = path;
    }
}

void TFileCopy::Log(const std::string& line) {
    if (LogToList && LogList != nullptr) {
        LogList->push_back(line);
    }
    ShowMsg(line);
}

void TFileCopy::ShowMsg(const std::string& line) {
    if (ShowProgress && Memo != nullptr) {
        Memo->addMemoLine(line);
    }
}

void TFileCopy::ExecuteCopy() {
    FailedFiles = 0;
    Stopped = false;
    // A large file is copied in pieces; the run's stop check is asked between them.
    const platform::CopyStopScope stopBetweenPieces(StopCheck);
    // A missing name fails the copy: a blank one would stand for the current folder.
    if (trimControl(SourceFile).empty()) {
        ShowMsg("I can't copy, Source File name missing");
        FailedFiles = 1;
        return;
    }
    if (trimControl(TargetFile).empty()) {
        ShowMsg("I can't copy, Target File name missing");
        FailedFiles = 1;
        return;
    }
    if (!CopyFiles(SourceFile, TargetFile)) {
        if (Stopped) {
            FailedFiles = std::max(FailedFiles, 1); // the runner says that the item was stopped
            return;
        }
        ShowMsg("Execution failed :" + SourceFile + " -> " + TargetFile);
        // A walk that stopped (a target inside the source) fails the item even when every
        // file it reached was copied.
        FailedFiles = std::max(FailedFiles, 1);
    }
}

bool TFileCopy::CopyFiles(const std::string& source, const std::string& target) {
    if (!IsMaskSource(source)) {
        const bool copied = CopySingleFile(source, target);
        if (!copied) {
            ++FailedFiles;
        }
        if (Stopped) {
            return false; // the target is as it was; the runner says that the item was stopped
        }
        const std::string line = copied ? source + " ... copied." : "failed to copy: " + source;
        if (LogToList && LogList != nullptr) {
            LogList->push_back(line);
        }
        // The result of a single file reaches the memo even with messages off.
        if (Memo != nullptr) {
            Memo->addMemoLine(line);
        }
        return copied;
    }
    const std::string sourceDir = platform::folderPart(source);
    return CopyTree(platform::Directory::open(sourceDir), sourceDir, platform::folderPart(target),
                    platform::filePart(source));
}

// One folder of a masked copy's walk: its matching entries, the next one to take and, while it
// is among the deepest ones, the open source and target folders.
struct TFileCopy::CopyLevel {
    std::string sourceDir; // ends in a separator, or empty for the current folder
    std::string targetDir;
    platform::Directory source;
    platform::Directory target;
    platform::Directory::Identity sourceId;
    platform::Directory::Identity targetId;
    std::vector<platform::DirEntry> entries;
    std::vector<CopyWalkStep> steps;
    std::size_t next = 0;
    bool outside = false; // the target is known to lie outside the source tree
};

namespace {

// Folders a copy keeps open at once (a source and a target each), far below any limit of open
// files: deeper in the tree the highest ones are closed, and reopened through ".." on the way
// back.
constexpr std::size_t OpenCopyLevels = 16;

// The target subfolder for a source subfolder, made in the open target folder (a path could be
// too long for the system in a deep tree). An existing one is used as it is.
platform::Directory MakeTargetChild(const platform::Directory& target, const std::string& name,
                                    const std::string& path) {
    if (!target.isOpen()) {
        EnsureFolder(path);
        return platform::Directory();
    }
    target.makeSubfolder(name);
    return target.openChild(name);
}

// Reopens a closed folder of the walk from its subfolder, or by its path; it must still be the
// folder the walk left.
platform::Directory ReopenAbove(const platform::Directory& below, const std::string& path,
                                const platform::Directory::Identity& identity) {
    if (below.isOpen()) {
        platform::Directory parent = below.openParent();
        if (parent.isOpen() && parent.identity() == identity) {
            return parent;
        }
    }
    platform::Directory byPath = platform::Directory::open(path);
    return byPath.isOpen() && byPath.identity() == identity ? std::move(byPath)
                                                            : platform::Directory();
}

} // namespace

void TFileCopy::EnterLevel(std::vector<CopyLevel>& levels, std::size_t& lowestOpen,
                           platform::Directory source, const std::string& sourceDir,
                           const std::string& targetDir, const std::string& mask,
                           platform::Directory checkedTarget) {
    if (!source.isOpen()) {
        return;
    }
    CopyLevel level;
    source.entries(level.entries); // a folder that fails half way is walked as far as it was read
    std::erase_if(level.entries, [&](const platform::DirEntry& entry) {
        return !MatchesWalkMask(entry.name, mask);
    });
    if (level.entries.empty()) {
        return;
    }
    if (targetDir.empty()) {
        throw MakeDirError(targetDir, std::make_error_code(std::errc::no_such_file_or_directory));
    }
    // A target folder that is a plain subfolder of a checked one lies outside the source tree
    // as that one does: the recursion test resolves paths, which costs a call per path part.
    level.outside = checkedTarget.isOpen();
    level.target = std::move(checkedTarget);
    if (!level.target.isOpen()) {
        EnsureFolder(targetDir);
        level.target = platform::Directory::open(targetDir);
    }
    level.steps.reserve(level.entries.size());
    for (const auto& entry : level.entries) {
        level.steps.push_back(CopyWalkStepOf(source, entry, CopySubFolders));
    }
    level.source = std::move(source);
    level.sourceId = level.source.identity();
    level.targetId = level.target.identity();
    level.sourceDir = sourceDir;
    level.targetDir = targetDir;
    levels.push_back(std::move(level));
    if (levels.size() - lowestOpen > OpenCopyLevels) {
        levels[lowestOpen].source = platform::Directory();
        levels[lowestOpen].target = platform::Directory();
        ++lowestOpen;
    }
}

bool TFileCopy::StepLevel(std::vector<CopyLevel>& levels, std::size_t& lowestOpen,
                          const std::string& mask, bool& ok) {
    CopyLevel& level = levels.back();
    if (level.next >= level.entries.size()) {
        return false;
    }
    if (StopCheck()) {
        Stopped = true;
        ok = false;
        return false;
    }
    const std::string targetPrefix = AddBackslash(level.targetDir);
    if (level.steps[level.next] == CopyWalkStep::EnterFolder) {
        if (!level.outside && CopyTargetInsideSource(level.sourceDir, level.targetDir)) {
            ShowMsg("ERROR : folder recursion, Can't copy !");
            ok = false;
            return false;
        }
        level.outside = true;
        const std::string& name = level.entries[level.next++].name;
        const std::string targetSub = targetPrefix + name;
        platform::Directory targetChild = MakeTargetChild(level.target, name, targetSub);
        // Opened without following a link: a link may lead anywhere, so its folder is checked
        // again.
        EnterLevel(levels, lowestOpen, level.source.openChild(name),
                   AddBackslash(level.sourceDir + name), AddBackslash(targetSub), mask,
                   std::move(targetChild)); // `level` is not used after this
        return true;
    }
    // The files up to the next subfolder, copied as one run; skipped entries drop out.
    std::vector<const std::string*> names;
    std::size_t end = level.next;
    for (; end < level.entries.size() && level.steps[end] != CopyWalkStep::EnterFolder; ++end) {
        if (level.steps[end] == CopyWalkStep::CopyFile) {
            names.push_back(&level.entries[end].name);
        }
    }
    level.next = end;
    if (!CopyFileRun(level.source, level.sourceDir, level.target, targetPrefix, names)) {
        ok = false;
        return false;
    }
    return true;
}

bool TFileCopy::CopyTree(platform::Directory top, const std::string& sourceDir,
                         const std::string& targetDir, const std::string& mask) {
    std::vector<CopyLevel> levels;
    std::size_t lowestOpen = 0; // the open folders are those of levels[lowestOpen..]
    EnterLevel(levels, lowestOpen, std::move(top), sourceDir, targetDir, mask,
               platform::Directory());
    while (!levels.empty()) {
        bool ok = true;
        if (StepLevel(levels, lowestOpen, mask, ok)) {
            continue;
        }
        if (Stopped) {
            return false; // the folders left stay as they are; no later entry is copied
        }
        CopyLevel done = std::move(levels.back());
        levels.pop_back();
        if (levels.empty()) {
            return ok;
        }
        CopyLevel& above = levels.back();
        if (!above.source.isOpen()) {
            above.source = ReopenAbove(done.source, above.sourceDir, above.sourceId);
            // A tree moved during the walk could lead ".." elsewhere: nothing more is copied.
            if (!above.source.isOpen()) {
                return false;
            }
            above.target = ReopenAbove(done.target, above.targetDir, above.targetId);
            lowestOpen = levels.size() - 1;
        }
    }
    return true;
}

bool TFileCopy::CopyFileRun(const platform::Directory& source, const std::string& sourceDir,
                            const platform::Directory& target, const std::string& targetPrefix,
                            const std::vector<const std::string*>& names) {
    platform::FolderCopy copies(source, target, names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Files copied ahead and not taken yet are removed when `copies` goes.
        if (i > 0 && StopCheck()) {
            Stopped = true;
            return false;
        }
        const std::string entryPath = sourceDir + *names[i];
        if (!Report(copies.take(i), entryPath, targetPrefix + *names[i])) {
            if (Stopped) {
                return false; // the file in progress was removed; no line for it
            }
            ++FailedFiles;
            Log("failed to copy: " + entryPath);
            return false;
        }
        Log(entryPath + " ... copied.");
    }
    return true;
}

bool TFileCopy::CopySingleFile(const std::string& source, const std::string& target) {
    if (source == target) {
        ShowMsg("Error! I can't copy " + source + " on itself");
        return false;
    }
    return Report(platform::copyFile(source, target), source, target);
}

bool TFileCopy::Report(platform::FileCopyResult result, const std::string& source,
                       const std::string& target) {
    using platform::FileCopyResult;
    switch (result) {
    case FileCopyResult::Copied:
        return true;
    case FileCopyResult::SameFile:
        ShowMsg("Error! I can't copy " + source + " on itself");
        break;
    case FileCopyResult::SourceUnavailable:
        ShowMsg(source + " missing or corrupted or opened for exclusive use");
        break;
    case FileCopyResult::TargetNotCreated:
        ShowMsg("Error on creating " + target);
        break;
    case FileCopyResult::ReadFailed:
        ShowMsg("Read error on " + source + ", copy failed.");
        break;
    case FileCopyResult::WriteFailed:
        ShowMsg("Write error on " + target + ", copy failed.");
        break;
    case FileCopyResult::Stopped:
        Stopped = true;
        break;
    }
    return false;
}

bool io_CopyFile(const std::string& source, const std::string& target, bool useLog) {
    const std::string folder = platform::folderPart(target);
    if (!folder.empty() && !platform::isDirectory(folder)) {
        AddStatus("Creating Directory " + folder + "...");
        try {
            MakeDirTree(folder);
        } catch (const MakeDirError&) {
            AddStatus("MakeDir error!");
        }
    }
    FileCopier->setLogToList(useLog);
    if (useLog && WorkList != nullptr) {
        WorkList->clear();
    }
    const bool windowExists = ProgressForm != nullptr && ProgressForm->exists();
    FileCopier->setShowProgress(Config.ShowMess && windowExists);
    if (windowExists) {
        FileCopier->setMemo(ProgressForm);
    }
    FileCopier->setSourceFile(source);
    FileCopier->setTargetFile(target);
    FileCopier->ExecuteCopy();
    return FileCopier->failedFiles() == 0;
}
