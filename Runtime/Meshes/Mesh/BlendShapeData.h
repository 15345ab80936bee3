#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Strings/ConstantString.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

// One displaced vertex of a blend-shape frame: the offsets added to the base vertex at index.
struct BlendShapeVertex
{
    DECLARE_SERIALIZE_TYPE("BlendShapeVertex")
    static constexpr uint64_t kMinStreamedSize = 40;

    Vector3f vertex = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);
    uint32_t index = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(vertex);
        TRANSFER(normal);
        TRANSFER(tangent);
        TRANSFER(index);
    }
};

// One frame: a run of records in the vertex array.
struct MeshBlendShape
{
    DECLARE_SERIALIZE_TYPE("MeshBlendShape")
    static constexpr uint64_t kMinStreamedSize = 12;

    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(firstVertex);
        TRANSFER(vertexCount);
        TRANSFER(hasNormals);
        TRANSFER(hasTangents);
        transfer.Align();
    }
};

// One named, animatable weight over a run of frames. The hash is the CRC-32 of the name, stored as
// written: animation binds by it.
struct MeshBlendShapeChannel
{
    DECLARE_SERIALIZE_TYPE("MeshBlendShapeChannel")
    static constexpr uint64_t kMinStreamedSize = 16;

    ConstantString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        core::string text(name.c_str(), kMemTempAlloc);
        transfer.Transfer(text, "name");
        if (transfer.IsReading())
            name.assign(text.c_str(), kMemString);
        TRANSFER(nameHash);
        TRANSFER(frameIndex);
        TRANSFER(frameCount);
    }
};

// The blend shapes of a mesh: frames of offsets grouped into channels; full weights run parallel to the
// frames and rise within a channel.
struct BlendShapeData
{
    DECLARE_SERIALIZE_TYPE("BlendShapeData")

    explicit BlendShapeData(MemLabelIdentifier label)
        : vertices(label), shapes(label), channels(label), fullWeights(label)
    {
    }

    void Clear()
    {
        vertices.clear_dealloc();
        shapes.clear_dealloc();
        channels.clear_dealloc();
        fullWeights.clear_dealloc();
    }

    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    dynamic_array<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(vertices);
        transfer.Align();
        TRANSFER(shapes);
        transfer.Align();
        TRANSFER(channels);
        transfer.Align();
        TRANSFER(fullWeights);
        transfer.Align();
    }
};

template <>
struct MightContainObjectReference<BlendShapeData>
{
    static constexpr bool value = false;
};
