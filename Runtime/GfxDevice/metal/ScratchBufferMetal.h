#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"

#include <atomic>

#include <cstdint>
#include <deque>

namespace mtl
{
class Buffer;
class Device;
} // namespace mtl

// One large shared Metal buffer of a scratch pool, sub-allocated linearly within a frame.
struct MetalScratchChunk
{
    int32_t ownerId;
    mtl::Buffer* buffer;
    int32_t frame;
    uint32_t committed;
    uint32_t used;
    uint32_t length;
    uint8_t* contents;
};

// What an allocation hands out: the buffer (retained by the record's holder), its CPU contents and where
// in it the allocation lies.
struct MetalScratchAllocation
{
    mtl::Buffer* buffer = nullptr;
    uint8_t* contents = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t frame = 0;
};

typedef std::deque<MetalScratchChunk*, stl_allocator<MetalScratchChunk*, kMemGfxDevice>> MetalChunkQueue;

// Frees chunks of a queue: all when forced, else, on every tenth frame, those whose frame has completed.
void ReleaseRetiredChunks(MetalChunkQueue& queue, bool force);

// The pool's lock: held for a bump of a few fields, so a spin costs less than a system mutex.
class MetalScratchLock
{
public:
    void Lock()
    {
        while (m_Held.exchange(true, std::memory_order_acquire))
            while (m_Held.load(std::memory_order_relaxed))
                Yield();
    }
    void Unlock() { m_Held.store(false, std::memory_order_release); }

private:
    static void Yield();
    std::atomic<bool> m_Held{false};
};

inline uint32_t MetalScratchAlignUp(uint32_t used, uint32_t alignment)
{
    if (alignment <= 1)
        return used;
    if ((alignment & (alignment - 1)) == 0)
        return (used + alignment - 1) & ~(alignment - 1);
    return (used + alignment - 1) / alignment * alignment;
}

// The range of one pool's current chunk that a thread may bump through without the pool's lock. It stays
// that thread's alone: the chunk counts it as used, and it is recycled only after its frame completed.
struct MetalScratchThreadRange
{
    uint64_t poolId = 0;
    uint32_t epoch = 0;
    int32_t frame = -1;
    mtl::Buffer* buffer = nullptr;
    uint8_t* contents = nullptr;
    uint32_t next = 0;
    uint32_t end = 0;
};
extern constinit thread_local MetalScratchThreadRange t_MetalScratchRange;

// Per-frame GPU memory: chunks are taken for a frame, queued while the GPU may read them, and reused once
// their frame has completed; statistics over ten-second windows trim the queue.
class MetalScratchBuffer
{
public:
    typedef double (*ClockFunc)();

    MetalScratchBuffer(mtl::Device* device, int32_t ownerId, uint32_t defaultChunkSize, uint32_t maxQueued,
                       uint32_t minKept);
    virtual ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // Thread-safe. Null only when the platform could not make a buffer of the size. Small requests on pools
    // of large chunks are served from a range of the current chunk reserved for the calling thread, so the
    // lock is taken once per range rather than once per allocation.
    uint8_t* Allocate(uint32_t size, MetalScratchAllocation* allocation, uint32_t alignment)
    {
        MetalScratchThreadRange& range = t_MetalScratchRange;
        if (range.poolId == m_Id)
        {
            const uint32_t frame = GetMetalFrameCounter();
            const uint32_t offset = MetalScratchAlignUp(range.next, alignment);
            if (range.frame == int32_t(frame) && uint64_t(offset) + size <= range.end &&
                range.epoch == m_Epoch.load(std::memory_order_relaxed))
            {
                range.next = offset + size;
                if (allocation != nullptr)
                    *allocation = MetalScratchAllocation{range.buffer, range.contents, offset, size, frame};
                return range.contents + offset;
            }
        }
        return AllocateSlow(size, allocation, alignment);
    }
    void OnFrame();
    void Commit();
    // Frees the queue; a current chunk still in flight goes to retired instead.
    void Reset(MetalChunkQueue& retired);

    // Tests drive the window with their own clock.
    void SetClock(ClockFunc clock)
    {
        m_Clock = clock;
        m_WindowStart = clock();
    }
    size_t GetQueuedCount() const { return m_Queue.size(); }
    const MetalScratchChunk* GetCurrentChunk() const { return m_Current; }
    const MetalScratchChunk* GetQueuedChunk(size_t index) const { return m_Queue[index]; }
    uint32_t GetTargetCount() const { return m_TargetCount; }

private:
    enum
    {
        // Ranges reserved per thread; only pools whose chunks hold many of them use ranges.
        kThreadRangeBytes = 16384,
        kThreadRangeMinChunk = 0x10000,
    };
    // epoch: the pool's epoch read under the lock, for a thread's new range.
    uint8_t* AllocateLocked(uint32_t size, MetalScratchAllocation* allocation, uint32_t alignment,
                            uint32_t* epoch = nullptr);
    uint8_t* AllocateSlow(uint32_t size, MetalScratchAllocation* allocation, uint32_t alignment);
    uint8_t* AllocateFromThreadRange(uint32_t size, MetalScratchAllocation* allocation, uint32_t alignment);
    void NewChunk(uint32_t size);
    void MakeBuffer(MetalScratchChunk& chunk, uint32_t size);

    mtl::Device* m_Device;
    int32_t m_OwnerId;
    int32_t m_BufferCounter = -1;
    int32_t m_LastFrameSeen = -1;
    uint32_t m_DefaultChunkSize;
    uint32_t m_MaxQueued;
    uint32_t m_MinKept;
    uint32_t m_TargetCount = 0;
    bool m_NoCommit = false;
    uint32_t m_WindowTakes = 0;
    uint32_t m_WindowFrames = 0;
    uint32_t m_FrameTakes = 0;
    float m_AverageTakes = 0.0f;
    double m_WindowStart;
    uint32_t m_TrimLimit;
    uint32_t m_TrimCalls = 0;
    MetalScratchChunk* m_Current = nullptr;
    MetalChunkQueue m_Queue;
    MetalScratchLock m_Lock;
    ClockFunc m_Clock;
    // Names the pool in threads' reserved ranges; a reset moves the epoch on, which drops them all.
    uint64_t m_Id;
    std::atomic<uint32_t> m_Epoch{0};
};

void FreeScratchChunk(MetalScratchChunk* chunk);
