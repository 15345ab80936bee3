#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystem/FileSystemHandler.h"
#include "Runtime/FileSystem/IFile.h"

#include <atomic>

// File contents shared by reference between the memory file system's entry and every open file over
// them. Every operation holds the contents' own recursive mutex.
class MemoryFileData
{
public:
    explicit MemoryFileData(MemLabelIdentifier label) : m_Label(label), m_References(1) {}
    virtual ~MemoryFileData() = default;
    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // The holder that drops the last reference destroys and frees the contents.
    void Release();
    int GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }
    MemLabelIdentifier GetLabel() const { return m_Label; }

    // All bytes as one block (null when empty); the mutex stays held until UnlockData.
    virtual bool LockData(void** data) = 0;
    virtual void UnlockData(void* data) = 0;
    virtual uint64_t ReadData(uint64_t position, uint64_t size, void* destination) = 0;
    virtual uint64_t WriteData(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetDataSize(uint64_t size) = 0;
    virtual uint64_t GetDataSize() = 0;
    // A private copy of the bytes with one reference.
    virtual MemoryFileData* Clone() = 0;

protected:
    MemLabelIdentifier m_Label;
    std::atomic<int> m_References;
};

// Contents in fixed-size blocks that are allocated when first written; a block never written reads as
// zeros and costs nothing, and growing never copies existing bytes.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 8192;

    MultiBlocksMemoryFileData(MemLabelIdentifier label, uint64_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t ReadData(uint64_t position, uint64_t size, void* destination) override;
    uint64_t WriteData(uint64_t position, uint64_t size, const void* source) override;
    void SetDataSize(uint64_t size) override;
    uint64_t GetDataSize() override;
    MemoryFileData* Clone() override;

    size_t GetBlockTableLength();
    bool IsBlockAllocated(size_t index);

private:
    bool EnsureTableLength(size_t length);
    uint8_t* AllocateBlock();

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    Mutex m_Mutex;
};

// Contents in one byte array: owned storage, or a caller's buffer used in place.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // A buffer with its length: used in place (freed under the label at the end when takeOwnership is set).
    // Only a length: owned storage with room for it. Neither: empty.
    SingleBlockMemoryFileData(MemLabelIdentifier label, void* buffer = nullptr, uint64_t length = 0,
                              bool takeOwnership = false);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t ReadData(uint64_t position, uint64_t size, void* destination) override;
    uint64_t WriteData(uint64_t position, uint64_t size, const void* source) override;
    void SetDataSize(uint64_t size) override;
    uint64_t GetDataSize() override;
    MemoryFileData* Clone() override;

private:
    bool Reserve(uint64_t capacity);

    uint8_t* m_Data;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_Owned;
    Mutex m_Mutex;
};

// An open file over shared contents; its position belongs to one thread at a time.
class MemoryFile : public IFile
{
public:
    // Without contents the file makes new empty block contents under the label.
    MemoryFile(MemLabelIdentifier label, MemoryFileData* contents, uint32_t mode);
    ~MemoryFile() override;

    bool IsOpen() override { return m_Contents != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, uint32_t origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;
    bool Flush() override { return true; }

    MemoryFileData* GetContents() { return m_Contents; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

private:
    MemoryFileData* m_Contents;
    uint32_t m_Mode;
    MemLabelIdentifier m_Label;
    uint64_t m_Position;
};

// A record that reads (or writes) a caller's buffer: open it with a FileAccessor; closing it frees the
// file and its adapter. The record has no path and no file-system handler.
FilePathRecord CreateFileOverMemory(MemLabelIdentifier label, uint32_t mode, void* buffer, uint64_t length,
                                    bool takeOwnership);
