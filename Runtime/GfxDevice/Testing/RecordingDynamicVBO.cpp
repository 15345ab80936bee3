/*
 * Stands in for the GPU-backed buffer by handing out ordinary memory and keeping all that passes
 * through. A chunk is created by LookupChunkRecord, gets its memory from the two reserve calls, is
 * marked by FinishChunkWrite and appears in the draw list through SubmitChunkRanges. Each public
 * or overridden function defined here takes the same recursive mutex, since chunks can be finished
 * on other threads.
 */
#include "Runtime/GfxDevice/Testing/RecordingDynamicVBO.h"

#include <algorithm>

// Takes no lock: callers already hold m_Mutex. The stamp must match too, because ids are used
// again.
RecordingDynamicVBO::Chunk* RecordingDynamicVBO::Find(const DynamicVBOChunkHandle& handle)
{
    for (Chunk& chunk : m_Chunks)
    {
        if (chunk.handle.id == handle.id && chunk.handle.stamp == handle.stamp)
            return &chunk;
    }
    return nullptr;
}

DynamicVBOChunkRecord* RecordingDynamicVBO::LookupChunkRecord(const DynamicVBOChunkHandle& handle,
                                                              bool create)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (Chunk* chunk = Find(handle))
        return &chunk->record;
    if (!create)
        return nullptr;
    // The deque matters here: adding at its end leaves references to existing elements valid, so
    // record pointers handed out earlier survive new chunks.
    m_Chunks.emplace_back();
    m_Chunks.back().handle = handle;
    return &m_Chunks.back().record;
}

void* RecordingDynamicVBO::ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Chunk* chunk = Find(handle);
    if (chunk == nullptr || refuseMemory)
        return nullptr;
    // The non-zero fill lets a test tell bytes that were never written from written zeros.
    // Reserving again replaces the contents and can invalidate the earlier pointer.
    chunk->vertices.assign(bytes, 0xCD);
    return chunk->vertices.data();
}

void* RecordingDynamicVBO::ReserveIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Chunk* chunk = Find(handle);
    if (chunk == nullptr || refuseMemory)
        return nullptr;
    // The size comes in bytes but the storage holds 16-bit indices, so 12 bytes give 6. The
    // refuseMemory flag blocks this request as well.
    chunk->indices.assign(bytes / 2, 0xCDCD);
    return chunk->indices.data();
}

void RecordingDynamicVBO::SubmitChunkRanges(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels,
                                            uint32_t availableChannels, VertexDeclaration* declaration,
                                            DrawBuffersRange* ranges, int rangeCount, uint32_t stride)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The ranges are copied, as the caller's array need not outlive the call; the declaration is
    // kept as a bare pointer. The handle is not looked up, so a draw of an unknown chunk is logged
    // too.
    m_Draws.push_back({handle.id, requestedChannels, availableChannels, declaration,
                       std::vector<DrawBuffersRange>(ranges, ranges + rangeCount), stride});
}

void RecordingDynamicVBO::FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount,
                                           uint32_t indexCount)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    Chunk* chunk = Find(handle);
    if (chunk == nullptr)
        return;
    // Counted rather than flagged, so that a chunk ended twice can be noticed.
    ++chunk->ends;
    chunk->endedVertices = vertexCount;
    chunk->endedIndices = indexCount;
    chunk->endThread = std::this_thread::get_id();
}

std::vector<RecordingDynamicVBO::Draw> RecordingDynamicVBO::Draws() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Draws;
}

RecordingDynamicVBO::Chunk RecordingDynamicVBO::ChunkCopy(uint32_t id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Chunk numbers restart every frame: the latest one is meant.
    for (auto it = m_Chunks.rbegin(); it != m_Chunks.rend(); ++it)
    {
        if (it->handle.id == id)
            return *it;
    }
    // An unknown number gives a default chunk with no bytes and no ends.
    return Chunk();
}

int RecordingDynamicVBO::Ends(uint32_t id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (auto it = m_Chunks.rbegin(); it != m_Chunks.rend(); ++it)
    {
        if (it->handle.id == id)
            return it->ends;
    }
    return 0;
}

size_t RecordingDynamicVBO::ChunkCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Counts chunks of all frames, as none is ever removed from the list.
    return m_Chunks.size();
}
