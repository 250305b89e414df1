#include "run/copyengine.h"

#include "common/textlines.h"
#include "common/utilities.h"
#include "platform/filecopy.h"
#include "platform/foldercopy.h"
#include "platform/platform.h"
#include "run/progress.h"
#include "run/progresssink.h"
#include "settings/config.h"

#include <algorithm>
#include <cerrno>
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

bool IsInside(const std::string& path, const std::string& folder) {
    return path == folder || folder == "/" ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/');
}

} // namespace

bool MatchesWalkMask(std::string_view name, std::string_view mask) {
    if (mask == "*.*") {
        return true;
    }
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            n += utf8SequenceLength(name, n);
            ++m;
        } else if (m < mask.size() && mask[m] == name[n]) {
            ++n;
            ++m;
        } else if (starMask != std::string_view::npos) {
            // The last star takes one more character and the rest is tried again.
            m = starMask + 1;
            starName += utf8SequenceLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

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
    if (!sourceDir.empty() && IsInside(RemoveBackslash(targetDir), RemoveBackslash(sourceDir))) {
        return true;
    }
    // The same test on the real places, which a different spelling cannot get past.
    const std::string realSource = platform::resolvedPath(sourceDir.empty() ? "." : sourceDir);
    const std::string realTarget = platform::resolvedPath(targetDir);
    return !realSource.empty() && !realTarget.empty() && IsInside(realTarget, realSource);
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
    const auto folder = platform::Directory::open(sourceDir);
    return CopyFolder(folder, sourceDir, platform::folderPart(target), platform::filePart(source),
                      platform::Directory());
}

bool TFileCopy::CopyFolder(const platform::Directory& source, const std::string& sourceDir,
                           const std::string& targetDir, const std::string& mask,
                           platform::Directory checkedTarget) {
    std::vector<platform::DirEntry> entries;
    if (!source.isOpen()) {
        return true;
    }
    source.entries(entries); // a folder that fails half way is walked as far as it was read
    std::erase_if(entries, [&](const platform::DirEntry& entry) {
        return !MatchesWalkMask(entry.name, mask);
    });
    if (entries.empty()) {
        return true;
    }
    if (targetDir.empty()) {
        throw MakeDirError(targetDir, ENOENT);
    }
    // A target folder that is a plain subfolder of a checked one lies outside the source tree
    // as that one does: the recursion test resolves paths, which costs a call per path part.
    bool outside = checkedTarget.isOpen();
    platform::Directory target = std::move(checkedTarget);
    if (!target.isOpen()) {
        EnsureFolder(targetDir);
        target = platform::Directory::open(targetDir);
    }
    const std::string targetPrefix = AddBackslash(targetDir);
    std::vector<CopyWalkStep> steps;
    steps.reserve(entries.size());
    for (const auto& entry : entries) {
        steps.push_back(CopyWalkStepOf(source, entry, CopySubFolders));
    }

    for (std::size_t k = 0; k < entries.size();) {
        const auto& entry = entries[k];
        if (steps[k] == CopyWalkStep::EnterFolder) {
            if (!outside && CopyTargetInsideSource(sourceDir, targetDir)) {
                ShowMsg("ERROR : folder recursion, Can't copy !");
                return false;
            }
            outside = true;
            const std::string entryPath = sourceDir + entry.name;
            const std::string targetSub = targetPrefix + entry.name;
            EnsureFolder(targetSub);
            // Opened without following a link: a link may lead anywhere, so its folder is
            // checked again.
            CopyFolder(source.openChild(entry.name), AddBackslash(entryPath),
                       AddBackslash(targetSub), mask, target.openChild(entry.name));
            ++k;
            continue;
        }
        // The files up to the next subfolder, copied as one run; skipped entries drop out.
        std::vector<const std::string*> names;
        std::size_t end = k;
        for (; end < entries.size() && steps[end] != CopyWalkStep::EnterFolder; ++end) {
            if (steps[end] == CopyWalkStep::CopyFile) {
                names.push_back(&entries[end].name);
            }
        }
        if (!CopyFileRun(source, sourceDir, target, targetPrefix, names)) {
            return false;
        }
        k = end;
    }
    return true;
}

bool TFileCopy::CopyFileRun(const platform::Directory& source, const std::string& sourceDir,
                            const platform::Directory& target, const std::string& targetPrefix,
                            const std::vector<const std::string*>& names) {
    platform::FolderCopy copies(source, target, names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string entryPath = sourceDir + *names[i];
        if (!Report(copies.take(i), entryPath, targetPrefix + *names[i])) {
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
