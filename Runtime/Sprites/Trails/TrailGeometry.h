#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class LineParameters;
class TrailPointBuffer;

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

// What one trail's ribbon is built from for one view: its shape and ring of points as they were when the
// build was scheduled, the matrices into the line builder's space and back, the number of positions
// (the points and the Transform's position before them) and the ring's oldest index.
struct TrailGeometryJobInput
{
    const LineParameters* parameters;
    Matrix4x4f worldToView;
    Matrix4x4f viewToWorld;
    int32_t positionCount;
    int32_t oldestIndex;
    const TrailPointBuffer* points;
    Vector3f position;
};

// The matrices a trail hands to the line builder. Facing the view (alignment 0): the view's own and its
// inverse. Otherwise the ribbon lies across the renderer's axes, the line space's origin out along its Z
// axis past the points; a renderer scaled to nothing gets an all-zero way in.
void ComputeTrailLineMatrices(int32_t alignment, const Matrix4x4f& worldToView, const Matrix4x4f& rendererWorld,
                              const MinMaxAABB& pointBounds, Matrix4x4f& worldToLine, Matrix4x4f& lineToWorld);

// Writes the ribbon from the Transform's position through the ring's points, newest first, at out and
// advances out past it: exactly TrailVertexCount vertices of TrailVertexStride bytes.
void BuildTrailGeometry(uint8_t*& out, const TrailGeometryJobInput& input);
