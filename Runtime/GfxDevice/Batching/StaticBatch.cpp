/*
 * Turns the sub-meshes of a static batch into merged draw ranges and issues them in one call.
 * DrawStaticBatch asks the device whether tessellation is on, lets BuildStaticBatchRanges fill an
 * array sized for the worst case, and hands that array to the device. Merging looks at the last
 * range alone, so the order of the sub-meshes decides how much is joined.
 */
#include "Runtime/GfxDevice/Batching/StaticBatch.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>

namespace
{
// Up to this many ranges stay on the stack.
const size_t kStaticBatchStackRanges = 64;

enum DrawSourceMarker
{
    kDrawSourceNone = 0,
    kDrawSourceStaticBatch = 1,
};

bool SameBatchTopology(GfxPrimitiveType a, GfxPrimitiveType b)
{
    const bool aTriangles = a == kPrimitiveTriangles || a == kPrimitiveQuads;
    const bool bTriangles = b == kPrimitiveTriangles || b == kPrimitiveQuads;
    return a == b || (aTriangles && bTriangles);
}
} // namespace

int BuildStaticBatchRanges(const StaticBatchSubMesh* subMeshes, size_t count, bool tessellation,
                           DrawBuffersRange* out)
{
    int ranges = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const StaticBatchSubMesh& sub = subMeshes[i];
        GfxPrimitiveType topology = sub.topology;
        uint32_t firstByte = sub.firstIndexByte;
        uint32_t indexCount = sub.indexCount;
        const bool triangleForm = (topology == kPrimitiveQuads && !tessellation) ||
                                  (topology == kPrimitiveTriangleStrip && tessellation);
        if (triangleForm)
        {
            // All three values switch together, as the triangle form has its own place and length
            // in the index buffer.
            topology = kPrimitiveTriangles;
            firstByte = sub.triangleFirstIndexByte;
            indexCount = sub.triangleIndexCount;
        }
        if (ranges != 0)
        {
            DrawBuffersRange& previous = out[ranges - 1];
            // Indices are two bytes: a range at byte 0 with 6 indices ends at byte 12, so a
            // sub-mesh starting at 12 can continue it, while one starting at 16 opens a new range.
            if (previous.firstIndexByte + 2 * previous.indexCount == firstByte &&
                SameBatchTopology(previous.topology, topology))
            {
                // The end is taken before firstVertex moves. Vertices 10 to 29 joined with 0 to 14
                // give end 30, first 0 and count 30; a gap between two spans would be covered too.
                const uint32_t end =
                    std::max(previous.firstVertex + previous.vertexCount, sub.firstVertex + sub.vertexCount);
                previous.indexCount += indexCount;
                previous.firstVertex = std::min(previous.firstVertex, sub.firstVertex);
                previous.vertexCount = end - previous.firstVertex;
                continue;
            }
        }
        DrawBuffersRange& range = out[ranges++];
        range = DrawBuffersRange();
        range.topology = topology;
        range.firstIndexByte = firstByte;
        range.indexCount = indexCount;
        range.firstVertex = sub.firstVertex;
        range.vertexCount = sub.vertexCount;
    }
    return ranges;
}

void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& world, const StaticBatchSubMesh* subMeshes,
                     size_t count, GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     VertexDeclaration* declaration, uint32_t channelMask)
{
    device.SetDrawSourceMarker(kDrawSourceStaticBatch);
    device.SetWorldMatrixAndType(world, 0);
    const bool tessellation = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);

    DrawBuffersRange onStack[kStaticBatchStackRanges];
    DrawBuffersRange* ranges = onStack;
    // Each sub-mesh adds at most one range, so count entries suffice.
    if (count > kStaticBatchStackRanges)
        ranges = static_cast<DrawBuffersRange*>(
            AllocateWithLabel(sizeof(DrawBuffersRange) * count, alignof(DrawBuffersRange), kMemTempAlloc));
    const int rangeCount = BuildStaticBatchRanges(subMeshes, count, tessellation, ranges);
    device.DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channelMask);
    // The ranges are released here, so DrawBuffers must not keep the pointer.
    if (ranges != onStack)
        FreeWithLabel(ranges, kMemTempAlloc);
    device.SetDrawSourceMarker(kDrawSourceNone);
}
