#pragma once

#include <cstdint>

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
};

void SetLightingServices(const LightingServices& services);
const LightingServices& GetLightingServices();
