#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstddef>

// Fixed-size blocks carved from larger chunks and recycled through a free list; not thread-safe.
// Object event nodes come from here rather than the general allocator.
class FixedSizePool
{
public:
    FixedSizePool(const char* name, size_t elementSize, size_t chunkSize, MemLabelIdentifier label);
    ~FixedSizePool();

    FixedSizePool(const FixedSizePool&) = delete;
    FixedSizePool& operator=(const FixedSizePool&) = delete;

    void* Allocate();
    void Deallocate(void* element);

    const char* GetName() const { return m_Name; }
    size_t GetElementSize() const { return m_ElementSize; }
    size_t GetChunkCount() const { return m_ChunkCount; }
    size_t GetAllocatedCount() const { return m_AllocatedCount; }

private:
    struct FreeElement
    {
        FreeElement* next;
    };
    struct Chunk
    {
        Chunk* next;
    };

    const char* m_Name;
    size_t m_ElementSize;
    size_t m_ChunkSize;
    MemLabelIdentifier m_Label;
    FreeElement* m_Free;
    Chunk* m_Chunks;
    size_t m_ChunkCount;
    size_t m_AllocatedCount;
};
