/*
 * Binds lightmaps, shadow masks and their shader keywords for the pass being drawn, and answers
 * related questions about light probes, soft vegetation and replacement shaders. For each draw the
 * render loops first set the light's shadow-mask state, which knows no node yet and binds the
 * white texture, and then the node's lightmaps, which put the node's own mask in place if the
 * light reads it. The keyword set of the pass context carries that decision from the first call to
 * the second. Lightmap textures come from the active scene's settings snapshot, and parameter
 * slots are looked up once and shared.
 */
#include "Runtime/Lighting/Rendering/LightmapBindings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
// Bit 3 of a light's lightmapping mask: its baked shadows live in the shadow mask.
const uint32_t kLightmappingShadowMaskBit = 1u << 3;

// A slot of -1 means the parameter was not found; the code that binds checks for it and skips the
// parameter.
struct LightmapSlots
{
    int lightmap = -1, lightmapInd = -1, dynamicLightmap = -1, dynamicDirectionality = -1, shadowMask = -1;
    int occlusionMaskSelector = -1;
};

const LightmapSlots& Slots()
{
    // The name lookups run once, on the first call, and later calls share the result.
    // FindBuiltinTexParam must therefore already know these names when the first binding happens.
    static const LightmapSlots slots = [] {
        LightmapSlots s;
        FindBuiltinTexParam("plimo_Lightmap", &s.lightmap);
        FindBuiltinTexParam("plimo_LightmapInd", &s.lightmapInd);
        FindBuiltinTexParam("plimo_DynamicLightmap", &s.dynamicLightmap);
        FindBuiltinTexParam("plimo_DynamicDirectionality", &s.dynamicDirectionality);
        FindBuiltinTexParam("plimo_ShadowMask", &s.shadowMask);
        FindBuiltinVectorParam("plimo_OcclusionMaskSelector", &s.occlusionMaskSelector);
        return s;
    }();
    return slots;
}

void BindTexture(GfxDevice& device, int slot, TextureID texture)
{
    if (slot < 0)
        return;
    // Reads the current value first so that only the texture and its dimension change and the
    // slot's other words survive.
    BuiltinTextureValue value = device.GetBuiltinTexture(slot);
    value.textureID = texture;
    value.words[0] = kTexDim2D;
    device.SetBuiltinTexture(slot, value);
}

void SetKeyword(ShaderKeywordSet& keywords, int bit, bool on)
{
    if (on)
        keywords.Enable(bit);
    else
        keywords.Disable(bit);
}

bool HasLightmap(uint16_t index)
{
    // One ordered comparison covers both reserved indices at the top of the 16-bit range, 0xFFFE
    // and 0xFFFF.
    return index < kNoLightmapIndex;
}

TextureID WhiteTextureID()
{
    const Texture2D* white = GetWhiteTexture();
    return white != nullptr ? white->GetTextureID() : 0;
}

// The active scene's snapshot for one binding; an empty record without a manager.
const SharedLightmapSettingsData& CurrentLightmaps()
{
    // Static because the function returns a reference, which has to outlive the call.
    static const SharedLightmapSettingsData s_None;
    const LightmapSettings* settings = TryGetLightmapSettings();
    return settings != nullptr ? settings->GetSharedData() : s_None;
}

// The loops set the light's shadow-mask state before the node's lightmaps: a light that reads the shadow
// mask gets the node's mask here, once the node is known.
void BindNodeLightmaps(uint16_t baked, uint16_t realtime, ShaderPassContext& context)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const SharedLightmapSettingsData& data = CurrentLightmaps();
    BindLightmapTextures(*device, data, NodeLightmapIndices{baked, realtime}, context.keywords);
    // The keyword was set by the light's earlier call and tells whether the light reads the shadow
    // mask. If the node were bound before the light, this test would see the previous light's
    // state, and the light's call would then cover the node's mask with white.
    if (context.keywords.IsEnabled(kKeywordShadowsShadowmask) && HasLightmap(baked))
    {
        const TextureID mask = data.GetLightmap(baked).shadowMask;
        // A lightmap stored without a mask has ID 0 and falls back to white.
        BindTexture(*device, Slots().shadowMask, mask != 0 ? mask : WhiteTextureID());
    }
}

// Passes default indices, meaning no lightmap, because the node is not known at this point;
// SetupShadowMaskForLight then binds the white texture.
void BindLightShadowMask(const CulledLight* light, bool nonDistanceShadowmask, ShaderPassContext& context)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        SetupShadowMaskForLight(*device, nonDistanceShadowmask, light, CurrentLightmaps(), NodeLightmapIndices(),
                                context.keywords);
}

// The pointer leads into the scene's probe object and is borrowed; null means there is no such
// object.
const LightProbeData* SceneLightProbeData()
{
    const LightProbes* probes = GetSceneLightProbes();
    return probes != nullptr ? &probes->GetRenderData() : nullptr;
}
} // namespace

// A lightmap of either kind overrides the request. With flags 0x10000, probes in use and both
// indices 0xFFFF the result is true; with baked index 0 it is false.
bool ShouldUseLightProbes(uint32_t rendererFlags, NodeLightmapIndices indices, bool probesInUse, bool proxyVolumes)
{
    const bool asks = ((rendererFlags >> 16) & 3u) != 0 ? probesInUse : false;
    const bool asksVolume = (rendererFlags & (1u << 13)) != 0 && proxyVolumes;
    if (!asks && !asksVolume)
        return false;
    return !HasLightmap(indices.baked) && !HasLightmap(indices.realtime);
}

void BindLightmapTextures(GfxDevice& device, const SharedLightmapSettingsData& data, NodeLightmapIndices indices,
                          ShaderKeywordSet& keywords)
{
    const bool baked = HasLightmap(indices.baked);
    const bool realtime = HasLightmap(indices.realtime);
    // Directional mode is shared by both kinds of lightmap, so one keyword serves both and needs
    // at least one of them.
    SetKeyword(keywords, kKeywordDirLightmapCombined, (baked || realtime) && data.m_LightmapsMode == 1);
    const LightmapSlots& slots = Slots();
    // Keywords are written in both directions, since the set may still hold the previous node's
    // state. Without a lightmap the texture slots are left as they were and only the keyword goes
    // off.
    SetKeyword(keywords, kKeywordLightmapOn, baked);
    if (baked)
    {
        const LightmapTextureIDs entry = data.GetLightmap(indices.baked);
        BindTexture(device, slots.lightmap, entry.color);
        BindTexture(device, slots.lightmapInd, entry.directional);
    }
    SetKeyword(keywords, kKeywordDynamicLightmapOn, realtime);
    if (realtime)
    {
        const LightmapTextureIDs entry = data.GetRealtimeLightmap(indices.realtime);
        BindTexture(device, slots.dynamicLightmap, entry.color);
        // Unlike the baked directional texture above, the realtime one is bound only in
        // directional mode.
        if (data.m_LightmapsMode == 1)
            BindTexture(device, slots.dynamicDirectionality, entry.directional);
    }
}

void SetupShadowMaskForLight(GfxDevice& device, bool shadowMaskMixing, const CulledLight* light,
                             const SharedLightmapSettingsData& data, NodeLightmapIndices indices,
                             ShaderKeywordSet& keywords)
{
    const LightmapSlots& slots = Slots();
    const bool usesShadowMask = light != nullptr && (light->lightmappingMask & kLightmappingShadowMaskBit) != 0;
    if (light != nullptr && light->occlusionMaskChannel >= 0 && light->occlusionMaskChannel < 4 &&
        slots.occlusionMaskSelector >= 0)
    {
        // Turns the channel number into a selector vector: channel 2 gives (0, 0, 1, 0). The range
        // check above keeps the array write within its four elements.
        float channels[4] = {0, 0, 0, 0};
        channels[light->occlusionMaskChannel] = 1.0f;
        device.SetBuiltinVector(slots.occlusionMaskSelector,
                                BuiltinVector{channels[0], channels[1], channels[2], channels[3]});
    }
    if (usesShadowMask)
    {
        keywords.Enable(kKeywordShadowsShadowmask);
        // The mixing keyword has two sources: the caller's flag for a light that reads the shadow
        // mask, and otherwise a nonzero bake category of the light.
        SetKeyword(keywords, kKeywordLightmapShadowMixing, shadowMaskMixing);
    }
    else
    {
        // A light without the shadow-mask bit ends with the first channel selected, whatever
        // channel was written above; so does a null light.
        if (slots.occlusionMaskSelector >= 0)
        {
            device.SetBuiltinVector(slots.occlusionMaskSelector, BuiltinVector{1, 0, 0, 0});
        }
        keywords.Disable(kKeywordShadowsShadowmask);
        SetKeyword(keywords, kKeywordLightmapShadowMixing, light != nullptr && light->bakeCategory != 0);
    }
    // White stays bound when the light reads no shadow mask, the node has no baked lightmap or the
    // stored mask is 0. Binding it in those cases too keeps a mask from an earlier node out of
    // this draw.
    TextureID mask = WhiteTextureID();
    if (usesShadowMask && HasLightmap(indices.baked))
    {
        const TextureID stored = data.GetLightmap(indices.baked).shadowMask;
        if (stored != 0)
            mask = stored;
    }
    BindTexture(device, slots.shadowMask, mask);
}

void SetLightmapDecodeValues(const Vector4f& bakedDecode, const Vector4f& realtimeDecode, ShaderPassContext& context)
{
    static FastPropertyName baked, realtime;
    // The names are resolved on the first call, and this one check stands for both, so they have
    // to be initialised together.
    if (baked.index == -1)
    {
        baked.Init("plimo_Lightmap_HDR");
        realtime.Init("plimo_DynamicLightmap_HDR");
    }
    context.properties.SetVector(baked.index, bakedDecode);
    context.properties.SetVector(realtime.index, realtimeDecode);
}

bool IsSoftVegetationEnabled()
{
    const QualitySettings* quality = TryGetQualitySettings();
    return quality == nullptr || quality->GetCurrentLevel().softVegetation;
}

bool IsPassUsableWithSoftVegetation(int passIndex, const Material& material)
{
    if (IsSoftVegetationEnabled())
        return true;
    const Shader* shader = material.GetShader();
    const ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    // Comes before GetActiveSubShader, which is asked for only once at least one sub-shader is
    // known to exist.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return true;
    const ShaderLab::SubShader& subShader = runtime->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return true;
    const ShaderLab::Pass* pass = subShader.GetPass(passIndex);
    return pass == nullptr || (pass->GetFlags() & ShaderLab::kPassFlagSoftVegetation) == 0;
}

void SetGfxWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& matrix, uint32_t transformType)
{
    device.SetWorldMatrixAndType(matrix, transformType);
}

int GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, const SharedMaterialData* material,
                                 int32_t replacementTag)
{
    if (replacement == nullptr)
        return shader.GetActiveSubShaderIndex();
    // Without a tag name there is nothing to match, so the replacement's first sub-shader serves
    // for every object.
    if (replacementTag <= 0)
        return 0;
    ShaderTagID value = 0;
    if (material != nullptr)
        if (const SharedMaterialData::TagEntry* entry = material->FindTag(replacementTag))
            value = entry->second;
    // The material's tag takes precedence; the shader's own tag is read only if the material is
    // null or gives no positive value.
    if (value <= 0)
        if (const ShaderLab::RuntimeShader* runtime = shader.GetShaderLabShader())
            value = runtime->GetTag(replacementTag, true);
    // The object carries the tag nowhere, so -1 is returned before the replacement is searched.
    if (value <= 0)
        return -1;
    return replacement->FindSubShaderWithTagValue(replacementTag, value);
}

void InstallLightmapRenderServices()
{
    // Works on a copy of the installed table, changes four entries and publishes it again, so the
    // entries set by others survive. The full table must therefore be installed first.
    LightingServices services = GetLightingServices();
    services.setLightmapState = &BindNodeLightmaps;
    services.setShadowMaskState = &BindLightShadowMask;
    services.lightProbeData = &SceneLightProbeData;
    services.replacementSubShaderIndex = &GetReplacementSubShaderIndex;
    SetLightingServices(services);
}
