#pragma once
#include "platform/files.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the items before the one being previewed will have done to the file system by the time
// it runs: folders and files made, entries removed, names moved. Places are compared by their
// text once repeated and trailing separators and "." parts are gone; the same place reached
// by another spelling (through a link, or with "..") is not recognised.
class PlannedChanges {
  public:
    enum class State {
        OnDisk,  // no earlier item changes it: the disk tells
        File,    // an earlier item makes a file here
        Folder,  // an earlier item makes (or moves) a folder here
        Absent,  // an earlier item removes it, or makes the folder it would be in afresh
        Unknown, // it would lie in a folder an earlier item moves here, whose entries are not
                 // followed
    };
    struct Planned {
        State state = State::OnDisk;
        std::size_t row = 0; // the earlier item that decides it, from 0
    };
    // One entry of a folder as it will be; madeBy is set for an entry an earlier item makes.
    struct Entry {
        std::string name;
        platform::EntryType type = platform::EntryType::Other;
        std::optional<std::size_t> madeBy;
    };

    // The item in `row` makes a new, empty folder, a file (new or replaced), removes an entry
    // with everything in it, or moves an entry to a new name.
    void makeFolder(const std::string& path, std::size_t row);
    void makeFile(const std::string& path, std::size_t row);
    void remove(const std::string& path, std::size_t row);
    void move(const std::string& from, const std::string& to, std::size_t row);

    Planned at(const std::string& path) const;
    // Whether an entry, a folder, a file will be there (links followed on the disk, as the
    // platform's tests do).
    bool exists(const std::string& path) const;
    bool isFolder(const std::string& path) const;
    bool isFile(const std::string& path) const;

    // The entries of the folder as the earlier items leave it, in the disk's order with the
    // entries they make after; false when its entries cannot be foreseen (State::Unknown) or it
    // is no folder. `changedBy` gets the earlier items that change what the folder holds.
    bool entries(const std::string& folder, std::vector<Entry>& out,
                 std::set<std::size_t>& changedBy) const;

  private:
    struct Record {
        State state;
        std::size_t row;
        bool entriesKnown; // a folder made afresh: only the records below it are in it
    };
    void dropBelow(const std::string& key);
    std::map<std::string, Record> records_;
};
