#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class FileAccessor;
class FileAccessorHandler;
class FileSystemHandler;

// Error codes kept in a path record after a failed operation.
enum FileError : uint32_t
{
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,
    kFileErrorAccessDenied = 9,
    kFileErrorCrossDevice = 10,
    kFileErrorOther = 14,
    kFileErrorNotSupported = 15,
};

enum FileOpenMode : uint32_t
{
    kFileModeRead = 0,
    kFileModeWrite = 1,     // created or truncated
    kFileModeReadWrite = 2, // created when missing
    kFileModeAppend = 3,    // created when missing, positioned at the end
    kFileModeCount = 4,
};

enum FileSeekOrigin : uint32_t
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

enum FileLockOperation : uint32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockRelease = 8,
};

enum FileAttributeFlags : uint32_t
{
    kFileAttributeFlagTested = 0x4,
    kFileAttributeExcludeFromBackup = 0x8,
};

// Enumeration filter bits: each leaves some rows out.
enum EnumerationFilter : uint32_t
{
    kEnumerateSkipHiddenFiles = 0x02,
    kEnumerateSkipHiddenDirectories = 0x04,
    kEnumerateSkipVisibleFiles = 0x08,
    kEnumerateSkipVisibleDirectories = 0x10,
    kEnumerateSkipDotCvsAndBackups = 0x20,
    kEnumerateSkipTemporaryFiles = 0x40,
};

enum
{
    kFilePathBufferSize = 1040,
    kFilePathMaxLength = kFilePathBufferSize - 1,
};

// Time stamps: 100-nanosecond ticks since 0001-01-01.
int64_t UnixSecondsToFileTicks(int64_t seconds);

struct FileValue128
{
    uint64_t low = 0;
    uint64_t high = 0;
    bool IsZero() const { return low == 0 && high == 0; }
};

// The path of one file and the handlers bound to it; the first argument of every handler operation.
// A path longer than kFilePathMaxLength is refused rather than cut (a cut path names another file): the
// record then has an empty path, no handler and the not-found error.
struct FilePathRecord
{
    char path[kFilePathBufferSize];
    FileSystemHandler* handler;
    FileAccessorHandler* accessorHandler;
    // The local file system keeps here where a read-only stream continues after a positioned read that
    // bypassed it (position + 1, 0 when the stream is in step); copies start at 0.
    uint64_t reserved;
    void* file;
    uint32_t error;

    FilePathRecord() { Clear(); }
    // Backslashes become slashes; the handler is the file system's owner of the path.
    explicit FilePathRecord(const char* pathName);
    explicit FilePathRecord(const core::string& pathName);
    // The path verbatim, bound to the given handler (none when null).
    FilePathRecord(const char* pathName, FileSystemHandler* owner);
    FilePathRecord(const FilePathRecord& other);
    FilePathRecord& operator=(const FilePathRecord& other);
    ~FilePathRecord();

    // Forgets everything without telling any handler.
    void Clear();
    // Rebuilds the record from a path: detaches, copies and looks up the owner again.
    void SetPath(const char* pathName);
    // False (the record left empty with the not-found error) when the path does not fit.
    bool CopyPathVerbatim(const char* pathName);
    void Detach();

    bool Exists();
    bool IsDirectory();
    bool IsExistingDirectory();
    bool CreateFile();
    bool CreateDirectory();
    bool Delete(bool recursive);
    bool SetAttributes(uint32_t mask, uint32_t value);
    bool IsLocked();
    uint64_t Size();
    // Locks through the handler; on success a given accessor takes the record with its open file.
    bool Lock(uint32_t operation, FileAccessor* accessor = nullptr);
};

// One row of a directory enumeration.
struct DirectoryEntryInfo
{
    char path[kFilePathBufferSize];
    int64_t modificationTime;
    uint8_t isDirectory;
    uint8_t isLink;
    uint8_t isHidden;
};

typedef dynamic_array<DirectoryEntryInfo> DirectoryEntries;

// Whether the filter leaves the row out; name is its last path component.
bool EnumerationFilterLeavesOut(const DirectoryEntryInfo& row, const char* name, uint32_t filter);
// Applies the filter to the last row appended and removes it when left out; true when it stays.
bool ApplyEnumerationFilterToLastRow(DirectoryEntries& rows, uint32_t filter);
// The text after the last "/", else after the last "\", else the whole path.
const char* LastPathComponentOf(const char* path);
// Fills a row's path; false when the path does not fit a row.
bool SetDirectoryEntryPath(DirectoryEntryInfo& row, const char* path, size_t length);

// The operations on an open file.
class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    virtual ~FileAccessorHandler() = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;

    virtual bool Open(FilePathRecord& record, uint32_t mode, uint32_t flags) = 0;
    virtual bool ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer,
                        uint64_t* bytesRead) = 0;
    virtual bool Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FilePathRecord& record, uint64_t position, uint64_t size, const void* data,
                         uint64_t* bytesWritten) = 0;
    virtual bool Write(FilePathRecord& record, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Close(FilePathRecord& record) = 0;
    virtual bool Seek(FilePathRecord& record, int64_t offset, uint32_t origin) = 0;
    virtual uint64_t Position(FilePathRecord& record) = 0;
    virtual bool SetLength(FilePathRecord& record, uint64_t length) = 0;
    virtual uint64_t Size(FilePathRecord& record) = 0;
};

// The operations on paths. Path queries read the record's path; those that fail may store an error in it.
class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool HandlesPath(const char* path) = 0;
    virtual core::string ToAbsolute(const char* path) = 0;
    virtual bool IsAbsolute(const char* path) = 0;
    // Binds the record: handler and accessor handler become this handler.
    virtual void AttachEntry(FilePathRecord& record);
    virtual void DetachEntry(FilePathRecord&) {}
    virtual const char* GetName() = 0;
    virtual bool SplitParent(const char* path, core::string& parent) = 0;
    virtual const char* LastComponent(const char* path) = 0;
    virtual bool IsDirectory(FilePathRecord& record) = 0;
    virtual bool TestAttributeFlag(FilePathRecord& record) = 0;
    virtual bool IsSymbolicLink(FilePathRecord& record) = 0;
    virtual int64_t GetModificationTime(FilePathRecord& record) = 0;
    virtual bool IsLocked(FilePathRecord& record) = 0;
    virtual bool ReservedQuery(FilePathRecord& record, uint32_t value) = 0;
    virtual bool SetAttributes(FilePathRecord& record, uint32_t mask, uint32_t value) = 0;
    virtual bool CreateFile(FilePathRecord& record) = 0;
    virtual bool CreateDirectory(FilePathRecord& record) = 0;
    virtual bool Delete(FilePathRecord& record, bool recursive) = 0;
    virtual bool DeleteRecursive(FilePathRecord& record) = 0;
    virtual bool ResolvePath(FilePathRecord& record, FilePathRecord& resolved) = 0;
    virtual bool Lock(FilePathRecord& record, uint32_t operation) = 0;
    virtual bool Copy(FilePathRecord& source, FilePathRecord& target) = 0;
    // Not supported unless a handler says otherwise: error 15 in the source record.
    virtual bool Rename(FilePathRecord& source, FilePathRecord& target);
    virtual FileValue128 GetValue128(FilePathRecord& record) = 0;
    virtual bool ExistsForFlags(FilePathRecord& record, uint32_t flags) = 0;
    // reserved points at a word callers set to zero; no handler reads or writes it.
    virtual bool Enumerate(FilePathRecord& record, DirectoryEntries& rows, bool recursive, uint64_t* reserved,
                           uint32_t filter) = 0;
    virtual bool Touch(FilePathRecord& record) = 0;
    virtual bool Exists(FilePathRecord& record) = 0;
    virtual void* ReservedEntryOperation(FilePathRecord& record);
};
