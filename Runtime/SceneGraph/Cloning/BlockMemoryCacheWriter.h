#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

// An in-memory stream in a list of 256-byte blocks, reused for every object a clone copies: completing
// a write trims or extends the list, so the blocks stay between objects.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    explicit BlockMemoryCacheWriter(MemLabelIdentifier label);
    ~BlockMemoryCacheWriter() override;

    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    bool CompleteWriting(uint64_t finalSize) override;
    void LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int64_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    core::string GetPathName() const override;

    uint64_t GetWrittenSize() const { return m_WrittenSize; }
    int GetLockCount() const { return m_LockCount; }
    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }

    static constexpr uint64_t kBlockSize = 256;

private:
    void ResizeBlocks(size_t count);

    uint64_t m_WrittenSize = 0;
    int m_LockCount = 0;
    MemLabelIdentifier m_Label;
    dynamic_array<uint8_t*> m_Blocks;
};
