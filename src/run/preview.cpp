/*
 * Works out, without touching anything, what each switched-on item of a batch would do, and
 * records it as an ItemPreview: an action line, the lines listed under it, and whether the item
 * fails. BatchPreviewer keeps one PlannedChanges for the whole batch, so each item is judged
 * against the file system as the earlier items leave it. For a single item, PreviewContext gathers
 * notes on what those earlier items decide and holds back the changes this item makes until its
 * preview is finished. Copy and delete read folder entries through PlannedChanges, and both
 * process commands share one process list, read when first needed. PreviewText turns the finished
 * previews into indented text.
 */
#include "run/preview.h"

#include "common/textlines.h"
#include "common/utilities.h"
#include "platform/platform.h"
#include "run/copyengine.h"
#include "run/filemask.h"
#include "run/fileoperations.h"
#include "run/launcher.h"
#include "run/plannedchanges.h"
#include "run/processkill.h"
#include "run/processsnapshot.h"
#include "script/placeholders.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

// The three fields a run expands, expanded the same way: placeholders, then the environment.
struct ExpandedFields {
    std::string fileName, workingDir, parameter;
};

// Placeholders are expanded before the environment, so any text an environment variable brings in
// is never read as a placeholder. Every item is given the same `now`, so all time placeholders in
// a batch stand for one moment.
ExpandedFields expandedFields(const TBatchItem& item, const platform::LocalTime& now,
                              const std::vector<std::string>& arguments) {
    const auto expand = [&](const std::string& text) {
        return ExpandEnvironment(expandPlaceholdersAt(text, now, arguments));
    };
    return {expand(item.Filename), expand(item.WorkingDir), expand(item.Parameter)};
}

// For example, counted(1, "file", "files") gives "1 file" and counted(0, "file", "files") gives "0
// files".
std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Collects what an item acts on: every name is counted, the first ones are listed.
class Listing {
  public:
    // With a limit of 3 and five calls to add, three lines are listed, count() is 5 and
    // preview.unlisted grows by 2. Because unlisted is added to rather than set, it totals every
    // Listing built on the same preview.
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

// Sets the action with a "would fail: " prefix.
void failWith(ItemPreview& preview, const std::string& why) {
    preview.fails = true;
    preview.action = "would fail: " + why;
}

// Unlike failWith, uses the refusal text as the whole action, with no prefix.
void refuseWith(ItemPreview& preview, const std::string& refusal) {
    preview.fails = true;
    preview.action = refusal;
}

// Rows start at 0 but are shown from 1, so row 2 is "item 3".
std::string itemNumber(std::size_t row) {
    return "item " + std::to_string(row + 1);
}

// The set yields rows in ascending order. Each separator is chosen by the number already written:
// for {0, 2, 4} the text is "items 1, 3 and 5", for {0, 1} it is "items 1 and 2", and for {1} it
// is "item 2".
std::string itemNumbers(const std::set<std::size_t>& rows) {
    std::string text = rows.size() == 1 ? "item " : "items ";
    std::size_t written = 0;
    for (const std::size_t row : rows) {
        if (written > 0) {
            text += written + 1 == rows.size() ? " and " : ", ";
        }
        text += std::to_string(row + 1);
        ++written;
    }
    return text;
}

// What the earlier items of the batch change, as the item being previewed will meet it, and
// what this item changes in turn for the items after it.
class PreviewContext {
  public:
    // Copying is deleted because the destructor writes the notes into the preview, and a copy
    // would write them a second time.
    PreviewContext(ItemPreview& preview, PlannedChanges& planned)
        : preview_(preview), planned_(planned) {}
    PreviewContext(const PreviewContext&) = delete;
    PreviewContext& operator=(const PreviewContext&) = delete;
    // The notes go first: they say what the rest of the lines count on.
    ~PreviewContext() {
        // Runs when the context leaves its scope in BatchPreviewer::preview, after the command's
        // lines have been added, so the notes end up at the front of the lines.
        preview_.lines.insert(preview_.lines.begin(), notes_.begin(), notes_.end());
    }

    const PlannedChanges& planned() const { return planned_; }

    // Says so when an earlier item decides what is at `path`.
    void noteIfPlanned(const std::string& path) {
        // Turns the state an earlier item leaves at `path` into one note. OnDisk adds nothing.
        // Repeated notes are dropped by note().
        const PlannedChanges::Planned at = planned_.at(path);
        switch (at.state) {
        case PlannedChanges::State::OnDisk:
            return;
        case PlannedChanges::State::File:
        case PlannedChanges::State::Folder:
            note(path + " is made by " + itemNumber(at.row));
            return;
        case PlannedChanges::State::Absent:
            note(path + " is not there after " + itemNumber(at.row));
            return;
        case PlannedChanges::State::Unknown:
            note(path + " lies in a folder " + itemNumber(at.row) +
                 " renames: shown as it is now, which the run may not meet");
            return;
        }
    }
    // Says so when earlier items make, remove or change what a listed folder holds.
    void noteChangedFolder(const std::string& folder, std::set<std::size_t> rows) {
        // If an earlier item decides the folder itself, that is noted first and its row is taken
        // out, so a folder changed only by that item gets only the first note. Otherwise the row
        // is put back, so the second note names every item. For example, a folder made by item 2
        // (row 1) with rows {1, 3} gives "... is made by item 2" and then "... as items 2 and 4
        // leave it". `rows` is taken by value, so the caller's set is never changed.
        const PlannedChanges::Planned at = planned_.at(folder);
        if (at.state != PlannedChanges::State::OnDisk) {
            noteIfPlanned(folder);
            rows.erase(at.row);
            if (rows.empty()) {
                return;
            }
            rows.insert(at.row);
        }
        if (!rows.empty()) {
            note(folder + " as " + itemNumbers(rows) + " leave" + (rows.size() == 1 ? "s" : "") +
                 " it");
        }
    }

    // What this item does to the file system, for the items after it.
    void makesFolder(const std::string& path) { effects_.push_back({Effect::Folder, path, {}}); }
    // The effects are only recorded here. The rest of this item's preview therefore still sees the
    // file system as the earlier items left it, not the files this item is itself creating.
    void makesFile(const std::string& path) { effects_.push_back({Effect::File, path, {}}); }
    void removes(const std::string& path) { effects_.push_back({Effect::Remove, path, {}}); }
    void moves(const std::string& from, const std::string& to) {
        effects_.push_back({Effect::Move, from, to});
    }
    // Hands the recorded effects to PlannedChanges in the order they were recorded, all under this
    // item's row. Clearing the list afterwards means a second call applies nothing again.
    void applyEffects() {
        for (const Effect& effect : effects_) {
            switch (effect.kind) {
            case Effect::Folder:
                planned_.makeFolder(effect.path, preview_.row);
                break;
            case Effect::File:
                planned_.makeFile(effect.path, preview_.row);
                break;
            case Effect::Remove:
                planned_.remove(effect.path, preview_.row);
                break;
            case Effect::Move:
                planned_.move(effect.path, effect.to, preview_.row);
                break;
            }
        }
        effects_.clear();
    }

  private:
    struct Effect {
        enum Kind { Folder, File, Remove, Move } kind;
        std::string path, to;
    };
    // A linear search keeps each note text only once, which matters because the same path can be
    // noted by several checks in one item.
    void note(std::string line) {
        if (std::find(notes_.begin(), notes_.end(), line) == notes_.end()) {
            notes_.push_back(std::move(line));
        }
    }

    ItemPreview& preview_;
    PlannedChanges& planned_;
    std::vector<std::string> notes_;
    std::vector<Effect> effects_;
};

// " (made by item N)" for an entry an earlier item makes.
std::string madeByNote(const std::optional<std::size_t>& madeBy) {
    // For example, madeBy 0 gives " (made by item 1)". An empty optional gives an empty string.
    return madeBy ? " (made by " + itemNumber(*madeBy) + ")" : std::string();
}

// The checks run in order: nothing to open, how the plan starts, then the working folder. Each
// failure returns at once, keeping the action it set.
void previewRun(ItemPreview& preview, PreviewContext& context, const ExpandedFields& fields,
                bool wait) {
    // A program a "Copy" or "Rename" before it puts in place is looked for as it is now.
    if (fields.fileName.find(platform::separator()) != std::string::npos) {
        context.noteIfPlanned(fields.fileName);
    }
    const LaunchPlan plan = PlanLaunch(fields.fileName, fields.parameter);
    // A plan that goes to the desktop opener but has no argument to hand it means there is nothing
    // to open, so the item fails.
    if (plan.desktopOpener && plan.arguments.empty()) {
        failWith(preview,
                 "\"" + fields.fileName + "\" is no program, no existing file and no address");
        return;
    }
    if (plan.throughShell) {
        // The last argument of the plan is what gets opened. The parameters are listed only when
        // there are any.
        preview.action = "would open " + plan.arguments.back() + " through the shell";
        if (!fields.parameter.empty()) {
            preview.lines.push_back("parameters: " + fields.parameter);
        }
    } else if (plan.desktopOpener) {
        const std::string& document = plan.arguments.back();
        // The opener's plan leaves nothing to start when the opener is absent, and the item fails
        // naming the document it would have opened.
        if (!plan.startsSomething()) {
            failWith(preview, platform::openerName() + ", which would open " + document +
                                  ", is not installed");
            return;
        }
        preview.action = "would open " + document + " with " + plan.program;
    } else {
        preview.action = "would start " + plan.program;
        if (!plan.commandLine.empty()) {
            preview.lines.push_back("command line: " + plan.commandLine);
        }
        // The first argument is not listed. The rest are numbered from 1 in the order the plan
        // gives them.
        for (std::size_t i = 1; i < plan.arguments.size(); ++i) {
            preview.lines.push_back("argument " + std::to_string(i) + ": " + plan.arguments[i]);
        }
    }
    // The working folder is checked against the planned state, so a folder an earlier item makes
    // counts as existing, and one an earlier item removes does not.
    if (!fields.workingDir.empty()) {
        context.noteIfPlanned(fields.workingDir);
        if (!context.planned().isFolder(fields.workingDir)) {
            failWith(preview, "the working folder " + fields.workingDir + " does not exist");
            return;
        }
        preview.lines.push_back("in the folder " + fields.workingDir);
    }
    if (wait) {
        preview.lines.push_back("and wait for it to end");
    }
}

// For example, "a.txt -> out\a.txt (replaces the existing file)" when replaces is true.
std::string copyLine(const std::string& source, const std::string& target, bool replaces) {
    return source + " -> " + target + (replaces ? " (replaces the existing file)" : "");
}

// The walk of a masked copy, as the copy engine takes it, listing instead of copying. It walks
// the folders as the earlier items leave them.
class CopyWalk {
  public:
    // Every copied file goes through listing_, which counts all of them but lists only `limit`.
    CopyWalk(ItemPreview& preview, PreviewContext& context, std::size_t limit, std::string mask)
        : preview_(preview), context_(context), listing_(preview, limit), mask_(std::move(mask)) {}

    // False when the run would stop here.
    bool walk(const std::string& sourceDir, const std::string& targetDir, bool top) {
        // An empty sourceDir means the current folder, which is why the note uses ".".
        std::vector<PlannedChanges::Entry> entries;
        std::set<std::size_t> changedBy;
        const bool listed = context_.planned().entries(sourceDir, entries, changedBy);
        context_.noteChangedFolder(sourceDir.empty() ? std::string(".") : sourceDir, changedBy);
        // An unlisted folder adds nothing and does not stop the walk. It marks the copy as
        // unforeseen only when an earlier item changed that folder; otherwise it is skipped
        // silently.
        if (!listed) {
            unforeseen_ = unforeseen_ || !changedBy.empty();
            return true;
        }
        std::erase_if(entries, [&](const PlannedChanges::Entry& entry) {
            return !MatchesWalkMask(entry.name, mask_);
        });
        // A folder with no matching entries returns before the target is checked, so a missing
        // target only fails once there is something to copy.
        if (entries.empty()) {
            return true;
        }
        if (targetDir.empty()) {
            failWith(preview_, "the target names no folder, and the run would end here");
            return false;
        }
        // AddBackslash gives the folder prefix that each target name below is built on.
        const std::string targetPrefix = AddBackslash(targetDir);
        // In a folder still to be made nothing is replaced: no name needs looking up.
        const bool targetFolderExists = context_.planned().isFolder(targetDir);
        // Opened only for the first entry that is on the disk, inside stepOf, and then reused for
        // the rest of this folder.
        platform::Directory source;
        for (const auto& entry : entries) {
            const CopyWalkStep step = stepOf(source, sourceDir, entry);
            if (step == CopyWalkStep::EnterFolder) {
                // Only the first subfolder met at the top level runs this check. `top` is cleared
                // after it, and it is false in every recursive call.
                if (top && CopyTargetInsideSource(sourceDir, targetDir)) {
                    failWith(preview_, "the target folder lies inside the source folder; the "
                                       "copy would stop at its first subfolder");
                    return false;
                }
                top = false;
                const std::string targetSub = targetPrefix + entry.name;
                // A target subfolder is recorded as made only when it is not already a folder.
                // Since effects wait until the item ends, this asks the state the earlier items
                // leave.
                if (!context_.planned().isFolder(targetSub)) {
                    context_.makesFolder(targetSub);
                }
                // A false result from any depth ends the whole walk, with the failure already set
                // on the preview.
                if (!walk(AddBackslash(sourceDir + entry.name), AddBackslash(targetSub), false)) {
                    return false;
                }
            } else if (step == CopyWalkStep::CopyFile) {
                const std::string target = targetPrefix + entry.name;
                // When the target folder is still to be made, nothing is counted as replaced, even
                // if the planned state knows the target name.
                const bool replaces = targetFolderExists && context_.planned().exists(target);
                replaced_ += replaces ? 1 : 0;
                listing_.add(copyLine(sourceDir + entry.name, target, replaces) +
                             madeByNote(entry.madeBy));
                context_.makesFile(target);
            }
        }
        return true;
    }
    std::size_t files() const { return listing_.count(); }
    std::size_t replaced() const { return replaced_; }
    // An earlier item moves a folder whose entries the walk would copy.
    bool unforeseen() const { return unforeseen_; }

  private:
    // An entry on the disk is judged as the engine judges it; one an earlier item makes is a
    // plain file or folder.
    static CopyWalkStep stepOf(platform::Directory& source, const std::string& sourceDir,
                               const PlannedChanges::Entry& entry) {
        // An entry an earlier item makes is judged by its type alone, since it is not on the disk
        // to be opened.
        if (entry.madeBy) {
            return entry.type == platform::EntryType::Directory ? CopyWalkStep::EnterFolder
                                                                : CopyWalkStep::CopyFile;
        }
        if (!source.isOpen()) {
            // The empty source folder is opened as "." so that it names the current folder.
            source = platform::Directory::open(sourceDir.empty() ? std::string(".") : sourceDir);
        }
        return CopyWalkStepOf(source, platform::DirEntry{entry.name, entry.type}, true);
    }

    ItemPreview& preview_;
    PreviewContext& context_;
    Listing listing_;
    std::string mask_;
    std::size_t replaced_ = 0;
    bool unforeseen_ = false;
};

// For example, 3 files with 1 replaced gives "would copy 3 files, replacing 1 existing file".
std::string copyAction(std::size_t files, std::size_t replaced) {
    std::string action = "would copy " + counted(files, "file", "files");
    if (replaced > 0) {
        action += ", replacing " + counted(replaced, "existing file", "existing files");
    }
    return action;
}

// The checks run in this order. The first is a plain text comparison, so two different spellings
// of one file pass it. The source must be a file as the earlier items leave it, and a target that
// is a folder, or one this item creates, is refused. Only a copy that goes ahead records the
// target as made.
void previewSingleCopy(ItemPreview& preview, PreviewContext& context, const std::string& source,
                       const std::string& target, bool targetIsNewFolder) {
    const PlannedChanges& planned = context.planned();
    context.noteIfPlanned(source);
    context.noteIfPlanned(target);
    if (source == target) {
        failWith(preview, "a file is never copied onto itself");
    } else if (!planned.isFile(source)) {
        failWith(preview, "there is no file " + source);
    } else if (targetIsNewFolder || planned.isFolder(target)) {
        failWith(preview, "the target " + target + " is a folder");
    } else {
        const bool replaces = planned.exists(target);
        preview.action = copyAction(1, replaces ? 1 : 0);
        preview.lines.push_back(copyLine(source, target, replaces));
        context.makesFile(target);
    }
}

void previewCopy(ItemPreview& preview, PreviewContext& context, const ExpandedFields& fields,
                 std::size_t limit) {
    // A refusal ends the preview before any folder is recorded as made.
    if (const std::string refusal = CopyRefusal(fields.fileName, fields.parameter);
        !refusal.empty()) {
        refuseWith(preview, refusal);
        return;
    }
    const PlannedChanges& planned = context.planned();
    // As CopyItemTarget, with the folders earlier items make.
    const std::string target =
        planned.isFolder(fields.parameter) ? AddBackslash(fields.parameter) : fields.parameter;
    const std::string targetFolder = platform::folderPart(target);
    bool createsTargetFolder = false;
    // All missing levels of the target folder are recorded, but only one line is listed.
    // createsTargetFolder later tells previewSingleCopy that a target with no file name is a
    // folder.
    if (!targetFolder.empty() && !planned.isFolder(targetFolder)) {
        preview.lines.push_back("first creates the folder " + targetFolder);
        for (const std::string& folder : MissingFolders(
                 targetFolder, [&](const std::string& f) { return planned.isFolder(f); })) {
            context.makesFolder(folder);
        }
        createsTargetFolder = true;
    }
    const std::string& source = fields.fileName;
    // Without a mask, one named file is copied. Only a mask source walks folders.
    if (!IsMaskSource(source)) {
        previewSingleCopy(preview, context, source, target,
                          createsTargetFolder && platform::filePart(target).empty());
        return;
    }
    const std::string sourceDir = platform::folderPart(source);
    const std::string mask = platform::filePart(source);
    CopyWalk walk(preview, context, limit, mask);
    // On a false result, the walk has already set a failing action, which is kept.
    if (!walk.walk(sourceDir, targetFolder, true)) {
        return;
    }
    if (walk.unforeseen()) {
        preview.action = copyAction(walk.files(), walk.replaced()) +
                         ", and what a folder renamed before it holds, which is not foreseen";
    } else {
        // With a mask of "*.txt" and no match, the action is "no file matches *.txt; nothing would
        // be copied".
        preview.action = walk.files() == 0 ? "no file matches " + mask + "; nothing would be copied"
                                           : copyAction(walk.files(), walk.replaced());
    }
}

// The refusal comes first. The line saying whether the target exists is added even when the rename
// then fails. Only a rename that goes ahead records the move, so the items after it see the entry
// under its new name.
void previewRename(ItemPreview& preview, PreviewContext& context, const ExpandedFields& fields) {
    const std::string& from = fields.fileName;
    const std::string& to = fields.parameter;
    if (const std::string refusal = RenameRefusal(from, to); !refusal.empty()) {
        refuseWith(preview, refusal);
        return;
    }
    context.noteIfPlanned(from);
    context.noteIfPlanned(to);
    const PlannedChanges& planned = context.planned();
    const bool targetExists = planned.exists(to);
    preview.lines.push_back(to + (targetExists ? " exists" : " does not exist yet"));
    if (!planned.exists(from)) {
        failWith(preview, from + " does not exist");
    } else if (targetExists) {
        failWith(preview, to + " exists, and a rename never replaces anything");
    } else {
        preview.action = "would rename " + from + " to " + to;
        context.moves(from, to);
    }
}

// Works out, through MissingFolders and the planned state, which folders along the path would have
// to be made. If none is missing, nothing is created.
void previewMakeDir(ItemPreview& preview, PreviewContext& context, const ExpandedFields& fields) {
    if (fields.fileName.empty()) {
        failWith(preview, "no folder named");
        return;
    }
    const PlannedChanges& planned = context.planned();
    // The same split of the path the run makes, asked of the disk as the earlier items leave it.
    const auto missing = MissingFolders(
        fields.fileName, [&](const std::string& folder) { return planned.isFolder(folder); });
    if (missing.empty()) {
        context.noteIfPlanned(fields.fileName);
        preview.action = "the folder exists already; nothing would be created";
        return;
    }
    // The folder the new ones go into, or the highest new one where an earlier item removes it.
    context.noteIfPlanned(platform::folderPart(missing.front()));
    context.noteIfPlanned(missing.front());
    // The folders are checked in a first loop and recorded in a second. That way an item failing
    // on a file in the way records no folders at all for the items after it.
    for (const std::string& folder : missing) {
        if (planned.exists(folder)) {
            context.noteIfPlanned(folder);
            failWith(preview, folder + " exists and is no folder");
            return;
        }
        preview.lines.push_back(folder);
    }
    for (const std::string& folder : missing) {
        context.makesFolder(folder);
    }
    preview.action = "would create " + counted(missing.size(), "folder", "folders");
}

// Why "Delete" would keep an entry and fail; empty when it would go.
std::string deleteObstacle(const PlannedChanges::Entry& entry, const std::string& path) {
    if (entry.type == platform::EntryType::Directory) {
        return " (a folder: kept, the item fails)";
    }
    // A file an earlier item makes is not there yet to be asked.
    return !entry.madeBy && platform::isReadOnly(path) ? " (read-only: kept, the item fails)"
                                                       : std::string();
}

// Refusal checks come first. When the folder cannot be listed because of an earlier item, the
// preview ends without failing.
void previewDelete(ItemPreview& preview, PreviewContext& context, const ExpandedFields& fields,
                   std::size_t limit) {
    const std::string& path = fields.fileName;
    if (const std::string refusal = DeleteRefusal(path); !refusal.empty()) {
        refuseWith(preview, refusal);
        return;
    }
    const PlannedChanges& planned = context.planned();
    std::string folder = platform::folderPart(path);
    std::vector<PlannedChanges::Entry> matching;
    std::set<std::size_t> changedBy;
    const bool listed = planned.entries(folder, matching, changedBy);
    // An empty folder part means the current folder, so the note uses ".".
    context.noteChangedFolder(folder.empty() ? std::string(".") : folder, changedBy);
    const PlannedChanges::State folderState = planned.at(folder).state;
    // The not-foreseen branch is taken only when an earlier item decides the folder. An unlisted
    // folder still on the disk falls through, with no matches.
    if (!listed && (folderState == PlannedChanges::State::Unknown ||
                    folderState == PlannedChanges::State::Folder)) {
        preview.action = "would delete what matches in " + folder + ", which " +
                         itemNumbers(changedBy) + " moves there: not foreseen";
        return;
    }
    // The file part can hold a list of masks, and each entry is tested against the whole list.
    const std::string masks = platform::filePart(path);
    std::erase_if(matching, [&](const PlannedChanges::Entry& entry) {
        return !MatchesMaskList(entry.name, masks);
    });
    if (matching.empty()) {
        if (changedBy.empty()) {
            // The path is noted only when noteChangedFolder has not already spoken about its
            // folder.
            context.noteIfPlanned(path);
        }
        if (!planned.isFile(path)) {
            failWith(preview, "no file matches " + path);
            return;
        }
        // A name that matches nothing as a mask is the file of that very name.
        const PlannedChanges::Planned at = planned.at(path);
        // An entry with an empty name, together with `folder = path`, makes `folder + entry.name`
        // the path itself in the loop below. The entry carries the earlier item's row when that
        // item makes the file.
        matching.push_back(PlannedChanges::Entry{
            std::string(), platform::EntryType::File,
            at.state == PlannedChanges::State::File ? std::optional(at.row) : std::nullopt});
        folder = path;
    }
    Listing listing(preview, limit);
    std::size_t kept = 0;
    // Kept entries are not recorded as removed, so the items after this one still find them.
    for (const auto& entry : matching) {
        const std::string file = folder + entry.name;
        const std::string obstacle = deleteObstacle(entry, file);
        kept += obstacle.empty() ? 0 : 1;
        listing.add(file + obstacle + madeByNote(entry.madeBy));
        if (obstacle.empty()) {
            context.removes(file);
        }
    }
    // count() includes entries past the list limit. For example, 5 matches with 2 kept gives
    // "would delete 3 files and keep 2, so the item fails".
    preview.action = "would delete " + counted(listing.count() - kept, "file", "files");
    if (kept > 0) {
        preview.action += " and keep " + std::to_string(kept) + ", so the item fails";
        preview.fails = true;
    }
}

// Every entry under the folder as the earlier items leave it, links counted as entries and
// never followed; false when a folder in it cannot be foreseen.
bool countEntriesUnder(const PlannedChanges& planned, const std::string& folder, std::size_t& count,
                       std::set<std::size_t>& changedBy) {
    // A stack walk that counts folders and files alike and pushes each subfolder to be visited in
    // turn. changedBy gathers the earlier items across every folder visited. Only a folder that
    // lies in a moved folder (State::Unknown) stops it, with false.
    count = 0;
    std::vector<std::string> pending{folder};
    std::vector<PlannedChanges::Entry> entries;
    while (!pending.empty()) {
        const std::string path = AddBackslash(pending.back());
        pending.pop_back();
        const bool known = planned.entries(path, entries, changedBy);
        if (!known && planned.at(path).state == PlannedChanges::State::Unknown) {
            return false;
        }
        count += entries.size();
        for (const auto& entry : entries) {
            if (entry.type == platform::EntryType::Directory) {
                pending.push_back(path + entry.name);
            }
        }
    }
    return true;
}

void previewDelTree(ItemPreview& preview, PreviewContext& context, const ExpandedFields& fields) {
    if (const std::string refusal = DelTreeRefusal(fields.fileName); !refusal.empty()) {
        refuseWith(preview, refusal);
        return;
    }
    const PlannedChanges& planned = context.planned();
    // The trailing separator is removed so that filePart yields the folder's own name.
    const std::string folder = RemoveBackslash(fields.fileName);
    const std::string name = platform::filePart(folder);
    context.noteIfPlanned(folder);
    // Whether the folder is a link is asked of the disk only when no earlier item decides that
    // place.
    const bool onDisk = planned.at(folder).state == PlannedChanges::State::OnDisk;
    // An empty name, "." or ".." names no folder by its own name, so the item fails.
    if (name.empty() || name == "." || name == "..") {
        failWith(preview, "\"" + folder + "\" names no folder by its own name");
    } else if (onDisk && platform::isSymlink(folder)) {
        failWith(preview, folder + " is a link, which is never followed");
    } else if (!planned.isFolder(folder)) {
        failWith(preview, "there is no folder " + folder);
    } else {
        std::size_t count = 0;
        std::set<std::size_t> changedBy;
        // The removal is recorded both when the contents are counted and when they are not
        // foreseen, since the folder goes either way.
        if (countEntriesUnder(planned, folder, count, changedBy)) {
            context.noteChangedFolder(folder, changedBy);
            preview.action = "would delete the folder " + folder + " with " +
                             counted(count, "entry", "entries") + " in it";
        } else {
            preview.action = "would delete the folder " + folder + " with what " +
                             itemNumbers(changedBy) + " leave" +
                             (changedBy.size() == 1 ? "s" : "") + " in it: not foreseen";
        }
        context.removes(folder);
    }
}

// A missing process list fails first. The name is taken from the target field through
// ProcessFileName. Every process of that name is listed, but the action speaks of one.
void previewProcesses(ItemPreview& preview, const ProcessSnapshot* snapshot,
                      const ExpandedFields& fields, bool kill, std::size_t limit) {
    const std::string name = ProcessFileName(fields.fileName);
    if (snapshot == nullptr) {
        failWith(preview, "the process list cannot be read");
        return;
    }
    const std::vector<platform::ProcessEntry> processes = snapshot->named(name);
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

// One preview of a whole batch: the time placeholders stand for, the changes the items make
// for the items after them, and the process list, read once when an item needs it.
class BatchPreviewer {
  public:
    // The time is read once here, so every item in the batch expands its placeholders against the
    // same moment. `arguments` is held by reference and has to outlive the previewer.
    BatchPreviewer(const std::vector<std::string>& arguments, std::size_t limit)
        : now_(platform::localTimeNow()), arguments_(arguments), limit_(limit) {}

    ItemPreview preview(std::size_t row, const TBatchItem& item) {
        const ExpandedFields fields = expandedFields(item, now_, arguments_);
        ItemPreview preview;
        preview.row = row;
        preview.command = item.Command;
        preview.target = fields.fileName;
        // A delay that does not parse, or is negative, counts as 0.
        preview.delay = std::max(parseInt32(item.Delay).value_or(0), 0);
        const auto kind = commandFromWord(item.Command);
        // An unknown command returns before any context is made, so it records no changes for the
        // items after it.
        if (!kind) {
            failWith(preview, "\"" + item.Command + "\" is no command, so nothing would be done");
            return preview;
        }
        {
            // The inner scope ends the context before the return. Its destructor puts the notes
            // into the preview first, and applyEffects runs only after the command has been
            // previewed, so an item never sees its own changes.
            PreviewContext context(preview, planned_);
            previewCommand(preview, context, *kind, fields, isFlagSet(item.Wait));
            context.applyEffects();
        }
        return preview;
    }

  private:
    void previewCommand(ItemPreview& preview, PreviewContext& context, CommandKind kind,
                        const ExpandedFields& fields, bool wait) {
        switch (kind) {
        case CommandKind::Run:
            previewRun(preview, context, fields, wait);
            break;
        case CommandKind::Copy:
            previewCopy(preview, context, fields, limit_);
            break;
        case CommandKind::Rename:
            previewRename(preview, context, fields);
            break;
        case CommandKind::MakeDir:
            previewMakeDir(preview, context, fields);
            break;
        case CommandKind::Delete:
            previewDelete(preview, context, fields, limit_);
            break;
        case CommandKind::DelTree:
            previewDelTree(preview, context, fields);
            break;
        case CommandKind::EndProcess:
        case CommandKind::KillProcess:
            previewProcesses(preview, processes(), fields, kind == CommandKind::KillProcess,
                             limit_);
            break;
        case CommandKind::TextToClipboard:
            preview.action = "would put this text on the clipboard";
            preview.lines.push_back(fields.fileName);
            break;
        }
    }

    // The process list as it is at the first item that asks; null when it cannot be read.
    const ProcessSnapshot* processes() {
        // The list is read at most once per batch. A read that fails is not tried again, so every
        // later process item gets null as well.
        if (!snapshotTaken_) {
            snapshotTaken_ = true;
            snapshotRead_ = snapshot_.take();
        }
        return snapshotRead_ ? &snapshot_ : nullptr;
    }

    platform::LocalTime now_;
    const std::vector<std::string>& arguments_;
    std::size_t limit_;
    PlannedChanges planned_;
    ProcessSnapshot snapshot_;
    bool snapshotTaken_ = false, snapshotRead_ = false;
};

} // namespace

std::vector<ItemPreview> PreviewBatch(const TBatch& items,
                                      const std::vector<std::string>& arguments,
                                      std::size_t listLimit) {
    BatchPreviewer previewer(arguments, listLimit);
    std::vector<ItemPreview> previews;
    // Disabled items are skipped and change nothing for the others, but each preview keeps its
    // row, so the numbers match the batch.
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (items[row].Enabled) {
            previews.push_back(previewer.preview(row, items[row]));
        }
    }
    return previews;
}

std::string UnlistedLine(std::size_t unlisted) {
    // For example, 4 gives "... and 4 more".
    return "... and " + std::to_string(unlisted) + " more";
}

// Each item gets a header, then its action indented by two spaces, then its lines by four. A blank
// line separates items. For example, a header reads "Item 3: Copy C:\a\*.txt (after 500 ms)".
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
