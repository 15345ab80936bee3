/*
 * Hands out counted references to billboard data and works out its local box.
 */
#include "Runtime/Cameras/Renderers/BillboardRenderData.h"

BillboardRenderData* BillboardAssetAcquireData(BillboardRenderData& data)
{
    data.AddRef();
    return &data;
}

AABB BillboardAssetLocalBounds(const BillboardRenderData& data)
{
    const float halfWidth = data.width * 0.5f, halfHeight = data.height * 0.5f;
    // Width 2, height 4 and bottom 1 give centre (0, 3, 0) and extent (1, 2, 1).
    return AABB(Vector3f(0.0f, halfHeight + data.bottom, 0.0f), Vector3f(halfWidth, halfHeight, halfWidth));
}
