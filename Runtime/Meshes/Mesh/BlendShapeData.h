#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// One displaced vertex of a blend shape: the offsets added to the base vertex at index.
struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index;
};

// One named, animatable blend-shape weight.
struct BlendShapeChannel
{
    uint32_t nameHash;
    int32_t frameIndex;
    int32_t frameCount;
};

// The blend shapes of a mesh: what bounds and the stream layout need of them.
struct BlendShapeData
{
    explicit BlendShapeData(MemLabelIdentifier label) : vertices(label), channels(label) {}

    void Clear()
    {
        vertices.clear_dealloc();
        channels.clear_dealloc();
    }

    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<BlendShapeChannel> channels;
};
