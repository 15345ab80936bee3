#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

// Fixed-size blocks for objects created and destroyed often. Free bubbles are chained through their
// first word. The pool takes no lock: it is used from the thread that owns it.
class MemoryPool
{
public:
    // The name and the thread-safe request are accepted for the callers' sake but not kept.
    MemoryPool(MemLabelIdentifier label, bool threadSafe, const char* name, int bubbleSize, int blockSize,
               int alignment = 16);
    ~MemoryPool();

    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate() { return Allocate(static_cast<size_t>(m_BubbleSize)); }
    // Null, with an error, when size is larger than a bubble.
    void* Allocate(size_t size);
    void Deallocate(void* bubble);
    void DeallocateAll();

    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlockSize() const { return m_BlockSize; }
    int GetBubblesPerBlock() const { return m_BubblesPerBlock; }
    size_t GetAllocatedBlockCount() const { return m_Blocks.size(); }

    // Adds a pool (allocated under label "PoolAlloc") to the process-wide list; the runtime cleanup
    // destroys and frees every listed pool.
    static void RegisterStaticPool(MemoryPool* pool);

private:
    void AddBlock();

    int m_BubbleSize;
    int m_BlockSize;
    int m_BubblesPerBlock;
    dynamic_array<void*> m_Blocks;
    void* m_FreeList;
    bool m_MayGrow;
    int m_Alignment;
    MemLabelIdentifier m_Label;
};
