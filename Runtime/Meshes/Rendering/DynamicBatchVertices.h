#pragma once

#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstdint>

struct Matrix4x4f;
class VertexData;

// The single interleaved stream a dynamic batch is written in: the pass's channels of the source
// layout, positions, normals and tangents as floats (they are transformed), the channels of the convert
// mask as floats too, and every other channel as the mesh stores it.
struct DynamicBatchFormat
{
    VertexChannelsInfo layout;
    uint32_t channelMask;
    uint32_t stride;
};

DynamicBatchFormat BuildDynamicBatchFormat(const ChannelInfo* sourceChannels, uint32_t channelMask,
                                           uint32_t convertMask);

// Flags of TransformVertices.
enum : uint32_t
{
    kTransformNormals = 1u << 0,
    kTransformTangents = 1u << 1,
    // The world matrix mirrors: tangent w changes sign so bitangents keep their side.
    kTransformOddNegativeScale = 0x10,
};

// Writes vertexCount vertices from firstVertex of the source into destination in the batch format,
// positions moved to world space and, as the flags say, normals and tangents turned with it.
void TransformVertices(uint8_t* destination, const DynamicBatchFormat& format, const Matrix4x4f& matrix,
                       const VertexData& source, uint32_t firstVertex, uint32_t vertexCount, uint32_t flags);
