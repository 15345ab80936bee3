/*
 * Adds weighted morph offsets to packed float vertices, either across a whole vertex stream or for
 * four vertices picked by index. Both routes walk the channels through ForEachWeightedFrame, so
 * they agree on which frames apply and how strongly. A frame is sparse: it lists the vertices it
 * moves, each with its target index. Offsets are accumulated in place, so the output must already
 * hold base values when the first frame is added.
 */
#include "Runtime/Meshes/Skinning/BlendShapeApplication.h"

#include "Runtime/Meshes/Mesh/BlendShapeData.h"

#include <algorithm>
#include <cstring>

namespace
{
// Goes through memcpy because the stream is raw bytes with no promise of float alignment. Exactly
// 12 bytes change, so a tangent's fourth float stays as it was.
inline void AddScaled(unsigned char* at, const Vector3f& offset, float weight)
{
    float v[3];
    std::memcpy(v, at, sizeof(v));
    v[0] += offset.x * weight;
    v[1] += offset.y * weight;
    v[2] += offset.z * weight;
    std::memcpy(at, v, sizeof(v));
}

// The frame weight a selection hands on: nothing below the threshold, at most the full frame.
inline bool EffectiveWeight(float& weight)
{
    // The negated comparison also turns away a NaN weight.
    if (!(weight > kBlendShapeEpsilon))
        return false;
    weight = std::min(weight, 1.0f);
    return true;
}

template <typename PerFrame>
void ForEachWeightedFrame(const BlendShapeInputs& inputs, PerFrame&& perFrame)
{
    const BlendShapeData& data = *inputs.shapes;
    const int32_t channels = std::min<int32_t>(inputs.channelCount, int32_t(data.channels.size()));
    for (int32_t i = 0; i < channels; ++i)
    {
        const float weight = inputs.weights[i];
        if (!(weight > kBlendShapeEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[size_t(i)];
        SelectBlendShapeFrames(data.fullWeights.data(), channel.frameIndex, channel.frameCount, weight,
                               [&](int32_t frame, float frameWeight) {
                                   // A weight of 120 against a last full weight of 100 arrives as
                                   // 1.2 and is handed on as 1. A weight sitting exactly on a
                                   // frame yields a zero share for its neighbour, which is dropped
                                   // here.
                                   if (EffectiveWeight(frameWeight))
                                       perFrame(data.shapes[size_t(frame)], frameWeight);
                               });
    }
}
} // namespace

void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, const BlendShapeInputs& inputs,
                          void* output, float weight)
{
    if (!EffectiveWeight(weight))
        return;
    unsigned char* out = static_cast<unsigned char*>(output);
    const bool normals = inputs.hasNormals && shape.hasNormals;
    // Tangents move only together with normals, matching the skinning kernels, which have no
    // tangent-only variant.
    const bool tangents = normals && inputs.hasTangents && shape.hasTangents;
    const BlendShapeVertex* vertex = data.vertices.data() + shape.firstVertex;
    for (uint32_t i = 0; i < shape.vertexCount; ++i, ++vertex)
    {
        // An entry pointing past the stream is skipped, since its write would land outside the
        // output.
        if (vertex->index >= uint32_t(inputs.vertexCount))
            continue;
        unsigned char* at = out + size_t(vertex->index) * size_t(inputs.stride);
        AddScaled(at, vertex->vertex, weight);
        if (normals)
            AddScaled(at + inputs.normalOffset, vertex->normal, weight);
        if (tangents)
            AddScaled(at + inputs.tangentOffset, vertex->tangent, weight);
    }
}

void ApplyBlendShapes(const BlendShapeInputs& inputs, void* output)
{
    // The copy comes first because each frame only adds to what the output holds; the two ranges
    // must not overlap.
    std::memcpy(output, inputs.vertices, size_t(inputs.stride) * size_t(inputs.vertexCount));
    ForEachWeightedFrame(inputs, [&](const MeshBlendShape& shape, float weight) {
        ApplyBlendShapeFrame(shape, *inputs.shapes, inputs, output, weight);
    });
}

// The base vertices are not read here: the caller fills both arrays beforehand and gets the
// offsets added on top.
void ApplyBlendShapesToBuffers(const BlendShapeInputs& inputs, const uint32_t indices[4], float positions[12],
                               float normals[12])
{
    const BlendShapeData& data = *inputs.shapes;
    ForEachWeightedFrame(inputs, [&](const MeshBlendShape& shape, float weight) {
        const BlendShapeVertex* first = data.vertices.data() + shape.firstVertex;
        const BlendShapeVertex* last = first + shape.vertexCount;
        for (int k = 0; k < 4; ++k)
        {
            // The binary search relies on a frame's vertices being sorted by ascending index.
            const BlendShapeVertex* found = std::lower_bound(
                first, last, indices[k], [](const BlendShapeVertex& v, uint32_t index) { return v.index < index; });
            if (found == last || found->index != indices[k])
                continue;
            positions[k] += found->vertex.x * weight;
            positions[4 + k] += found->vertex.y * weight;
            positions[8 + k] += found->vertex.z * weight;
            if (inputs.hasNormals && shape.hasNormals && normals != nullptr)
            {
                normals[k] += found->normal.x * weight;
                normals[4 + k] += found->normal.y * weight;
                normals[8 + k] += found->normal.z * weight;
            }
        }
    });
}
