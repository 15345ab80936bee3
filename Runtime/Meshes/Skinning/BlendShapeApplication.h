#pragma once

#include <cstdint>

struct BlendShapeData;
struct MeshBlendShape;

// What the blend-shape pass of a skinning job reads: the source vertices in their packed stream, where
// normal and tangent sit in a vertex, and one weight per channel.
struct BlendShapeInputs
{
    const void* vertices = nullptr;
    int32_t stride = 0;
    int32_t normalOffset = 0;
    int32_t tangentOffset = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    int32_t vertexCount = 0;
    const float* weights = nullptr;
    int32_t channelCount = 0;
    const BlendShapeData* shapes = nullptr;
};

// Weights at or below this change nothing.
constexpr float kBlendShapeEpsilon = 0.0001f;

// Calls apply(frameIndex, frameWeight) for the one or two frames a channel weight selects; frame
// weights are not yet clamped.
template <typename Apply>
void SelectBlendShapeFrames(const float* fullWeights, int32_t frameIndex, int32_t frameCount, float weight,
                            Apply&& apply);

// Copies stride x vertexCount bytes of source vertices to output, then adds every weighted channel.
void ApplyBlendShapes(const BlendShapeInputs& inputs, void* output);
// Adds one frame at the given weight (clamped to 1; nothing at or below the threshold).
void ApplyBlendShapeFrame(const MeshBlendShape& shape, const BlendShapeData& data, const BlendShapeInputs& inputs,
                          void* output, float weight);
// The same selection for four vertices by index; positions and normals as x0..x3, y0..y3, z0..z3.
void ApplyBlendShapesToBuffers(const BlendShapeInputs& inputs, const uint32_t indices[4], float positions[12],
                               float normals[12]);

template <typename Apply>
void SelectBlendShapeFrames(const float* fullWeights, int32_t frameIndex, int32_t frameCount, float weight,
                            Apply&& apply)
{
    if (frameCount <= 0)
        return;
    const float* full = fullWeights + frameIndex;
    if (frameCount == 1 || weight < full[0])
    {
        apply(frameIndex, weight / full[0]);
        return;
    }
    // Past the last frame's full weight there is nothing to blend towards: the last frame applies fully.
    if (weight >= full[frameCount - 1])
    {
        apply(frameIndex + frameCount - 1, weight / full[frameCount - 1]);
        return;
    }
    int32_t below = 0;
    for (int32_t i = 1; i < frameCount; ++i)
        if (full[i] < weight)
            ++below;
    const float t = (weight - full[below]) / (full[below + 1] - full[below]);
    apply(frameIndex + below, 1.0f - t);
    apply(frameIndex + below + 1, t);
}
