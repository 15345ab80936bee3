#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

// The graphics settings of one graphics tier; readers take the record of the active tier.
struct TierGraphicsSettings
{
    DECLARE_SERIALIZE_TYPE("TierGraphicsSettings")

    // The rendering path of cameras that leave it to the settings; cameras fall back where the device
    // cannot run it.
    int32_t renderingPath = 0;
    int32_t hdrMode = 0;
    // Percentage of the worker threads the realtime GI solver may use.
    int32_t realtimeGICPUUsage = 0;
    bool useCascadedShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(renderingPath);
        TRANSFER(hdrMode);
        TRANSFER(realtimeGICPUUsage);
        TRANSFER(useCascadedShadowMaps);
        TRANSFER(enableLPPV);
        TRANSFER(useHDR);
        transfer.Align();
    }
};

// The project's graphics configuration. So far its three tier records; the built-in shaders, sort
// defaults and light switches come with the lighting that reads them.
class GraphicsSettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    static constexpr int kTierCount = 3;

    GraphicsSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    // The class's set-up and clean-up bring up and take down the camera render list.
    static void InitializeClass();
    static void CleanupClass();

    // The tier records become all zero and false.
    void ResetToDefaults();

    // Tier index 0..2; any other index reads the first tier.
    const TierGraphicsSettings& GetTierSettings(int tier) const;
    TierGraphicsSettings& GetTierSettings(int tier);
    // The record of the graphics capabilities' active tier.
    const TierGraphicsSettings& GetActiveTierSettings() const;

    TierGraphicsSettings m_TierSettings_Tier1;
    TierGraphicsSettings m_TierSettings_Tier2;
    TierGraphicsSettings m_TierSettings_Tier3;
};

GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* TryGetGraphicsSettings();
