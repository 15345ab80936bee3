#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystem/Archive/ArchiveFormat.h"

#include <atomic>
#include <cstdint>

class ArchiveByteSource;
class IDecompressor;
struct ArchiveBlockCacheEntry;

// Reads one archive file: header, block table and directory, then byte ranges of the uncompressed
// stream across blocks. Decoded blocks are kept in a small cache shared by concurrent readers;
// streamed blocks are decoded forward in windows. Reference-counted: the archive file system holds one
// reference per mount and each file open inside the archive one more.
class ArchiveStorageReader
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

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveStorageBlock>& GetBlocks() const { return m_Blocks; }
    const dynamic_array<ArchiveDirectoryEntry>& GetDirectory() const { return m_Directory; }
    bool IsDirectoryReady() const { return m_DirectoryReady; }
    uint64_t GetStreamSize() const
    {
        return m_UncompressedOffsets.empty() ? 0 : m_UncompressedOffsets.back();
    }
    uint64_t GetDataPosition() const { return m_DataPosition; }
    const core::string& GetPath() const { return m_Path; }
    const core::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const char* prefix) { m_MountPrefix = prefix != nullptr ? prefix : ""; }
    const core::string& GetFolder() const { return m_Folder; }
    void SetFolder(const core::string& folder) { m_Folder = folder; }
    int GetOpenCount() const;
    size_t GetCacheEntryCount() const;
    // Decodes performed (whole blocks and stream windows), for tests and profiling.
    uint64_t GetDecodeCount() const { return m_DecodeCount.load(std::memory_order_relaxed); }

    ArchiveStorageReader(const ArchiveStorageReader&) = delete;
    ArchiveStorageReader& operator=(const ArchiveStorageReader&) = delete;

private:
    ArchiveStorageReader();
    ~ArchiveStorageReader();

    // How reading a block went.
    enum BlockStatus : int
    {
        kBlockDone = 0,
        // The stored bytes end before the block does.
        kBlockShort = 1,
        // Undecodable, or sizes no codec could produce.
        kBlockDamaged = -1,
        kBlockReadError = -2,
    };

    enum Variant
    {
        kVariantFS,
        kVariantWeb,
        kVariantRaw,
        kVariantIndexed,
    };

    ArchiveHeaderResult ReadHeaderFromSource(uint64_t archiveStart);
    ArchiveHeaderResult ReadFSHeader(uint64_t archiveStart, uint64_t signatureLength);
    ArchiveHeaderResult ReadLegacyHeader(class ArchiveCursor& cursor, bool compressed);
    ArchiveHeaderResult ReadIndexedHeader(class ArchiveCursor& cursor);
    ArchiveHeaderResult ReadBlocksInfo(ArchiveByteSource& source, uint64_t position, uint64_t end,
                                       bool withDirectory);
    bool ReadDirectoryEntries(class ArchiveCursor& cursor, uint32_t count, bool legacy);
    bool CheckLayout();
    void BuildOffsets();
    void TryParseLegacyDirectory(uint64_t position, const uint8_t* bytes, uint64_t count);

    bool ReadStored(uint64_t offset, uint64_t length, void* buffer, uint64_t* bytesRead);
    BlockStatus ReadBlock(uint32_t block, uint64_t offset, uint64_t length, uint8_t* buffer,
                          uint64_t* copied);
    ArchiveBlockCacheEntry* FindCachedBlock(uint32_t block, uint64_t offset);
    ArchiveBlockCacheEntry* AcquireBlock(uint32_t block, BlockStatus* status);
    void ReleaseBlock(ArchiveBlockCacheEntry* entry);
    void ResetEntry(ArchiveBlockCacheEntry* entry, uint32_t block);
    BlockStatus DecodeWholeBlock(ArchiveBlockCacheEntry* entry);
    BlockStatus DecodeNextWindow(ArchiveBlockCacheEntry* entry);
    IDecompressor* GetDecompressor(int compressionType);
    void FreeCache();
    void DestroyEntry(ArchiveBlockCacheEntry* entry);

    std::atomic<int32_t> m_RefCount;
    ArchiveHeader m_Header;
    Variant m_Variant;
    uint8_t m_ContentHash[16];
    dynamic_array<ArchiveStorageBlock> m_Blocks;
    dynamic_array<ArchiveDirectoryEntry> m_Directory;
    dynamic_array<uint64_t> m_UncompressedOffsets;
    dynamic_array<uint64_t> m_CompressedOffsets;
    dynamic_array<uint8_t> m_LegacyAccumulation;
    bool m_Accumulating;
    std::atomic<bool> m_DirectoryReady;
    core::string m_Path;
    ArchiveByteSource* m_Source;
    uint64_t m_DataPosition;
    int32_t m_OpenCount;
    mutable Mutex m_FileLock;
    core::string m_MountPrefix;
    core::string m_Folder;
    bool m_SizeFieldSkip;
    dynamic_array<ArchiveBlockCacheEntry*> m_Cache;
    mutable Mutex m_CacheLock;
    int32_t m_UseCounter;
    IDecompressor* m_Decompressors[5];
    Mutex m_DecompressorLock;
    std::atomic<uint64_t> m_DecodeCount;
};
