#pragma once
#include "platform/files.h"
#include "platform/win32/handle_win32.h"

#include <memory>
#include <string>
#include <system_error>

namespace platform {

// An open folder here is its handle, which keeps the folder from being removed or renamed
// while it is open (other programs may still delete entries in it), and its full path in the
// system's long form ("\\?\C:\..."), through which its entries are reached: the system opens
// names through paths, not relative to a handle.
struct Directory::Native {
    detail::UniqueHandle handle;
    std::wstring path; // no trailing separator, except for a drive's root
};

struct DirectoryAccess {
    using Native = Directory::Native;
    static const Directory::Native* native(const Directory& folder) { return folder.native_.get(); }
    static Directory adopt(std::unique_ptr<Directory::Native> native, std::error_code error) {
        return Directory(std::move(native), error);
    }
};

namespace detail {

// The full path of the entry `name` of an open folder; empty while the folder is closed.
std::wstring entryPath(const Directory& folder, const std::string& name);

// The final, link-free path of an open handle in the long form, or empty.
std::wstring finalPathOf(HANDLE handle);

} // namespace detail

} // namespace platform
