/*
 * Draws render nodes whose world-space vertices already sit in a chunk of the dynamic vertex
 * buffer. The single-node and the run entry points both turn node payloads into draw ranges and
 * pass them to one submit helper, which picks the vertex layout, sets an identity world matrix and
 * submits. The run version takes its chunk and layout from the first drawable node and leaves out
 * nodes that differ.
 */
#include "Runtime/RenderLoops/RenderNodes/DynamicChunkNodes.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <alloca.h>

namespace
{
StaticVertexFormat s_ChunkFormat(kDynamicChunkChannels);
StaticVertexFormat s_LitChunkFormat(kDynamicChunkLitChannels);
// Range lists this large come from temporary memory, smaller ones from the stack.
constexpr size_t kStackChunkRangeBytes = 2000;

const DynamicChunkNodeData* ChunkDataOf(const RenderNodeQueue& queue, int nodeIndex)
{
    return static_cast<const DynamicChunkNodeData*>(queue.nodes[size_t(nodeIndex)].typeData);
}

// SubmitChunk gets the start as a vertex index, so the byte offset is divided by the stride:
// offset 240 gives vertex 10 at 24 bytes, and 520 gives vertex 10 at 52 bytes. The division rounds
// down, so the offset has to be a multiple of the stride.
DynamicVBODrawRange ChunkRange(const DynamicChunkNodeData& data)
{
    const uint32_t stride = DynamicChunkStride(data.lightingData != 0);
    return DynamicVBODrawRange{stride, uint32_t(data.vertexByteOffset) / stride, uint32_t(data.vertexCount),
                               0, 0};
}

void SubmitDynamicChunkRanges(GfxDevice& device, const DynamicChunkNodeData& first, uint32_t channelMask,
                              const DynamicVBODrawRange* ranges, int count)
{
    // One layout serves all ranges of the call, so callers may only pass ranges built with the
    // same lightingData state as first.
    const StaticVertexFormat& format = first.lightingData != 0 ? s_LitChunkFormat : s_ChunkFormat;
    MeshVertexFormat* vertexFormat = format.GetVertexFormat();
    VertexDeclaration* declaration =
        vertexFormat != nullptr ? vertexFormat->GetVertexDeclaration(device, channelMask) : nullptr;
    // The vertices are in world space.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrixAndType(identity, 0);
    device.GetDynamicVBO().SubmitChunk(first.chunk, channelMask, format.GetChannelMask(), declaration, ranges,
                                       count);
}
} // namespace

void DrawDynamicChunkNode(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask, int)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    const DynamicChunkNodeData* data = ChunkDataOf(queue, nodeIndex);
    if (device == nullptr || data == nullptr || data->vertexCount <= 0)
        return;
    const DynamicVBODrawRange range = ChunkRange(*data);
    SubmitDynamicChunkRanges(*device, *data, channelMask, &range, 1);
}

void DrawDynamicChunkNodes(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || batch.count == 0)
        return;
    // Leading nodes without a payload or vertices are skipped here, so an empty first node does
    // not drop the whole run.
    const DynamicChunkNodeData* first = nullptr;
    for (size_t i = 0; i < batch.count && first == nullptr; ++i)
    {
        const DynamicChunkNodeData* data = ChunkDataOf(queue, batch.items[i].nodeIndex);
        if (data != nullptr && data->vertexCount > 0)
            first = data;
    }
    if (first == nullptr)
        return;
    const size_t bytes = sizeof(DynamicVBODrawRange) * batch.count;
    const bool onStack = bytes < kStackChunkRangeBytes;
    // alloca memory lasts until this function returns, so the allocation cannot move into a
    // helper. The array is sized for the full run, which bounds written below.
    auto* ranges = static_cast<DynamicVBODrawRange*>(
        onStack ? alloca(bytes) : AllocateWithLabel(bytes, alignof(DynamicVBODrawRange), kMemTempAlloc));
    if (ranges == nullptr)
        return;
    int written = 0;
    for (size_t i = 0; i < batch.count; ++i)
    {
        const DynamicChunkNodeData* data = ChunkDataOf(queue, batch.items[i].nodeIndex);
        // A node's layout is part of its batching key, so one run holds one stride.
        if (data == nullptr || data->vertexCount <= 0 || data->chunk.id != first->chunk.id ||
            data->lightingData != first->lightingData)
            continue;
        ranges[written++] = ChunkRange(*data);
    }
    // The node behind first passes the filter above, so written is at least 1 here.
    SubmitDynamicChunkRanges(*device, *first, channelMask, ranges, written);
    if (!onStack)
        FreeWithLabel(ranges, kMemTempAlloc);
}
