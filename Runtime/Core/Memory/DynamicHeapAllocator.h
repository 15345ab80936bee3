#pragma once

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/HeapLock.h"

namespace tlsf
{
struct Control;
}

// A heap of pools, each placed with two-level segregated fit; requests too big for a pool get a
// system block of their own. Pools are made on demand and returned as soon as they empty. When
// thread-safe, a plain lock covers each whole operation; nothing that may come back into the heap
// (logging, console output, waiting for memory) runs under it. A few just-freed small blocks of each
// size are kept back and handed out again before a pool has to split and coalesce for them; a pool's
// last live block is never kept, so an emptied pool is still returned at once.
template <typename LLAllocator>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(uint32_t poolSize, size_t splitThreshold, bool threadSafe, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool DeallocateIfOwned(void* p) override;
    bool Owns(const void* p) const override;
    size_t GetBlockSize(const void* p) const override;
    bool VerifyHeap() override;

    // Size-class rounding of a request: to the alignment, then, above 32 bytes, to a multiple of
    // 2^(floor(log2 size) - 5). Returns 0 when the rounding overflows.
    static size_t RoundToSizeClass(size_t size, size_t alignment);

private:
    struct PoolList;

    struct Pool
    {
        Pool* previous;
        Pool* next;
        tlsf::Control* tlsf;
        void* memory;
        PoolList* list;
        uint32_t size;
        // Blocks taken from the pool, the cached ones among them.
        uint32_t liveBlocks;
        uint32_t cachedBlocks;
    };

    // Kept-back blocks by size: bin k holds blocks of at least (k + 1) * kCacheGranule bytes.
    static constexpr size_t kCacheGranule = 16;
    static constexpr size_t kCacheBinCount = 16;
    static constexpr int kCacheDepth = 4;
    struct CachedBlock
    {
        void* block;
        Pool* pool;
    };
    struct CacheBin
    {
        CachedBlock entries[kCacheDepth];
        int count;
    };

    struct DirectBlock
    {
        DirectBlock* next;
        void* systemBlock;
        void* pointer;
        uint64_t systemSize;
        uint64_t size;
    };

    // A pool list is circular with the most recently successful pool first.
    struct PoolList
    {
        Pool* head = nullptr;
    };

    class OptionalLock
    {
    public:
        OptionalLock(HeapLock& lock, bool take) : m_Lock(take ? &lock : nullptr)
        {
            if (m_Lock != nullptr)
                m_Lock->Lock();
        }
        ~OptionalLock()
        {
            if (m_Lock != nullptr)
                m_Lock->Unlock();
        }
        OptionalLock(const OptionalLock&) = delete;
        OptionalLock& operator=(const OptionalLock&) = delete;

    private:
        HeapLock* m_Lock;
    };

    bool DeallocateLocked(void* p);
    void* TakeCached(const PoolList& list, size_t roundedSize, size_t alignment);
    bool KeepCached(Pool* pool, void* p, size_t blockSize);
    void ReleaseCached(Pool* pool);

    void* AllocateFromPools(PoolList& list, size_t size, size_t roundedSize, size_t alignment);
    void* AllocateFromPool(Pool* pool, size_t roundedSize, size_t alignment);
    Pool* CreatePool(PoolList& list, size_t size);
    void DestroyPool(PoolList& list, Pool* pool);
    void* AllocateDirect(size_t size, size_t alignment);
    static void* TakeDirectSystemBlock(size_t systemSize, size_t size);
    Pool* FindPool(const void* p, PoolList** owner = nullptr) const;
    DirectBlock* FindDirectBlock(const void* p, DirectBlock** previous) const;
    static void LinkFront(PoolList& list, Pool* pool);
    static void Unlink(PoolList& list, Pool* pool);

    size_t m_SplitThreshold;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable HeapLock m_Lock;
    bool m_ThreadSafe;
    uint32_t m_PoolSize;
    DirectBlock* m_DirectBlocks = nullptr;
    CacheBin m_Cache[kCacheBinCount] = {};
};
