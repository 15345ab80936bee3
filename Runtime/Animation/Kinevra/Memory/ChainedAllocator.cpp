/*
 * Serves aligned pieces by moving a cursor through the tail block of a linked chain, and appends a
 * block when a request does not fit. The head is kept so that Reset can walk the chain and free
 * it.
 */
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>

namespace kinevra
{
namespace memory
{
namespace
{
constexpr uint64_t kHeaderSize = 24;

// align must be a power of two, since the mask clears its low bits: RoundUp(24, 16) is 39 with the
// low four bits cleared, 32.
uint64_t RoundUp(uint64_t value, uint64_t align)
{
    return (value + align - 1) & ~(align - 1);
}
} // namespace

ChainedAllocator::Block* ChainedAllocator::NewBlock(uint64_t capacity, size_t align)
{
    const uint64_t a = std::max<uint64_t>(align, 16);
    const uint64_t header = RoundUp(kHeaderSize, a);
    const uint64_t padded = RoundUp(capacity, a);
    // A capacity near the top of the 64-bit range wraps to a small padded value, and adding the
    // header can wrap too; both count as failure.
    if (padded < capacity || header + padded < padded)
        return nullptr;
    void* memory = AllocateWithLabel(static_cast<size_t>(header + padded), static_cast<size_t>(a), m_Label,
                                     kAllocateOptionsNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->data = RoundUp(reinterpret_cast<uintptr_t>(memory) + kHeaderSize, align);
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_Tail != nullptr)
        m_Tail->next = block;
    else
        m_Head = block;
    m_Tail = block;
    m_Cursor = block->data;
}

void* ChainedAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    if (m_Tail != nullptr)
    {
        const uintptr_t aligned = RoundUp(m_Cursor, align);
        const uintptr_t end = m_Tail->data + m_Tail->capacity;
        // The first test catches an alignment step that wrapped; comparing size with the room left
        // avoids overflowing aligned + size.
        if (aligned >= m_Cursor && aligned <= end && size <= end - aligned)
        {
            m_Cursor = aligned + size;
            return reinterpret_cast<void*>(aligned);
        }
    }
    Block* block = NewBlock(std::max<uint64_t>(m_BlockSize, size), align);
    if (block == nullptr)
        return nullptr;
    Append(block);
    const uintptr_t result = block->data;
    // No rounding is needed here because NewBlock aligned data for this very request.
    m_Cursor = result + size;
    return reinterpret_cast<void*>(result);
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    if (Block* block = NewBlock(size, 16))
        Append(block);
}

void ChainedAllocator::Reset()
{
    Block* block = m_Head;
    while (block != nullptr)
    {
        // The link lives inside the block, so it must be read before the block is freed.
        Block* next = block->next;
        FreeWithLabel(block, m_Label);
        block = next;
    }
    m_Head = m_Tail = nullptr;
    m_Cursor = 0;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_Head; block != nullptr; block = block->next)
        ++count;
    return count;
}
} // namespace memory
} // namespace kinevra
