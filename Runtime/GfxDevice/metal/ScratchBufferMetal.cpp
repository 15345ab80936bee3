/*
 * Hands out short-lived GPU-visible memory by bumping an offset through large shared buffers. A
 * request that misses the calling thread's reserved range lands in AllocateSlow, which either
 * reserves a new range or carves the request straight from the current chunk under the lock.
 * NewChunk replaces a chunk that is too full or belongs to an earlier frame, queueing it until the
 * completed-frame counter lets it be reused. OnFrame acts once per new frame: it measures how many
 * chunks a frame takes and from time to time trims the queue.
 */
#include "Runtime/GfxDevice/metal/ScratchBufferMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sched.h>

namespace
{
double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    // Stopping at the top bit keeps the shift from reaching zero, which would loop for ever; 70000
    // gives 131072.
    while (result < value && result != 0x80000000u)
        result <<= 1;
    return result;
}

// A chunk may be rewritten once its frame is older than the completed one.
bool IsIdle(const MetalScratchChunk& chunk)
{
    // The comparison is strict: with frame 41 completed, a chunk of frame 40 is idle but one of
    // frame 41 still waits.
    return chunk.frame < GetMetalLastCompletedFrame();
}

// Starts at 1 because an unused thread range carries pool id 0 and must match no pool. Ids are not
// reused, so a range left over from a destroyed pool cannot match a later one at the same address.
std::atomic<uint64_t> s_NextPoolId{1};

inline uint32_t AlignUp(uint32_t used, uint32_t alignment)
{
    return MetalScratchAlignUp(used, alignment);
}

inline void FillAllocation(MetalScratchAllocation* allocation, mtl::Buffer* buffer, uint8_t* contents,
                           uint32_t offset, uint32_t size, uint32_t frame)
{
    if (allocation == nullptr)
        return;
    allocation->buffer = buffer;
    allocation->contents = contents;
    allocation->offset = offset;
    allocation->size = size;
    allocation->frame = frame;
}

// The lock is not recursive, so NewChunk and MakeBuffer, which run while AllocateLocked holds it,
// must not take it again.
class ScopedLock
{
public:
    explicit ScopedLock(MetalScratchLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~ScopedLock() { m_Lock.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    MetalScratchLock& m_Lock;
};
} // namespace

constinit thread_local MetalScratchThreadRange t_MetalScratchRange;

void MetalScratchLock::Yield()
{
    sched_yield();
}

void FreeScratchChunk(MetalScratchChunk* chunk)
{
    mtl::Release(chunk->buffer);
    PLIMO_DELETE(chunk, kMemGfxDevice);
}

void ReleaseRetiredChunks(MetalChunkQueue& queue, bool force)
{
    if (!force && GetMetalFrameCounter() % 10 != 0)
        return;
    for (auto it = queue.begin(); it != queue.end();)
    {
        if (force || IsIdle(**it))
        {
            FreeScratchChunk(*it);
            it = queue.erase(it);
        }
        else
            ++it;
    }
}

MetalScratchBuffer::MetalScratchBuffer(mtl::Device* device, int32_t ownerId, uint32_t defaultChunkSize,
                                       uint32_t maxQueued, uint32_t minKept)
    : m_Device(device), m_OwnerId(ownerId), m_DefaultChunkSize(defaultChunkSize), m_MaxQueued(maxQueued),
      m_MinKept(minKept), m_TrimLimit(maxQueued), m_Clock(&SteadySeconds),
      m_Id(s_NextPoolId.fetch_add(1, std::memory_order_relaxed))
{
    m_WindowStart = m_Clock();
}

MetalScratchBuffer::~MetalScratchBuffer()
{
    for (MetalScratchChunk* chunk : m_Queue)
        FreeScratchChunk(chunk);
    if (m_Current != nullptr)
        FreeScratchChunk(m_Current);
}

void MetalScratchBuffer::Reset(MetalChunkQueue& retired)
{
    ScopedLock lock(m_Lock);
    // Moved on under the lock, so that thread ranges cut from the chunks freed here fail the epoch
    // test in Allocate.
    m_Epoch.fetch_add(1, std::memory_order_relaxed);
    for (MetalScratchChunk* chunk : m_Queue)
        FreeScratchChunk(chunk);
    m_Queue.clear();
    if (m_Current != nullptr)
    {
        if (IsIdle(*m_Current))
            FreeScratchChunk(m_Current);
        else
            retired.push_back(m_Current);
        m_Current = nullptr;
    }
}

void MetalScratchBuffer::MakeBuffer(MetalScratchChunk& chunk, uint32_t size)
{
    const uint32_t length = size <= m_DefaultChunkSize ? m_DefaultChunkSize : NextPowerOfTwo(size);
    mtl::Release(chunk.buffer);
    chunk.buffer = m_Device->newBufferWithLength(length, 0);
    // A failed creation leaves length 0, so for any nonzero size the second size test in
    // AllocateLocked returns null instead of a pointer.
    chunk.length = chunk.buffer != nullptr ? length : 0;
    chunk.contents = chunk.buffer != nullptr ? static_cast<uint8_t*>(chunk.buffer->contents()) : nullptr;
    if (chunk.buffer != nullptr)
    {
        char label[64];
        std::snprintf(label, sizeof(label), "ScratchBuffer%d_%i", m_OwnerId, ++m_BufferCounter);
        chunk.buffer->setLabel(label);
    }
}

void MetalScratchBuffer::NewChunk(uint32_t size)
{
    if (m_Current != nullptr)
    {
        if (!m_NoCommit)
            m_Current->committed = m_Current->used;
        m_Queue.push_back(m_Current);
        m_Current = nullptr;
    }
    // Counted after the outgoing chunk has joined the queue. Chunks are queued in frame order, so
    // the front is the likeliest to be idle. While no target is known, or once the queue has
    // reached it, the front is tried for reuse; below the target the pool grows instead, up to
    // m_MaxQueued.
    const size_t queued = m_Queue.size();
    MetalScratchChunk* removed = nullptr;
    if (queued != 0 && (m_TargetCount == 0 || queued >= m_TargetCount))
    {
        MetalScratchChunk* front = m_Queue.front();
        if (IsIdle(*front))
        {
            m_Queue.pop_front();
            front->committed = front->used = 0;
            if (front->length >= size)
                m_Current = front;
            else
                removed = front;
        }
    }
    if (m_Current == nullptr)
    {
        if (queued < m_MaxQueued)
        {
            // A recycled chunk too small for this request is given a buffer of the needed size, not lost.
            MetalScratchChunk* chunk = removed;
            if (chunk == nullptr)
            {
                chunk = PLIMO_NEW(MetalScratchChunk, kMemGfxDevice)();
                *chunk = MetalScratchChunk{m_OwnerId, nullptr, 0, 0, 0, 0, nullptr};
            }
            MakeBuffer(*chunk, size);
            m_Current = chunk;
        }
        else
        {
            MetalScratchChunk* chunk = removed;
            if (chunk == nullptr)
            {
                chunk = m_Queue.front();
                m_Queue.pop_front();
            }
            // It may still be in flight: a new buffer keeps what the GPU reads untouched.
            MakeBuffer(*chunk, size);
            m_Current = chunk;
        }
    }
    m_Current->committed = m_Current->used = 0;
    m_Current->frame = static_cast<int32_t>(GetMetalFrameCounter());
    ++m_FrameTakes;
}

uint8_t* MetalScratchBuffer::AllocateSlow(uint32_t size, MetalScratchAllocation* allocation, uint32_t alignment)
{
    // The request and its worst alignment gap may take at most a quarter of a 16384-byte range,
    // 4096 bytes, which leaves room for more requests. The sum is 64-bit so that a huge size
    // cannot wrap into passing.
    if (m_DefaultChunkSize >= kThreadRangeMinChunk && uint64_t(size) + alignment <= kThreadRangeBytes / 4)
        return AllocateFromThreadRange(size, allocation, alignment);
    return AllocateLocked(size, allocation, alignment);
}

uint8_t* MetalScratchBuffer::AllocateFromThreadRange(uint32_t size, MetalScratchAllocation* allocation,
                                                     uint32_t alignment)
{
    // A new range for this thread from the current chunk, aligned for any request it will serve.
    MetalScratchAllocation reserved;
    MetalScratchThreadRange& range = t_MetalScratchRange;
    if (AllocateLocked(kThreadRangeBytes, &reserved, 256, &range.epoch) == nullptr)
        return nullptr;
    range.poolId = m_Id;
    range.frame = int32_t(reserved.frame);
    range.buffer = reserved.buffer;
    range.contents = reserved.contents;
    range.end = reserved.offset + kThreadRangeBytes;
    // The reservation is aligned to 256, so a stricter or odd alignment is applied again here; the
    // limit in AllocateSlow guarantees that the request still fits.
    const uint32_t offset = AlignUp(reserved.offset, alignment);
    range.next = offset + size;
    FillAllocation(allocation, range.buffer, range.contents, offset, size, reserved.frame);
    return range.contents + offset;
}

uint8_t* MetalScratchBuffer::AllocateLocked(uint32_t size, MetalScratchAllocation* allocation, uint32_t alignment,
                                            uint32_t* epoch)
{
    ScopedLock lock(m_Lock);
    // Read in the same locked section as the reservation: a Reset that comes later moves the epoch
    // and so invalidates the range.
    if (epoch != nullptr)
        *epoch = m_Epoch.load(std::memory_order_relaxed);
    uint32_t offset = m_Current != nullptr ? AlignUp(m_Current->used, alignment) : 0;
    // A chunk left from an earlier frame is replaced even when it has room, because idleness is
    // judged by one frame number for the whole chunk.
    if (m_Current == nullptr || m_Current->frame != static_cast<int32_t>(GetMetalFrameCounter()) ||
        uint64_t(m_Current->length) < uint64_t(offset) + size)
    {
        NewChunk(size);
        offset = AlignUp(m_Current->used, alignment);
    }
    if (uint64_t(m_Current->length) < uint64_t(offset) + size)
        return nullptr;
    FillAllocation(allocation, m_Current->buffer, m_Current->contents, offset, size, GetMetalFrameCounter());
    m_Current->used = offset + size;
    return m_Current->contents + offset;
}

void MetalScratchBuffer::Commit()
{
    ScopedLock lock(m_Lock);
    if (m_Current != nullptr)
        m_Current->committed = m_Current->used;
}

void MetalScratchBuffer::OnFrame()
{
    const int32_t frame = static_cast<int32_t>(GetMetalFrameCounter());
    if (frame == m_LastFrameSeen)
        return;
    m_LastFrameSeen = frame;
    const double now = m_Clock();
    if (now - m_WindowStart >= 10.0)
    {
        m_WindowStart = now;
        m_WindowTakes = 0;
        m_WindowFrames = 0;
    }
    // Frames that took no chunk are left out of the average. Six takes over four counted frames
    // average 1.5, and the target becomes 4 after 4.5 is truncated.
    if (m_FrameTakes != 0)
    {
        ++m_WindowFrames;
        m_WindowTakes += m_FrameTakes;
        m_FrameTakes = 0;
        m_AverageTakes = float(m_WindowTakes) / float(m_WindowFrames);
        m_TargetCount = static_cast<uint32_t>(3.0f * m_AverageTakes);
    }
    if (++m_TrimCalls % 60 != 0)
        return;
    uint32_t idle = 0;
    for (const MetalScratchChunk* chunk : m_Queue)
        if (IsIdle(*chunk))
            ++idle;
    idle = std::min(idle, m_TrimLimit);
    if (idle > 1)
    {
        ScopedLock lock(m_Lock);
        // Trimming is gradual: of 10 idle chunks, (10 - 1) / 3 = 3 are freed, and of 2 just one.
        // The loop stops early once the queue is down to the target or to m_MinKept.
        uint32_t toFree = std::max<uint32_t>(1, (idle - 1) / 3);
        for (auto it = m_Queue.begin(); it != m_Queue.end() && toFree > 0;)
        {
            if ((m_TargetCount != 0 && m_Queue.size() <= m_TargetCount) || m_Queue.size() <= m_MinKept)
                break;
            if (!IsIdle(**it))
            {
                ++it;
                continue;
            }
            FreeScratchChunk(*it);
            it = m_Queue.erase(it);
            --toFree;
        }
    }
    m_TrimLimit = m_MaxQueued;
    m_TrimCalls = 0;
}
