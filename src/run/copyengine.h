#pragma once
#include "common/data.h"
#include "platform/files.h"

#include <string>
#include <string_view>
#include <vector>

class ProgressSink;
namespace platform {
enum class FileCopyResult;
} // namespace platform

// The copy engine behind "Copy" items: one file to a named target, or every entry of a folder
// that matches a mask, walking matching subfolders. A source is a mask when its name holds "*",
// or "?" where no file has that very name; names match as in a shell pattern, letter case
// included.
class TFileCopy {
  public:
    TFileCopy();
    ~TFileCopy();
    TFileCopy(const TFileCopy&) = delete;
    TFileCopy& operator=(const TFileCopy&) = delete;

    const std::string& sourceFile() const { return SourceFile; }
    void setSourceFile(const std::string& path);
    const std::string& targetFile() const { return TargetFile; }
    void setTargetFile(const std::string& path);
    bool copySubFolders() const { return CopySubFolders; }

    void setMemo(ProgressSink* memo) { Memo = memo; }
    ProgressSink* memo() const { return Memo; }
    void setLogList(TStringList* list) { LogList = list; }
    void setShowProgress(bool on) { ShowProgress = on; }
    void setLogToList(bool on) { LogToList = on; }

    // Copies SourceFile to TargetFile.
    void ExecuteCopy();
    bool CopyFiles(const std::string& source, const std::string& target);
    bool CopySingleFile(const std::string& source, const std::string& target);
    void Log(const std::string& line);
    void ShowMsg(const std::string& line);

    // Files that failed during the last ExecuteCopy.
    int failedFiles() const { return FailedFiles; }

    // True when the last ExecuteCopy ended because the run was asked to stop.
    bool stopped() const { return Stopped; }

  private:
    struct CopyLevel;
    // Copies the entries of the open folder `top` that match the mask, walking matching
    // subfolders without holding more than a few folders open; false after a failed file in
    // `top` or a stop (a failed file in a subfolder ends that subfolder only).
    bool CopyTree(platform::Directory top, const std::string& sourceDir,
                  const std::string& targetDir, const std::string& mask);
    // Starts the walk of one folder; nothing is added when it holds nothing to copy.
    // `checkedTarget`, when open, is targetDir already made and known to lie outside the source
    // tree.
    void EnterLevel(std::vector<CopyLevel>& levels, std::size_t& lowestOpen,
                    platform::Directory source, const std::string& sourceDir,
                    const std::string& targetDir, const std::string& mask,
                    platform::Directory checkedTarget);
    // Takes one step in the deepest folder of the walk; false when that folder is done, with
    // `ok` false when it failed.
    bool StepLevel(std::vector<CopyLevel>& levels, std::size_t& lowestOpen, const std::string& mask,
                   bool& ok);
    // Copies the files `names` of one folder, in order, each with its line; false after a failed
    // file, whose line ends the run, or a stop.
    bool CopyFileRun(const platform::Directory& source, const std::string& sourceDir,
                     const platform::Directory& target, const std::string& targetPrefix,
                     const std::vector<const std::string*>& names);
    // Shows the line of a failed copy; true when the file was copied.
    bool Report(platform::FileCopyResult result, const std::string& source,
                const std::string& target);

    std::string SourceFile;
    std::string TargetFile;
    bool CopySubFolders = true;
    ProgressSink* Memo = nullptr;
    TStringList* LogList = nullptr;
    bool ShowProgress = false;
    bool LogToList = false;
    int FailedFiles = 0;
    bool Stopped = false;
};

// A source is walked when its name holds a "*", or a "?" and no file has that very name.
bool IsMaskSource(const std::string& source);
// What the walk of a masked copy does with one entry of a source folder that matches the mask.
enum class CopyWalkStep { CopyFile, EnterFolder, Skip };
CopyWalkStep CopyWalkStepOf(const platform::Directory& folder, const platform::DirEntry& entry,
                            bool subFolders);
// True when walking a subfolder of sourceDir would copy into the tree being walked.
bool CopyTargetInsideSource(const std::string& sourceDir, const std::string& targetDir);
// The target a "Copy" item hands the engine: a folder that exists gets a trailing separator, so
// the files go into it.
std::string CopyItemTarget(const std::string& parameter);

// Why a "Copy" item is refused, as its status line says (an empty name would stand for the
// current folder); empty when it is not.
std::string CopyRefusal(const std::string& source, const std::string& target);

// The "Copy" command. True when the engine counted no failed file.
bool io_CopyFile(const std::string& source, const std::string& target, bool useLog);
