#include "Runtime/Lighting/Settings/GraphicsSettings.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"

PLIMO_REGISTER_CLASS(GraphicsSettings, 30, .initializer = &GraphicsSettings::InitializeClass,
                     .cleanup = &GraphicsSettings::CleanupClass);

void GraphicsSettings::InitializeClass()
{
    InitializeCameraRenderList();
}

void GraphicsSettings::CleanupClass()
{
    CleanupCameraRenderList();
}

void GraphicsSettings::ResetToDefaults()
{
    m_TierSettings_Tier1 = TierGraphicsSettings();
    m_TierSettings_Tier2 = TierGraphicsSettings();
    m_TierSettings_Tier3 = TierGraphicsSettings();
}

TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier)
{
    switch (tier)
    {
    case 1:
        return m_TierSettings_Tier2;
    case 2:
        return m_TierSettings_Tier3;
    default:
        return m_TierSettings_Tier1;
    }
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier) const
{
    return const_cast<GraphicsSettings*>(this)->GetTierSettings(tier);
}

const TierGraphicsSettings& GraphicsSettings::GetActiveTierSettings() const
{
    return GetTierSettings(GetGraphicsCaps().activeTier);
}

GraphicsSettings& GetGraphicsSettings()
{
    return *TryGetGraphicsSettings();
}

GraphicsSettings* TryGetGraphicsSettings()
{
    return static_cast<GraphicsSettings*>(GetGameManager(kGraphicsSettings));
}
