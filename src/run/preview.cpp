#include "run/preview.h"

#include "common/textlines.h"
#include "common/utilities.h"
#include "platform/platform.h"
#include "run/copyengine.h"
#include "run/fileoperations.h"
#include "run/launcher.h"
#include "run/processkill.h"
#include "script/placeholders.h"

#include <algorithm>

namespace {

// The three fields a run expands, expanded the same way: placeholders, then the environment.
struct ExpandedFields {
    std::string fileName, workingDir, parameter;
};

ExpandedFields expandedFields(const TBatchItem& item, const platform::LocalTime& now,
                              const std::vector<std::string>& arguments) {
    const auto expand = [&](const std::string& text) {
        return ExpandEnvironment(expandPlaceholdersAt(text, now, arguments));
    };
    return {expand(item.Filename), expand(item.WorkingDir), expand(item.Parameter)};
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A link counts as existing even when it leads nowhere: a rename would not replace it either.
bool entryExists(const std::string& path) {
    return platform::pathExists(path) || platform::isSymlink(path);
}

// Collects what an item acts on: every name is counted, the first ones are listed.
class Listing {
  public:
    Listing(ItemPreview& preview, std::size_t limit) : preview_(preview), limit_(limit) {}
    void add(std::string line) {
        ++count_;
        if (listed_ < limit_) {
            preview_.lines.push_back(std::move(line));
            ++listed_;
        } else {
            ++preview_.unlisted;
        }
    }
    std::size_t count() const { return count_; }

  private:
    ItemPreview& preview_;
    std::size_t limit_;
    std::size_t count_ = 0, listed_ = 0;
};

void failWith(ItemPreview& preview, const std::string& why) {
    preview.fails = true;
    preview.action = "would fail: " + why;
}

void refuseWith(ItemPreview& preview, const std::string& refusal) {
    preview.fails = true;
    preview.action = refusal;
}

void previewRun(ItemPreview& preview, const ExpandedFields& fields, bool wait) {
    const LaunchPlan plan = PlanLaunch(fields.fileName, fields.parameter);
    if (plan.desktopOpener && plan.arguments.empty()) {
        failWith(preview,
                 "\"" + fields.fileName + "\" is no program, no existing file and no address");
        return;
    }
    if (plan.desktopOpener) {
        const std::string& document = plan.arguments.back();
        if (!plan.startsSomething()) {
            failWith(preview, "xdg-open, which would open " + document + ", is not installed");
            return;
        }
        preview.action = "would open " + document + " with " + plan.program;
    } else {
        preview.action = "would start " + plan.program;
        for (std::size_t i = 1; i < plan.arguments.size(); ++i) {
            preview.lines.push_back("argument " + std::to_string(i) + ": " + plan.arguments[i]);
        }
    }
    if (!fields.workingDir.empty()) {
        if (!platform::isDirectory(fields.workingDir)) {
            failWith(preview, "the working folder " + fields.workingDir + " does not exist");
            return;
        }
        preview.lines.push_back("in the folder " + fields.workingDir);
    }
    if (wait) {
        preview.lines.push_back("and wait for it to end");
    }
}

std::string copyLine(const std::string& source, const std::string& target, bool replaces) {
    return source + " -> " + target + (replaces ? " (replaces the existing file)" : "");
}

// The walk of a masked copy, as the copy engine takes it, listing instead of copying.
class CopyWalk {
  public:
    CopyWalk(ItemPreview& preview, std::size_t limit, std::string mask)
        : preview_(preview), listing_(preview, limit), mask_(std::move(mask)) {}

    // False when the run would stop here.
    bool walk(const platform::Directory& source, const std::string& sourceDir,
              const std::string& targetDir, bool top) {
        std::vector<platform::DirEntry> entries;
        if (!source.isOpen()) {
            return true;
        }
        source.entries(entries);
        std::erase_if(entries, [&](const platform::DirEntry& entry) {
            return !MatchesWalkMask(entry.name, mask_);
        });
        if (entries.empty()) {
            return true;
        }
        if (targetDir.empty()) {
            failWith(preview_, "the target names no folder, and the run would end here");
            return false;
        }
        const std::string targetPrefix = AddBackslash(targetDir);
        // In a folder still to be made nothing is replaced: no name needs looking up.
        const bool targetFolderExists = platform::isDirectory(targetDir);
        for (const auto& entry : entries) {
            const CopyWalkStep step = CopyWalkStepOf(source, entry, true);
            if (step == CopyWalkStep::EnterFolder) {
                if (top && CopyTargetInsideSource(sourceDir, targetDir)) {
                    failWith(preview_, "the target folder lies inside the source folder; the "
                                       "copy would stop at its first subfolder");
                    return false;
                }
                top = false;
                if (!walk(source.openChild(entry.name), AddBackslash(sourceDir + entry.name),
                          AddBackslash(targetPrefix + entry.name), false)) {
                    return false;
                }
            } else if (step == CopyWalkStep::CopyFile) {
                const std::string target = targetPrefix + entry.name;
                const bool replaces = targetFolderExists && entryExists(target);
                replaced_ += replaces ? 1 : 0;
                listing_.add(copyLine(sourceDir + entry.name, target, replaces));
            }
        }
        return true;
    }
    std::size_t files() const { return listing_.count(); }
    std::size_t replaced() const { return replaced_; }

  private:
    ItemPreview& preview_;
    Listing listing_;
    std::string mask_;
    std::size_t replaced_ = 0;
};

std::string copyAction(std::size_t files, std::size_t replaced) {
    std::string action = "would copy " + counted(files, "file", "files");
    if (replaced > 0) {
        action += ", replacing " + counted(replaced, "existing file", "existing files");
    }
    return action;
}

void previewSingleCopy(ItemPreview& preview, const std::string& source, const std::string& target) {
    if (source == target) {
        failWith(preview, "a file is never copied onto itself");
    } else if (!platform::isExistingFile(source)) {
        failWith(preview, "there is no file " + source);
    } else if (platform::isDirectory(target)) {
        failWith(preview, "the target " + target + " is a folder");
    } else {
        const bool replaces = entryExists(target);
        preview.action = copyAction(1, replaces ? 1 : 0);
        preview.lines.push_back(copyLine(source, target, replaces));
    }
}

void previewCopy(ItemPreview& preview, const ExpandedFields& fields, std::size_t limit) {
    if (const std::string refusal = CopyRefusal(fields.fileName, fields.parameter);
        !refusal.empty()) {
        refuseWith(preview, refusal);
        return;
    }
    const std::string target = CopyItemTarget(fields.parameter);
    const std::string targetFolder = platform::folderPart(target);
    if (!targetFolder.empty() && !platform::isDirectory(targetFolder)) {
        preview.lines.push_back("first creates the folder " + targetFolder);
    }
    const std::string& source = fields.fileName;
    if (!IsMaskSource(source)) {
        previewSingleCopy(preview, source, target);
        return;
    }
    const std::string sourceDir = platform::folderPart(source);
    const std::string mask = platform::filePart(source);
    CopyWalk walk(preview, limit, mask);
    if (!walk.walk(platform::Directory::open(sourceDir), sourceDir, targetFolder, true)) {
        return;
    }
    preview.action = walk.files() == 0 ? "no file matches " + mask + "; nothing would be copied"
                                       : copyAction(walk.files(), walk.replaced());
}

void previewRename(ItemPreview& preview, const ExpandedFields& fields) {
    const std::string& from = fields.fileName;
    const std::string& to = fields.parameter;
    if (const std::string refusal = RenameRefusal(from, to); !refusal.empty()) {
        refuseWith(preview, refusal);
        return;
    }
    const bool targetExists = entryExists(to);
    preview.lines.push_back(to + (targetExists ? " exists" : " does not exist yet"));
    if (!entryExists(from)) {
        failWith(preview, from + " does not exist");
    } else if (targetExists) {
        failWith(preview, to + " exists, and a rename never replaces anything");
    } else {
        preview.action = "would rename " + from + " to " + to;
    }
}

void previewMakeDir(ItemPreview& preview, const ExpandedFields& fields) {
    if (fields.fileName.empty()) {
        failWith(preview, "no folder named");
        return;
    }
    const auto missing = MissingFolders(fields.fileName);
    if (missing.empty()) {
        preview.action = "the folder exists already; nothing would be created";
        return;
    }
    for (const std::string& folder : missing) {
        if (entryExists(folder)) {
            failWith(preview, folder + " exists and is no folder");
            return;
        }
        preview.lines.push_back(folder);
    }
    preview.action = "would create " + counted(missing.size(), "folder", "folders");
}

// Why "Delete" would keep an entry and fail; empty when it would go.
std::string deleteObstacle(const platform::DirEntry& entry, const std::string& path) {
    if (entry.type == platform::EntryType::Directory) {
        return " (a folder: kept, the item fails)";
    }
    return platform::isReadOnly(path) ? " (read-only: kept, the item fails)" : std::string();
}

void previewDelete(ItemPreview& preview, const ExpandedFields& fields, std::size_t limit) {
    const std::string& path = fields.fileName;
    if (const std::string refusal = DeleteRefusal(path); !refusal.empty()) {
        refuseWith(preview, refusal);
        return;
    }
    auto matching = EntriesMatching(path);
    std::string folder = platform::folderPart(path);
    if (matching.empty()) {
        if (!platform::isExistingFile(path)) {
            failWith(preview, "no file matches " + path);
            return;
        }
        // A name that matches nothing as a mask is the file of that very name.
        matching.push_back({std::string(), platform::EntryType::File});
        folder = path;
    }
    Listing listing(preview, limit);
    std::size_t kept = 0;
    for (const auto& entry : matching) {
        const std::string file = folder + entry.name;
        const std::string obstacle = deleteObstacle(entry, file);
        kept += obstacle.empty() ? 0 : 1;
        listing.add(file + obstacle);
    }
    preview.action = "would delete " + counted(listing.count() - kept, "file", "files");
    if (kept > 0) {
        preview.action += " and keep " + std::to_string(kept) + ", so the item fails";
        preview.fails = true;
    }
}

// Every entry under the folder, links counted as entries and never followed.
std::size_t entriesUnder(const std::string& folder) {
    std::size_t count = 0;
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        const std::string path = AddBackslash(pending.back());
        pending.pop_back();
        std::vector<platform::DirEntry> entries;
        platform::Directory::open(path, false).entries(entries);
        count += entries.size();
        for (const auto& entry : entries) {
            if (entry.type == platform::EntryType::Directory) {
                pending.push_back(path + entry.name);
            }
        }
    }
    return count;
}

void previewDelTree(ItemPreview& preview, const ExpandedFields& fields) {
    if (const std::string refusal = DelTreeRefusal(fields.fileName); !refusal.empty()) {
        refuseWith(preview, refusal);
        return;
    }
    const std::string folder = RemoveBackslash(fields.fileName);
    const std::string name = platform::filePart(folder);
    if (name.empty() || name == "." || name == "..") {
        failWith(preview, "\"" + folder + "\" names no folder by its own name");
    } else if (platform::isSymlink(folder)) {
        failWith(preview, folder + " is a link, which is never followed");
    } else if (!platform::isDirectory(folder)) {
        failWith(preview, "there is no folder " + folder);
    } else {
        preview.action = "would delete the folder " + folder + " with " +
                         counted(entriesUnder(folder), "entry", "entries") + " in it";
    }
}

void previewProcesses(ItemPreview& preview, const ExpandedFields& fields, bool kill,
                      std::size_t limit) {
    const std::string name = ProcessFileName(fields.fileName);
    std::vector<platform::ProcessEntry> processes;
    if (!MatchingProcesses(name, processes)) {
        failWith(preview, "the process list cannot be read");
        return;
    }
    if (processes.empty()) {
        failWith(preview, "no other running process is named " + name);
        return;
    }
    Listing listing(preview, limit);
    for (const auto& process : processes) {
        listing.add("pid " + std::to_string(process.pid) + ": " + process.name);
    }
    const std::string which = ": the first of these " + std::to_string(processes.size()) +
                              " named " + name + " that may be signalled";
    preview.action = (kill ? "would kill one process" : "would ask one process to close") + which;
}

ItemPreview previewItem(std::size_t row, const TBatchItem& item, const platform::LocalTime& now,
                        const std::vector<std::string>& arguments, std::size_t limit) {
    const ExpandedFields fields = expandedFields(item, now, arguments);
    ItemPreview preview;
    preview.row = row;
    preview.command = item.Command;
    preview.target = fields.fileName;
    preview.delay = std::max(parseInt32(item.Delay).value_or(0), 0);
    const auto kind = commandFromWord(item.Command);
    if (!kind) {
        failWith(preview, "\"" + item.Command + "\" is no command, so nothing would be done");
        return preview;
    }
    switch (*kind) {
    case CommandKind::Run:
        previewRun(preview, fields, isFlagSet(item.Wait));
        break;
    case CommandKind::Copy:
        previewCopy(preview, fields, limit);
        break;
    case CommandKind::Rename:
        previewRename(preview, fields);
        break;
    case CommandKind::MakeDir:
        previewMakeDir(preview, fields);
        break;
    case CommandKind::Delete:
        previewDelete(preview, fields, limit);
        break;
    case CommandKind::DelTree:
        previewDelTree(preview, fields);
        break;
    case CommandKind::EndProcess:
    case CommandKind::KillProcess:
        previewProcesses(preview, fields, *kind == CommandKind::KillProcess, limit);
        break;
    case CommandKind::TextToClipboard:
        preview.action = "would put this text on the clipboard";
        preview.lines.push_back(fields.fileName);
        break;
    }
    return preview;
}

} // namespace

std::vector<ItemPreview> PreviewBatch(const TBatch& items,
                                      const std::vector<std::string>& arguments,
                                      std::size_t listLimit) {
    const platform::LocalTime now = platform::localTimeNow();
    std::vector<ItemPreview> previews;
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (items[row].Enabled) {
            previews.push_back(previewItem(row, items[row], now, arguments, listLimit));
        }
    }
    return previews;
}

std::string UnlistedLine(std::size_t unlisted) {
    return "... and " + std::to_string(unlisted) + " more";
}

std::string PreviewText(const std::vector<ItemPreview>& previews) {
    if (previews.empty()) {
        return "No item is switched on: nothing would run.\n";
    }
    std::string text;
    for (const ItemPreview& preview : previews) {
        if (!text.empty()) {
            text += '\n';
        }
        text += "Item " + std::to_string(preview.row + 1) + ": " + preview.command;
        if (!preview.target.empty()) {
            text += " " + preview.target;
        }
        if (preview.delay > 0) {
            text += " (after " + std::to_string(preview.delay) + " ms)";
        }
        text += "\n  " + preview.action + "\n";
        for (const std::string& line : preview.lines) {
            text += "    " + line + "\n";
        }
        if (preview.unlisted > 0) {
            text += "    " + UnlistedLine(preview.unlisted) + "\n";
        }
    }
    return text;
}
