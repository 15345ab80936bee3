#include "Runtime/Lighting/Services/LightingRenderServices.h"

#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"

namespace
{
int32_t ActiveTierRenderingPath()
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    return settings != nullptr ? settings->GetActiveTierSettings().renderingPath
                               : TierGraphicsSettings().renderingPath;
}

ShadowQualityValues CurrentShadowQuality()
{
    ShadowQualityValues values;
    if (const QualitySettings* quality = TryGetQualitySettings())
    {
        const QualitySetting& level = quality->GetCurrentLevel();
        values.shadowProjection = level.shadowProjection;
        values.shadowDistance = level.shadowDistance;
    }
    return values;
}
} // namespace

void InstallLightingServices()
{
    LightingServices services;
    services.activeTierRenderingPath = &ActiveTierRenderingPath;
    services.currentShadowQuality = &CurrentShadowQuality;
    SetLightingServices(services);
}
