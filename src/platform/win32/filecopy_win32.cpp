#include "platform/filecopy.h"

#include "platform/files.h"
#include "platform/win32/directory_win32.h"
#include "platform/win32/handle_win32.h"
#include "platform/win32/text_win32.h"

// The system's headers need windows.h first.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace platform {

using detail::UniqueHandle;
using detail::widen;

namespace {

thread_local CopyStopCheck stopCheck = nullptr;

bool stopAsked() {
    return stopCheck != nullptr && stopCheck();
}

constexpr DWORD NoAttributes = INVALID_FILE_ATTRIBUTES;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct FileIdentity {
    DWORD volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// The source opened for reading (a link followed), when it is a regular file on a disk.
UniqueHandle openSource(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    UniqueHandle in(::CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.valid() || ::GetFileType(in.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(in.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {};
    }
    return in;
}

// What an existing target is, checked before anything is written: the file the name leads to
// (a link is written through), its attributes, and whether it is the source itself.
struct TargetCheck {
    FileCopyResult result = FileCopyResult::Copied;
    std::wstring path; // the file that is written: the target, or what its link names
    DWORD attributes = NoAttributes;
    bool exists() const { return attributes != NoAttributes; }
};

TargetCheck checkTarget(const std::wstring& path, const FileIdentity& source) {
    TargetCheck check{FileCopyResult::Copied, path, ::GetFileAttributesW(path.c_str())};
    if (!check.exists()) {
        return check;
    }
    const UniqueHandle existing(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!existing.valid() || !::GetFileInformationByHandle(existing.get(), &info)) {
        check.result = FileCopyResult::TargetNotCreated; // a link to nothing is not written through
        return check;
    }
    if (identityOf(info) == source) {
        check.result = FileCopyResult::SameFile;
        return check;
    }
    // The rename that puts the copy in place would replace a read-only file on some systems
    // (Wine does, Windows does not): the attribute is checked here, on every system.
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        check.result = FileCopyResult::TargetNotCreated;
        return check;
    }
    if ((check.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        check.path = detail::finalPathOf(existing.get());
        if (check.path.empty()) {
            check.result = FileCopyResult::TargetNotCreated;
        }
    }
    check.attributes = info.dwFileAttributes;
    return check;
}

// A hidden name in the target's folder that does not depend on the target's (whose length may
// already be the limit).
std::wstring temporaryPathBeside(const std::wstring& target) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    wchar_t name[32];
    ::swprintf(name, sizeof name / sizeof name[0], L".tln%012llx.tmp",
               static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFULL));
    const auto pos = target.find_last_of(L"\\/:");
    return (pos == std::wstring::npos ? std::wstring() : target.substr(0, pos + 1)) + name;
}

UniqueHandle createTemporary(const std::wstring& target, std::wstring& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryPathBeside(target);
        UniqueHandle out(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (out.valid() || ::GetLastError() != ERROR_FILE_EXISTS) {
            return out;
        }
    }
    return {};
}

bool writeAll(HANDLE out, const char* data, DWORD size) {
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(out, data, size, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Copies the data in blocks of CopyBufferSize; the stop check is asked between two blocks.
FileCopyResult copyData(HANDLE in, HANDLE out) {
    std::vector<char> buffer(CopyBufferSize);
    for (bool first = true;; first = false) {
        if (!first && stopAsked()) {
            return FileCopyResult::Stopped;
        }
        DWORD n = 0;
        if (!::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
            return FileCopyResult::ReadFailed;
        }
        if (n == 0) {
            return FileCopyResult::Copied;
        }
        if (!writeAll(out, buffer.data(), n)) {
            return FileCopyResult::WriteFailed;
        }
    }
}

// The attributes the copy keeps: a replaced file keeps its own, a new one takes the source's
// (read-only included, as the source's permission bits are kept elsewhere).
DWORD attributesOfCopy(const TargetCheck& target, DWORD sourceAttributes) {
    constexpr DWORD Kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_ARCHIVE;
    const DWORD kept = (target.exists() ? target.attributes : sourceAttributes) & Kept;
    return kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept;
}

// Every copy writes a temporary file in the target's folder and renames it over the target when
// complete, so a failed or stopped copy leaves an existing target whole and no part of a file
// under the target's name. (There are no files without a name here to write into first.)
FileCopyResult copyTo(const std::wstring& source, const std::wstring& target) {
    BY_HANDLE_FILE_INFORMATION sourceInfo{};
    const UniqueHandle in = openSource(source, sourceInfo);
    if (!in.valid()) {
        return FileCopyResult::SourceUnavailable;
    }
    const TargetCheck check = checkTarget(target, identityOf(sourceInfo));
    if (check.result != FileCopyResult::Copied) {
        return check.result;
    }
    std::wstring temporary;
    UniqueHandle out = createTemporary(check.path, temporary);
    if (!out.valid()) {
        return FileCopyResult::TargetNotCreated;
    }
    FileCopyResult result = copyData(in.get(), out.get());
    // Lost data may show only when the file is closed.
    if (!::CloseHandle(out.release()) && result == FileCopyResult::Copied) {
        result = FileCopyResult::WriteFailed;
    }
    if (result == FileCopyResult::Copied &&
        !::MoveFileExW(temporary.c_str(), check.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        result = FileCopyResult::TargetNotCreated;
    }
    if (result != FileCopyResult::Copied) {
        ::DeleteFileW(temporary.c_str());
        return result;
    }
    ::SetFileAttributesW(check.path.c_str(), attributesOfCopy(check, sourceInfo.dwFileAttributes));
    return result;
}

} // namespace

CopyStopScope::CopyStopScope(CopyStopCheck check) : previous_(stopCheck) {
    stopCheck = check;
}

CopyStopScope::~CopyStopScope() {
    stopCheck = previous_;
}

FileCopyResult copyFile(const std::string& source, const std::string& target) {
    if (source.empty()) {
        return FileCopyResult::SourceUnavailable;
    }
    if (target.empty()) {
        return FileCopyResult::TargetNotCreated;
    }
    return copyTo(widen(source), widen(target));
}

FileCopyResult copyFileAt(const Directory& sourceFolder, const std::string& sourceName,
                          const Directory& targetFolder, const std::string& targetName) {
    const std::wstring source = detail::entryPath(sourceFolder, sourceName);
    if (source.empty()) {
        return FileCopyResult::SourceUnavailable;
    }
    const std::wstring target = detail::entryPath(targetFolder, targetName);
    return target.empty() ? FileCopyResult::TargetNotCreated : copyTo(source, target);
}

bool isFolderAt(const Directory& folder, const std::string& name) {
    const std::wstring path = detail::entryPath(folder, name);
    return !path.empty() && isDirectory(detail::narrow(path));
}

// There is one way to copy here.
void setFastPathsAllowed(bool) {}

} // namespace platform
