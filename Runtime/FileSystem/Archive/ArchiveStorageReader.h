#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystem/Archive/ArchiveBlockCache.h"
#include "Runtime/FileSystem/Archive/ArchiveHeaderReader.h"

#include <atomic>
#include <cstdint>

class ArchiveByteSource;

// Reads one archive file: header, block table and directory (ArchiveHeaderReader), then byte ranges of
// the uncompressed stream across blocks. Stored blocks come straight from the file; compressed ones
// through the block cache shared by concurrent readers. Reference-counted: the archive file system holds one
// reference per mount and each file open inside the archive one more.
class ArchiveStorageReader final : private ArchiveStoredData
{
public:
    // A new reader under the "File" label, with one reference.
    static ArchiveStorageReader* Create();

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the reader with the last reference.
    void Release();

    // Reads the archive file at path: unsupported when it cannot be opened or is no archive.
    ArchiveHeaderResult ReadHeader(const char* path, uint64_t archiveStart = 0);
    // The same over a source the reader takes (and later frees under the "File" label); displayPath
    // names the archive in reports.
    ArchiveHeaderResult ReadHeader(ArchiveByteSource* source, const char* displayPath,
                                   uint64_t archiveStart = 0);

    // Open and close pair per user; the first opens the file, the last closes it and empties the cache.
    bool OpenFile();
    void CloseFile();

    // Up to size bytes of the uncompressed stream from position. On failure bytesRead is left as it was.
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);

    // Legacy streamed archives carry their directory inside the compressed data: reads the stream's
    // start until the directory is complete. True when it is.
    bool LoadDirectory();

    const ArchiveHeader& GetHeader() const { return m_Layout.header; }
    const dynamic_array<ArchiveStorageBlock>& GetBlocks() const { return m_Layout.blocks; }
    const dynamic_array<ArchiveDirectoryEntry>& GetDirectory() const { return m_Layout.directory; }
    bool IsDirectoryReady() const { return m_DirectoryReady; }
    uint64_t GetStreamSize() const
    {
        return m_UncompressedOffsets.empty() ? 0 : m_UncompressedOffsets.back();
    }
    uint64_t GetDataPosition() const { return m_Layout.dataPosition; }
    const core::string& GetPath() const { return m_Path; }
    const core::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const char* prefix) { m_MountPrefix = prefix != nullptr ? prefix : ""; }
    const core::string& GetFolder() const { return m_Folder; }
    void SetFolder(const core::string& folder) { m_Folder = folder; }
    int GetOpenCount() const;
    size_t GetCacheEntryCount() const;
    // Decodes performed (whole blocks and stream windows), for tests and profiling.
    uint64_t GetDecodeCount() const { return m_BlockCache.GetDecodeCount(); }

    ArchiveStorageReader(const ArchiveStorageReader&) = delete;
    ArchiveStorageReader& operator=(const ArchiveStorageReader&) = delete;

private:
    ArchiveStorageReader();
    ~ArchiveStorageReader();

    void BuildOffsets();
    void TryParseLegacyDirectory(uint64_t position, const uint8_t* bytes, uint64_t count);
    bool ReadStored(uint64_t offset, uint64_t length, void* buffer, uint64_t* bytesRead) override;
    ArchiveBlockStatus ReadBlock(uint32_t block, uint64_t offset, uint64_t length, uint8_t* buffer,
                                 uint64_t* copied);

    std::atomic<int32_t> m_RefCount;
    ArchiveLayout m_Layout;
    dynamic_array<uint64_t> m_UncompressedOffsets;
    dynamic_array<uint64_t> m_CompressedOffsets;
    dynamic_array<uint8_t> m_LegacyAccumulation;
    bool m_Accumulating;
    std::atomic<bool> m_DirectoryReady;
    core::string m_Path;
    ArchiveByteSource* m_Source;
    int32_t m_OpenCount;
    mutable Mutex m_FileLock;
    core::string m_MountPrefix;
    core::string m_Folder;
    ArchiveBlockCache m_BlockCache;
};
