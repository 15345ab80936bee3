/*
 * Turns path strings into file system requests. Most helpers resolve the path through
 * PathToAbsolutePath, wrap the result in a FilePathRecord that lives only for the call, and let
 * that record answer or act. Folder creation is layered: the recursive form climbs to an existing
 * parent and uses the single-level form for each step down. Whole-file and positioned reads go
 * through a FileAccessor instead, and listings go to the FileSystem directly.
 */
#include "Runtime/FileSystem/FileUtilities.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"

#include <cstring>

namespace
{
FilePathRecord AbsoluteRecord(const core::string& path)
{
    return FilePathRecord(PathToAbsolutePath(path));
}
} // namespace

core::string PathToAbsolutePath(const core::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    // With no file system the path comes back unchanged, so the result may still be relative.
    return fileSystem != nullptr ? fileSystem->ToAbsolute(path.c_str()) : path;
}

bool IsAbsoluteFilePath(const core::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->IsAbsolute(path.c_str());
}

void SetCurrentDirectory(const core::string& path)
{
    FileSystem::SetCurrentDirectory(path.c_str());
}

bool FileExists(const core::string& path)
{
    FilePathRecord record = AbsoluteRecord(path);
    // Exists is true for folders as well, so the second test limits the answer to files.
    return record.Exists() && !record.IsDirectory();
}

bool IsDirectoryCreated(const core::string& path)
{
    FilePathRecord record = AbsoluteRecord(path);
    return record.IsExistingDirectory();
}

bool IsFileOrDirectoryCreated(const core::string& path)
{
    // Once resolved, an empty path could turn into the current directory and be reported as
    // existing.
    if (path.empty())
        return false;
    FilePathRecord record = AbsoluteRecord(path);
    return record.Exists();
}

uint64_t GetFileLength(const core::string& path)
{
    FilePathRecord record = AbsoluteRecord(path);
    // A result of 0 can mean an empty file or a path without a handler; FileExists tells them
    // apart.
    return record.handler != nullptr ? record.handler->Size(record) : 0;
}

bool CreateFileIfMissing(const core::string& path)
{
    FilePathRecord record = AbsoluteRecord(path);
    // CreateFile must only run when nothing is there: the POSIX handler creates with mode "w",
    // which would empty an existing file.
    if (record.Exists())
        return !record.IsDirectory();
    return record.CreateFile();
}

bool CreateDirectoryAtPath(const core::string& path)
{
    const core::string absolute = PathToAbsolutePath(path);
    FilePathRecord record(absolute);
    // An existing folder counts as success, so repeating the call does no harm. A file of that
    // name fails without a log line.
    if (record.Exists())
        return record.IsDirectory();
    if (record.CreateDirectory())
        return true;
    FileSystem* fileSystem = GetFileSystem();
    const core::string errorText = fileSystem != nullptr ? fileSystem->GetLastErrorText() : core::string();
    ConsolePrintf("CreateDirectory '%s' failed: %s (current dir: %s)\n", absolute.c_str(), errorText.c_str(),
                  FileSystem::GetCurrentDirectory().c_str());
    return false;
}

bool CreateDirectoryRecursive(const core::string& path)
{
    if (path.empty())
        return CreateDirectoryAtPath(path);
    if (IsDirectoryCreated(path))
        return true;
    const core::string parent = RemoveLastPathSegment(path);
    if (IsDirectoryCreated(parent))
    {
        // The path is known not to be a folder at this point, so whatever exists here is a file.
        if (IsFileOrDirectoryCreated(path))
            return false;
        return CreateDirectoryAtPath(path);
    }
    if (parent.empty())
        return true;
    if (!CreateDirectoryRecursive(parent))
        return false;
    // With the parent in place, the second call takes the branch above. For a/b/c with only a
    // present, the inner call creates a/b under a, then the repeat finds a/b and creates c.
    return CreateDirectoryRecursive(path);
}

bool CreateDirectoryWithOptionalParents(const char* path, bool createParents)
{
    const core::string text(path != nullptr ? path : "");
    FilePathRecord record = AbsoluteRecord(text);
    if (record.Exists())
        return record.IsDirectory();
    if (createParents)
        return CreateDirectoryRecursive(text);
    // Single level, and unlike CreateDirectoryAtPath a failure here is not logged.
    return record.CreateDirectory();
}

bool DeleteFileOrDirectoryIfExists(const core::string& path, bool recursive)
{
    FilePathRecord record = AbsoluteRecord(path);
    // False covers both a missing target and a failed removal.
    if (!record.Exists())
        return false;
    return record.Delete(recursive);
}

bool DeleteFileOrDirectory(const core::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->Delete(PathToAbsolutePath(path).c_str(), true);
}

bool SetFileAttributes(const core::string& path, uint32_t mask, uint32_t value)
{
    FilePathRecord record = AbsoluteRecord(path);
    return record.SetAttributes(mask, value);
}

bool IsFileLocked(const core::string& path)
{
    FilePathRecord record(path);
    return record.IsLocked();
}

bool ReadStringFromFile(core::string* text, const core::string& path)
{
    // The length taken here is the target for the loop below: a file that shrinks afterwards
    // fails, and bytes added later are not read.
    const uint64_t size = GetFileLength(path);
    FileAccessor accessor;
    bool success = false;
    if (accessor.OpenPath(PathToAbsolutePath(path).c_str(), kFileModeRead) && size != UINT64_MAX)
    {
        text->resize(static_cast<size_t>(size));
        uint64_t total = 0;
        while (total < size)
        {
            uint64_t bytesRead = 0;
            // A read may deliver less than asked. With size 10 and a first read of 6, the next
            // asks for 4 at offset 6. Zero bytes has to end the loop, or a shortened file would
            // keep it spinning.
            if (!accessor.Read(size - total, text->data() + total, &bytesRead) || bytesRead == 0)
                break;
            total += bytesRead;
        }
        // Close comes first in the condition so that it also runs after a short read.
        success = accessor.Close() && total == size;
    }
    if (!success)
        text->clear();
    return success;
}

uint64_t ReadFromFile(const core::string& path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor accessor;
    if (!accessor.OpenPath(path.c_str(), kFileModeRead))
        return 0;
    uint64_t bytesRead = 0;
    // After a failed read the count is 0 even if part of the buffer was filled.
    if (!accessor.ReadAt(position, size, buffer, &bytesRead))
        bytesRead = 0;
    accessor.Close();
    return bytesRead;
}

bool GetFolderContentsAtPath(const core::string& path, uint32_t filter, FolderContents& contents, int naming,
                             const core::string& base)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return false;
    // The listing is collected here in full before the caller's set is touched.
    DirectoryEntries rows(kMemTempAlloc);
    // A listing that failed is reported as such, not as an empty folder.
    if (!fileSystem->Enumerate(PathToAbsolutePath(path).c_str(), rows, false, filter))
        return false;
    const core::string current = FileSystem::GetCurrentDirectory();
    for (const DirectoryEntryInfo& row : rows)
    {
        const char* name = row.path;
        if (naming == kFolderContentsRelativeToCurrentDirectory)
            name = SkipPathPrefix(row.path, current.c_str(), current.size(), true);
        else if (naming == kFolderContentsRelativeToBase)
            name = SkipPathPrefix(row.path, base.c_str(), base.size(), true);
        // The set sorts the names and drops repeats, so an entry listed by two handlers appears
        // once.
        contents.insert(core::string(name));
    }
    return true;
}

bool GetFolderContentsAtPath(const core::string& path, FolderContents& contents)
{
    return GetFolderContentsAtPath(path, 0, contents);
}
