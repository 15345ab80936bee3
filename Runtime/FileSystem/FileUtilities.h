#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>
#include <set>

// Everyday file operations over the file system: each makes the path absolute (unless said otherwise)
// and asks the handler that owns it.

typedef std::set<core::string, std::less<core::string>, stl_allocator<core::string, kMemFile>> FolderContents;

enum FolderContentsNaming
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToBase = 1,
    kFolderContentsFullPath = 2,
};

core::string PathToAbsolutePath(const core::string& path);
bool IsAbsoluteFilePath(const core::string& path);
void SetCurrentDirectory(const core::string& path);

bool FileExists(const core::string& path);
bool IsDirectoryCreated(const core::string& path);
bool IsFileOrDirectoryCreated(const core::string& path);
uint64_t GetFileLength(const core::string& path);
bool CreateFileIfMissing(const core::string& path);
bool CreateDirectoryAtPath(const core::string& path);
// Creates every missing level from the top down; false where a file is in the way.
bool CreateDirectoryRecursive(const core::string& path);
bool CreateDirectoryWithOptionalParents(const char* path, bool createParents);
bool DeleteFileOrDirectoryIfExists(const core::string& path, bool recursive);
bool DeleteFileOrDirectory(const core::string& path);
bool SetFileAttributes(const core::string& path, uint32_t mask, uint32_t value);
// The path is not made absolute first.
bool IsFileLocked(const core::string& path);

// The whole file; on any failure the text is emptied and the result is false.
bool ReadStringFromFile(core::string* text, const core::string& path);
// Bytes read at the position (0 when the file does not open); the path is not made absolute first.
uint64_t ReadFromFile(const core::string& path, void* buffer, uint64_t position, uint64_t size);

// Inserts one name per entry of the folder; false when the folder cannot be listed (the set is then
// left as it was).
bool GetFolderContentsAtPath(const core::string& path, uint32_t filter, FolderContents& contents,
                             int naming = kFolderContentsRelativeToCurrentDirectory,
                             const core::string& base = core::string());
bool GetFolderContentsAtPath(const core::string& path, FolderContents& contents);
