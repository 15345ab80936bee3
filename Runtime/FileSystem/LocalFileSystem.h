#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystem/FileSystemHandler.h"

// The handler of every ordinary path, plus the application's well-known folders.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual core::string GetApplicationContentsPath() = 0;
    virtual core::string GetApplicationFolder() = 0;
    virtual core::string GetManagedFolder() = 0;
    virtual core::string GetDataFolder() = 0;
    virtual core::string GetApplicationPath() = 0;
    virtual core::string GetCachesFolder() = 0;
    virtual core::string GetUserDataRoot() = 0;
    virtual core::string GetUserConfigFolder() = 0;
    virtual core::string GetLastErrorText() = 0;
    virtual int ReservedLocalQuery() = 0;
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t* bytes) = 0;
};

// Files through the C library and POSIX calls.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();
    ~LocalFileSystemPosix() override;

    bool Open(FilePathRecord& record, uint32_t mode, uint32_t flags) override;
    bool ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer,
                uint64_t* bytesRead) override;
    bool Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FilePathRecord& record, uint64_t position, uint64_t size, const void* data,
                 uint64_t* bytesWritten) override;
    bool Write(FilePathRecord& record, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FilePathRecord& record) override;
    bool Seek(FilePathRecord& record, int64_t offset, uint32_t origin) override;
    uint64_t Position(FilePathRecord& record) override;
    bool SetLength(FilePathRecord& record, uint64_t length) override;
    uint64_t Size(FilePathRecord& record) override;

    bool HandlesPath(const char*) override { return true; }
    core::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override { return path != nullptr && path[0] == '/'; }
    const char* GetName() override { return "Local"; }
    bool SplitParent(const char* path, core::string& parent) override;
    const char* LastComponent(const char* path) override { return LastPathComponentOf(path); }
    bool IsDirectory(FilePathRecord& record) override;
    bool TestAttributeFlag(FilePathRecord&) override { return false; }
    bool IsSymbolicLink(FilePathRecord& record) override;
    int64_t GetModificationTime(FilePathRecord& record) override;
    bool IsLocked(FilePathRecord& record) override;
    bool ReservedQuery(FilePathRecord&, uint32_t) override { return false; }
    bool SetAttributes(FilePathRecord&, uint32_t, uint32_t) override { return true; }
    bool CreateFile(FilePathRecord& record) override;
    bool CreateDirectory(FilePathRecord& record) override;
    bool Delete(FilePathRecord& record, bool recursive) override;
    bool DeleteRecursive(FilePathRecord& record) override { return Delete(record, true); }
    bool ResolvePath(FilePathRecord& record, FilePathRecord& resolved) override;
    bool Lock(FilePathRecord& record, uint32_t operation) override;
    bool Copy(FilePathRecord& source, FilePathRecord& target) override;
    bool Rename(FilePathRecord& source, FilePathRecord& target) override;
    FileValue128 GetValue128(FilePathRecord&) override { return FileValue128(); }
    bool ExistsForFlags(FilePathRecord& record, uint32_t flags) override;
    bool Enumerate(FilePathRecord& record, DirectoryEntries& rows, bool recursive, uint64_t* reserved,
                   uint32_t filter) override;
    bool Touch(FilePathRecord& record) override;
    bool Exists(FilePathRecord& record) override;

    core::string GetApplicationContentsPath() override;
    core::string GetApplicationFolder() override;
    core::string GetManagedFolder() override;
    core::string GetDataFolder() override;
    core::string GetApplicationPath() override;
    core::string GetCachesFolder() override;
    core::string GetUserDataRoot() override;
    core::string GetUserConfigFolder() override;
    core::string GetLastErrorText() override { return core::string(); }
    int ReservedLocalQuery() override { return 0; }
    bool GetAvailableDiskSpace(const char* path, uint64_t* bytes) override;

    // The application path the platform gives this variant (nothing fills it by default).
    static void SetApplicationContentsPath(const char* path);

private:
    bool EnumerateFolder(const char* path, DirectoryEntries& rows, bool recursive, uint32_t filter);
    core::string GetHomeDirectory();

    Mutex m_HomeMutex;
    core::string m_HomeDirectory;
};

// The sandboxed variant: folders come from the application bundle and the per-user sandbox, and
// attribute bits 0x1 and 0x8 mark a path as excluded from device backups.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    bool SetAttributes(FilePathRecord& record, uint32_t mask, uint32_t value) override;

    core::string GetApplicationContentsPath() override;
    core::string GetApplicationFolder() override;
    core::string GetCachesFolder() override;
    core::string GetUserDataRoot() override;
};

// Maps a C error number onto the file error codes.
uint32_t MapSystemErrorToFileError(int error);

// The Documents and Caches folders of the sandbox, created with their parents when missing; empty when
// there is none or it cannot be created.
core::string GetDocumentsDataFolder();
core::string GetCachesDataFolder();
// The application's persistent data folder, the sandbox's Documents (created when missing), or empty.
core::string GetPersistentDataPath();
core::string GetSharedDataFolderName();
