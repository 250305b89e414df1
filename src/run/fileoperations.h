#pragma once
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"

// The entries of one folder (Path's folder part) that match the masks of Path's file part (as
// MatchesMaskList takes them), in the order the system lists them; empty when the folder cannot
// be read.
std::vector<platform::DirEntry> EntriesMatching(const std::string& Path);

// Deletes every entry of one folder that matches the mask of Path, one WorkList line each.
// True when no deletion failed. Read-only files (no owner write permission) fail.
bool DeleteFiles(const std::string& Path);
// Deletes a folder with everything in it; links inside are removed as links, never followed.
bool DeleteFolderTree(const std::string& Folder);
// Renames or moves a file or folder; never replaces an existing target. Returns no error or why
// it failed (no_such_file_or_directory for an empty or blank name).
std::error_code RenameFile(const std::string& OldName, const std::string& NewName);
// Creates the folder with its missing parents. False when a folder cannot be created or the
// name is empty.
bool MakeDir(const std::string& Folder);

// A root folder, however written, as the system has them: "/", "//", "/tmp/..", a link to "/";
// "C:\", "c:/", "\\server\share\", "\\?\C:\" on Windows.
bool IsRootFolder(const std::string& path);
// An empty or blank name: as a target of "Delete" or "DelTree", or a name of "Copy" or
// "Rename", it would stand for the current folder, so it is refused.
bool IsEmptyTarget(const std::string& path);
// "Delete" targets that would empty the root folder, and empty ones.
bool IsRefusedDeleteTarget(const std::string& path);
// "DelTree" targets that name the root folder, and empty ones.
bool IsRefusedTreeTarget(const std::string& folder);
// Why "Delete" or "DelTree" refuses a target, as its status line says; empty when it does not.
std::string DeleteRefusal(const std::string& path);
std::string DelTreeRefusal(const std::string& folder);
// Why "Rename" refuses its names, as its status line says; empty when it does not.
std::string RenameRefusal(const std::string& oldName, const std::string& newName);
