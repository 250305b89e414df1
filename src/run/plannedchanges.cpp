/*
 * Records, per normalised path, what earlier planned steps (each tagged with its row) will have
 * done to files and folders, so later steps can be judged against the expected state. Records are
 * looked up by key with lower_bound, so everything inside a folder is one run starting at its
 * inside prefix. makeFolder, makeFile, remove and move write records. at answers for a path from
 * its own record or the nearest recorded folder above it. exists, isFolder, isFile and entries
 * fall back to the disk where no record decides, and put the rows that shaped an answer into the
 * caller's changedBy set.
 */
#include "run/plannedchanges.h"

#include "platform/platform.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The text a place is recorded under: no repeated or trailing separators, no "." parts.
std::string keyOf(const std::string& path) {
    std::string key;
    std::size_t start = 0;
    const bool absolute = !path.empty() && platform::isSeparator(path.front());
    // Example: "/a//b/./c/" gives "/a/b/c" and "a/./b" gives "a/b"; ".." parts are kept as
    // written, and "." alone gives "", the key of the current folder.
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !platform::isSeparator(path[end])) {
            ++end;
        }
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!key.empty() || absolute) {
                key += platform::separator();
            }
            key += part;
        }
        start = end + 1;
    }
    // Only separators, as in "//", still name the root: its key is one separator.
    if (key.empty() && absolute) {
        key = platform::separator();
    }
    return key;
}

// The key of the folder above; empty above a relative name or the root folder.
std::string parentKey(const std::string& key) {
    // A one-character key is either the root or a one-letter relative name; both end the walk in
    // at.
    if (key.size() <= 1) {
        return {};
    }
    std::string parent = platform::folderPart(key);
    // Drops the last character of a folder part longer than one, so the key of the root keeps its
    // single separator.
    if (parent.size() > 1) {
        parent.pop_back();
    }
    return parent;
}

// Keys of entries inside the folder `key` start with this.
std::string insidePrefix(const std::string& key) {
    if (key.empty()) {
        return {}; // the current folder: its entries' keys hold no separator
    }
    // The root's key already ends in a separator; doubling it would match no key.
    return key.size() == 1 && platform::isSeparator(key[0]) ? key : key + platform::separator();
}

platform::EntryType entryTypeOf(PlannedChanges::State state) {
    return state == PlannedChanges::State::Folder ? platform::EntryType::Directory
                                                  : platform::EntryType::File;
}

} // namespace

void PlannedChanges::dropBelow(const std::string& key) {
    if (key.empty()) {
        return; // the current folder itself is never made or removed
    }
    const std::string prefix = insidePrefix(key);
    // Keys inside the folder sort right after the prefix, so the erasing stops at the first key
    // that does not start with it; the key itself stays.
    auto it = records_.lower_bound(prefix);
    while (it != records_.end() && it->first.starts_with(prefix)) {
        it = records_.erase(it);
    }
}

void PlannedChanges::makeFolder(const std::string& path, std::size_t row) {
    const std::string key = keyOf(path);
    dropBelow(key); // a new folder is empty, whatever was there before
    records_[key] = Record{State::Folder, row, true};
}

void PlannedChanges::makeFile(const std::string& path, std::size_t row) {
    const std::string key = keyOf(path);
    records_[key] = Record{State::File, row, true};
}

void PlannedChanges::remove(const std::string& path, std::size_t row) {
    const std::string key = keyOf(path);
    dropBelow(key);
    records_[key] = Record{State::Absent, row, true};
}

void PlannedChanges::move(const std::string& from, const std::string& to, std::size_t row) {
    const std::string fromKey = keyOf(from);
    const std::string toKey = keyOf(to);
    // Read before any record changes, since remove below overwrites the source's record.
    const Planned moved = at(from);
    const auto known = records_.find(fromKey);
    // Entries made earlier inside a moved folder move with it.
    const std::string prefix = insidePrefix(fromKey);
    // Copied now because remove(from) erases them; each is re-keyed under the destination, e.g.
    // "/a/x" moved from "/a" to "/b" becomes "/b/x".
    std::vector<std::pair<std::string, Record>> inside;
    for (auto it = records_.lower_bound(prefix);
         it != records_.end() && it->first.starts_with(prefix); ++it) {
        inside.emplace_back(insidePrefix(toKey) + it->first.substr(prefix.size()), it->second);
    }
    const bool folder = moved.state == State::Folder ||
                        (moved.state == State::OnDisk && platform::isDirectory(from));
    // A folder taken from disk, or one whose contents were not recorded as made afresh, keeps
    // entriesKnown false, so at later reports what lies inside as Unknown.
    const bool entriesKnown = known != records_.end() && known->second.entriesKnown && folder;
    remove(from, row);
    // Whatever was recorded inside the destination is replaced by the moved contents.
    dropBelow(toKey);
    records_[toKey] = Record{folder ? State::Folder : State::File, row, entriesKnown};
    records_.insert(inside.begin(), inside.end());
}

PlannedChanges::Planned PlannedChanges::at(const std::string& path) const {
    if (records_.empty()) {
        return {};
    }
    std::string key = keyOf(path);
    if (const auto exact = records_.find(key); exact != records_.end()) {
        return {exact->second.state, exact->second.row};
    }
    // The nearest recorded ancestor decides. Example: "/a" recorded as a new folder at row 3 makes
    // "/a/b" Absent at row 3; if "/a" was moved there from disk instead, "/a/b" is Unknown at row
    // 3.
    for (key = parentKey(key); !key.empty(); key = parentKey(key)) {
        const auto above = records_.find(key);
        if (above == records_.end()) {
            continue;
        }
        const Record& record = above->second;
        if (record.state == State::Folder && !record.entriesKnown) {
            return {State::Unknown, record.row};
        }
        // Nothing lies in a removed entry, in a file, or in a folder made afresh unless recorded.
        return {record.state == State::Unknown ? State::Unknown : State::Absent, record.row};
    }
    // No record at the path or above it: the default Planned.
    return {};
}

bool PlannedChanges::exists(const std::string& path) const {
    switch (at(path).state) {
    case State::OnDisk:
    case State::Unknown:
        // A dangling link fails pathExists yet still occupies the name, hence isSymlink.
        return platform::pathExists(path) || platform::isSymlink(path);
    case State::File:
    case State::Folder:
        return true;
    case State::Absent:
        return false;
    }
    return false;
}

bool PlannedChanges::isFolder(const std::string& path) const {
    const State state = at(path).state;
    if (state == State::OnDisk || state == State::Unknown) {
        return platform::isDirectory(path);
    }
    return state == State::Folder;
}

bool PlannedChanges::isFile(const std::string& path) const {
    const State state = at(path).state;
    if (state == State::OnDisk || state == State::Unknown) {
        return platform::isExistingFile(path);
    }
    return state == State::File;
}

bool PlannedChanges::entries(const std::string& folder, std::vector<Entry>& out,
                             std::set<std::size_t>& changedBy) const {
    out.clear();
    const Planned planned = at(folder);
    if (planned.state == State::Unknown) {
        changedBy.insert(planned.row);
        return false;
    }
    // The current folder is keyed "", as keyOf(".") gives, so its prefix matches every key and the
    // separator check below keeps only relative names without a separator.
    const std::string key = keyOf(folder.empty() ? std::string(".") : folder);
    const auto own = records_.find(key);
    const bool afresh = own != records_.end() && own->second.entriesKnown;
    // A moved folder's contents are not tracked, so no list is given.
    if (own != records_.end() && own->second.state == State::Folder && !afresh) {
        changedBy.insert(own->second.row); // a folder moved here: its entries are not followed
        return false;
    }
    // A file or a removed entry has no entries; its row still counts as what changed the answer.
    if (planned.state != State::OnDisk) {
        changedBy.insert(planned.row);
        if (planned.state != State::Folder) {
            return false;
        }
    }
    if (!afresh) {
        std::vector<platform::DirEntry> onDisk;
        const auto opened = platform::Directory::open(folder.empty() ? std::string(".") : folder);
        if (!opened.isOpen()) {
            return false;
        }
        // A failed listing leaves only what was read, and the records are still applied.
        opened.entries(onDisk);
        for (platform::DirEntry& entry : onDisk) {
            out.push_back(Entry{std::move(entry.name), entry.type, std::nullopt});
        }
    }
    // The records right inside the folder add, replace or remove entries.
    std::unordered_map<std::string, std::size_t> position;
    // Built on the first record, before any entry is appended, so it maps only names read from
    // disk; record keys are unique, so each appended name is new.
    const auto positionOf = [&](const std::string& name) {
        if (position.empty()) {
            for (std::size_t i = 0; i < out.size(); ++i) {
                position.emplace(out[i].name, i);
            }
        }
        const auto found = position.find(name);
        return found == position.end() ? out.size() : found->second;
    };
    std::vector<bool> removed(out.size(), false);
    const std::string prefix = insidePrefix(key);
    for (auto it = records_.lower_bound(prefix);
         it != records_.end() && it->first.starts_with(prefix); ++it) {
        const std::string name = it->first.substr(prefix.size());
        if (name.find(platform::separator()) != std::string::npos) {
            continue; // deeper down
        }
        changedBy.insert(it->second.row);
        const std::size_t same = positionOf(name);
        // A removal of a name that is not on disk changes nothing in the list.
        if (it->second.state == State::Absent) {
            if (same < removed.size()) {
                removed[same] = true;
            }
        } else if (same < out.size()) {
            out[same].type = entryTypeOf(it->second.state);
            out[same].madeBy = it->second.row;
        } else {
            out.push_back(Entry{name, entryTypeOf(it->second.state), it->second.row});
        }
    }
    // Removals are applied last so the positions used above stay valid; appended entries lie
    // beyond removed and always stay.
    std::size_t index = 0;
    std::erase_if(out, [&](const Entry&) {
        const bool drop = index < removed.size() && removed[index];
        ++index;
        return drop;
    });
    return true;
}
