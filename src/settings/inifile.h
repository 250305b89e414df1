#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An initialisation file read and written one key at a time: a write changes only that key's
// line (adding the section or key at the end where missing) and replaces the file atomically,
// so sections, keys and lines the program does not know stay where they are.
class IniFile {
  public:
    explicit IniFile(std::string path);
    // The file as if `text` had just been read from `path`; nothing is read from disk.
    static IniFile fromText(std::string path, std::string_view text);

    const std::string& path() const { return path_; }
    // Section and key names compare with ASCII letter case ignored. A value in the system's ANSI
    // code page is read as UTF-8 (see common/legacytext.h); a write keeps every other line's
    // bytes, and writes its own in the code page of a file that came in it.
    std::optional<std::string> readString(const std::string& section, const std::string& key) const;
    // Writes one key; false (and the file untouched) when the file cannot be replaced, could not
    // be read, or the text holds a line end.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);

    // Writes from here to commitWrites() change the lines in memory only; commitWrites() then
    // replaces the file once, with all of them. False when that fails: the file is untouched
    // and the writes are forgotten.
    void holdWrites();
    bool commitWrites();

    // The text a write stores: the lines as they are now, held writes included.
    std::string text() const;

  private:
    void load() const;
    // Sets one key in `lines`, in the file's code page.
    void setKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
                const std::string& value) const;

    std::string path_;
    mutable std::vector<std::string> lines_;
    mutable bool loaded_ = false;
    mutable bool unreadable_ = false;
    // A line is in the system's ANSI code page: the lines written go in it too.
    mutable bool ansi_ = false;
    bool holding_ = false;
    bool held_ = false; // a held write changed the lines
};
