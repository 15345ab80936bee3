// Commands of the threaded dynamic VBO: both sides of the encoding. The render thread's chunk is begun
// and ended inside one release command, so the real dynamic VBO never holds a chunk open between commands.
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandWrites.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

namespace GfxCommandWrite
{
// Order on the stream is id, record, vertex bytes, index bytes. No byte counts are sent: the
// reader works them out from the record, so both sides must use the same formulas. With stride 24,
// 100 vertices and 150 indices, 2400 bytes follow the record and then 300, since an index takes 2
// bytes.
void DynamicVBOReleaseChunk(GfxCommandWriter& out, const GfxDynamicVBOReleasePayload& release,
                            const void* vertices, const void* indices)
{
    out.Command(kGfxCmd_DynamicVBOReleaseChunk);
    out.Record(release);
    out.Streamed(vertices, size_t(release.actualVertices) * release.stride);
    if (release.actualIndices != 0)
        out.Streamed(indices, size_t(release.actualIndices) * 2);
}

// With rangeCount 0 Blob writes nothing, so the record ends the command.
void DynamicVBODrawChunk(GfxCommandWriter& out, const GfxDynamicVBODrawPayload& draw,
                         const DynamicVBODrawRange* ranges)
{
    out.Command(kGfxCmd_DynamicVBODrawChunk);
    out.Record(draw);
    out.Blob(ranges, sizeof(DynamicVBODrawRange) * draw.rangeCount);
}
} // namespace GfxCommandWrite

// Both id and stamp must match, because ids repeat from frame to frame. The result points into
// m_DynamicChunks and may dangle once an entry is added or the array is cleared.
GfxDeviceWorker::DynamicChunk* GfxDeviceWorker::FindDynamicChunk(const DynamicVBOChunkHandle& chunk)
{
    // Newest first. The test runs before the decrement takes effect in the body, so size 3 visits
    // 2, 1, 0 and an empty array visits nothing.
    for (size_t i = m_DynamicChunks.size(); i-- > 0;)
        if (m_DynamicChunks[i].id == chunk.id && m_DynamicChunks[i].stamp == chunk.stamp)
            return &m_DynamicChunks[i];
    return nullptr;
}

// Checking the last entry's stamp is enough: a new stamp empties the array first, so its entries
// share one stamp. An id repeated within a stamp overwrites its old mapping.
void GfxDeviceWorker::RememberDynamicChunk(const DynamicVBOChunkHandle& chunk, const DynamicVBOChunkHandle& real)
{
    // The main thread's chunk numbers start again each frame: older ones are gone.
    if (!m_DynamicChunks.empty() && m_DynamicChunks.back().stamp != chunk.stamp)
        m_DynamicChunks.clear();
    DynamicChunk* entry = FindDynamicChunk(chunk);
    if (entry == nullptr)
        entry = m_DynamicChunks.emplace_back();
    entry->id = chunk.id;
    entry->stamp = chunk.stamp;
    entry->real = real;
}

// Returns false for an id outside this group, with nothing read from the stream, and true
// otherwise, even when the device could not carry the command out.
bool GfxDeviceWorker::ExecuteDynamicVBOCommand(uint32_t id, GfxCommandReader& in)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
    case kGfxCmd_DynamicVBOReleaseChunk:
    {
        const GfxDynamicVBOReleasePayload release = in.Record<GfxDynamicVBOReleasePayload>();
        // From here on a null vbo means that the chunk is dropped: either the device state is
        // invalid or BeginChunk refused the sizes.
        DynamicVBO* vbo = device.IsValidState() ? &device.GetDynamicVBO() : nullptr;
        DynamicVBOChunkHandle real;
        if (vbo != nullptr && !vbo->BeginChunk(release.stride, release.actualVertices, release.actualIndices,
                                               static_cast<GfxPrimitiveType>(release.topology), &real))
            vbo = nullptr;
        // Without a chunk the bytes are still read, so the stream stays on the next command.
        in.StreamedInto(vbo != nullptr ? real.vertexData : nullptr,
                        size_t(release.actualVertices) * release.stride);
        if (release.actualIndices != 0)
            in.StreamedInto(vbo != nullptr ? real.indexData : nullptr, size_t(release.actualIndices) * 2);
        if (vbo != nullptr)
        {
            // The chunk is ended before it is remembered, so a draw can find only finished chunks.
            // A dropped one is not recorded, and its later draws find nothing.
            vbo->EndChunk(real, release.actualVertices, release.actualIndices);
            RememberDynamicChunk(release.chunk, real);
        }
        in.Release();
        return true;
    }
    case kGfxCmd_DynamicVBODrawChunk:
    {
        const GfxDynamicVBODrawPayload draw = in.Record<GfxDynamicVBODrawPayload>();
        const void* ranges = in.Blob(sizeof(DynamicVBODrawRange) * draw.rangeCount);
        // The ranges are already consumed here, so skipping an unknown chunk leaves the reader at
        // the next command.
        const DynamicChunk* chunk = FindDynamicChunk(draw.chunk);
        if (chunk != nullptr && device.IsValidState())
            device.GetDynamicVBO().SubmitChunk(chunk->real, draw.requestedChannels, draw.availableChannels,
                                               ResolveThreadedVertexDeclaration(device, draw.declaration),
                                               static_cast<const DynamicVBODrawRange*>(ranges),
                                               static_cast<int>(draw.rangeCount));
        // Must stay after SubmitChunk: ranges points into the stream, and releasing lets the
        // writer reuse those bytes.
        in.Release();
        return true;
    }
    default:
        return false;
    }
}
