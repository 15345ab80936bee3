#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

struct LightProbeData;

// The quality level's values that camera culling reads for shadows.
struct ShadowQualityValues
{
    int32_t shadowProjection = 1;
    float shadowDistance = 150.0f;
};

// What the render loops reach of lighting and the render settings, which sit above them; the lighting
// subsystem installs it at start-up. Without it the render loops behave as with default settings.
struct LightingServices
{
    // The rendering path of the active graphics tier's record, for cameras that leave it to the
    // settings.
    int32_t (*activeTierRenderingPath)() = nullptr;
    ShadowQualityValues (*currentShadowQuality)() = nullptr;
    // The scene's light probes, null without any.
    const LightProbeData* (*lightProbeData)() = nullptr;
    // The tetrahedron holding the position, searched from the hint: its index (-1 none), the four weights
    // and the fifth value.
    int32_t (*findTetrahedron)(const LightProbeData& probes, const Vector3f& position, int32_t hint,
                               float weights[4], float* fifth) = nullptr;
    // The device supports proxy volumes and the active tier enables them.
    bool (*proxyVolumesAvailable)() = nullptr;
    // The volume index of the proxy-volume component on the game object, -1 for none.
    int32_t (*proxyVolumeOnGameObject)(int32_t gameObjectInstanceID) = nullptr;
};

void SetLightingServices(const LightingServices& services);
const LightingServices& GetLightingServices();
