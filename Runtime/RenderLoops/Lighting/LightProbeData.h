#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix3x4.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// One cell of the scene's light-probe tetrahedra: four probe indices, the fourth negative for an outer
// cell of three probes (-1 the cubic form of its equation, other negative values the quadratic one); the
// cells across the faces opposite each vertex; and the cell's matrix (inner cells: position minus vertex 3
// to the first three weights; outer cells: the equation's coefficients from (position, 1)).
struct LightProbeTetrahedron
{
    int32_t indices[4];
    int32_t neighbors[4] = {0, 0, 0, 0};
    Matrix3x4f matrix = {};
};

// What one probe stores of the baked lights that shadow it: up to four lights, how much of each reaches
// the probe and the shadow-mask channel each uses (-1 none).
struct LightProbeOcclusion
{
    int32_t lightIndices[4] = {-1, -1, -1, -1};
    float occlusion[4] = {1, 1, 1, 1};
    int8_t channels[4] = {-1, -1, -1, -1};
};

// The scene's light probes as the render loops read them, owned by the lighting subsystem: the ambient
// coefficients (9 per colour channel), the weight of the realtime part, the tetrahedra and, per probe, the
// position, the hull ray outer cells slide along, the baked coefficients, the occlusion record and the
// realtime coefficients (these may be absent).
struct LightProbeData
{
    float ambient[27] = {};
    float realtimeWeight = 0.0f;
    dynamic_array<LightProbeTetrahedron> tetrahedra = dynamic_array<LightProbeTetrahedron>(kMemRenderer);
    dynamic_array<Vector3f> hullRays = dynamic_array<Vector3f>(kMemRenderer);
    dynamic_array<Vector3f> positions = dynamic_array<Vector3f>(kMemRenderer);
    dynamic_array<float> bakedCoefficients = dynamic_array<float>(kMemRenderer);
    dynamic_array<LightProbeOcclusion> occlusion = dynamic_array<LightProbeOcclusion>(kMemRenderer);
    dynamic_array<float> realtimeCoefficients = dynamic_array<float>(kMemRenderer);

    uint32_t GetBakedProbeCount() const { return uint32_t(bakedCoefficients.size() / 27); }
    uint32_t GetRealtimeProbeCount() const { return uint32_t(realtimeCoefficients.size() / 27); }
};
