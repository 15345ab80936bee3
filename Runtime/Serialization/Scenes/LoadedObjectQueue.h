#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

// One writer thread, one reader thread, fixed-size records in a chain of ring blocks: the writer never
// waits and never moves what the reader may be looking at. A record never straddles two blocks; when
// the last block is full the next one is as large as everything so far (rounded down to a power of
// two), so the capacity about doubles. A block the reader has used up goes once a later one exists.
template <typename T>
class LoadedObjectQueue
{
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

public:
    explicit LoadedObjectQueue(size_t firstBlockBytes, MemLabelIdentifier label = kMemSerialization)
        : m_FirstBlockBytes(firstBlockBytes), m_Label(label)
    {
    }
    ~LoadedObjectQueue() { Clear(); }

    LoadedObjectQueue(const LoadedObjectQueue&) = delete;
    LoadedObjectQueue& operator=(const LoadedObjectQueue&) = delete;

    // Writer.
    void Push(const T& record)
    {
        Block* block = m_WriteBlock;
        if (block == nullptr || block->written.load(std::memory_order_relaxed) == block->capacity)
        {
            size_t bytes = m_FirstBlockBytes;
            if (block != nullptr)
            {
                bytes = 1;
                while (bytes * 2 <= m_TotalBytes)
                    bytes *= 2;
            }
            Block* next = NewBlock(bytes);
            m_TotalBytes += next->capacity * sizeof(T);
            if (block == nullptr)
                m_ReadBlock.store(next, std::memory_order_release);
            else
                block->next.store(next, std::memory_order_release);
            m_WriteBlock = block = next;
        }
        const size_t index = block->written.load(std::memory_order_relaxed);
        block->Records()[index] = record;
        block->written.store(index + 1, std::memory_order_release);
    }

    // Reader: the oldest record, or null when there is none.
    const T* Peek()
    {
        Block* block = m_ReadBlock.load(std::memory_order_acquire);
        while (block != nullptr)
        {
            if (m_ReadIndex < block->written.load(std::memory_order_acquire))
                return &block->Records()[m_ReadIndex];
            if (m_ReadIndex < block->capacity)
                return nullptr;
            Block* next = block->next.load(std::memory_order_acquire);
            if (next == nullptr)
                return nullptr;
            m_ReadBlock.store(next, std::memory_order_release);
            FreeWithLabel(block, m_Label);
            block = next;
            m_ReadIndex = 0;
        }
        return nullptr;
    }
    void Pop() { ++m_ReadIndex; }
    bool IsEmpty() { return Peek() == nullptr; }

    // Neither thread may use the queue meanwhile.
    void Clear()
    {
        Block* block = m_ReadBlock.load(std::memory_order_acquire);
        while (block != nullptr)
        {
            Block* next = block->next.load(std::memory_order_relaxed);
            FreeWithLabel(block, m_Label);
            block = next;
        }
        m_ReadBlock.store(nullptr, std::memory_order_relaxed);
        m_WriteBlock = nullptr;
        m_ReadIndex = 0;
        m_TotalBytes = 0;
    }

    size_t GetCapacityBytes() const { return m_TotalBytes; }

private:
    struct Block
    {
        std::atomic<Block*> next;
        std::atomic<size_t> written;
        size_t capacity;
        T* Records() { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + RecordOffset()); }
        static constexpr size_t RecordOffset()
        {
            return (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);
        }
    };

    Block* NewBlock(size_t bytes)
    {
        const size_t capacity = bytes / sizeof(T) > 0 ? bytes / sizeof(T) : 1;
        void* memory = AllocateWithLabel(Block::RecordOffset() + capacity * sizeof(T), 16, m_Label);
        Block* block = static_cast<Block*>(memory);
        new (&block->next) std::atomic<Block*>(nullptr);
        new (&block->written) std::atomic<size_t>(0);
        block->capacity = capacity;
        return block;
    }

    size_t m_FirstBlockBytes;
    MemLabelIdentifier m_Label;
    Block* m_WriteBlock = nullptr;
    std::atomic<Block*> m_ReadBlock{nullptr};
    size_t m_ReadIndex = 0;
    size_t m_TotalBytes = 0;
};
