#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"

#include <cstdint>

// What a billboard draws: an image per view angle on a flat 2-D shape. Shared by the asset and the
// render nodes that draw it, so a node stays valid while the asset changes or goes away.
class BillboardRenderData : public ThreadSharedData
{
public:
    explicit BillboardRenderData(MemLabelIdentifier label)
        : ThreadSharedData(label), imageTexCoords(label), vertices(label), indices(label)
    {
    }

    float width = 0.0f;
    float height = 0.0f;
    // Offset of the image's bottom edge above the object's origin.
    float bottom = 0.0f;
    dynamic_array<Vector4f> imageTexCoords;
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
};

// The render data with one more reference, which the caller releases.
BillboardRenderData* BillboardAssetAcquireData(BillboardRenderData& data);

// Box of the upright image: centred over the origin, as deep as it is wide.
AABB BillboardAssetLocalBounds(const BillboardRenderData& data);
