/*
 * Forwards the render loops' requests for lighting and render settings through one table of
 * function pointers, so the loops need no direct link to the subsystem that fills it. A wrapper
 * tests its own pointer and, where that is null, does nothing or answers with a default, so a
 * partly filled table works too. Installing a table replaces the shared copy that later calls
 * read. Probe input takes the longest path: an installed filler or the scene's probe data supplies
 * the base, then the frame's volumes are added on top.
 */
#include "Runtime/RenderLoops/Lighting/LightingServices.h"

#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"

#include <cstring>

namespace
{
// Its pointers start out null, so calls made before installation get the fallbacks.
LightingServices s_LightingServices;
// Kept apart from the table, so installing services leaves registered callbacks in place.
CullExtraLightsCallbacks s_CullExtraLights;
} // namespace

CullExtraLightsCallbacks& GetCullExtraLightsCallbacks()
{
    return s_CullExtraLights;
}

// Copies the whole table, so an entry left null in the new one goes back to its fallback instead
// of keeping the earlier function. The copy takes no lock: no other thread may be calling through
// the table meanwhile.
void SetLightingServices(const LightingServices& services)
{
    s_LightingServices = services;
}

const LightingServices& GetLightingServices()
{
    return s_LightingServices;
}

namespace
{
// The frame's volumes go to the loops while this camera's culling found them usable.
void AddProbeVolumes(ProbeLightingInput& out)
{
    if (!GetProbeLookupServices().volumesEnabled || s_LightingServices.frameProbeVolumes == nullptr)
        return;
    out.volumes = s_LightingServices.frameProbeVolumes(out.volumeCount);
    // A null array must come with count 0, whatever the call wrote, or a loop over the count would
    // read through null.
    if (out.volumes == nullptr)
        out.volumeCount = 0;
    // Or-ed in, so flags set earlier by the filler or the scene's probes survive. It is set even
    // when the frame has no volumes.
    out.flags |= ProbeLightingInput::kProxyVolumes;
}
} // namespace

// Nothing here limits this to one run per frame; the caller has to.
void UpdateProbeVolumes()
{
    if (s_LightingServices.updateProbeVolumes != nullptr)
        s_LightingServices.updateProbeVolumes();
}

void FillProbeLightingInput(ProbeLightingInput& out)
{
    // Clears what a reused struct held, since the steps below write only some fields and add flags
    // by or-ing.
    out = ProbeLightingInput();
    if (s_LightingServices.fillProbeLightingInput != nullptr)
    {
        s_LightingServices.fillProbeLightingInput(out);
        // The volumes are added after the filler, so they replace any it set itself when volumes
        // are enabled.
        AddProbeVolumes(out);
        return;
    }
    // The scene's probes give the ambient; objects are probe-lit only where there are cells.
    const LightProbeData* probes =
        s_LightingServices.lightProbeData != nullptr ? s_LightingServices.lightProbeData() : nullptr;
    if (probes != nullptr)
    {
        // The byte count is the destination's, so its array must not outgrow the 27 floats of the
        // source.
        std::memcpy(out.ambient, probes->ambient, sizeof(out.ambient));
        // Only the pointer is stored, so the probe data must outlive the use of the input.
        out.probes = probes;
        // Probes without tetrahedra still supply ambient and the pointer, but the flag stays
        // clear.
        if (!probes->tetrahedra.empty())
            out.flags |= ProbeLightingInput::kLightProbes;
    }
    AddProbeVolumes(out);
}

void LightGatheringSteps(const Camera& camera, CullResults& results)
{
    if (s_LightingServices.lightGatheringSteps != nullptr)
        s_LightingServices.lightGatheringSteps(camera, results);
}

void SetLightKeywords(const CulledLight& light, ShaderPassContext& context)
{
    if (s_LightingServices.setLightKeywords != nullptr)
        s_LightingServices.setLightKeywords(light, context);
}

uint32_t ForwardLightAssignment(const ForwardLightAssignmentInput& input, ForwardLightSetBuffer& lightSets)
{
    if (s_LightingServices.forwardLightAssignment != nullptr)
        return s_LightingServices.forwardLightAssignment(input, lightSets);
    // Only this fallback reads the request, which must then be non-null. The returned offset is
    // that of the appended set, as with the installed function.
    return AppendAmbientLightSet(lightSets, input.request->sceneLighting.ambient);
}

void ClearLights(ShaderPassContext& context)
{
    // Without the function the context keeps whatever light values it already held.
    if (s_LightingServices.clearLights != nullptr)
        s_LightingServices.clearLights(context);
}

void SetupForwardBaseLight(const ForwardObjectLights& lights, ShaderPassContext& context)
{
    if (s_LightingServices.setupForwardBaseLight != nullptr)
        s_LightingServices.setupForwardBaseLight(lights, context);
}

void SetupForwardAddLight(const CulledLight& light, float intensity, ShaderPassContext& context)
{
    if (s_LightingServices.setupForwardAddLight != nullptr)
        s_LightingServices.setupForwardAddLight(light, intensity, context);
}

void SetupVertexLights(const ForwardObjectLights& lights, ShaderPassContext& context)
{
    if (s_LightingServices.setupVertexLights != nullptr)
        s_LightingServices.setupVertexLights(lights, context);
}

void ApplyFogAndAmbient(ShaderPassContext& context)
{
    if (s_LightingServices.applyFogAndAmbient != nullptr)
        s_LightingServices.applyFogAndAmbient(context);
}

void SetShadowMaskState(const CulledLight* light, bool nonDistanceShadowmask, ShaderPassContext& context)
{
    // A null light is passed on as it is, being a valid request for no shadowmask.
    if (s_LightingServices.setShadowMaskState != nullptr)
        s_LightingServices.setShadowMaskState(light, nonDistanceShadowmask, context);
}

void SetLightmapState(uint16_t lightmapIndex, uint16_t dynamicLightmapIndex, ShaderPassContext& context)
{
    if (s_LightingServices.setLightmapState != nullptr)
        s_LightingServices.setLightmapState(lightmapIndex, dynamicLightmapIndex, context);
}

int32_t GetReplacementSubShader(const SharedMaterialData& material, const Shader* replacement,
                                int32_t replacementTag)
{
    const Shader* shader = material.m_ResolvedShader;
    // Tested before the service is consulted, because the call below dereferences the shader.
    if (shader == nullptr)
        return -1;
    if (s_LightingServices.replacementSubShaderIndex != nullptr)
        return s_LightingServices.replacementSubShaderIndex(*shader, replacement, &material, replacementTag);
    return replacement == nullptr ? shader->GetActiveSubShaderIndex() : -1;
}

void GetNodeReflectionProbePair(const SharedRenderData& data, const RenderNode& node,
                                ReflectionProbePairValues& out)
{
    // Reset first, so the caller gets default values both without the function and for fields it
    // leaves alone.
    out = ReflectionProbePairValues();
    if (s_LightingServices.nodeReflectionProbePair != nullptr)
        s_LightingServices.nodeReflectionProbePair(data, node, out);
}

ReflectionProbeSet GetReflectionProbeSet()
{
    ReflectionProbeSet set;
    if (s_LightingServices.reflectionProbeSet != nullptr)
        s_LightingServices.reflectionProbeSet(set);
    // The set is returned by value, but its probe array is borrowed: use it before asking for the
    // set again.
    return set;
}

void RunReflectionProbeFrameSteps()
{
    if (s_LightingServices.reflectionProbeFrameSteps != nullptr)
        s_LightingServices.reflectionProbeFrameSteps();
}

ShadowQualityValues GetCurrentQualityValues()
{
    // The default values have shadows at 0, so none are drawn, with four pixel lights.
    return s_LightingServices.currentShadowQuality != nullptr ? s_LightingServices.currentShadowQuality()
                                                              : ShadowQualityValues();
}

bool GetActiveTierUseHDR()
{
    return s_LightingServices.activeTierUseHDR != nullptr && s_LightingServices.activeTierUseHDR();
}

int32_t GetActiveTierHDRMode()
{
    return s_LightingServices.activeTierHDRMode != nullptr ? s_LightingServices.activeTierHDRMode() : 0;
}

int32_t GetQualityAntiAliasing()
{
    return s_LightingServices.qualityAntiAliasing != nullptr ? s_LightingServices.qualityAntiAliasing() : 0;
}

bool GetBillboardsFaceCameraPosition()
{
    return s_LightingServices.billboardsFaceCameraPosition != nullptr &&
           s_LightingServices.billboardsFaceCameraPosition();
}

BuiltinShaderSettings GetBuiltinShaderSettings(int32_t index)
{
    // The default entry has mode 1 and shader ID 0, so the feature counts as on but names no
    // shader.
    return s_LightingServices.builtinShaderSettings != nullptr ? s_LightingServices.builtinShaderSettings(index)
                                                               : BuiltinShaderSettings();
}

int32_t GetCustomRenderPipeline()
{
    return s_LightingServices.customRenderPipeline != nullptr ? s_LightingServices.customRenderPipeline() : 0;
}

Material* GetRenderSettingsSkyboxMaterial()
{
    return s_LightingServices.skyboxMaterial != nullptr ? s_LightingServices.skyboxMaterial() : nullptr;
}

bool GetLightmapsUseShadowmask()
{
    // The one switch here that falls back to true, hence the null test joined by "or" where the
    // others use "and".
    return s_LightingServices.lightmapsUseShadowmask == nullptr || s_LightingServices.lightmapsUseShadowmask();
}

float GetFogDensity()
{
    return s_LightingServices.fogDensity != nullptr ? s_LightingServices.fogDensity() : 0.0f;
}

bool GetSunLight(SunLightValues& out)
{
    // On false without the function, out is untouched and its colour has no initial value, so read
    // it only after true.
    return s_LightingServices.sunLight != nullptr && s_LightingServices.sunLight(out);
}
