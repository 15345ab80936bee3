/*
 * Turns chunk calls on the main thread into stream commands. BeginChunk hands out pointers into
 * staging memory, EndChunk writes the filled part into the client's command stream and frees the
 * staging, and SubmitChunk queues a draw that names the chunk by its handle. Stride, topology and
 * staging sit in members between the calls, so one chunk must be ended before the next begins. A
 * client that is not serializing has each call forwarded to the real device instead.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client), m_VertexStaging(kMemTempAlloc), m_IndexStaging(kMemTempAlloc)
{
    // Handles are stamped with the main thread's frame, whichever thread made the buffer.
    m_UsesThreadedCounters = false;
}

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    FreeStaging();
}

DynamicVBO* ThreadedDynamicVBO::DirectVBO() const
{
    // Null has two causes, a serializing client or no real device yet, so callers test the result
    // before using it.
    if (m_Client.IsSerializing())
        return nullptr;
    GfxDevice* real = m_Client.GetRealDevice();
    return real != nullptr ? &real->GetDynamicVBO() : nullptr;
}

void ThreadedDynamicVBO::FreeStaging()
{
    m_VertexStaging.clear_dealloc();
    m_IndexStaging.clear_dealloc();
}

bool ThreadedDynamicVBO::BeginChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                    GfxPrimitiveType topology, DynamicVBOChunkHandle* handle)
{
    if (!m_Client.IsSerializing())
    {
        DynamicVBO* direct = DirectVBO();
        return direct != nullptr && direct->BeginChunk(stride, vertexCount, indexCount, topology, handle);
    }
    // EndChunk is given just the handle and the counts, so stride and topology are kept here for
    // its payload.
    m_Stride = stride;
    m_Topology = static_cast<uint32_t>(topology);
    *handle = NewChunkHandle();
    bool ok = true;
    if (vertexCount != 0)
    {
        // Widened before multiplying: a stride of 32 with 200,000,000 vertices is 6.4 billion
        // bytes, more than 32 bits hold.
        ok = m_VertexStaging.resize_uninitialized(size_t(stride) * vertexCount);
        handle->vertexData = ok ? m_VertexStaging.data() : nullptr;
    }
    if (ok && indexCount != 0)
    {
        ok = m_IndexStaging.resize_uninitialized(indexCount);
        handle->indexData = ok ? m_IndexStaging.data() : nullptr;
    }
    if (!ok)
    {
        // If either array fails both are dropped, so a failed call leaves no half-made chunk and
        // no pointer into freed memory.
        FreeStaging();
        handle->vertexData = nullptr;
        handle->indexData = nullptr;
    }
    m_ChunkLocked = ok;
    m_LastRequestSucceeded = ok;
    return ok;
}

void ThreadedDynamicVBO::EndChunk(const DynamicVBOChunkHandle& handle, uint32_t vertexCount,
                                  uint32_t indexCount)
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* direct = DirectVBO())
            direct->EndChunk(handle, vertexCount, indexCount);
        return;
    }
    m_ActualVertices = vertexCount;
    m_ActualIndices = indexCount;
    m_ChunkLocked = false;
    // The written counts may be lower than those reserved: 100 vertices of stride 24 reserve 2400
    // bytes, and ending with 60 needs 1440, which passes the test below.
    const size_t vertexBytes = size_t(vertexCount) * m_Stride;
    // A chunk without its vertices, or without the indices it asked for, draws nothing: it is not sent.
    if (vertexCount == 0 || (indexCount == 0 && !m_IndexStaging.empty()) ||
        vertexBytes > m_VertexStaging.size() || indexCount > m_IndexStaging.size())
    {
        FreeStaging();
        return;
    }
    GfxDynamicVBOReleasePayload release{};
    release.stride = m_Stride;
    release.actualVertices = vertexCount;
    release.actualIndices = indexCount;
    release.topology = m_Topology;
    release.chunk = handle;
    GfxCommandWriter out = m_Client.Out();
    GfxCommandWrite::DynamicVBOReleaseChunk(out, release, m_VertexStaging.data(), m_IndexStaging.data());
    out.Submit();
    FreeStaging();
}

void ThreadedDynamicVBO::SubmitChunk(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                                     uint32_t availableChannels, VertexDeclaration* declaration,
                                     const DynamicVBODrawRange* ranges, int rangeCount)
{
    if (!m_Client.IsSerializing())
    {
        // The real VBO knows nothing of threaded handles, so the declaration is resolved here; the
        // queued path sends the handle itself.
        if (DynamicVBO* direct = DirectVBO())
            direct->SubmitChunk(handle, requestedChannels, availableChannels,
                                ResolveThreadedVertexDeclaration(*m_Client.GetRealDevice(), declaration),
                                ranges, rangeCount);
        return;
    }
    m_Client.BeforeDrawCall();
    // After this, null ranges and a zero count go together, and a negative count cannot reach the
    // unsigned payload field.
    if (ranges == nullptr || rangeCount <= 0)
    {
        ranges = nullptr;
        rangeCount = 0;
    }
    // Without ranges the count is that of the last EndChunk, so such a draw must come before
    // another chunk is ended.
    const uint32_t vertexCount = rangeCount != 0 ? ranges[0].vertexCount : m_ActualVertices;
    if (vertexCount == 0)
        return;
    GfxDynamicVBODrawPayload draw{};
    draw.requestedChannels = requestedChannels;
    draw.availableChannels = availableChannels;
    draw.declaration = declaration;
    draw.chunk = handle;
    draw.rangeCount = static_cast<uint32_t>(rangeCount);
    GfxCommandWriter out = m_Client.Out();
    GfxCommandWrite::DynamicVBODrawChunk(out, draw, ranges);
    out.Submit();
}
