#include "Runtime/Core/Memory/DynamicHeapAllocator.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/AlignedBlockHeader.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/Tlsf.h"

#include <cstring>
#include <ctime>
#include <initializer_list>

namespace
{
constexpr int kDirectBlockAttempts = 5;

void SleepSeconds(double seconds)
{
    timespec duration;
    duration.tv_sec = static_cast<time_t>(seconds);
    duration.tv_nsec = static_cast<long>((seconds - static_cast<double>(duration.tv_sec)) * 1e9);
    while (nanosleep(&duration, &duration) != 0)
    {
    }
}

void NoOpWalker(void*, size_t, bool, void*)
{
}
} // namespace

template <typename LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(uint32_t poolSize, size_t splitThreshold,
                                                        bool threadSafe, const char* name)
    : BaseAllocator(name), m_SplitThreshold(splitThreshold), m_ThreadSafe(threadSafe), m_PoolSize(poolSize)
{
}

template <typename LLAllocator>
DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    HeapLock::AutoLock lock(m_Lock);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        while (list->head != nullptr)
        {
            Pool* pool = list->head;
            Unlink(*list, pool);
            tlsf::Destroy(pool->tlsf);
            LLAllocator::Free(pool->memory);
            LLAllocator::Free(pool);
        }
    }
}

template <typename LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::RoundToSizeClass(size_t size, size_t alignment)
{
    if (size > SIZE_MAX - (alignment - 1))
        return 0;
    size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded > 32)
    {
        const int log2 = 63 - __builtin_clzll(rounded);
        const size_t granule = size_t(1) << (log2 - 5);
        if (rounded > SIZE_MAX - (granule - 1))
            return 0;
        rounded = (rounded + granule - 1) & ~(granule - 1);
    }
    return rounded;
}

template <typename LLAllocator>
void DynamicHeapAllocator<LLAllocator>::LinkFront(PoolList& list, Pool* pool)
{
    if (list.head == nullptr)
    {
        pool->previous = pool->next = pool;
    }
    else
    {
        pool->next = list.head;
        pool->previous = list.head->previous;
        pool->previous->next = pool;
        list.head->previous = pool;
    }
    list.head = pool;
}

template <typename LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Unlink(PoolList& list, Pool* pool)
{
    if (pool->next == pool)
    {
        list.head = nullptr;
    }
    else
    {
        pool->previous->next = pool->next;
        pool->next->previous = pool->previous;
        if (list.head == pool)
            list.head = pool->next;
    }
    pool->previous = pool->next = nullptr;
}

template <typename LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromPool(Pool* pool, size_t roundedSize, size_t alignment)
{
    void* p = tlsf::AllocateAligned(pool->tlsf, alignment, roundedSize);
    if (p != nullptr)
    {
        pool->liveBlocks++;
        RegisterAllocationStats(tlsf::BlockSize(p), 0);
    }
    return p;
}

template <typename LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::Pool*
DynamicHeapAllocator<LLAllocator>::CreatePool(PoolList& list, size_t size)
{
    size_t poolSize = m_PoolSize;
    void* memory = LLAllocator::Malloc(poolSize);
    while (memory == nullptr && poolSize / 2 > 2 * size)
    {
        poolSize /= 2;
        memory = LLAllocator::Malloc(poolSize);
    }
    if (memory == nullptr)
        return nullptr;
    Pool* pool = static_cast<Pool*>(LLAllocator::Malloc(sizeof(Pool)));
    tlsf::Control* control = pool != nullptr ? tlsf::Create(memory, poolSize) : nullptr;
    if (control == nullptr)
    {
        LLAllocator::Free(pool);
        LLAllocator::Free(memory);
        return nullptr;
    }
    *pool = {nullptr, nullptr, control, memory, &list, static_cast<uint32_t>(poolSize), 0, 0};
    m_ReservedBytes += poolSize;
    LinkFront(list, pool);
    return pool;
}

template <typename LLAllocator>
void DynamicHeapAllocator<LLAllocator>::DestroyPool(PoolList& list, Pool* pool)
{
    Unlink(list, pool);
    tlsf::Destroy(pool->tlsf);
    LLAllocator::Free(pool->memory);
    m_ReservedBytes -= pool->size;
    LLAllocator::Free(pool);
}

template <typename LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::TakeCached(const PoolList& list, size_t roundedSize, size_t alignment)
{
    if (roundedSize == 0 || roundedSize > kCacheBinCount * kCacheGranule)
        return nullptr;
    CacheBin& bin = m_Cache[(roundedSize + kCacheGranule - 1) / kCacheGranule - 1];
    for (int i = bin.count - 1; i >= 0; --i)
    {
        const CachedBlock entry = bin.entries[i];
        if (entry.pool->list != &list || (reinterpret_cast<uintptr_t>(entry.block) & (alignment - 1)) != 0)
            continue;
        bin.entries[i] = bin.entries[--bin.count];
        entry.pool->cachedBlocks--;
        RegisterAllocationStats(tlsf::BlockSize(entry.block), 0);
        return entry.block;
    }
    return nullptr;
}

template <typename LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::KeepCached(Pool* pool, void* p, size_t blockSize)
{
    if (blockSize < kCacheGranule || blockSize >= (kCacheBinCount + 1) * kCacheGranule ||
        pool->liveBlocks - pool->cachedBlocks <= 1)
        return false;
    CacheBin& bin = m_Cache[blockSize / kCacheGranule - 1];
    if (bin.count == kCacheDepth)
        return false;
    bin.entries[bin.count++] = {p, pool};
    pool->cachedBlocks++;
    return true;
}

// Gives a pool's kept-back blocks back to it, once nothing else of it is live.
template <typename LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReleaseCached(Pool* pool)
{
    for (CacheBin& bin : m_Cache)
    {
        for (int i = bin.count - 1; i >= 0 && pool->cachedBlocks != 0; --i)
        {
            if (bin.entries[i].pool != pool)
                continue;
            tlsf::Free(pool->tlsf, bin.entries[i].block);
            bin.entries[i] = bin.entries[--bin.count];
            pool->cachedBlocks--;
            pool->liveBlocks--;
        }
    }
}

template <typename LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromPools(PoolList& list, size_t size, size_t roundedSize,
                                                           size_t alignment)
{
    if (void* p = TakeCached(list, roundedSize, alignment))
        return p;
    if (size < m_PoolSize && list.head != nullptr)
    {
        if (void* p = AllocateFromPool(list.head, roundedSize, alignment))
            return p;
    }
    if (size >= m_PoolSize / 4)
        return nullptr;

    if (list.head != nullptr)
    {
        Pool* pool = list.head->previous;
        for (;;)
        {
            if (void* p = AllocateFromPool(pool, roundedSize, alignment))
            {
                Unlink(list, pool);
                LinkFront(list, pool);
                return p;
            }
            if (pool == list.head)
                break;
            pool = pool->previous;
        }
    }
    Pool* pool = CreatePool(list, size);
    return pool != nullptr ? AllocateFromPool(pool, roundedSize, alignment) : nullptr;
}

// The system block of a direct allocation, asked for again with growing pauses while the system
// refuses. Runs outside the lock: it prints and sleeps.
template <typename LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::TakeDirectSystemBlock(size_t systemSize, size_t size)
{
    for (int attempt = 1;; ++attempt)
    {
        if (void* systemBlock = LLAllocator::Malloc(systemSize))
            return systemBlock;
        if (attempt == kDirectBlockAttempts)
        {
            ConsolePrintf(
                "DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                static_cast<unsigned long long>(size));
            return nullptr;
        }
        ConsolePrintf(
            "DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation "
            "%llu.\n",
            attempt, static_cast<unsigned long long>(size));
        SleepSeconds(attempt * 0.05);
    }
}

template <typename LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateDirect(size_t size, size_t alignment)
{
    const size_t systemSize = AlignedBlockHeader::SystemBlockSize(size, alignment);
    void* systemBlock = TakeDirectSystemBlock(systemSize, size);
    if (systemBlock == nullptr)
        return nullptr;
    DirectBlock* record = static_cast<DirectBlock*>(LLAllocator::Malloc(sizeof(DirectBlock)));
    if (record == nullptr)
    {
        LLAllocator::Free(systemBlock);
        return nullptr;
    }
    void* p = AlignedBlockHeader::Write(systemBlock, size, alignment);
    OptionalLock lock(m_Lock, m_ThreadSafe);
    *record = {m_DirectBlocks, systemBlock, p, systemSize, size};
    m_DirectBlocks = record;
    m_ReservedBytes += size;
    RegisterAllocationStats(size, systemSize - size);
    return p;
}

template <typename LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    const size_t roundedSize = RoundToSizeClass(size, alignment);
    if (roundedSize == 0 && size != 0)
    {
        LogMessage("Size overflow in allocator.", 0, "", 0, kLogModeInternalError, 0);
        return nullptr;
    }
    {
        OptionalLock lock(m_Lock, m_ThreadSafe);
        PoolList& list = m_SplitThreshold > roundedSize ? m_SmallPools : m_LargePools;
        if (void* p = AllocateFromPools(list, size, roundedSize, alignment))
            return p;
    }
    return AllocateDirect(size, alignment);
}

template <typename LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::Pool*
DynamicHeapAllocator<LLAllocator>::FindPool(const void* p, PoolList** owner) const
{
    for (PoolList* list : {const_cast<PoolList*>(&m_SmallPools), const_cast<PoolList*>(&m_LargePools)})
    {
        Pool* pool = list->head;
        if (pool == nullptr)
            continue;
        do
        {
            const unsigned char* start = static_cast<const unsigned char*>(pool->memory);
            if (p >= start && p < start + pool->size)
            {
                if (owner != nullptr)
                    *owner = list;
                return pool;
            }
            pool = pool->next;
        } while (pool != list->head);
    }
    return nullptr;
}

template <typename LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::DirectBlock*
DynamicHeapAllocator<LLAllocator>::FindDirectBlock(const void* p, DirectBlock** previous) const
{
    DirectBlock* before = nullptr;
    for (DirectBlock* block = m_DirectBlocks; block != nullptr; before = block, block = block->next)
    {
        if (block->pointer == p)
        {
            if (previous != nullptr)
                *previous = before;
            return block;
        }
    }
    return nullptr;
}

template <typename LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::DeallocateIfOwned(void* p)
{
    if (p == nullptr)
        return true;
    OptionalLock lock(m_Lock, m_ThreadSafe);
    return DeallocateLocked(p);
}

template <typename LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::DeallocateLocked(void* p)
{
    if (Pool* pool = FindPool(p))
    {
        const size_t blockSize = tlsf::BlockSize(p);
        RegisterDeallocationStats(blockSize, 0);
        if (KeepCached(pool, p, blockSize))
            return true;
        tlsf::Free(pool->tlsf, p);
        if (--pool->liveBlocks == pool->cachedBlocks)
            ReleaseCached(pool);
        if (pool->liveBlocks == 0)
            DestroyPool(*pool->list, pool);
        return true;
    }
    DirectBlock* previous = nullptr;
    DirectBlock* block = FindDirectBlock(p, &previous);
    if (block == nullptr)
        return false;
    RegisterDeallocationStats(block->size, block->systemSize - block->size);
    (previous != nullptr ? previous->next : m_DirectBlocks) = block->next;
    m_ReservedBytes -= block->size;
    LLAllocator::Free(block->systemBlock);
    LLAllocator::Free(block);
    return true;
}

template <typename LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Deallocate(void* p)
{
    DeallocateIfOwned(p);
}

template <typename LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    {
        OptionalLock lock(m_Lock, m_ThreadSafe);
        if (Pool* pool = FindPool(p))
        {
            const size_t oldBlockSize = tlsf::BlockSize(p);
            const size_t alignedSize = (size + alignment - 1) & ~(alignment - 1);
            if (void* q = tlsf::ReallocateAligned(pool->tlsf, p, alignment, alignedSize))
            {
                m_UsedBytes -= oldBlockSize;
                m_UsedBytes += tlsf::BlockSize(q);
                UpdatePeak();
                return q;
            }
        }
    }
    // The caller's block is its own, so the move may take the lock step by step.
    return MoveToNewBlock(p, GetBlockSize(p), size, alignment);
}

template <typename LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::Owns(const void* p) const
{
    OptionalLock lock(m_Lock, true);
    return FindPool(p) != nullptr || FindDirectBlock(p, nullptr) != nullptr;
}

template <typename LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetBlockSize(const void* p) const
{
    OptionalLock lock(m_Lock, true);
    if (FindPool(p) != nullptr)
        return tlsf::BlockSize(p);
    return AlignedBlockHeader::RequestedSize(p);
}

template <typename LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::VerifyHeap()
{
    HeapLock::AutoLock lock(m_Lock);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        Pool* pool = list->head;
        if (pool == nullptr)
            continue;
        do
        {
            tlsf::CheckIntegrity(pool->tlsf);
            tlsf::Walk(pool->tlsf, &NoOpWalker, nullptr);
            pool = pool->next;
        } while (pool != list->head);
    }
    return true;
}

template class DynamicHeapAllocator<LowLevelAllocator>;
