#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystem/FileSystemHandler.h"
#include "Runtime/FileSystem/IFile.h"

#include <map>

class ArchiveStorageReader;
struct ArchiveDirectoryEntry;

// Makes the files packed in mounted archives visible under ordinary paths: the entries of an archive
// mounted for the data folder answer the paths inside that folder. Reads go through the archive's shared
// reader; every change (write, create, delete, rename, lock) is refused.
class ArchiveFileSystem : public FileSystemHandler
{
public:
    // root: the folder whose paths the mounted archives answer (one trailing "/" is dropped).
    explicit ArchiveFileSystem(const char* root);
    ~ArchiveFileSystem() override;

    // Reads the archive's header and registers its entries under prefix + entry path. False when the
    // archive cannot be read or the same path is already mounted.
    bool Mount(const char* archivePath, const char* mountPrefix);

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
    bool SetLength(FilePathRecord&, uint64_t) override { return false; }
    uint64_t Size(FilePathRecord& record) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override { return HandlesPath(path); }
    const char* GetName() override { return "Archive"; }
    bool SplitParent(const char* path, core::string& parent) override;
    const char* LastComponent(const char* path) override { return path; }
    bool IsDirectory(FilePathRecord& record) override;
    bool TestAttributeFlag(FilePathRecord&) override { return false; }
    bool IsSymbolicLink(FilePathRecord&) override { return false; }
    int64_t GetModificationTime(FilePathRecord&) override { return 0; }
    bool IsLocked(FilePathRecord&) override { return false; }
    bool ReservedQuery(FilePathRecord&, uint32_t) override { return false; }
    bool SetAttributes(FilePathRecord&, uint32_t, uint32_t) override { return false; }
    bool CreateFile(FilePathRecord&) override { return false; }
    bool CreateDirectory(FilePathRecord&) override { return false; }
    bool Delete(FilePathRecord&, bool) override { return false; }
    bool DeleteRecursive(FilePathRecord&) override { return false; }
    bool ResolvePath(FilePathRecord&, FilePathRecord&) override { return false; }
    bool Lock(FilePathRecord&, uint32_t) override { return false; }
    bool Copy(FilePathRecord&, FilePathRecord&) override { return false; }
    FileValue128 GetValue128(FilePathRecord&) override { return FileValue128(); }
    bool ExistsForFlags(FilePathRecord&, uint32_t) override { return false; }
    bool Enumerate(FilePathRecord& record, DirectoryEntries& rows, bool recursive, uint64_t* reserved,
                   uint32_t filter) override;
    bool Touch(FilePathRecord&) override { return false; }
    bool Exists(FilePathRecord& record) override;

    const core::string& GetRoot() const { return m_Root; }

private:
    struct Entry
    {
        ArchiveStorageReader* reader;
        const ArchiveDirectoryEntry* entry;
    };
    struct BytewiseLess
    {
        bool operator()(const core::string& a, const core::string& b) const;
    };
    typedef std::map<core::string, Entry, BytewiseLess,
                     stl_allocator<std::pair<const core::string, Entry>, kMemFile>>
        EntryMap;

    // The archive key of a path, or false for a path outside the root and every mounted folder.
    bool PathToKey(const char* path, core::string& key);
    const Entry* FindEntry(const char* path);

    core::string m_Root;
    dynamic_array<ArchiveStorageReader*> m_Readers;
    std::map<core::string, ArchiveStorageReader*, BytewiseLess,
             stl_allocator<std::pair<const core::string, ArchiveStorageReader*>, kMemFile>>
        m_MountedArchives;
    Mutex m_Lock;
    EntryMap m_Entries;
};

// One open file inside an archive. Keeps its reader alive and its archive file open until closed.
class ArchiveReadFile : public IFile
{
public:
    // Takes a reference on the reader; OpenArchive then opens the archive file for this file.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveDirectoryEntry* entry);
    ~ArchiveReadFile() override;
    void OpenArchive();

    bool IsOpen() override { return m_Reader != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t offset, uint32_t origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override;
    bool Flush() override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    const ArchiveDirectoryEntry* m_Entry;
    uint64_t m_Position;
};

class PlayerArchiveMounter;
// The player data archive's mounter: archive file systems.
PlayerArchiveMounter& GetArchiveFileSystemMounter();
