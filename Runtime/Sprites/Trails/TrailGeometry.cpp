/*
 * Does the arithmetic behind a trail's ribbon: its vertex count, its world box, the matrices for
 * the line builder and the ordered positions that builder receives. The functions keep no state
 * between calls. TrailVertexCount sizes the room that BuildTrailGeometry later writes into, so a
 * change to the ribbon's shape has to reach both.
 */
#include "Runtime/Sprites/Trails/TrailGeometry.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/Lines/LineGeometry.h"
#include "Runtime/Sprites/Trails/TrailPoints.h"

#include <algorithm>

int32_t TrailVertexCount(int32_t positions, int32_t numCornerVertices, int32_t numCapVertices)
{
    // Only interior points have corners, so two positions give none. Five positions with 2 corner
    // vertices and 1 cap vertex make 10 + 12 + 12 = 34 vertices.
    const int32_t corners = 2 * std::max(numCornerVertices, 0) * std::max(positions - 2, 0);
    const int32_t caps = numCapVertices >= 1 ? 4 * numCapVertices + 8 : 0;
    return 2 * positions + corners + caps;
}

AABB TrailWorldBounds(const MinMaxAABB& pointBounds, const Vector3f& position, float widthMultiplier)
{
    MinMaxAABB box = pointBounds;
    // A trail without points at (10, 0, 0) with width 2 spans 0 to 10 on x, then -1 to 11 once
    // widened.
    if (box.IsEmpty())
        box = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    box.m_Min = Vector3f(std::min(box.m_Min.x, position.x), std::min(box.m_Min.y, position.y),
                         std::min(box.m_Min.z, position.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, position.x), std::max(box.m_Max.y, position.y),
                         std::max(box.m_Max.z, position.z));
    // The width curve is not looked at: the multiplier alone bounds the ribbon's half width.
    const float half = widthMultiplier * 0.5f;
    return AABB(box.GetCenter(), box.GetExtent() + Vector3f(half, half, half));
}

void ComputeTrailLineMatrices(int32_t alignment, const Matrix4x4f& worldToView, const Matrix4x4f& rendererWorld,
                              const MinMaxAABB& pointBounds, Matrix4x4f& worldToLine, Matrix4x4f& lineToWorld)
{
    if (alignment == 0)
    {
        worldToLine = worldToView;
        InvertAffineMatrix4x4(worldToView, lineToWorld);
        return;
    }
    const Vector3f x = rendererWorld.GetAxisX(), y = rendererWorld.GetAxisY(), z = rendererWorld.GetAxisZ();
    float halfExtent = 0.0f;
    if (!pointBounds.IsEmpty())
    {
        const Vector3f e = (pointBounds.m_Max - pointBounds.m_Min) * 0.5f;
        // The largest half side sets the distance: a point box of 6 by 2 by 4 gives 3, which puts
        // the line space's origin at four times the Z axis.
        halfExtent = std::max(std::max(e.x, e.y), e.z);
    }
    lineToWorld.SetBasisColumnsAndPosition(z * (1.0f + halfExtent), x, y, z);
    const float averageScale = (Dot(x, x) + Dot(y, y) + Dot(z, z)) / 3.0f;
    // This averages squared axis lengths. The negated comparison also sends NaN to the zero
    // matrix, which a plain "less than" would not.
    if (!(averageScale > 1e-30f))
        worldToLine.SetZero();
    else
        InvertMatrix4x4Full(lineToWorld, worldToLine);
}

void BuildTrailGeometry(uint8_t*& out, const TrailGeometryJobInput& input)
{
    const int32_t count = input.positionCount;
    const dynamic_array<TrailPoint>& ring = input.points->points;
    const int32_t capacity = int32_t(ring.size());
    // Passing this check also means the ring is not empty, so the modulo below never divides by
    // zero. On this return, as on a failed allocation, out stays where it was.
    if (count < 2 || count - 1 > capacity)
        return;
    constexpr size_t kStackBytes = 1999;
    Vector3f onStack[kStackBytes / sizeof(Vector3f)];
    // With 12-byte vectors up to 166 positions fit on the stack; longer trails use the heap.
    const bool small = size_t(count) * sizeof(Vector3f) + 3 <= kStackBytes;
    Vector3f* positions =
        small ? onStack
              : static_cast<Vector3f*>(AllocateWithLabel(sizeof(Vector3f) * size_t(count), alignof(Vector3f),
                                                         kMemTempAlloc, kAllocateOptionMayFail));
    if (positions == nullptr)
        return;
    // The Transform first, then the points from the newest back to the oldest.
    positions[0] = input.position;
    // Walks the ring from the oldest point while filling from the back. With count 4, capacity 8
    // and oldestIndex 6, ring entries 6, 7 and 0 land in positions 3, 2 and 1.
    for (int32_t k = 0; k < count - 1; ++k)
        positions[count - 1 - k] = ring[size_t((input.oldestIndex + k) % capacity)].position;
    BuildLineGeometry(out, *input.parameters, input.worldToView, input.viewToWorld, positions, size_t(count), false);
    if (!small)
        FreeWithLabel(positions, kMemTempAlloc);
}
