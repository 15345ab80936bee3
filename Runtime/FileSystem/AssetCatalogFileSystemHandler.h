#pragma once

#include "Runtime/FileSystem/FileSystemHandler.h"

// Read-only files from the application's asset catalog: a path made of the prefix ("res:") and a name
// opens the data asset of that name.
class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);

    bool Open(FilePathRecord& record, uint32_t mode, uint32_t flags) override;
    bool ReadAt(FilePathRecord& record, uint64_t position, uint64_t size, void* buffer,
                uint64_t* bytesRead) override;
    bool Read(FilePathRecord& record, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FilePathRecord&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FilePathRecord&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FilePathRecord& record) override;
    bool Seek(FilePathRecord& record, int64_t offset, uint32_t origin) override;
    uint64_t Position(FilePathRecord& record) override;
    bool SetLength(FilePathRecord&, uint64_t) override { return false; }
    uint64_t Size(FilePathRecord& record) override;

    bool HandlesPath(const char* path) override;
    core::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override { return HandlesPath(path); }
    const char* GetName() override { return "AssetCatalog"; }
    bool SplitParent(const char*, core::string&) override { return false; }
    const char* LastComponent(const char*) override { return nullptr; }
    bool IsDirectory(FilePathRecord&) override { return false; }
    bool TestAttributeFlag(FilePathRecord& record) override { return NotSupported(record); }
    bool IsSymbolicLink(FilePathRecord& record) override { return NotSupported(record); }
    int64_t GetModificationTime(FilePathRecord& record) override
    {
        NotSupported(record);
        return 0;
    }
    bool IsLocked(FilePathRecord& record) override { return NotSupported(record); }
    bool ReservedQuery(FilePathRecord&, uint32_t) override { return false; }
    bool SetAttributes(FilePathRecord&, uint32_t, uint32_t) override { return false; }
    bool CreateFile(FilePathRecord&) override { return false; }
    bool CreateDirectory(FilePathRecord&) override { return false; }
    bool Delete(FilePathRecord&, bool) override { return false; }
    bool DeleteRecursive(FilePathRecord& record) override
    {
        Delete(record, true);
        return true;
    }
    bool ResolvePath(FilePathRecord& record, FilePathRecord&) override { return NotSupported(record); }
    bool Lock(FilePathRecord&, uint32_t) override { return true; }
    bool Copy(FilePathRecord& source, FilePathRecord&) override { return NotSupported(source); }
    FileValue128 GetValue128(FilePathRecord&) override { return FileValue128(); }
    bool ExistsForFlags(FilePathRecord& record, uint32_t) override { return NotSupported(record); }
    bool Enumerate(FilePathRecord&, DirectoryEntries&, bool, uint64_t*, uint32_t) override { return false; }
    bool Touch(FilePathRecord& record) override { return NotSupported(record); }
    bool Exists(FilePathRecord& record) override;

    // The asset name of a path this handler owns.
    const char* AssetNameOf(const char* path) const;

private:
    static bool NotSupported(FilePathRecord& record)
    {
        record.error = kFileErrorNotSupported;
        return false;
    }

    core::string m_Prefix;
};
