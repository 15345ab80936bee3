/*
 * Runs a general heap whose blocks come from the thread block cache, each with a 16-byte prefix in
 * front of the aligned header and the caller's bytes. The mark decides ownership, the header keeps
 * the requested size and the prefix keeps the system length. Marks and statistics change together:
 * a block is marked and counted once its header is written, and unmarked and uncounted before its
 * memory is resized or freed.
 */
#include "Runtime/Core/Memory/PlimoDefaultAllocator.h"

#include "Runtime/Core/Memory/AlignedBlockHeader.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/ThreadBlockCache.h"

#include <cstring>

template <typename LLAllocator>
PlimoDefaultAllocator<LLAllocator>::PlimoDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <typename LLAllocator>
unsigned char* PlimoDefaultAllocator<LLAllocator>::SystemBlockOf(void* p)
{
    return static_cast<unsigned char*>(AlignedBlockHeader::SystemBlockOf(p)) - kMarkPrefix;
}

// The first word of the prefix keeps the system block's length, so that a freed block can wait in
// the thread's cache for a request of its size.
template <typename LLAllocator>
void PlimoDefaultAllocator<LLAllocator>::SetSystemLength(unsigned char* systemBlock, uint64_t length)
{
    std::memcpy(systemBlock, &length, sizeof(length));
}

template <typename LLAllocator>
uint64_t PlimoDefaultAllocator<LLAllocator>::SystemLength(const unsigned char* systemBlock)
{
    uint64_t length;
    std::memcpy(&length, systemBlock, sizeof(length));
    return length;
}

template <typename LLAllocator>
void* PlimoDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    size_t length;
    unsigned char* systemBlock = static_cast<unsigned char*>(
        ThreadBlockCache::Allocate(AlignedBlockHeader::SystemBlockSize(size, alignment) + kMarkPrefix, &length));
    if (systemBlock == nullptr)
        return nullptr;
    // The cache reports the length it gave, and DeallocateIfOwned hands the stored number back to
    // ThreadBlockCache::Free.
    SetSystemLength(systemBlock, length);
    void* p = AlignedBlockHeader::Write(systemBlock + kMarkPrefix, size, alignment);
    m_Marks.Mark(p);
    m_Stats.AddBlock(size);
    return p;
}

template <typename LLAllocator>
void* PlimoDefaultAllocator<LLAllocator>::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);

    // Read before the resize, since Realloc may move the memory that holds the header.
    const size_t oldSize = AlignedBlockHeader::RequestedSize(p);
    const size_t oldGap = AlignedBlockHeader::GapOf(p);
    // With an old gap of 56 and a shrink to 40 bytes, the data ends at 16 + 56 + 8 + 40 = 120, so
    // a shorter length would cut it off before it could be moved.
    const size_t length = AlignedBlockHeader::SystemBlockSize(size, alignment) + kMarkPrefix;
    // A block made with a larger alignment may have its bytes beyond what the resized system block
    // keeps; it moves to a new block instead.
    if (kMarkPrefix + oldGap + 8 + (oldSize < size ? oldSize : size) > length)
        return MoveToNewBlock(p, oldSize, size, alignment);
    // The mark goes first because the old address may no longer belong to this heap once Realloc
    // succeeds. On failure the old block is still in use, so its mark and count are put back.
    m_Marks.Unmark(p);
    m_Stats.RemoveBlock(oldSize);
    unsigned char* systemBlock = static_cast<unsigned char*>(LLAllocator::Realloc(SystemBlockOf(p), length));
    if (systemBlock == nullptr)
    {
        m_Marks.Mark(p);
        m_Stats.AddBlock(oldSize);
        return nullptr;
    }
    SetSystemLength(systemBlock, length);
    unsigned char* start = systemBlock + kMarkPrefix;
    // Realloc keeps the bytes at their old offset, but the new address or alignment can call for
    // another gap. The data moves before Write, whose header could otherwise land on it, and the
    // two ranges may overlap, hence memmove.
    const size_t newGap = AlignedBlockHeader::GapFor(start, alignment);
    if (newGap != oldGap)
        std::memmove(start + newGap + 8, start + oldGap + 8, oldSize < size ? oldSize : size);
    void* result = AlignedBlockHeader::Write(start, size, alignment);
    m_Marks.Mark(result);
    m_Stats.AddBlock(size);
    return result;
}

template <typename LLAllocator>
void PlimoDefaultAllocator<LLAllocator>::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    DeallocateIfOwned(p);
}

// Frees under a label other than the block's own test ownership first, and this is the common free
// path.
template <typename LLAllocator>
bool PlimoDefaultAllocator<LLAllocator>::DeallocateIfOwned(void* p)
{
    // The mark is tested before the header is read, because a foreign pointer has no header of
    // this layout.
    if (!m_Marks.IsMarked(p))
        return false;
    const size_t size = AlignedBlockHeader::RequestedSize(p);
    unsigned char* systemBlock = SystemBlockOf(p);
    m_Marks.Unmark(p);
    m_Stats.RemoveBlock(size);
    ThreadBlockCache::Free(systemBlock, SystemLength(systemBlock));
    return true;
}

template <typename LLAllocator>
bool PlimoDefaultAllocator<LLAllocator>::Owns(const void* p) const
{
    return m_Marks.IsMarked(p);
}

template <typename LLAllocator>
size_t PlimoDefaultAllocator<LLAllocator>::GetBlockSize(const void* p) const
{
    return AlignedBlockHeader::RequestedSize(p);
}

template <typename LLAllocator>
uint64_t PlimoDefaultAllocator<LLAllocator>::GetUsedBytes() const
{
    return m_Stats.GetUsedBytes();
}

template <typename LLAllocator>
uint64_t PlimoDefaultAllocator<LLAllocator>::GetReservedBytes() const
{
    // Three blocks totalling 300 bytes report 300 + 3 * 23 = 369.
    return m_Stats.GetUsedBytes() + kBlockOverhead * static_cast<uint64_t>(m_Stats.GetBlockCount());
}

template <typename LLAllocator>
uint64_t PlimoDefaultAllocator<LLAllocator>::GetPeakBytes() const
{
    return m_Stats.GetPeakBytes();
}

template <typename LLAllocator>
uint64_t PlimoDefaultAllocator<LLAllocator>::GetOverheadBytes() const
{
    // For three blocks this is 39 * 3 = 117 bytes plus the mark registry.
    return (kBlockOverhead + kMarkPrefix) * static_cast<uint64_t>(m_Stats.GetBlockCount()) +
           m_Marks.GetRegistryBytes();
}

template <typename LLAllocator>
int PlimoDefaultAllocator<LLAllocator>::GetAllocationCount() const
{
    return static_cast<int>(m_Stats.GetBlockCount());
}

// The method bodies live in this file, so each low-level allocator used with the template needs
// its own line here.
template class PlimoDefaultAllocator<LowLevelAllocator>;
