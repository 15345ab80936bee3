#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
struct Matrix4x4f;

// The part of a sub-mesh a static batch draws: its indices (byte offset into the shared index buffer),
// the vertices they use, and the triangle-list form that quads and strips also have.
struct StaticBatchSubMesh
{
    uint32_t firstIndexByte;
    uint32_t indexCount;
    uint32_t firstVertex;
    uint32_t vertexCount;
    GfxPrimitiveType topology;
    uint32_t triangleFirstIndexByte;
    uint32_t triangleIndexCount;
};

// Ranges for the sub-meshes of consecutive batched nodes: a sub-mesh whose indices continue the previous
// range with the same topology (triangles and quads alike) extends it. Quads without tessellation and
// strips with it are drawn in their triangle form. out needs room for count ranges; returns the number.
int BuildStaticBatchRanges(const StaticBatchSubMesh* subMeshes, size_t count, bool tessellation,
                           DrawBuffersRange* out);

// Draws the sub-meshes of one static batch with one DrawBuffers call, under the batch's world matrix.
void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& world, const StaticBatchSubMesh* subMeshes,
                     size_t count, GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     VertexDeclaration* declaration, uint32_t channelMask);
