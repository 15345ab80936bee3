#include "Runtime/Lighting/Services/LightingRenderServices.h"

#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"

namespace
{
int32_t ActiveTierRenderingPath()
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    return settings != nullptr ? settings->GetActiveTierSettings().renderingPath
                               : TierGraphicsSettings().renderingPath;
}
} // namespace

void InstallLightingServices()
{
    LightingServices services;
    services.activeTierRenderingPath = &ActiveTierRenderingPath;
    SetLightingServices(services);
}
