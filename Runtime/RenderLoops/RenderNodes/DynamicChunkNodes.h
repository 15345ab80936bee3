#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct BatchRun;
struct RenderNodeQueue;

// The payload of a node whose vertices lie in a range of the frame's dynamic vertex buffer, in world
// space, as a triangle strip: the chunk and range, and what the geometry was built for (the view's
// matrices and culling mask, and whether it carries normals and tangents).
struct DynamicChunkNodeData
{
    DynamicVBOChunkHandle chunk;
    int32_t vertexByteOffset = 0;
    Matrix4x4f worldToView;
    Matrix4x4f viewProjection;
    int32_t cullingMask = 0;
    uint8_t lightingData = 0;
    int32_t vertexCount = 0;
};

// Vertex layouts of the chunk ranges: position, colour, uv (24 bytes); with a normal before the colour
// and a tangent after the uv (52 bytes).
constexpr uint32_t kDynamicChunkChannels = 0x0D;
constexpr uint32_t kDynamicChunkLitChannels = 0x8F;
inline uint32_t DynamicChunkStride(bool lightingData)
{
    return lightingData ? 52u : 24u;
}

// One node's range, drawn with the identity world matrix; the node's typeData is its DynamicChunkNodeData.
void DrawDynamicChunkNode(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                          int subMeshIndex);
// The ranges of a run's nodes in one submission on the first node's chunk; a node of another chunk (one
// built for an earlier view) is left out.
void DrawDynamicChunkNodes(RenderNodeQueue& queue, const BatchRun& batch, uint32_t channelMask);
