#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

class Cubemap;
class Light;
class Material;
class Texture2D;

// A scene's environment lighting: ambient light, fog, the subtractive shadow colour, the skybox,
// halo and flare strengths, the default spot cookie and reflection, and the sun. Applying it turns the
// values into the device's built-in values, global shader values and keywords, the ambient probe of
// objects without light probes, the lights' halos and flares and the default reflection.
class RenderSettings : public LevelGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
public:
    enum AmbientMode : int32_t
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4,
    };
    enum FogMode : int32_t
    {
        kFogLinear = 1,
        kFogExponential = 2,
        kFogExponentialSquared = 3,
    };

    RenderSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RenderSettings() override;

    // Field renames, the light registry, the reflection-probe manager, the probe volumes and the
    // active-scene hook; cleanup stops the same in the same order.
    static void InitializeClass();
    static void CleanupClass();
    // Makes the built-in textures once a device exists.
    static void PostInitializeClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetDefaults() override;
    void CheckConsistency() override;
    void PostLoad(PostLoadMode mode) override;

    // The whole manager into global rendering state.
    void UploadGlobals();
    void UploadAmbientColors();
    void UploadFog();
    void SetFogEnabled(bool enabled);
    void ComputeAmbientProbe();
    void UpdateIndirectSpecularColor();

    Texture2D* GetSpotCookie() const;
    Material* GetSkyboxMaterial() const;
    ColorRGBA GetLegacyAmbientColor() const;
    // The named sun, else the brightest directional light.
    Light* GetSun() const;

    ColorRGBA m_AmbientSkyColor;
    ColorRGBA m_AmbientEquatorColor;
    ColorRGBA m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    ColorRGBA m_SubtractiveShadowColor;
    SphericalHarmonicsL2 m_AmbientProbeInUse;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    int32_t m_FogMode;
    ColorRGBA m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
    float m_ReflectionIntensity;
    int32_t m_DefaultReflectionMode;
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    ColorRGBA m_IndirectSpecularColor;
};

PLIMO_DECLARE_CLASS_REGISTRATION(RenderSettings);

// The active scene's render settings, null when none.
RenderSettings* GetRenderSettings();
// 1 − exp(−(distance² density²)): how much exponential-squared fog hides at the distance.
float ComputeExp2FogAmount(float distance, float density);
// 0 halos and flares, 1 halos only, 2 flares only, other modes nothing.
void RefreshLightHalosAndFlares(int mode);
