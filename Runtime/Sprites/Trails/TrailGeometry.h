#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class LineParameters;

// Vertices of a ribbon through `positions` points (the Transform's position and the recorded points):
// two per point, two per corner vertex at each interior point, and both caps.
int32_t TrailVertexCount(int32_t positions, int32_t numCornerVertices, int32_t numCapVertices);

// Bytes per vertex: position, colour, uv; with lighting data also a normal and a tangent.
inline int32_t TrailVertexStride(bool lightingData)
{
    return lightingData ? 52 : 24;
}

// Trails of one view share a chunk: each starts at a multiple of its own stride.
inline int32_t AlignTrailVertexOffset(int32_t byteOffset, int32_t stride)
{
    return (byteOffset + stride - 1) / stride * stride;
}

// The world box of a trail: its points' box (the origin while it has none) grown to hold the Transform's
// position and widened by half the width multiplier on every axis.
AABB TrailWorldBounds(const MinMaxAABB& pointBounds, const Vector3f& position, float widthMultiplier);
