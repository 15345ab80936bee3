/*
 * Implements the path record that file operations pass around, with helpers for directory rows and
 * the default handler behaviour. A record built from a path is cleared, given the path and
 * attached to its owner; its methods then forward to that handler and answer false or 0 when there
 * is none. Detach comes before a bound handler is replaced, so the old handler hears that the
 * record leaves.
 */
#include "Runtime/FileSystem/FileSystemHandler.h"

#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"

#include <cstring>
#include <strings.h>

int64_t UnixSecondsToFileTicks(int64_t seconds)
{
    // One second is 10,000,000 ticks and the constant is 1970-01-01 in ticks, so an input of 1
    // gives 621355968010000000.
    return seconds * 10000000LL + 621355968000000000LL;
}

FilePathRecord::FilePathRecord(const char* pathName)
{
    Clear();
    SetPath(pathName);
}

FilePathRecord::FilePathRecord(const core::string& pathName)
{
    Clear();
    SetPath(pathName.c_str());
}

FilePathRecord::FilePathRecord(const char* pathName, FileSystemHandler* owner)
{
    Clear();
    if (CopyPathVerbatim(pathName) && owner != nullptr)
        owner->AttachEntry(*this);
}

FilePathRecord::FilePathRecord(const FilePathRecord& other)
{
    // Assignment starts with Detach, which reads handler, so the raw memory has to be zeroed
    // first.
    Clear();
    *this = other;
}

FilePathRecord& FilePathRecord::operator=(const FilePathRecord& other)
{
    if (this == &other)
        return *this;
    Detach();
    std::memcpy(path, other.path, sizeof(path));
    handler = other.handler;
    accessorHandler = other.accessorHandler;
    // A copy does not share the open file. FileAccessor::TakeOpenRecord puts file and reserved
    // back where that is wanted.
    reserved = 0;
    file = nullptr;
    error = kFileErrorNone;
    if (handler != nullptr)
        handler->AttachEntry(*this);
    return *this;
}

FilePathRecord::~FilePathRecord()
{
    Detach();
}

void FilePathRecord::Clear()
{
    // Every member must stay valid as zero bytes; one with a constructor of its own, such as a
    // string, would be overwritten here.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void FilePathRecord::Detach()
{
    if (handler != nullptr)
        handler->DetachEntry(*this);
}

bool FilePathRecord::CopyPathVerbatim(const char* pathName)
{
    if (pathName == nullptr)
        pathName = "";
    const size_t length = std::strlen(pathName);
    // 1039 characters still fit with the terminator, 1040 are refused. The handler is not touched,
    // so callers clear the record first.
    if (length > kFilePathMaxLength)
    {
        path[0] = '\0';
        error = kFileErrorNotFound;
        return false;
    }
    std::memcpy(path, pathName, length + 1);
    return true;
}

void FilePathRecord::SetPath(const char* pathName)
{
    // Clear wipes the handler pointer that Detach needs, so the order matters.
    Detach();
    Clear();
    if (!CopyPathVerbatim(pathName))
        return;
    ConvertBackslashesInPlace(path);
    FileSystem* fileSystem = GetFileSystem();
    FileSystemHandler* owner = fileSystem != nullptr ? fileSystem->FindHandler(pathName) : nullptr;
    if (owner != nullptr)
        owner->AttachEntry(*this);
}

bool FilePathRecord::Exists()
{
    return handler != nullptr && handler->Exists(*this);
}

bool FilePathRecord::IsDirectory()
{
    return handler != nullptr && handler->IsDirectory(*this);
}

bool FilePathRecord::IsExistingDirectory()
{
    return IsDirectory() && Exists();
}

bool FilePathRecord::CreateFile()
{
    return handler != nullptr && handler->CreateFile(*this);
}

bool FilePathRecord::CreateDirectory()
{
    return handler != nullptr && handler->CreateDirectory(*this);
}

bool FilePathRecord::Delete(bool recursive)
{
    return handler != nullptr && handler->Delete(*this, recursive);
}

bool FilePathRecord::SetAttributes(uint32_t mask, uint32_t value)
{
    return handler != nullptr && handler->SetAttributes(*this, mask, value);
}

bool FilePathRecord::IsLocked()
{
    return handler != nullptr && handler->IsLocked(*this);
}

uint64_t FilePathRecord::Size()
{
    return accessorHandler != nullptr ? accessorHandler->Size(*this) : 0;
}

bool FilePathRecord::Lock(uint32_t operation, FileAccessor* accessor)
{
    if (handler == nullptr || !handler->Lock(*this, operation))
        return false;
    // Reached only when the handler accepted the operation; the accessor and this record then hold
    // the same file pointer.
    if (accessor != nullptr)
        accessor->TakeOpenRecord(*this);
    return true;
}

const char* LastPathComponentOf(const char* path)
{
    // A slash anywhere wins over backslashes: "a/b\c" gives "b\c", and "dir/" gives an empty name.
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = std::strrchr(path, '\\');
    return backslash != nullptr ? backslash + 1 : path;
}

bool SetDirectoryEntryPath(DirectoryEntryInfo& row, const char* path, size_t length)
{
    if (length > kFilePathMaxLength)
        return false;
    // The terminator is added here, so path may be a slice of a longer text.
    std::memcpy(row.path, path, length);
    row.path[length] = '\0';
    return true;
}

bool EnumerationFilterLeavesOut(const DirectoryEntryInfo& row, const char* name, uint32_t filter)
{
    if (filter == 0)
        return false;
    const bool directory = row.isDirectory != 0;
    const bool hidden = row.isHidden != 0;
    // The hidden and visible bits add up: 0x02 with 0x08 leaves out all files, hidden or not.
    if ((filter & kEnumerateSkipHiddenFiles) && !directory && hidden)
        return true;
    if ((filter & kEnumerateSkipHiddenDirectories) && directory && hidden)
        return true;
    if ((filter & kEnumerateSkipVisibleFiles) && !directory && !hidden)
        return true;
    if ((filter & kEnumerateSkipVisibleDirectories) && directory && !hidden)
        return true;
    const size_t length = std::strlen(name);
    if (filter & kEnumerateSkipDotCvsAndBackups)
    {
        // Applies to files and directories alike, whatever isHidden says. The length test keeps an
        // empty name from being read before its start.
        if (name[0] == '.' || strcasecmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~'))
            return true;
    }
    // For "a.tmp" the length is 5 and the comparison starts at index 1; a directory of that name
    // is not matched.
    if ((filter & kEnumerateSkipTemporaryFiles) && !directory && length >= 4 &&
        strcasecmp(name + length - 4, ".tmp") == 0)
        return true;
    return false;
}

bool ApplyEnumerationFilterToLastRow(DirectoryEntries& rows, uint32_t filter)
{
    // rows must not be empty, and row is no longer valid after pop_back.
    const DirectoryEntryInfo& row = rows.back();
    if (!EnumerationFilterLeavesOut(row, LastPathComponentOf(row.path), filter))
        return true;
    rows.pop_back();
    return false;
}

void FileSystemHandler::AttachEntry(FilePathRecord& record)
{
    record.handler = this;
    record.accessorHandler = this;
}

bool FileSystemHandler::Rename(FilePathRecord& source, FilePathRecord&)
{
    // Only the source record gets the error; the target stays untouched.
    source.error = kFileErrorNotSupported;
    return false;
}

void* FileSystemHandler::ReservedEntryOperation(FilePathRecord& record)
{
    record.error = kFileErrorNotSupported;
    return nullptr;
}
