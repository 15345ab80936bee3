#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// Hands out fixed-size blocks of an output stream to the writing visitor's cursor.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    // Ends the stream at finalSize bytes.
    virtual bool CompleteWriting(uint64_t finalSize) = 0;
    virtual int GetPendingWriteCount() const { return 0; }
    virtual void LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int64_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const = 0;
    virtual void* GetAddressOfMemory();
};

// Writes into a dynamic_array of bytes owned by the caller; 256-byte blocks.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(&data) {}
    ~MemoryCacheWriter() override = default;

    bool CompleteWriting(uint64_t finalSize) override;
    void LockCacheBlock(int64_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(int64_t block) override;
    uint64_t GetCacheSize() const override { return kBlockSize; }
    core::string GetPathName() const override;
    void* GetAddressOfMemory() override { return m_Data->data(); }

    int GetLockCount() const { return m_LockCount; }

    static constexpr uint64_t kBlockSize = 256;

private:
    dynamic_array<uint8_t>* m_Data;
    int m_LockCount = 0;
};
