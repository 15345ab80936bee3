/*
 * Wraps GL buffer objects and recycles them through a pool keyed by usage and size.
 * AcquireDataBuffer hands a buffer out, its user stamps it with MarkUsed, and ReleaseDataBuffer
 * puts it on a free list or, while the GPU may still read it, on the pending list. EndPoolFrame,
 * called once per frame, advances the frame counters those stamps are compared with, moves
 * finished buffers to the free lists and periodically destroys idle ones. The GL work goes through
 * the current call layer, so one must be set.
 */
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include <algorithm>

namespace
{
DataBufferPoolGLES* s_Pool = nullptr;

// Indexed by DataBufferUsageGLES, so the order must follow that enum.
const uint32_t kUsageHints[kDataBufferUsageCount] = {
    GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STREAM_DRAW,  GL_STATIC_COPY,  GL_STATIC_DRAW, GL_DYNAMIC_DRAW,
    GL_STREAM_DRAW, GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW,
};

// Idle buffers are scored every tenth frame; a score of 59 destroys one.
const uint32_t kPurgeInterval = 10;
const float kPurgeScore = 59.0f;
// Adds about one point per 6000 bytes, capped at 50: a 60,000 byte buffer gains about 10 and goes
// after some 49 idle frames, while one above 300,000 bytes gains 50 and goes after about 9.
const float kPurgeScorePerByte = 0.000166666665f;
const float kPurgeMaxSizeScore = 50.0f;

bool IsValidUsage(int usage)
{
    return usage >= 0 && usage < kDataBufferUsageCount;
}

// The copy-write slot is not used for drawing, so data operations through it leave the vertex and
// index bindings alone.
BufferSlotGLES CopySlot(const GraphicsCaps& caps)
{
    return caps.gles.hasCopyBuffer ? kBufferSlotCopyWrite : kBufferSlotArray;
}

CallLayerGLES& Layer()
{
    return *GetCurrentCallLayer();
}
} // namespace

DataBufferGLES::DataBufferGLES(DataBufferPoolGLES& pool, size_t size, int usage)
    : m_Pool(pool), m_Size(size), m_Usage(usage), m_Hint(GL_DYNAMIC_DRAW)
{
    if (IsValidUsage(usage))
        m_Hint = kUsageHints[usage];
    else
        ConsolePrintf("ERROR: Invalid DataBufferGLES usage: %d", usage);
}

BufferSlotGLES DataBufferGLES::GetSlot() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    switch (m_Usage)
    {
    case kDataBufferVertexStatic:
    case kDataBufferVertexDynamic:
    case kDataBufferVertexStream:
        return caps.gles.isMali ? kBufferSlotArray : CopySlot(caps);
    case kDataBufferIndexStatic:
    case kDataBufferIndexDynamic:
    case kDataBufferIndexStream:
        if (caps.gles.isMali)
            return kBufferSlotElementArray;
        return caps.gles.hasCopyBuffer ? kBufferSlotCopyWrite : kBufferSlotElementArray;
    default:
        // Invalid usages have no slot of their own; they take the general one.
        return CopySlot(caps);
    }
}

// An existing name is kept and only its storage is replaced. The pool files a buffer under its
// size, so the size may change only while the buffer is out of the free lists.
void DataBufferGLES::AllocateStorage(size_t size, const void* data)
{
    if (m_Name == 0)
        m_Name = CreateBufferObject(Layer(), GetSlot(), size, data, m_Hint);
    else
        BufferData(Layer(), m_Name, GetSlot(), size, data, m_Hint);
    m_Size = size;
    m_AllocationFrame = m_Pool.GetCurrentFrame();
    m_StorageAllocated = true;
}

void DataBufferGLES::EnsureStorage(size_t size)
{
    if (!m_StorageAllocated || m_Size < size)
        AllocateStorage(size, nullptr);
}

void DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    if (!m_StorageAllocated)
    {
        // A first upload covering the whole buffer creates storage and contents in one step. A
        // partial one, such as 64 bytes into a 256 byte buffer, needs the full storage made first
        // because a sub-range write cannot create it.
        if (offset == 0 && size == m_Size)
        {
            AllocateStorage(size, data);
            return;
        }
        AllocateStorage(m_Size, nullptr);
    }
    if (data != nullptr)
        BufferSubData(Layer(), m_Name, GetSlot(), offset, size, data);
    m_WriteFrame = m_Pool.GetCurrentFrame();
}

void* DataBufferGLES::Map(size_t offset, size_t length, uint32_t access)
{
    if (!m_StorageAllocated)
        AllocateStorage(m_Size, nullptr);
    void* data = MapBufferRange(Layer(), m_Name, GetSlot(), offset, length, access);
    // Read and write together count as a write, so Unmap skips the write stamp just for pure
    // reads.
    m_MappedReadOnly = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return data;
}

void DataBufferGLES::FlushMapped(size_t offset, size_t length)
{
    if (GetGraphicsCaps().gles.hasMapBufferRange)
        FlushMappedBufferRange(Layer(), m_Name, GetSlot(), offset, length);
}

void DataBufferGLES::Unmap()
{
    UnmapBuffer(Layer(), m_Name, GetSlot());
    if (!m_MappedReadOnly)
        m_WriteFrame = m_Pool.GetCurrentFrame();
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset,
                              size_t size)
{
    if (!m_StorageAllocated)
        AllocateStorage(m_Size, nullptr);
    CopyBufferSubData(Layer(), source.m_Name, m_Name, sourceOffset, destinationOffset, size);
    m_WriteFrame = m_Pool.GetCurrentFrame();
}

void DataBufferGLES::MarkWritten()
{
    m_WriteFrame = m_Pool.GetCurrentFrame();
}

void DataBufferGLES::MarkUsed()
{
    m_LastUseFrame = m_Pool.GetCurrentFrame();
}

void DataBufferGLES::DestroyGLBuffer()
{
    if (m_Name != 0)
        DeleteBufferObject(Layer(), m_Name);
}

DataBufferPoolGLES::DataBufferPoolGLES() = default;

DataBufferPoolGLES::~DataBufferPoolGLES()
{
    ClearPool();
}

// In flight means used after the last completed frame. The counters start at 4 and 0, so without
// sync objects a buffer used in frame 4 becomes free at the fourth EndPoolFrame, when the
// completed frame reaches 4. A buffer never marked used has stamp 0 and does not count as in
// flight.
bool DataBufferPoolGLES::IsInFlight(const DataBufferGLES& buffer) const
{
    const uint32_t used = buffer.GetLastUseFrame();
    return used <= m_CurrentFrame && used > m_LastCompletedFrame;
}

size_t DataBufferPoolGLES::GetFreeCount(int usage) const
{
    return IsValidUsage(usage) ? m_Free[usage].size() : 0;
}

DataBufferGLES* DataBufferPoolGLES::AcquireDataBuffer(size_t size, int usage, bool clear)
{
    const size_t minimum = static_cast<size_t>(std::max(GetGraphicsCaps().gles.minBufferSize, 0));
    const bool exact = usage == kDataBufferCompute;
    if (IsValidUsage(usage))
    {
        FreeMap& free = m_Free[usage];
        const FreeMap::iterator found = free.lower_bound(size);
        // Up to half as much again is accepted: a request for 1000 bytes takes a free buffer of
        // 1000 to 1500. The minimum widens this for small requests, so that buffers rounded up to
        // it below can be reused; compute buffers must match exactly.
        const size_t limit = exact ? size : std::max(size * 3 / 2, minimum);
        if (found != free.end() && found->first <= limit)
        {
            DataBufferGLES* buffer = found->second;
            free.erase(found);
            if (clear)
            {
                // A buffer that never had storage has nothing to map: it gets its storage first.
                buffer->EnsureStorage(buffer->GetSize());
                ZeroBuffer(*GetCurrentCallLayer(), buffer->GetName(), buffer->GetSlot(), 0, size);
            }
            return buffer;
        }
    }
    DataBufferGLES* buffer =
        PLIMO_NEW(DataBufferGLES, kMemGfxDevice)(*this, exact ? size : std::max(size, minimum), usage);
    if (clear)
    {
        buffer->AllocateStorage(buffer->GetSize(), nullptr);
        ZeroBuffer(*GetCurrentCallLayer(), buffer->GetName(), buffer->GetSlot(), 0, buffer->GetSize());
    }
    return buffer;
}

void DataBufferPoolGLES::AddFree(DataBufferGLES* buffer)
{
    if (IsValidUsage(buffer->GetUsage()))
        m_Free[buffer->GetUsage()].insert({buffer->GetSize(), buffer});
    else
        DestroyBuffer(buffer);
}

void DataBufferPoolGLES::ReleaseDataBuffer(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    if (IsInFlight(*buffer))
        m_Pending.push_back(buffer);
    else
        AddFree(buffer);
}

void DataBufferPoolGLES::DestroyBuffer(DataBufferGLES* buffer)
{
    buffer->DestroyGLBuffer();
    PLIMO_DELETE(buffer, kMemGfxDevice);
}

void DataBufferPoolGLES::EndPoolFrame(bool useSyncObjects)
{
    if (useSyncObjects)
    {
        EntryPointsGLES& gl = GetCurrentCallLayer()->GL();
        // Fences are in frame order, so polling stops at the first unsignalled one. The zero
        // timeout keeps this from stalling the CPU.
        while (!m_Fences.empty() && gl.glClientWaitSync(m_Fences.front().sync, 0, 0) == GL_ALREADY_SIGNALED)
        {
            m_LastCompletedFrame = m_Fences.front().frame;
            gl.glDeleteSync(m_Fences.front().sync);
            m_Fences.pop_front();
        }
        // Placed before the frame counter moves on, so the fence stands for the frame being
        // closed.
        m_Fences.push_back({gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
    }
    else
        ++m_LastCompletedFrame;
    ++m_CurrentFrame;

    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (IsInFlight(*buffer))
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved buffer is examined next.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
        AddFree(buffer);
    }

    if (m_CurrentFrame % kPurgeInterval == 0)
        PurgeIdleBuffers();
}

void DataBufferPoolGLES::PurgeIdleBuffers()
{
    for (FreeMap& free : m_Free)
    {
        for (FreeMap::iterator it = free.begin(); it != free.end();)
        {
            DataBufferGLES* buffer = it->second;
            const float idle = static_cast<float>(m_CurrentFrame - buffer->GetLastUseFrame());
            const float score =
                idle + std::min(static_cast<float>(buffer->GetSize()) * kPurgeScorePerByte, kPurgeMaxSizeScore);
            if (score >= kPurgeScore && !IsInFlight(*buffer))
            {
                it = free.erase(it);
                DestroyBuffer(buffer);
            }
            else
                ++it;
        }
    }
}

void DataBufferPoolGLES::ClearPool()
{
    for (DataBufferGLES* buffer : m_Pending)
        DestroyBuffer(buffer);
    m_Pending.clear();
    for (FreeMap& free : m_Free)
    {
        for (const auto& entry : free)
            DestroyBuffer(entry.second);
        free.clear();
    }
}

DataBufferPoolGLES& GetDataBufferPool()
{
    if (s_Pool == nullptr)
        s_Pool = PLIMO_NEW(DataBufferPoolGLES, kMemGfxDevice)();
    return *s_Pool;
}

// Buffers still handed out hold a reference to the pool, so they must be done with before this.
void DestroyDataBufferPool()
{
    if (s_Pool == nullptr)
        return;
    PLIMO_DELETE(s_Pool, kMemGfxDevice);
    s_Pool = nullptr;
}
