#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstddef>
#include <cstdint>

// Hands out fixed-size blocks of a stream (a file, a byte array, a list of memory blocks) to the
// cursors of the reading visitors.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies bytes without going through the cache blocks.
    virtual void DirectRead(void* destination, uint64_t position, uint64_t size) = 0;
    // Makes block index available; an empty range when the block lies past the end.
    virtual void LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int64_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};

// Copies [position, position + size) block by block through the cache.
void ReadCacherRange(CacheReaderBase& cacher, void* destination, uint64_t position, uint64_t size);

// Reads a dynamic_array of bytes owned by the caller; 256-byte blocks.
class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(dynamic_array<uint8_t>& data) : m_Data(&data) {}
    ~MemoryCacheReader() override = default;

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int64_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    core::string GetPathName() const override;
    uint64_t GetFileLength() const override { return m_Data->size(); }
    void* GetAddressOfMemory() override { return m_Data->data(); }

    int GetLockCount() const { return m_LockCount; }

    static constexpr uint64_t kBlockSize = 256;

private:
    dynamic_array<uint8_t>* m_Data;
    int m_LockCount = 0;
};

// Reads a stream held as a list of equally sized memory blocks (the cloning code's block writer).
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, uint64_t length, uint64_t blockSize)
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
    {
    }
    ~MemoryCacherReadBlocks() override = default;

    void DirectRead(void* destination, uint64_t position, uint64_t size) override;
    void LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int64_t) override {}
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override;
    uint64_t GetFileLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    uint8_t** m_Blocks;
    uint64_t m_Length;
    uint64_t m_BlockSize;
};
