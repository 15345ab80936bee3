#pragma once

#include <cstddef>
#include <cstdint>

// A few recently freed small system blocks kept by each thread, so that the heaps built on the C
// library heap hand a freed block straight to the thread's next request of its size class without a
// trip through the C library. Blocks are plain C library blocks: any thread may keep or free any of
// them. A thread's blocks go back to the C library when it ends.
//
// Blocks sit in classes of 16 bytes; a block in class c holds at least 16 * c bytes. The cache never
// holds more than kMaxBytes per thread.
class ThreadBlockCache
{
public:
    static constexpr size_t kLargestBlock = 1024;
    static constexpr size_t kMaxBlocksPerClass = 16;
    static constexpr size_t kMaxBytes = 64 * 1024;

    // A system block of at least `bytes`; `allocatedBytes` receives what the caller may later pass to
    // Free (the class size for small blocks). Null when the system refuses.
    static inline void* Allocate(size_t bytes, size_t* allocatedBytes);
    // Keeps the block for the thread's next request when there is room, else frees it.
    static inline void Free(void* block, size_t allocatedBytes);

    struct Bin
    {
        void* head;
        uint32_t count;
    };
    struct PerThread
    {
        Bin bins[kLargestBlock / 16 + 1];
        size_t bytes;
        // 0 until first used, 1 while in use, 2 once the thread's exit emptied it.
        int state;
    };

private:
    static void* AllocateSlow(size_t bytes, size_t* allocatedBytes);
    static void FreeSlow(void* block, size_t allocatedBytes);
    static void* Next(void* block) { return *static_cast<void**>(block); }
};

extern constinit thread_local ThreadBlockCache::PerThread t_ThreadBlockCache;

inline void* ThreadBlockCache::Allocate(size_t bytes, size_t* allocatedBytes)
{
    PerThread& cache = t_ThreadBlockCache;
    const size_t cls = (bytes + 15) >> 4;
    if (__builtin_expect(bytes > kLargestBlock || cache.bins[cls].head == nullptr, 0))
        return AllocateSlow(bytes, allocatedBytes);
    Bin& bin = cache.bins[cls];
    void* block = bin.head;
    bin.head = Next(block);
    bin.count--;
    cache.bytes -= cls << 4;
    *allocatedBytes = cls << 4;
    return block;
}

inline void ThreadBlockCache::Free(void* block, size_t allocatedBytes)
{
    PerThread& cache = t_ThreadBlockCache;
    const size_t cls = allocatedBytes >> 4;
    if (__builtin_expect(allocatedBytes > kLargestBlock || cache.state != 1 ||
                             cache.bins[cls].count >= kMaxBlocksPerClass || cache.bytes + (cls << 4) > kMaxBytes,
                         0))
    {
        FreeSlow(block, allocatedBytes);
        return;
    }
    Bin& bin = cache.bins[cls];
    *static_cast<void**>(block) = bin.head;
    bin.head = block;
    bin.count++;
    cache.bytes += cls << 4;
}
