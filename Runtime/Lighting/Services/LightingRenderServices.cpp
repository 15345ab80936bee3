#include "Runtime/Lighting/Services/LightingRenderServices.h"

#include "Runtime/Lighting/Culling/LightCulling.h"
#include "Runtime/Lighting/LightSets/DeviceLightValues.h"
#include "Runtime/Lighting/LightSets/ObjectLightSet.h"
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

bool ActiveTierUseHDR()
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    return settings != nullptr && settings->GetActiveTierSettings().useHDR;
}

int32_t ActiveTierHDRMode()
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    return settings != nullptr ? settings->GetActiveTierSettings().hdrMode : 0;
}

int32_t QualityAntiAliasing()
{
    const QualitySettings* quality = TryGetQualitySettings();
    return quality != nullptr ? quality->GetCurrentLevel().antiAliasing : 0;
}

BuiltinShaderSettings BuiltinShaderEntry(int32_t index)
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    return settings != nullptr ? settings->GetBuiltinShaderSettings(index) : BuiltinShaderSettings();
}

ShadowQualityValues CurrentShadowQuality()
{
    ShadowQualityValues values;
    if (const QualitySettings* quality = TryGetQualitySettings())
    {
        const QualitySetting& level = quality->GetCurrentLevel();
        values.shadowProjection = level.shadowProjection;
        values.shadowDistance = level.shadowDistance;
        values.shadows = level.shadows;
        values.shadowmaskMode = level.shadowmaskMode;
        values.pixelLightCount = level.pixelLightCount;
        values.softVegetation = level.softVegetation;
    }
    return values;
}

bool BillboardsFaceCameraPosition()
{
    const QualitySettings* quality = TryGetQualitySettings();
    return quality != nullptr && quality->GetCurrentLevel().billboardsFaceCameraPosition;
}
} // namespace

void InstallLightingServices()
{
    LightingServices services;
    services.activeTierRenderingPath = &ActiveTierRenderingPath;
    services.currentShadowQuality = &CurrentShadowQuality;
    services.activeTierUseHDR = &ActiveTierUseHDR;
    services.activeTierHDRMode = &ActiveTierHDRMode;
    services.qualityAntiAliasing = &QualityAntiAliasing;
    services.builtinShaderSettings = &BuiltinShaderEntry;
    services.billboardsFaceCameraPosition = &BillboardsFaceCameraPosition;
    services.lightGatheringSteps = &CullLightsForCamera;
    services.forwardLightAssignment = &AssignForwardLights;
    SetLightingServices(services);
    InstallDeviceLightServices();
}
