#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

struct CulledLight;
struct CulledLightList;
struct LightImportance;
struct LightProbeData;
struct ProbeVolumeValues;
struct RenderNode;

// The scene's lighting every object of a forward loop is lit against.
struct ProbeLightingInput
{
    enum : uint8_t
    {
        // Light-probe proxy volumes are in use.
        kProxyVolumes = 1 << 0,
        // The scene has light probes to light objects with.
        kLightProbes = 1 << 1,
    };
    float ambient[27] = {};
    float indirectScale = 1.0f;
    const LightProbeData* probes = nullptr;
    uint8_t flags = 0;
    // The frame's published probe volumes, which nodes select by their volume index.
    const ProbeVolumeValues* volumes = nullptr;
    uint32_t volumeCount = 0;
};

// What the forward loop asks of the light assignment for one object.
struct ForwardLightRequest
{
    enum : uint8_t
    {
        kLightmapped = 1 << 0,
        kVertexLitSubShader = 1 << 1,
        kLightProbes = 1 << 2,
        kNoForwardAdd = 1 << 3,
        kOnlyDirectional = 1 << 4,
    };
    uint8_t objectFlags = 0;
    int32_t pixelLightCount = 0;
    ProbeLightingInput sceneLighting;
};

// One object's forward light set as the light assignment writes it; the pixel lights, then the vertex
// lights, follow the record, then one occlusion factor per light.
struct ForwardObjectLights
{
    float coefficients[27];
    const CulledLight* mainLight;
    float mainLightOcclusion;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    // How far the last pixel light has faded towards being a vertex light, 1 fully on.
    float lastPixelLightFade;
    float vertexLightFade;

    int32_t LightCount() const { return pixelLightCount + vertexLightCount; }
    const CulledLight* const* Lights() const { return reinterpret_cast<const CulledLight* const*>(this + 1); }
    const float* Occlusion() const { return reinterpret_cast<const float*>(Lights() + LightCount()); }
};

// Light sets back to back, each at a pointer-aligned offset.
typedef dynamic_array<uint8_t, alignof(ForwardObjectLights)> ForwardLightSetBuffer;

// Bytes of a light set with that many lights, kept a multiple of the record's alignment.
size_t ForwardObjectLightsSize(int32_t lightCount);
// Appends an ambient-only set (no lights) with the given coefficients; returns its offset.
uint32_t AppendAmbientLightSet(ForwardLightSetBuffer& lightSets, const float coefficients[27]);
// Field by field, occlusion and fades within 0.000001; a missing set on either side is different.
bool LightSetsEqual(const ForwardObjectLights* a, const ForwardObjectLights* b);

// What the light assignment reads of one object.
struct ForwardLightAssignmentInput
{
    // The node's list of the per-object light lists (most important first) into the camera's lights,
    // and whether it holds an off-screen light.
    const LightImportance* lights = nullptr;
    uint32_t lightCount = 0;
    const CulledLightList* culledLights = nullptr;
    bool offScreen = false;
    const RenderNode* node = nullptr;
    const ForwardLightRequest* request = nullptr;
    float shadowFade = 1.0f;
};
