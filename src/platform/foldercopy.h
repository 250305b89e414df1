#pragma once
#include "platform/filecopy.h"
#include "platform/files.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Copies a run of entries of one folder into another under the same names, taken in order:
// take(i) gives what copyFileAt would give for the i-th name, and may find it done already by a
// helper thread on another processor, which copies the next names while the caller reports the
// earlier ones.
//
// What the caller sees stays that of copying one file after another:
// - A target that does not exist yet is copied ahead under its name, made with O_EXCL. For an
//   existing target the data are copied ahead into a file no name points at; the caller's own
//   thread checks the target, gives the copy the old file's owner and bits and renames it over
//   the target, in order, so a replaced file is always the old one or the new one.
// - A file copied ahead is removed again when it is never taken: by the destructor, when the
//   caller stops at a failed file, and before the program ends by SIGTERM, SIGHUP, SIGQUIT or
//   Ctrl+C. What stays is what was taken, plus at most the one file being copied in order.
// - With one processor, or while another FolderCopy is under way, nothing is copied ahead.
class FolderCopy {
  public:
    // The folders and the names must stay as they are until the FolderCopy is gone.
    FolderCopy(const Directory& source, const Directory& target,
               const std::vector<const std::string*>& names);
    ~FolderCopy();
    FolderCopy(const FolderCopy&) = delete;
    FolderCopy& operator=(const FolderCopy&) = delete;

    // The result for names[index]; indexes are taken in order, each once.
    FileCopyResult take(std::size_t index);

  private:
    void queue(std::size_t index);
    FileCopyResult copyInOrder(std::size_t index) const;

    const Directory& source_;
    const Directory& target_;
    const std::vector<const std::string*>& names_;
    bool ahead_ = false; // the helper thread copies ahead for this run
};

} // namespace platform
