/*
 * Turns a scene's lighting values into global rendering state. UploadGlobals is the full path: it
 * sets light defaults, rebuilds the ambient probe in use, sends fog, picks the halo texture and
 * default reflection, and recomputes the indirect specular colour. It runs after a load, if the
 * loaded object is the current manager, and again when the active scene changes. Values go to two
 * independent targets, the graphics device and the default shader pass context, and each is
 * skipped when absent. The fields hold authored colours, so conversion to the active colour space
 * happens at upload and must not be written back.
 */
#include "Runtime/Lighting/Settings/RenderSettings.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/LightSets/ObjectLightSet.h"
#include "Runtime/Lighting/Lights/LightRegistry.h"
#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeManager.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <algorithm>
#include <cmath>

PLIMO_REGISTER_CLASS(RenderSettings, 104, .initializer = &RenderSettings::InitializeClass,
                     .postInitializer = &RenderSettings::PostInitializeClass,
                     .cleanup = &RenderSettings::CleanupClass);

namespace
{
// Keyword slots in the pass context. UploadFog keeps at most one of the three enabled.
constexpr int kFogLinearKeyword = 16;
constexpr int kFogExpKeyword = 17;
constexpr int kFogExp2Keyword = 18;

// Colour space 1 is the linear one; in any other the authored colour passes through unchanged.
// Alpha is not converted in either case.
ColorRGBA ToActiveSpace(const ColorRGBA& c)
{
    if (GetActiveColorSpace() != 1)
        return c;
    return ColorRGBA(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// Converts whatever the active colour space is, because the ambient probe is built from linear
// values in both.
ColorRGBA ToLinear(const ColorRGBA& c)
{
    return ColorRGBA(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// A name that is not a built-in vector is silently ignored, so a misspelt name shows up only as a
// value that never arrives.
void SetDeviceVector(GfxDevice& device, const char* name, float x, float y, float z, float w)
{
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        device.SetBuiltinVector(index, BuiltinVector{x, y, z, w});
}

void SetDeviceColor(GfxDevice& device, const char* name, const ColorRGBA& c)
{
    SetDeviceVector(device, name, c.r, c.g, c.b, c.a);
}

// The scenes passed in are ignored; the settings are looked up afresh, and with none the globals
// keep their last values.
void OnActiveSceneChanged(PlimoScene*, PlimoScene*)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->UploadGlobals();
}

// The global values every light pass starts from.
void SetGlobalLightDefaults(ShaderPassContext& context)
{
    static FastPropertyName attenuation, lightTexture, shadowMap, lightAsQuad, lightPos, lightDir, lightColor,
        lightmapHDR, dynamicLightmapHDR;
    // The ids are resolved on the first call and kept. Testing one is enough because all of them
    // are initialised together; a name added to the list must also be initialised in this block.
    if (attenuation.index == -1)
    {
        attenuation.Init("_LightTextureB0");
        lightTexture.Init("_LightTexture0");
        shadowMap.Init("_ShadowMapTexture");
        lightAsQuad.Init("_LightAsQuad");
        lightPos.Init("_LightPos");
        lightDir.Init("_LightDir");
        lightColor.Init("_LightColor");
        lightmapHDR.Init("plimo_Lightmap_HDR");
        dynamicLightmapHDR.Init("plimo_DynamicLightmap_HDR");
    }
    ShaderPropertySheet& sheet = context.properties;
    if (Texture2D* texture = GetAttenuationTexture())
        sheet.SetTextureByID(attenuation.index, int32_t(texture->GetTextureID()), 2, 0);
    // One white texture fills both the cookie and the shadow map slot. If it does not exist yet,
    // both slots keep what they held.
    if (Texture2D* white = GetWhiteTexture())
    {
        sheet.SetTextureByID(lightTexture.index, int32_t(white->GetTextureID()), 2, 0);
        sheet.SetTextureByID(shadowMap.index, int32_t(white->GetTextureID()), 2, 0);
    }
    sheet.SetFloat(lightAsQuad.index, 0.0f);
    // The w component tells a position (1) from a direction (0). The light colour starts at zero,
    // so a pass has to set its own.
    sheet.SetVector(lightPos.index, Vector4f(0, 0, 0, 1));
    sheet.SetVector(lightDir.index, Vector4f(0, 0, 1, 0));
    sheet.SetVector(lightColor.index, Vector4f(0, 0, 0, 0));
    sheet.SetVector(lightmapHDR.index, Vector4f(0, 0, 0, 0));
    sheet.SetVector(dynamicLightmapHDR.index, Vector4f(0, 0, 0, 0));
}
} // namespace

// The renames let stored data with the earlier field names reach the current ones. The scene
// callback is registered last, since UploadGlobals uses the light registry and the reflection
// probe manager created above it.
void RenderSettings::InitializeClass()
{
    RegisterFieldNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterFieldNameConversion("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    InitializeLightRegistry();
    SetLightAttenuationCurve(&LightAttenuationForTexture);
    InitializeReflectionProbeManager();
    InitializeProbeVolumeManager();
    EngineCallbackHub::Get().activeSceneChanged.Register(&OnActiveSceneChanged);
}

// The callback goes first, so that a scene change cannot start an upload while the managers are
// being torn down.
void RenderSettings::CleanupClass()
{
    EngineCallbackHub::Get().activeSceneChanged.Unregister(&OnActiveSceneChanged);
    CleanupLightRegistry();
    SetLightAttenuationCurve(nullptr);
    CleanupReflectionProbeManager();
    CleanupProbeVolumeManager();
}

// Without a device no textures are made, so users of the built-in textures have to test them for
// null, as the uploads here do.
void RenderSettings::PostInitializeClass()
{
    if (GetUncheckedGfxDevice() != nullptr)
        GenerateBuiltinTextures();
}

// The probes are cleared here because ResetDefaults does not touch them.
RenderSettings::RenderSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    m_AmbientProbe.Clear();
    m_AmbientProbeInUse.Clear();
    ResetDefaults();
}

RenderSettings::~RenderSettings() = default;

// Leaves both probes, the skybox material, the generated reflection and the sun as they are, so a
// reset on a live object keeps them. Nothing is uploaded either; the new values take effect at the
// next upload.
void RenderSettings::ResetDefaults()
{
    m_AmbientSkyColor = ColorRGBA(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBA(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBA(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_SubtractiveShadowColor = ColorRGBA(0.42f, 0.478f, 0.627f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExponentialSquared;
    m_FogColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_SpotCookie = PPtr<Texture2D>(GetBuiltinResourceManager().FindInstanceID(Texture2D::GetClassTypeRecord(), "Soft.psd"));
    m_HaloTexture = PPtr<Texture2D>();
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection = PPtr<Cubemap>();
    m_IndirectSpecularColor = ColorRGBA(0, 0, 0, 1);
}

// Keeps the linear fog range positive, which UploadFog divides by: start 50 with end 20 becomes
// end 50.01. The end is the value that moves, never the start.
void RenderSettings::CheckConsistency()
{
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    m_DefaultReflectionResolution = std::max(m_DefaultReflectionResolution, 2);
    if (m_LinearFogEnd <= m_LinearFogStart)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp(m_ReflectionBounces, 1, 5);
}

// Settings that are not the current manager stay out of the global state; theirs are uploaded once
// their scene becomes active.
void RenderSettings::PostLoad(PostLoadMode mode)
{
    if (mode == kPostLoadDefault || mode == kPostLoadFromFile)
        if (GetGameManager(kRenderSettings) == this)
            UploadGlobals();
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return static_cast<Texture2D*>(m_SpotCookie);
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return static_cast<Material*>(m_SkyboxMaterial);
}

// The halving comes after the colour space conversion, which is not linear, so swapping the two
// would change the result. Alpha is halved too.
ColorRGBA RenderSettings::GetLegacyAmbientColor() const
{
    const ColorRGBA c = ToActiveSpace(m_AmbientSkyColor);
    return ColorRGBA(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f);
}

// A sun reference that does not resolve counts as unset and falls through to the search.
Light* RenderSettings::GetSun() const
{
    if (Light* sun = static_cast<Light*>(m_Sun))
        return sun;
    return FindBrightestDirectionalLight(false);
}

// Writes only m_AmbientProbeInUse; the stored m_AmbientProbe stays intact, so this can be repeated
// without the intensity building up.
void RenderSettings::ComputeAmbientProbe()
{
    // The intensity is stored as a gamma value and made linear before weighting. Skybox mode
    // without a material drops through to the single-colour case below.
    if (m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr)
    {
        m_AmbientProbeInUse.Clear();
        m_AmbientProbeInUse.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    // A custom probe is used as it stands; the ambient intensity does not scale it.
    if (m_AmbientMode == kAmbientCustom)
    {
        m_AmbientProbeInUse = m_AmbientProbe;
        return;
    }
    // The equator colour is the base from all sides, and two opposite lights add the difference to
    // sky and ground. With linear values sky 0.5, equator 0.2 and ground 0.1, the base is 0.2, the
    // upper light 0.3 and the lower light -0.1, which darkens. In the single-colour case both
    // differences are zero and the probe is uniform. A mode value outside the enum takes the
    // three-colour path.
    const ColorRGBA sky = ToLinear(m_AmbientSkyColor);
    const bool single = m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox;
    const ColorRGBA x = single ? sky : ToLinear(m_AmbientEquatorColor);
    const ColorRGBA d = single ? sky : ToLinear(m_AmbientGroundColor);
    m_AmbientProbeInUse.Clear();
    m_AmbientProbeInUse.AddAmbient(x);
    m_AmbientProbeInUse.AddDirectionalLight(Vector3f(0, 1, 0),
                                            ColorRGBA(sky.r - x.r, sky.g - x.g, sky.b - x.b, sky.a - x.a));
    m_AmbientProbeInUse.AddDirectionalLight(Vector3f(0, -1, 0), ColorRGBA(d.r - x.r, d.g - x.g, d.b - x.b, d.a - x.a));
}

void RenderSettings::UploadFog()
{
    // Fog that is off counts as mode 0: density zero, a far-away range and no keyword, so values
    // from an earlier scene do not linger.
    const int32_t mode = m_Fog ? m_FogMode : 0;
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    float params[4] = {0, 0, 0, 0};
    if (mode != 0)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        params[0] = density * 1.2011224f;
        params[1] = density * 1.442695f;
        if (mode == kFogLinear)
        {
            // Distance * params[2] + params[3] gives 1 at the start and 0 at the end. With start 0
            // and end 300 the terms are -1/300 and 1, so distance 150 yields 0.5. The fields are
            // public and may bypass CheckConsistency, hence the test for a near-zero range, which
            // leaves both terms zero.
            const float r = std::fabs(end - start) > 0.0001f ? 1.0f / (end - start) : 0.0f;
            params[2] = -r;
            params[3] = end * r;
        }
    }
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        SetDeviceVector(*device, "plimo_FogStart", start, start, start, start);
        SetDeviceVector(*device, "plimo_FogEnd", end, end, end, end);
        SetDeviceVector(*device, "plimo_FogDensity", density, density, density, density);
        SetDeviceVector(*device, "plimo_FogParams", params[0], params[1], params[2], params[3]);
        SetDeviceColor(*device, "plimo_FogColor", ToActiveSpace(m_FogColor));
    }
    if (ShaderPassContext* context = GetDefaultPassContext())
    {
        // All three are cleared first, otherwise a change of mode would leave the previous keyword
        // on beside the new one.
        context->keywords.Disable(kFogLinearKeyword);
        context->keywords.Disable(kFogExpKeyword);
        context->keywords.Disable(kFogExp2Keyword);
        if (mode == kFogLinear)
            context->keywords.Enable(kFogLinearKeyword);
        else if (mode == kFogExponential)
            context->keywords.Enable(kFogExpKeyword);
        else if (mode == kFogExponentialSquared)
            context->keywords.Enable(kFogExp2Keyword);
    }
}

// Writing m_Fog directly has no visible effect until the next UploadFog; this does both.
void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    UploadFog();
}

void RenderSettings::UploadAmbientColors()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    SetDeviceColor(*device, "glstate_lightmodel_ambient", GetLegacyAmbientColor());
    SetDeviceColor(*device, "plimo_AmbientSky", ToActiveSpace(m_AmbientSkyColor));
    SetDeviceColor(*device, "plimo_AmbientEquator", ToActiveSpace(m_AmbientEquatorColor));
    SetDeviceColor(*device, "plimo_AmbientGround", ToActiveSpace(m_AmbientGroundColor));
    // Sent without conversion, because UpdateIndirectSpecularColor already stores it in the active
    // colour space. Call that one first when the probe or reflection intensity has changed.
    SetDeviceColor(*device, "plimo_IndirectSpecColor", m_IndirectSpecularColor);
    SetDeviceColor(*device, "plimo_ShadowColor", ToActiveSpace(m_SubtractiveShadowColor));
}

// Derives the colour from the stored probe, not the one in use, so the ambient intensity has no
// influence. Without a skybox it is opaque black.
void RenderSettings::UpdateIndirectSpecularColor()
{
    if (GetSkyboxMaterial() == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBA(0, 0, 0, 1);
        return;
    }
    float channels[3];
    for (int c = 0; c < 3; ++c)
    {
        // Each channel has nine coefficients, so indices 0, 9 and 18 are the constant terms of
        // red, green and blue. Scaling happens in linear space, before any gamma conversion.
        channels[c] = m_AmbientProbe.sh[c * 9] * m_ReflectionIntensity;
        if (GetActiveColorSpace() == 0)
            channels[c] = LinearToGammaSpace(channels[c]);
    }
    m_IndirectSpecularColor = ColorRGBA(channels[0], channels[1], channels[2], m_ReflectionIntensity);
}

void RenderSettings::UploadGlobals()
{
    if (ShaderPassContext* context = GetDefaultPassContext())
        SetGlobalLightDefaults(*context);
    // This replaces the reference itself, so a cleared cookie comes back as the built-in one.
    if (GetSpotCookie() == nullptr)
        m_SpotCookie =
            PPtr<Texture2D>(GetBuiltinResourceManager().FindInstanceID(Texture2D::GetClassTypeRecord(), "Soft.psd"));
    ComputeAmbientProbe();
    UploadFog();
    if (ShaderPassContext* context = GetDefaultPassContext())
    {
        static FastPropertyName haloFalloff;
        if (haloFalloff.index == -1)
            haloFalloff.Init("_HaloFalloff");
        Texture2D* halo = static_cast<Texture2D*>(m_HaloTexture);
        // Unlike the cookie, the fallback halo is not stored in m_HaloTexture.
        if (halo == nullptr)
            halo = GetHaloTexture();
        if (halo != nullptr)
            context->properties.SetTextureByID(haloFalloff.index, int32_t(halo->GetTextureID()), 2, 0);
    }
    RefreshLightHalosAndFlares(0);
    if (ReflectionProbeManager* probes = GetReflectionProbeManager())
    {
        // Mode 0 selects the generated reflection, any other value the custom one. The default is
        // set before the rebuild so that the rebuild runs with it in place.
        const int32_t texture = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.GetInstanceID()
                                                             : m_CustomReflection.GetInstanceID();
        probes->SetDefaultReflection(texture, m_ReflectionIntensity);
        probes->RebuildProbeData();
    }
    UpdateIndirectSpecularColor();
}

// The cast is unchecked and relies on the kRenderSettings slot holding this class.
RenderSettings* GetRenderSettings()
{
    return static_cast<RenderSettings*>(GetGameManager(kRenderSettings));
}

// Density 0.01 at distance 100 gives an exponent of -1 and an amount of about 0.63; distance 0
// gives 0.
float ComputeExp2FogAmount(float distance, float density)
{
    return 1.0f - std::exp(-(distance * distance * density * density));
}

void RefreshLightHalosAndFlares(int mode)
{
    LightRegistry* registry = GetLightRegistry();
    // The range test matters because the loop checks by exclusion: a mode of 3 would otherwise
    // refresh both.
    if (registry == nullptr || mode < 0 || mode > 2)
        return;
    for (Light* light = registry->First(); light != nullptr; light = registry->Next(*light))
    {
        if (mode != 2)
            light->UpdateHalo();
        if (mode != 1)
            light->UpdateFlare();
    }
}
