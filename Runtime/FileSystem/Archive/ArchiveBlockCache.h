#pragma once

#include "Runtime/Core/Compression/Compression.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystem/Archive/ArchiveFormat.h"

#include <atomic>
#include <cstdint>

struct ArchiveBlockCacheEntry;

// How reading a block went.
enum ArchiveBlockStatus : int
{
    kBlockDone = 0,
    // The stored bytes end before the block does.
    kBlockShort = 1,
    // Undecodable, or sizes no codec could produce.
    kBlockDamaged = -1,
    kBlockReadError = -2,
};

// The stored (possibly compressed) bytes behind the blocks, as the cache reads them.
class ArchiveStoredData
{
public:
    // Up to length bytes from offset, counted from the start of the block data; false on a read error.
    virtual bool ReadStored(uint64_t offset, uint64_t length, void* buffer, uint64_t* bytesRead) = 0;

protected:
    ~ArchiveStoredData() = default;
};

// Decoded compressed blocks, shared by concurrent readers. A block decoded whole stays until its entry,
// the least recently used idle one, is taken for another block; a streamed block is decoded forward in
// windows by one reader at a time.
class ArchiveBlockCache
{
public:
    // The block table and the blocks' offsets in the stored data belong to the archive's reader, which
    // outlives the cache.
    ArchiveBlockCache(const dynamic_array<ArchiveStorageBlock>& blocks,
                      const dynamic_array<uint64_t>& storedOffsets, ArchiveStoredData& stored);
    ~ArchiveBlockCache();

    // Copies length bytes from offset inside a compressed block. A short stream ends the copy: copied
    // says how much came.
    ArchiveBlockStatus Copy(uint32_t block, uint64_t offset, uint64_t length, uint8_t* buffer,
                            uint64_t* copied);
    // Frees the entries no reader is using.
    void FreeIdle();

    size_t GetEntryCount() const;
    // Decodes performed (whole blocks and stream windows), for tests and profiling.
    uint64_t GetDecodeCount() const { return m_DecodeCount.load(std::memory_order_relaxed); }

    ArchiveBlockCache(const ArchiveBlockCache&) = delete;
    ArchiveBlockCache& operator=(const ArchiveBlockCache&) = delete;

private:
    ArchiveBlockCacheEntry* FindCachedBlock(uint32_t block, uint64_t offset);
    ArchiveBlockCacheEntry* AcquireBlock(uint32_t block, ArchiveBlockStatus* status);
    void ReleaseBlock(ArchiveBlockCacheEntry* entry);
    void ResetEntry(ArchiveBlockCacheEntry* entry, uint32_t block);
    ArchiveBlockStatus DecodeWholeBlock(ArchiveBlockCacheEntry* entry);
    ArchiveBlockStatus DecodeNextWindow(ArchiveBlockCacheEntry* entry);
    IDecompressor* GetDecompressor(int compressionType);
    void DestroyEntry(ArchiveBlockCacheEntry* entry);

    const dynamic_array<ArchiveStorageBlock>& m_Blocks;
    const dynamic_array<uint64_t>& m_StoredOffsets;
    ArchiveStoredData& m_Stored;
    dynamic_array<ArchiveBlockCacheEntry*> m_Entries;
    mutable Mutex m_Lock;
    int32_t m_UseCounter;
    IDecompressor* m_Decompressors[kCompressionCount];
    Mutex m_DecompressorLock;
    std::atomic<uint64_t> m_DecodeCount;
};
