/*
 * Declares the in-memory file system and the entry record its map points to. A file is an entry
 * with contents and a directory is one without, so the contents pointer decides the kind
 * throughout. Entries and open files each hold a reference to the contents, which lets a file stay
 * readable after its entry is deleted. One mutex guards the map and the entries; the contents have
 * their own.
 */
#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystem/FileSystemHandler.h"

#include <map>

// A forward declaration is enough here, as entries only hold a pointer.
class MemoryFileData;

// One file or directory of the memory file system.
struct MemoryFileEntry
{
    // Kept by Open and Close. It records the latest kind of open rather than a count; the number
    // of holders comes from the contents' reference count.
    enum State : uint32_t
    {
        kOpenForReading = 1,
        kOpenForWriting = 2,
        kClosed = 8,
    };

    // The entry owns one reference, released when the entry is freed or its contents are replaced.
    MemoryFileData* contents = nullptr; // null for a directory
    int64_t modificationTime = 0;
    uint32_t state = kClosed;
    // SetAttributes changes these bits and Rename carries them along; Copy does not.
    uint32_t attributes = 0;
    // The contents are shared with a copy: the next writer takes a private clone first.
    bool copyOnWrite = false;
    // Empty when the path as created equals its key.
    core::string casedPath{kMemFile};
};

// Files and directories that exist only in memory, under a root such as "mem:/". Paths are keyed without
// the root, without leading and trailing "/", in lower case; parents need not exist.
class MemoryFileSystem : public FileSystemHandler
{
public:
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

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

    bool HandlesPath(const char* path) override;
    core::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    const char* GetName() override { return "Memory"; }
    bool SplitParent(const char* path, core::string& parent) override;
    const char* LastComponent(const char* path) override { return LastPathComponentOf(path); }
    bool IsDirectory(FilePathRecord& record) override;
    bool TestAttributeFlag(FilePathRecord& record) override;
    bool IsSymbolicLink(FilePathRecord&) override { return false; }
    int64_t GetModificationTime(FilePathRecord& record) override;
    bool IsLocked(FilePathRecord& record) override;
    bool ReservedQuery(FilePathRecord&, uint32_t) override { return false; }
    bool SetAttributes(FilePathRecord& record, uint32_t mask, uint32_t value) override;
    bool CreateFile(FilePathRecord& record) override;
    bool CreateDirectory(FilePathRecord& record) override;
    // Without recursive, a directory that has entries below it is left alone.
    bool Delete(FilePathRecord& record, bool recursive) override;
    bool DeleteRecursive(FilePathRecord&) override { return false; }
    bool ResolvePath(FilePathRecord&, FilePathRecord&) override { return false; }
    bool Lock(FilePathRecord& record, uint32_t operation) override;
    bool Copy(FilePathRecord& source, FilePathRecord& target) override;
    bool Rename(FilePathRecord& source, FilePathRecord& target) override;
    FileValue128 GetValue128(FilePathRecord&) override { return FileValue128(); }
    bool ExistsForFlags(FilePathRecord&, uint32_t) override { return false; }
    // The reserved pointer is not used.
    bool Enumerate(FilePathRecord& record, DirectoryEntries& rows, bool recursive, uint64_t* reserved,
                   uint32_t filter) override;
    bool Touch(FilePathRecord& record) override;
    bool Exists(FilePathRecord& record) override;

    // The key every path is stored under.
    core::string KeyOf(const char* path) const;
    const core::string& GetRoot() const { return m_Root; }

private:
    // Sorted order matters: Delete and Enumerate find a directory's children by walking on from
    // its key, which a hash map could not offer.
    typedef std::map<core::string, MemoryFileEntry*, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, MemoryFileEntry*>, kMemFile>>
        EntryMap;

    // Takes no lock itself, so the caller must hold the mutex for as long as it uses the returned
    // entry.
    MemoryFileEntry* Find(const core::string& key);
    MemoryFileEntry* FindOrCreate(const core::string& key, const char* path, bool withContents);
    // The path as created (root and slashes dropped, case kept).
    core::string CasedPathOf(const char* path) const;
    // Does not erase the map's pointer to the entry.
    void FreeEntry(MemoryFileEntry* entry);

    EntryMap m_Entries;
    // Has to be recursive: Rename holds it while calling IsDirectory and Enumerate, which lock it
    // again.
    Mutex m_Mutex;
    // Set in the constructor and not changed afterwards, so it is read without the mutex.
    core::string m_Root;
};
