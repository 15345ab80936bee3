#include "Runtime/Sprites/Trails/TrailGeometry.h"

#include <algorithm>

int32_t TrailVertexCount(int32_t positions, int32_t numCornerVertices, int32_t numCapVertices)
{
    const int32_t corners = 2 * std::max(numCornerVertices, 0) * std::max(positions - 2, 0);
    const int32_t caps = numCapVertices >= 1 ? 4 * numCapVertices + 8 : 0;
    return 2 * positions + corners + caps;
}

AABB TrailWorldBounds(const MinMaxAABB& pointBounds, const Vector3f& position, float widthMultiplier)
{
    MinMaxAABB box = pointBounds;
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
