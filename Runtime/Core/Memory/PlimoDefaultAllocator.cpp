#include "Runtime/Core/Memory/PlimoDefaultAllocator.h"

#include "Runtime/Core/Memory/AlignedBlockHeader.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <cstring>

template <typename LLAllocator>
PlimoDefaultAllocator<LLAllocator>::PlimoDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template <typename LLAllocator>
void PlimoDefaultAllocator<LLAllocator>::RegisterBlock(void* p, size_t size)
{
    HeapLock::AutoLock lock(m_Lock);
    const size_t registryBefore = m_Registry.GetOverheadBytes();
    m_Registry.Add(p);
    m_OverheadBytes += m_Registry.GetOverheadBytes() - registryBefore;
    m_ReservedBytes += size + kBlockOverhead;
    RegisterAllocationStats(size, kBlockOverhead);
}

template <typename LLAllocator>
void PlimoDefaultAllocator<LLAllocator>::UnregisterBlock(void* p, size_t size)
{
    HeapLock::AutoLock lock(m_Lock);
    const size_t registryBefore = m_Registry.GetOverheadBytes();
    m_Registry.Remove(p);
    m_OverheadBytes -= registryBefore - m_Registry.GetOverheadBytes();
    m_ReservedBytes -= size + kBlockOverhead;
    RegisterDeallocationStats(size, kBlockOverhead);
}

template <typename LLAllocator>
void* PlimoDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    void* systemBlock = LLAllocator::Malloc(AlignedBlockHeader::SystemBlockSize(size, alignment));
    if (systemBlock == nullptr)
        return nullptr;
    void* p = AlignedBlockHeader::Write(systemBlock, size, alignment);
    RegisterBlock(p, size);
    return p;
}

template <typename LLAllocator>
void* PlimoDefaultAllocator<LLAllocator>::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);

    const size_t oldSize = AlignedBlockHeader::RequestedSize(p);
    const size_t oldGap = AlignedBlockHeader::GapOf(p);
    // Unregister before the system block moves: once realloc frees the old address another thread
    // may be handed it and register it as its own.
    UnregisterBlock(p, oldSize);
    unsigned char* systemBlock = static_cast<unsigned char*>(LLAllocator::Realloc(
        AlignedBlockHeader::SystemBlockOf(p), AlignedBlockHeader::SystemBlockSize(size, alignment)));
    if (systemBlock == nullptr)
    {
        RegisterBlock(p, oldSize);
        return nullptr;
    }
    const size_t newGap = AlignedBlockHeader::GapFor(systemBlock, alignment);
    if (newGap != oldGap)
        std::memmove(systemBlock + newGap + 8, systemBlock + oldGap + 8, oldSize < size ? oldSize : size);
    void* result = AlignedBlockHeader::Write(systemBlock, size, alignment);
    RegisterBlock(result, size);
    return result;
}

template <typename LLAllocator>
void PlimoDefaultAllocator<LLAllocator>::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    DeallocateIfOwned(p);
}

// Ownership test and release under one lock: frees under a label other than the block's own test
// ownership first, and this is the common free path.
template <typename LLAllocator>
bool PlimoDefaultAllocator<LLAllocator>::DeallocateIfOwned(void* p)
{
    {
        HeapLock::AutoLock lock(m_Lock);
        const size_t registryBefore = m_Registry.GetOverheadBytes();
        if (!m_Registry.Remove(p))
            return false;
        const size_t size = AlignedBlockHeader::RequestedSize(p);
        m_OverheadBytes -= registryBefore - m_Registry.GetOverheadBytes();
        m_ReservedBytes -= size + kBlockOverhead;
        RegisterDeallocationStats(size, kBlockOverhead);
    }
    LLAllocator::Free(AlignedBlockHeader::SystemBlockOf(p));
    return true;
}

template <typename LLAllocator>
bool PlimoDefaultAllocator<LLAllocator>::Owns(const void* p) const
{
    HeapLock::AutoLock lock(m_Lock);
    return m_Registry.Contains(p);
}

template <typename LLAllocator>
size_t PlimoDefaultAllocator<LLAllocator>::GetBlockSize(const void* p) const
{
    return AlignedBlockHeader::RequestedSize(p);
}

template class PlimoDefaultAllocator<LowLevelAllocator>;
