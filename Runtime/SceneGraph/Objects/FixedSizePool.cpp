/*
 * Hands out equal-sized blocks from a free list and allocates another chunk when the list is
 * empty; chunks go back to the memory manager only in the destructor, without running element
 * destructors.
 */
#include "Runtime/SceneGraph/Objects/FixedSizePool.h"

#include "Runtime/Core/Memory/MemoryManager.h"

FixedSizePool::FixedSizePool(const char* name, size_t elementSize, size_t chunkSize, MemLabelIdentifier label)
    : m_Name(name), m_ElementSize(elementSize < sizeof(FreeElement) ? sizeof(FreeElement) : elementSize),
      m_ChunkSize(chunkSize), m_Label(label), m_Free(nullptr), m_Chunks(nullptr), m_ChunkCount(0),
      m_AllocatedCount(0)
{
}

FixedSizePool::~FixedSizePool()
{
    while (m_Chunks != nullptr)
    {
        Chunk* next = m_Chunks->next;
        FreeWithLabel(m_Chunks, m_Label);
        m_Chunks = next;
    }
}

void* FixedSizePool::Allocate()
{
    if (m_Free == nullptr)
    {
        // The chunk's first element slot holds the chunk link, the rest become free elements.
        char* chunk = static_cast<char*>(AllocateWithLabel(m_ChunkSize, 16, m_Label));
        if (chunk == nullptr)
            return nullptr;
        reinterpret_cast<Chunk*>(chunk)->next = m_Chunks;
        m_Chunks = reinterpret_cast<Chunk*>(chunk);
        ++m_ChunkCount;
        const size_t count = m_ChunkSize / m_ElementSize;
        // Slot 0 is skipped, so a chunk must hold at least two elements. Going downwards leaves
        // slot 1 at the head, and later allocations follow in address order.
        for (size_t i = count; i-- > 1;)
        {
            FreeElement* element = reinterpret_cast<FreeElement*>(chunk + i * m_ElementSize);
            element->next = m_Free;
            m_Free = element;
        }
    }
    FreeElement* element = m_Free;
    m_Free = element->next;
    ++m_AllocatedCount;
    return element;
}

// The list link overwrites the element's first bytes, so its destructor must have run before this
// call.
void FixedSizePool::Deallocate(void* element)
{
    if (element == nullptr)
        return;
    FreeElement* freed = static_cast<FreeElement*>(element);
    freed->next = m_Free;
    m_Free = freed;
    --m_AllocatedCount;
}
