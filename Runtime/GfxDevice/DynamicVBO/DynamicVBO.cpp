/*
 * Runs the life of a per-frame geometry chunk and leaves buffer handling to a subclass. BeginChunk
 * stamps a handle, fills its record and reserves memory; EndChunk stores the real counts and turns
 * quads into triangles where needed; SubmitChunk converts the caller's ranges and passes them on.
 * The record found through the handle carries state between these calls, while the quad scratch
 * belongs to the VBO, so a chunk of emulated quads must be ended before the next one begins.
 */
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <atomic>

namespace
{
// Stamps of the threaded counter set carry this bit.
const uint32_t kThreadedStamp = 0x80000000u;
const uint32_t kNoChunk = 0xFFFFFFFFu;
// Up to this many converted ranges stay on the stack.
const int kStackRanges = 62;

// Numbers chunks within a frame. Main and threaded VBOs draw from separate sets, so ids of both
// can start at 0 and the stamp bit tells them apart.
struct FrameCounters
{
    std::atomic<uint32_t> chunkCounter{0};
    uint32_t frameNumber = 0;
};

FrameCounters s_MainCounters;
FrameCounters s_ThreadedCounters;
} // namespace

// The constructing thread, not the one that later calls BeginChunk, picks the counter set.
DynamicVBO::DynamicVBO()
    : m_QuadScratch(kMemTempAlloc), m_LastRequestSucceeded(false),
      m_UsesThreadedCounters(!Thread::CurrentThreadIsMainThread())
{
}

DynamicVBO::~DynamicVBO() = default;

uint32_t DynamicVBO::AdvanceFrame()
{
    s_MainCounters.chunkCounter.store(0, std::memory_order_relaxed);
    return s_MainCounters.frameNumber++;
}

// Given 7, as AdvanceFrame returns when it moves the main set to 8, this puts the threaded set at
// 8 too, which makes handles stamped 7 stale.
void DynamicVBO::StartFrame(uint32_t frame)
{
    s_ThreadedCounters.chunkCounter.store(0, std::memory_order_relaxed);
    s_ThreadedCounters.frameNumber = frame + 1;
}

// The threaded bit is masked off on both sides, so the frame number alone is compared, modulo
// 2^31.
bool DynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& handle) const
{
    const FrameCounters& counters = m_UsesThreadedCounters ? s_ThreadedCounters : s_MainCounters;
    return handle.id != kNoChunk && (handle.stamp & ~kThreadedStamp) == (counters.frameNumber & ~kThreadedStamp);
}

DynamicVBOChunkHandle DynamicVBO::NewChunkHandle()
{
    FrameCounters& counters = m_UsesThreadedCounters ? s_ThreadedCounters : s_MainCounters;
    DynamicVBOChunkHandle handle;
    handle.id = counters.chunkCounter.fetch_add(1, std::memory_order_relaxed);
    handle.stamp = (counters.frameNumber & ~kThreadedStamp) | (m_UsesThreadedCounters ? kThreadedStamp : 0u);
    return handle;
}

void DynamicVBO::CompleteGeometryJobChunk()
{
    if (m_OwnerDevice != nullptr)
        m_OwnerDevice->SyncPendingDynamicVBOJob();
}

bool DynamicVBO::BeginChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                            GfxPrimitiveType topology, DynamicVBOChunkHandle* handle)
{
    CompleteGeometryJobChunk();
    // A handle already stamped this frame keeps its id, so beginning it again overwrites its
    // record.
    if (!IsHandleValid(*handle))
        *handle = NewChunkHandle();
    handle->vertexData = nullptr;
    handle->indexData = nullptr;

    // The record is filled before memory is reserved, since an implementation may read the stride
    // from it.
    if (DynamicVBOChunkRecord* record = LookupChunkRecord(*handle, true))
    {
        *record = DynamicVBOChunkRecord();
        record->hasIndices = indexCount != 0;
        record->stride = stride;
        record->vertexCount = vertexCount;
        record->indexCount = indexCount;
        record->topology = topology;
    }

    bool ok = true;
    bool needIndexMemory = indexCount != 0;
    if (topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
    {
        // The final indices are reserved in EndChunk, when the real corner count is known; until
        // then the caller writes quads here.
        m_QuadScratch.resize_uninitialized(indexCount);
        handle->indexData = indexCount != 0 ? m_QuadScratch.data() : nullptr;
        needIndexMemory = false;
    }
    const size_t vertexBytes = size_t(stride) * vertexCount;
    // A chunk of zero vertex bytes can succeed with a null vertexData.
    if (vertexBytes != 0)
    {
        handle->vertexData = ReserveVertexMemory(vertexBytes, *handle);
        ok = handle->vertexData != nullptr;
    }
    if (ok && needIndexMemory)
    {
        handle->indexData = ReserveIndexMemory(size_t(indexCount) * 2, *handle);
        ok = handle->indexData != nullptr;
    }
    if (!ok)
    {
        // Closes whatever write was opened before the failure; the zero counts set next make
        // SubmitChunk skip the chunk.
        FinishChunkWrite(*handle, 0, 0);
        if (DynamicVBOChunkRecord* record = LookupChunkRecord(*handle, false))
            record->vertexCount = record->indexCount = 0;
        handle->vertexData = nullptr;
        handle->indexData = nullptr;
        m_QuadScratch.clear_dealloc();
    }
    m_LastRequestSucceeded = ok;
    return ok;
}

void DynamicVBO::EndChunk(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    DynamicVBOChunkRecord* record = LookupChunkRecord(handle, false);
    if (record == nullptr)
        return;
    record->vertexCount = vertexCount;
    record->indexCount = indexCount;
    if (record->topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
    {
        const bool indexed = record->hasIndices;
        const uint32_t corners = indexed ? indexCount : vertexCount;
        if (corners != 0)
        {
            // Ten corners make two quads and 12 indices; three corners make none, and the chunk
            // then counts as indexed with nothing to draw.
            const uint32_t triangleIndices = 6 * (corners / 4);
            if (triangleIndices != 0)
            {
                uint16_t* indices =
                    static_cast<uint16_t*>(ReserveIndexMemory(size_t(triangleIndices) * 2, handle));
                // A zero vertex count keeps SubmitChunk from drawing a chunk whose index memory
                // was refused.
                if (indices != nullptr)
                    ConvertQuadsToTriangles(indices, indexed ? m_QuadScratch.data() : nullptr, corners);
                else
                    record->vertexCount = 0;
            }
            record->hasIndices = true;
            record->topology = kPrimitiveTriangles;
            record->indexCount = triangleIndices;
        }
        m_QuadScratch.clear_dealloc();
    }
    FinishChunkWrite(handle, record->vertexCount, record->indexCount);
}

void DynamicVBO::SubmitChunk(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                             uint32_t availableChannels, VertexDeclaration* declaration,
                             const DynamicVBODrawRange* ranges, int rangeCount)
{
    CompleteGeometryJobChunk();
    // A handle kept from an earlier frame is dropped quietly, as its record may by now belong to
    // another chunk.
    if (!IsHandleValid(handle))
        return;
    const DynamicVBOChunkRecord* record = LookupChunkRecord(handle, false);
    if (record == nullptr || (record->hasIndices && record->indexCount == 0) || record->vertexCount == 0)
        return;
    const DynamicVBODrawRange whole = {record->stride, 0, record->vertexCount, 0, record->indexCount};
    if (ranges == nullptr || rangeCount <= 0)
    {
        ranges = &whole;
        rangeCount = 1;
    }

    DrawBuffersRange onStack[kStackRanges];
    DrawBuffersRange* converted = onStack;
    if (rangeCount > kStackRanges)
        converted = static_cast<DrawBuffersRange*>(AllocateWithLabel(
            sizeof(DrawBuffersRange) * size_t(rangeCount), alignof(DrawBuffersRange), kMemTempAlloc,
            kAllocateOptionsNone, __FILE__, __LINE__));
    for (int i = 0; i < rangeCount; ++i)
    {
        DrawBuffersRange& out = converted[i];
        out = DrawBuffersRange();
        out.topology = static_cast<GfxPrimitiveType>(record->topology);
        out.vertexCount = ranges[i].vertexCount;
        if (record->hasIndices)
        {
            out.firstIndexByte = ranges[i].firstIndexByte;
            out.indexCount = ranges[i].indexCount;
            out.baseVertex = ranges[i].baseVertex;
        }
        else
            out.firstVertex = ranges[i].baseVertex;
    }
    // The stride of the first range stands for all of them, as the call takes a single stride.
    SubmitChunkRanges(handle, requestedChannels, availableChannels, declaration, converted, rangeCount,
                      ranges[0].stride);
    if (converted != onStack)
        FreeWithLabel(converted, kMemTempAlloc);
}

// destination must not overlap source: a quad reads four indices and writes six, so the output
// would overtake quads yet to be read.
void ConvertQuadsToTriangles(uint16_t* destination, const uint16_t* source, uint32_t count)
{
    const uint32_t quads = count / 4;
    for (uint32_t q = 0; q < quads; ++q, destination += 6)
    {
        uint16_t a, b, c, d;
        if (source != nullptr)
        {
            a = source[4 * q];
            b = source[4 * q + 1];
            c = source[4 * q + 2];
            d = source[4 * q + 3];
        }
        else
        {
            a = uint16_t(4 * q);
            b = uint16_t(4 * q + 1);
            c = uint16_t(4 * q + 2);
            d = uint16_t(4 * q + 3);
        }
        destination[0] = a;
        destination[1] = b;
        destination[2] = c;
        destination[3] = a;
        destination[4] = c;
        destination[5] = d;
    }
}
