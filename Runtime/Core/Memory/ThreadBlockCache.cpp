/*
 * Takes the slow paths of the per-thread cache: requests its bins cannot serve, and frees it
 * cannot or may not keep. A thread's first small free registers an exit handler, which later walks
 * that thread's bins and returns their blocks to LowLevelAllocator.
 */
#include "Runtime/Core/Memory/ThreadBlockCache.h"

#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <pthread.h>

constinit thread_local ThreadBlockCache::PerThread t_ThreadBlockCache = {};

namespace
{
constexpr int kUnused = 0;
constexpr int kInUse = 1;
constexpr int kEmptiedAtExit = 2;

pthread_key_t s_CacheExitKey;
pthread_once_t s_CacheExitKeyOnce = PTHREAD_ONCE_INIT;

void EmptyAtThreadExit(void*)
{
    ThreadBlockCache::PerThread& cache = t_ThreadBlockCache;
    // Frees made by later exit handlers go straight to the C library.
    cache.state = kEmptiedAtExit;
    for (ThreadBlockCache::Bin& bin : cache.bins)
    {
        while (bin.head != nullptr)
        {
            void* block = bin.head;
            // The link lives in the block's own first bytes, so it is read before the block is
            // freed.
            bin.head = *static_cast<void**>(block);
            LowLevelAllocator::Free(block);
        }
        bin.count = 0;
    }
    cache.bytes = 0;
}

void CreateCacheExitKey()
{
    pthread_key_create(&s_CacheExitKey, &EmptyAtThreadExit);
}
} // namespace

void* ThreadBlockCache::AllocateSlow(size_t bytes, size_t* allocatedBytes)
{
    // Free later files the block by this size: a request of 20 becomes 32, class 2.
    if (bytes <= kLargestBlock)
        bytes = (bytes + 15) & ~size_t(15);
    *allocatedBytes = bytes;
    return LowLevelAllocator::Malloc(bytes);
}

void ThreadBlockCache::FreeSlow(void* block, size_t allocatedBytes)
{
    PerThread& cache = t_ThreadBlockCache;
    if (cache.state == kUnused && allocatedBytes <= kLargestBlock)
    {
        // The thread's first kept block: its exit must hand the blocks back.
        pthread_once(&s_CacheExitKeyOnce, &CreateCacheExitKey);
        if (pthread_setspecific(s_CacheExitKey, &cache) == 0)
        {
            cache.state = kInUse;
            // The state is now in use and the bins are empty, so Free keeps the block without
            // coming back here.
            Free(block, allocatedBytes);
            return;
        }
    }
    LowLevelAllocator::Free(block);
}
