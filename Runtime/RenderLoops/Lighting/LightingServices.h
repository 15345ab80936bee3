#pragma once

#include <cstdint>

// What the render loops reach of lighting and the render settings, which sit above them; the lighting
// subsystem installs it at start-up. Without it the render loops behave as with default settings.
struct LightingServices
{
    // The rendering path of the active graphics tier's record, for cameras that leave it to the
    // settings.
    int32_t (*activeTierRenderingPath)() = nullptr;
};

void SetLightingServices(const LightingServices& services);
const LightingServices& GetLightingServices();
