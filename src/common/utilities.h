#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Raised by MakeDirTree when a folder cannot be created.
class MakeDirError : public std::runtime_error {
  public:
    MakeDirError(const std::string& folder, std::error_code error);
    const std::error_code& error() const { return error_; }

  private:
    std::error_code error_;
};

// Appends one line to an existing text file (lines end in CR LF); nothing happens when the file
// does not exist, and errors are swallowed.
void AppendLineToFile(const std::string& fileName, const std::string& line);
// Creates the folder and every missing folder above it; raises MakeDirError on failure.
void MakeDirTree(const std::string& path);
// The folders MakeDirTree would create for this path, the highest first: each named once,
// however many separators follow it, and never as "." or "..".
std::vector<std::string> MissingFolders(const std::string& path);
// The same split of the path, with `isFolder` telling which folders exist (a preview asks what
// earlier items will have made).
std::vector<std::string> MissingFolders(const std::string& path,
                                        const std::function<bool(const std::string&)>& isFolder);
// The desktop's work area; 0,0,1024,768 without a display.
TRect GetWorkArea();
// Lets the window library supply the real work area.
void SetWorkAreaSource(TRect (*source)());
// Append / remove one trailing folder separator.
std::string AddBackslash(const std::string& text);
std::string RemoveBackslash(const std::string& text);
std::string CutLeft(const std::string& text, std::size_t n);
std::string CutRight(const std::string& text, std::size_t n);
// Waits `ms` milliseconds while keeping windows alive; returns early when StopRequested is set.
void WaitWithMessages(std::uint32_t ms);
