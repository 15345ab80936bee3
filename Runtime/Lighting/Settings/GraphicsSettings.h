#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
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
    // Not stored: shadow maps get a depth buffer of their own.
    bool shadowMapDepthBuffer = false;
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

// One 32-bit define set, stored as a one-word array; a stored set of another length is skipped.
struct ShaderDefineWord
{
    uint32_t word = 0;
};

// The define sets of the three tiers for one shader compiler platform.
struct PlatformShaderDefines
{
    DECLARE_SERIALIZE_TYPE("PlatformShaderDefines")

    int32_t shaderPlatform = 0;
    ShaderDefineWord defines_Tier1;
    ShaderDefineWord defines_Tier2;
    ShaderDefineWord defines_Tier3;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The project's graphics configuration: built-in shaders, always-included and preloaded shaders, the
// custom render pipeline, the cameras' transparency sort defaults, three tiers, per-platform define sets
// and the two switches that decide how lights make their final colour.
class GraphicsSettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    static constexpr int kTierCount = 3;
    static constexpr int kBuiltinShaderCount = 8;

    GraphicsSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    // The class's set-up and clean-up bring up and take down the camera render list.
    static void InitializeClass();
    static void CleanupClass();

    void ResetToDefaults();
    // A manager made by code already has the constructor's values, and the file reader resets before a
    // type-tree read: resetting there would change the light switches behind the refresh rule's back.
    void ResetFromContext() override { ResetToDefaults(); }

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Index 0..7 of BuiltinShaderSettingIndex; any other index is the deferred entry.
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t index) const;
    BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t index);

    // Tier index 0..2; any other index reads the first tier.
    const TierGraphicsSettings& GetTierSettings(int tier) const;
    TierGraphicsSettings& GetTierSettings(int tier);
    // The record of the graphics capabilities' active tier.
    const TierGraphicsSettings& GetActiveTierSettings() const;

    int32_t GetCustomRenderPipeline() const { return m_CustomRenderPipeline; }
    // Each preloaded collection that resolves prepares its variants on the current device.
    void WarmupPreloadedShaders() const;
    // The first entry of the platform becomes the current one; without one the current stays.
    void SelectCurrentPlatformDefines(int32_t shaderPlatform);
    // Recalculates every light's derived data from the switches.
    static void RefreshAllLights();

    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    dynamic_array<int32_t> m_AlwaysIncludedShaders;
    dynamic_array<int32_t> m_PreloadedShaders;
    int32_t m_SpritesDefaultMaterial = 0;
    int32_t m_CustomRenderPipeline = 0;
    TierGraphicsSettings m_TierSettings_Tier1;
    TierGraphicsSettings m_TierSettings_Tier2;
    TierGraphicsSettings m_TierSettings_Tier3;
    dynamic_array<PlatformShaderDefines> m_ShaderDefinesPerShaderCompiler;
    PlatformShaderDefines m_CurrentPlatformDefines;
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis = Vector3f(0, 0, 1);
    bool m_LightsUseLinearIntensity = false;
    bool m_LightsUseColorTemperature = false;
};

GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* TryGetGraphicsSettings();
