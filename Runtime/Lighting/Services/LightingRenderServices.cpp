/*
 * Supplies the render loops with lighting data from the settings objects, the light probes and the
 * probe volumes, by way of a table of function pointers. Each function looks up its settings or
 * manager when called and falls back to a default if there is none, so rendering also works before
 * those objects exist or after they are gone. Installation builds a fresh table, lets the
 * reflection probes add their part, publishes it, and then runs the lightmap and device-light
 * installers. Probe lighting and probe volumes read the scene's light probes back through the
 * published table, not directly.
 */
#include "Runtime/Lighting/Services/LightingRenderServices.h"

#include "Runtime/Lighting/Culling/LightCulling.h"
#include "Runtime/Lighting/LightSets/DeviceLightValues.h"
#include "Runtime/Lighting/LightSets/ObjectLightSet.h"
#include "Runtime/Lighting/Lights/LightRegistry.h"
#include "Runtime/Lighting/Probes/LightProbeInterpolation.h"
#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeServices.h"
#include "Runtime/Lighting/Rendering/LightmapBindings.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/Lighting/Settings/RenderSettings.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"

#include <cstring>
#include "Runtime/RenderLoops/Lighting/LightingServices.h"

namespace
{
int32_t ActiveTierRenderingPath()
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    // Without graphics settings the value comes from a default-constructed tier, so the default is
    // kept in one place.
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

int32_t CustomRenderPipeline()
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    return settings != nullptr ? settings->GetCustomRenderPipeline() : 0;
}

BuiltinShaderSettings BuiltinShaderEntry(int32_t index)
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    return settings != nullptr ? settings->GetBuiltinShaderSettings(index) : BuiltinShaderSettings();
}

bool LightmapsUseShadowmask()
{
    const LightmapSettings* settings = TryGetLightmapSettings();
    // Missing settings count as using the shadow mask, whereas the HDR query above answers false
    // in that case.
    return settings == nullptr || settings->m_UseShadowmask;
}

// Merges two independent sources, the quality level and the active graphics tier. If either is
// missing, its fields keep the defaults of ShadowQualityValues and the other source still applies.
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
        values.shadowResolution = level.shadowResolution;
        values.shadowCascades = level.shadowCascades;
        values.shadowNearPlaneOffset = level.shadowNearPlaneOffset;
        values.shadowCascade2Split = level.shadowCascade2Split;
        // Three boundaries divide the range into four cascades, so x, y and z are enough.
        values.shadowCascade4Split[0] = level.shadowCascade4Split.x;
        values.shadowCascade4Split[1] = level.shadowCascade4Split.y;
        values.shadowCascade4Split[2] = level.shadowCascade4Split.z;
    }
    if (const GraphicsSettings* settings = TryGetGraphicsSettings())
    {
        const TierGraphicsSettings& tier = settings->GetActiveTierSettings();
        values.useCascadedShadowMaps = tier.useCascadedShadowMaps;
        values.shadowMapDepthBuffer = tier.shadowMapDepthBuffer;
    }
    return values;
}

bool BillboardsFaceCameraPosition()
{
    const QualitySettings* quality = TryGetQualitySettings();
    return quality != nullptr && quality->GetCurrentLevel().billboardsFaceCameraPosition;
}
Material* SkyboxMaterial()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

float FogDensity()
{
    const RenderSettings* settings = GetRenderSettings();
    // Fog that is switched off reads as density 0, so callers need no separate test; a stored
    // density of 0.02 is returned only while m_Fog is set.
    return settings != nullptr && settings->m_Fog ? settings->m_FogDensity : 0.0f;
}

Texture* SpotCookie()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSpotCookie() : nullptr;
}

bool SunLight(SunLightValues& out)
{
    const RenderSettings* settings = GetRenderSettings();
    Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    if (sun == nullptr)
        return false;
    // The transform has to be brought up to date before the light data is read, or the direction
    // could lag behind a sun that moved this frame.
    sun->EnsureTransformCurrent();
    const SharedLightData& data = sun->GetLightData();
    // Negated, so the vector points from the scene towards the sun and not along its rays.
    out.direction = -data.GetForward();
    // The size follows the destination, so the record must hold at least that many bytes from
    // element 8 on.
    std::memcpy(out.color, data.m_ShaderRecord.values + 8, sizeof(out.color));
    return true;
}

// Objects without light probes start from the render settings' ambient probe; the scene's probes, when
// there are any, light the others.
void SceneProbeLighting(ProbeLightingInput& out)
{
    // Without render settings the ambient coefficients stay as the caller set them.
    if (const RenderSettings* settings = GetRenderSettings())
        std::memcpy(out.ambient, settings->m_AmbientProbeInUse.sh, sizeof(out.ambient));
    const LightingServices& services = GetLightingServices();
    // InstallLightmapRenderServices fills this entry after the main table is published, so it is
    // read at call time and checked for null.
    const LightProbeData* probes = services.lightProbeData != nullptr ? services.lightProbeData() : nullptr;
    out.probes = probes;
    // The probes pointer is passed on even if the set has no tetrahedra; the flag alone says that
    // there are cells to interpolate in.
    if (probes != nullptr && !probes->tetrahedra.empty())
        out.flags |= ProbeLightingInput::kLightProbes;
}

// The search works on this function's own copy of the hint, which is then returned as the cell, so
// the caller's value does not change. The caller may pass null for t if it does not need it.
int32_t FindProbeCell(const LightProbeData& probes, const Vector3f& position, int32_t hint, float weights[4],
                      float* t)
{
    float outerT = 0.0f;
    FindTetrahedron(probes, position, hint, weights, outerT);
    if (t != nullptr)
        *t = outerT;
    return hint;
}

// Volumes need the device's 3-D float textures and the active tier's switch.
bool ProxyVolumesAvailable()
{
    const GraphicsSettings* settings = TryGetGraphicsSettings();
    return settings != nullptr && settings->GetActiveTierSettings().enableLPPV && ProbeVolumesSupported();
}

int32_t ProxyVolumeOnGameObject(int32_t gameObjectInstanceID)
{
    const ProbeVolumeManager* manager = GetProbeVolumeManager();
    // Returns -1 without a manager, so callers can handle that like a negative index.
    return manager != nullptr ? manager->FindVolumeIndex(gameObjectInstanceID) : -1;
}

// Volumes sample the probes around lights that may have moved this frame.
void UpdateProbeVolumesForFrame()
{
    ProbeVolumeManager* manager = GetProbeVolumeManager();
    // Leaves early without volumes, which also spares the light registry the transform pass below.
    if (manager == nullptr || manager->GetVolumeCount() == 0)
        return;
    // Pending light movements are applied before the volumes update, because the update relies on
    // current light positions.
    if (LightRegistry* registry = GetLightRegistry())
        registry->ApplyTransformChanges();
    const LightingServices& services = GetLightingServices();
    const LightProbeData* probes = services.lightProbeData != nullptr ? services.lightProbeData() : nullptr;
    manager->UpdateForFrame(GetGameFrameCount(), GetProbeLookupServices().volumesEnabled, probes);
}

// The array belongs to the manager and is only borrowed. A count of 0 goes with a null pointer,
// and since a missing manager also gives 0, the last line reaches the manager only when there is
// one.
const ProbeVolumeValues* FrameProbeVolumes(uint32_t& count)
{
    ProbeVolumeManager* manager = GetProbeVolumeManager();
    count = manager != nullptr ? uint32_t(manager->GetFrameRenderData().size()) : 0;
    return count != 0 ? manager->GetFrameRenderData().data() : nullptr;
}

// Takes the pass context only to fit the service's signature; the render settings do the upload
// themselves.
void FogAndAmbient(ShaderPassContext&)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->UploadAmbientColors();
}
} // namespace

void InstallLightingServices()
{
    // Starts from an empty table, so entries installed earlier are dropped unless they are set
    // again here or by the installers below.
    LightingServices services;
    services.activeTierRenderingPath = &ActiveTierRenderingPath;
    services.currentShadowQuality = &CurrentShadowQuality;
    services.lightmapsUseShadowmask = &LightmapsUseShadowmask;
    services.activeTierUseHDR = &ActiveTierUseHDR;
    services.activeTierHDRMode = &ActiveTierHDRMode;
    services.qualityAntiAliasing = &QualityAntiAliasing;
    services.builtinShaderSettings = &BuiltinShaderEntry;
    services.customRenderPipeline = &CustomRenderPipeline;
    services.billboardsFaceCameraPosition = &BillboardsFaceCameraPosition;
    services.skyboxMaterial = &SkyboxMaterial;
    services.spotCookie = &SpotCookie;
    services.fogDensity = &FogDensity;
    services.sunLight = &SunLight;
    services.fillProbeLightingInput = &SceneProbeLighting;
    services.findTetrahedron = &FindProbeCell;
    services.proxyVolumesAvailable = &ProxyVolumesAvailable;
    services.proxyVolumeOnGameObject = &ProxyVolumeOnGameObject;
    services.updateProbeVolumes = &UpdateProbeVolumesForFrame;
    services.frameProbeVolumes = &FrameProbeVolumes;
    services.applyFogAndAmbient = &FogAndAmbient;
    services.lightGatheringSteps = &CullLightsForCamera;
    services.forwardLightAssignment = &AssignForwardLights;
    // Adds to the local table and so has to run before it is published.
    AddReflectionProbeServices(services);
    // Published before the lightmap installer runs, because that one copies the current table and
    // changes its own entries. In the reverse order this call would wipe out the lightmap,
    // shadow-mask, light-probe and replacement entries.
    SetLightingServices(services);
    InstallLightmapRenderServices();
    InstallDeviceLightServices();
}
