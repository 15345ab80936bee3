// The forward loop's shadows: each shadowed light's map rendered (or taken from the camera's cache)
// before the objects are drawn, the cascades collected in screen space for the main directional light,
// and the receiver values and keywords the draws read.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Camera/CameraRenderData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/Shadows/ScreenSpaceShadows.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapRendering.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>

namespace
{
// One value for both RenderShadowMap and CollectScreenSpaceShadows, so a light's map and its
// collected texture are asked for with the same flags.
constexpr uint32_t kShadowMapTargetFlags = 32;

// Indices of the built-in shader values the receivers read, looked up by name once. An index stays
// at -1 until a lookup fills it, and the code that sets the values skips negative ones.
struct ReceiverBuiltins
{
    int worldToShadow0 = -1;
    int lightPositionRange = -1;
    int lightShadowData = -1;
    int lightmapFade = -1;
    int fadeCenterAndType = -1;
    int shadowOffsets[4] = {-1, -1, -1, -1};
    int32_t shadowMapTexture = -1;

    ReceiverBuiltins()
    {
        FindBuiltinMatrixParam("plimo_WorldToShadow0", &worldToShadow0);
        FindBuiltinVectorParam("_LightPositionRange", &lightPositionRange);
        FindBuiltinVectorParam("_LightShadowData", &lightShadowData);
        FindBuiltinVectorParam("plimo_LightmapFade", &lightmapFade);
        FindBuiltinVectorParam("plimo_ShadowFadeCenterAndType", &fadeCenterAndType);
        const char* const offsets[4] = {"_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
                                        "_ShadowOffsets3"};
        for (int i = 0; i < 4; ++i)
            FindBuiltinVectorParam(offsets[i], &shadowOffsets[i]);
        shadowMapTexture = FastPropertyName::IDFromString("_ShadowMapTexture");
    }
};

const ReceiverBuiltins& GetReceiverBuiltins()
{
    // A function-local static: the names are looked up on the first call, not during program
    // start-up, and the language guarantees a single initialisation even if threads race to it.
    static const ReceiverBuiltins builtins;
    return builtins;
}

// Skips a negative index, so callers can pass any field of ReceiverBuiltins without checking it
// first.
void SetReceiverVector(GfxDevice& device, int index, const Vector4f& v)
{
    if (index >= 0)
        device.SetBuiltinVector(index, BuiltinVector{v.x, v.y, v.z, v.w});
}

// Going through uint32_t keeps a negative ID from being sign-extended: -2 becomes 4294967294, with
// the upper 32 bits zero. Storing and searching must both use this function, or the keys would not
// match.
uint64_t LightKey(const CulledLight& light)
{
    return uint64_t(uint32_t(light.instanceID));
}

// Copies the cascade data only. The texture is not in the header, so the caller sets
// record.texture itself.
void TakeHeaderValues(ForwardShadowLight& record, const ShadowMapJobHeader& header)
{
    std::copy(header.worldToShadow, header.worldToShadow + 4, record.cascadeWorldToShadow);
    std::copy(header.splitSpheres, header.splitSpheres + 4, record.splitSpheres);
    // One more distance than there are cascades: five values against four matrices and four
    // spheres. The same counts apply wherever these arrays are copied.
    std::copy(header.splitDistances, header.splitDistances + 5, record.splitDistances);
    record.cascadeCount = header.cascadeCount;
}

// Unlike the header's values, these include the texture and whether it is a collected screen-space
// one. ownsTexture is left alone: the cache keeps the texture, and the record only borrows it.
void TakeCachedValues(ForwardShadowLight& record, const CameraShadowMapCache::Entry& entry)
{
    record.texture = entry.texture;
    record.screenSpace = entry.screenSpace;
    std::copy(entry.worldToShadow, entry.worldToShadow + 4, record.cascadeWorldToShadow);
    std::copy(entry.splitSpheres, entry.splitSpheres + 4, record.splitSpheres);
    std::copy(entry.splitDistances, entry.splitDistances + 5, record.splitDistances);
    record.cascadeCount = entry.cascadeCount;
}

// Returns a pointer into the cache's own list, or null for no cache or no match. Use it before the
// next StoreInCache, since an insertion can move the entries.
const CameraShadowMapCache::Entry* FindCacheEntry(const CameraShadowMapCache* cache, const CulledLight& light)
{
    if (cache == nullptr)
        return nullptr;
    for (const CameraShadowMapCache::Entry& entry : cache->entries)
        if (entry.lightKey == LightKey(light))
            return &entry;
    return nullptr;
}

// Keeps what the receivers sample for later renders of this frame; the end of the render gives it back.
// The map itself is kept only when no screen-space texture replaced it: a collected map went back to the
// pool already.
void StoreInCache(CameraShadowMapCache& cache, const CulledLight& light, const ForwardShadowLight& record)
{
    CameraShadowMapCache::Entry entry;
    entry.lightKey = LightKey(light);
    entry.texture = record.texture;
    entry.screenSpace = record.screenSpace;
    std::copy(record.cascadeWorldToShadow, record.cascadeWorldToShadow + 4, entry.worldToShadow);
    std::copy(record.splitSpheres, record.splitSpheres + 4, entry.splitSpheres);
    std::copy(record.splitDistances, record.splitDistances + 5, entry.splitDistances);
    entry.cascadeCount = record.cascadeCount;
    // Keeps the entries in ascending key order: with keys 3, 7 and 9, a new 8 goes in before 9. An
    // equal key goes in ahead of the old entry, so FindCacheEntry, which walks from the front,
    // finds the newer one.
    auto at =
        std::lower_bound(cache.entries.begin(), cache.entries.end(), entry.lightKey,
                         [](const CameraShadowMapCache::Entry& e, uint64_t key) { return e.lightKey < key; });
    cache.entries.insert(at, entry);
}

// Turns the light's cascaded map into one screen-space texture. The camera's values come first,
// because the map was drawn from the light's view; then the receiver and cascade values, which the
// collection needs to look up the map. record.worldToShadow must be set before the call. Null
// means there is no texture to sample.
RenderTexture* CollectMainLightShadow(ForwardShaderRenderLoop& loop, ForwardShadowLight& record,
                                      const CulledLight& light, ShaderPassContext& passContext)
{
    Camera* camera = loop.context->camera;
    if (camera == nullptr)
        return nullptr;
    SetupRender(*camera, passContext, 0);
    GfxDevice& device = CurrentGfxDevice();
    SetShadowReceiverValues(loop, device, light, record, passContext);
    SetCascadeShadowValues(device, record.cascadeWorldToShadow, record.cascadeCount, record.splitDistances,
                           record.splitSpheres, passContext);
    return CollectScreenSpaceShadows(*camera, light, record.texture, light.shadowType, loop.shadowProjection,
                                     passContext, kShadowMapTargetFlags);
}

// Fills one record in three steps: get the map from the cache or its job, collect it in screen
// space if it is a cascaded directional one, then settle who owns the result. record.light must
// not be null. The render target is left changed; RenderForwardShadows restores it.
void RenderLightShadow(ForwardShaderRenderLoop& loop, ForwardShadowLight& record, bool softAllowed,
                       ShaderPassContext& passContext)
{
    const CulledLight& light = *record.light;
    GfxDevice& device = CurrentGfxDevice();
    SetShadowKeywords(passContext, light.type, light.shadowType, loop.shadowProjection, false, softAllowed);
    device.SetViewMatrix(loop.context->worldToCamera);
    CameraShadowMapCache* cache = loop.context->shadowMapCache;
    // record.cached serves only as a flag here and the entry is searched for again, because
    // storing an earlier light's shadow may have moved the entries since that pointer was taken.
    const CameraShadowMapCache::Entry* cached =
        record.cached != nullptr ? FindCacheEntry(cache, light) : nullptr;
    record.screenSpace = false;
    if (cached != nullptr)
        TakeCachedValues(record, *cached);
    else
    {
        record.texture = record.job != nullptr
                             ? RenderShadowMap(*record.job, passContext, kShadowMapTargetFlags)
                             : nullptr;
        if (record.job != nullptr)
            TakeHeaderValues(record, *record.job);
    }
    // Set for both sources and before the collection, as SetShadowReceiverValues uploads this
    // matrix and not the cascade array.
    record.worldToShadow = record.cascadeWorldToShadow[0];
    record.ownsScreenSpaceShadow = false;
    record.screenSpaceShadow = nullptr;

    // Only directional lights with cascades enabled are collected; a spot or point light's map
    // stays in light space. A cached entry is not collected again, since its texture is already
    // the final one.
    const bool collect = GetCurrentQualityValues().useCascadedShadowMaps && record.texture != nullptr &&
                         light.type == CulledLight::kDirectional;
    if (!collect)
        ClearShadowKeywords(passContext);
    else if (cached == nullptr)
    {
        SetShadowKeywords(passContext, CulledLight::kDirectional, light.shadowType, loop.shadowProjection,
                          false, softAllowed);
        // The collection gives the map back to the pool; the receivers sample what it returns.
        record.texture = CollectMainLightShadow(loop, record, light, passContext);
        record.screenSpace = record.texture != nullptr;
    }
    // Read after the collection, so the ID and size describe the texture the receivers sample.
    // Without a texture the old sizes remain, but SetShadowReceiverValues returns before reading
    // them.
    if (record.texture != nullptr)
    {
        record.shadowTexture = record.texture->GetTextureID();
        record.shadowTextureWidth = record.texture->GetDataWidth();
        record.shadowTextureHeight = record.texture->GetDataHeight();
    }
    else
        record.shadowTexture = 0;
    // A new texture gets exactly one owner: the cache if there is one, otherwise the record, which
    // hands it to the pool in ReleaseForwardShadows. A texture taken from the cache changes no
    // ownership.
    if (cached == nullptr && record.texture != nullptr)
    {
        if (cache != nullptr)
            StoreInCache(*cache, light, record);
        else
            record.ownsTexture = true;
    }
}
} // namespace

// Fills the record without rendering. On a miss it returns false and leaves the record untouched.
// On a hit, worldToShadow, shadowTexture and the texture sizes are not set, as an entry does not
// hold them.
bool TakeCachedShadow(ForwardShadowLight& record, const CameraShadowMapCache* cache, const CulledLight& light)
{
    const CameraShadowMapCache::Entry* cached = FindCacheEntry(cache, light);
    if (cached != nullptr)
        TakeCachedValues(record, *cached);
    return cached != nullptr;
}

void TakeShadowJobValues(ForwardShadowLight& record, const ShadowMapJobHeader& job)
{
    TakeHeaderValues(record, job);
}

// ownsTexture should be false on the record passed in: this call does not clear it, and
// ReleaseForwardShadows would otherwise give the pool a texture the cache still points to.
void KeepShadowInCache(CameraShadowMapCache& cache, const CulledLight& light, const ForwardShadowLight& record)
{
    StoreInCache(cache, light, record);
}

// Runs before the objects are drawn. It saves the target and viewport, renders each light that has
// a cached entry or a job, then puts target, camera values and viewport back. The records it fills
// are read later through FindShadowRecord and UseLightShadow, until ReleaseForwardShadows.
void RenderForwardShadows(ForwardShaderRenderLoop& loop, const CulledLight* mainShadowLight, bool setUpCamera,
                          uint32_t eventFlags, ShaderPassContext& passContext)
{
    (void)setUpCamera;
    ClearShadowKeywords(passContext);
    const ShadowQualityValues quality = GetCurrentQualityValues();
    // Both flags are only added here, never cleared. UseLightShadow reads kSoftShadows again for
    // each light, so the draws use the same setting as the maps.
    if (UseScreenSpaceShadows(BuildHasShadows(), BuildHasSoftShadows(), quality.shadows, quality.shadowDistance))
        loop.flags |= ForwardShaderRenderLoop::kSoftShadows;
    if (mainShadowLight != nullptr || !loop.extraShadows.empty())
        loop.flags |= ForwardShaderRenderLoop::kShadowsOnObjects;
    const bool softAllowed = (loop.flags & ForwardShaderRenderLoop::kSoftShadows) != 0;
    GfxDevice& device = CurrentGfxDevice();
    if (loop.context->hasShadowCull)
        SetReceiverVector(device, GetReceiverBuiltins().fadeCenterAndType,
                          GetShadowFadeCenterAndType(loop.context->shadowCull, loop.shadowFadeValues[0],
                                                     loop.shadowFadeValues[1]));
    // The maps are drawn into their own targets; the objects go where the loop was drawing.
    RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0).object;
    RenderSurfaceBase* depth = device.GetActiveRenderDepthSurface().object;
    RenderTexture* target = RenderTexture::GetActive();
    // Must be read before the first map is drawn, as the maps use their own targets and the camera
    // set-up at the end does not bring this viewport back.
    const RectInt viewport = device.GetViewport();
    bool rendered = false;
    if (mainShadowLight != nullptr && (loop.mainShadow.cached != nullptr || loop.mainShadow.job != nullptr))
    {
        RenderLightShadow(loop, loop.mainShadow, softAllowed, passContext);
        rendered = true;
    }
    // The main light may also be in the extra list; skipping it there keeps its map from being
    // rendered twice.
    for (ForwardShadowLight& record : loop.extraShadows)
        if (record.light != mainShadowLight && (record.cached != nullptr || record.job != nullptr))
        {
            RenderLightShadow(loop, record, softAllowed, passContext);
            rendered = true;
        }
    if (rendered)
        RenderTexture::SetActiveMRT(1, &color, depth, &target, 0, -1, 0, 0);
    // Depends on there being shadowed lights, not on whether a map was rendered, so the camera is
    // set up again even if no record had a cached entry or a job.
    const bool setUpAgain =
        (loop.flags & ForwardShaderRenderLoop::kShadowsOnObjects) != 0 && loop.context->camera != nullptr;
    if (setUpAgain)
    {
        // The camera's values again, and the viewport the loop had: a loop run outside a camera render
        // draws where it was asked to.
        SetupRender(*loop.context->camera, passContext, int32_t(eventFlags) & ~kCameraRenderSetViewport);
        device.SetViewport(viewport);
        // The objects start without shadow keywords; UseLightShadow turns them on light by light.
        ClearShadowKeywords(passContext);
    }
}

// Uploads what a receiver needs to sample this record's texture, for the collection as well as for
// the object draws. Returns false and sets nothing when there is no texture. Keywords are left to
// the caller.
bool SetShadowReceiverValues(ForwardShaderRenderLoop& loop, GfxDevice& device, const CulledLight& light,
                             const ForwardShadowLight& record, ShaderPassContext& passContext)
{
    if (record.texture == nullptr)
        return false;
    const ReceiverBuiltins& names = GetReceiverBuiltins();
    if (names.worldToShadow0 >= 0)
        device.SetBuiltinMatrix(names.worldToShadow0, record.worldToShadow);
    SetTexture(passContext.properties, ShaderPropertySheet::TexturePropertyNames(names.shadowMapTexture),
               record.texture);
    // w holds the inverse range, so a shader can scale a distance by multiplying: a range of 10
    // gives 0.1. A range of zero gives 0 instead of a division by zero.
    if (light.type == CulledLight::kPoint)
        SetReceiverVector(device, names.lightPositionRange,
                          Vector4f(light.position.x, light.position.y, light.position.z,
                                   light.range != 0 ? 1.0f / light.range : 0.0f));
    // Without a light component the shadow has full strength, and without a camera the far plane
    // counts as 1.
    const float strength = light.light != nullptr ? light.light->m_Shadows.m_Strength : 1.0f;
    const float farClip = loop.context->camera != nullptr ? loop.context->camera->GetFarClipPlane() : 1.0f;
    const Vector4f data =
        ComputeLightShadowData(farClip, strength, loop.shadowFadeValues[0], loop.shadowFadeValues[1]);
    SetReceiverVector(device, names.lightShadowData, data);
    SetReceiverVector(device, names.lightmapFade, data);
    // Half a texel in texture coordinates: a width of 1024 gives 0.5 / 1024, about 0.00049. The
    // four offsets below are the corners of a one-texel square around the sample point. An unset
    // size gives zero offsets.
    const float h = record.shadowTextureWidth > 0 ? 0.5f / float(record.shadowTextureWidth) : 0.0f;
    const float k = record.shadowTextureHeight > 0 ? 0.5f / float(record.shadowTextureHeight) : 0.0f;
    SetReceiverVector(device, names.shadowOffsets[0], Vector4f(-h, -k, 0, 0));
    SetReceiverVector(device, names.shadowOffsets[1], Vector4f(h, -k, 0, 0));
    SetReceiverVector(device, names.shadowOffsets[2], Vector4f(-h, k, 0, 0));
    SetReceiverVector(device, names.shadowOffsets[3], Vector4f(h, k, 0, 0));
    return true;
}

// Prepares the device and keywords for drawing with one light. The result tells whether its shadow
// is in use.
bool UseLightShadow(ForwardShaderRenderLoop& loop, GfxDevice& device, const ForwardShadowLight* record,
                    ShaderPassContext& passContext)
{
    // The order matters: both null checks come before the call that dereferences the light. On
    // failure the keywords are cleared, so a previous light's shadow keywords do not carry over to
    // this light's draws.
    if (record == nullptr || record->light == nullptr ||
        !SetShadowReceiverValues(loop, device, *record->light, *record, passContext))
    {
        ClearShadowKeywords(passContext);
        return false;
    }
    // A receiver reads screen space only where the cascades were collected; the map itself is read in
    // light space, whatever the light's type.
    SetShadowKeywords(passContext, record->light->type, record->light->shadowType, loop.shadowProjection,
                      record->screenSpace, (loop.flags & ForwardShaderRenderLoop::kSoftShadows) != 0);
    // A collected texture already has the cascades resolved; only a directional map read in light
    // space needs the matrices and splits to choose one.
    if (!record->screenSpace && record->light->type == CulledLight::kDirectional)
        SetCascadeShadowValues(device, record->cascadeWorldToShadow, record->cascadeCount,
                               record->splitDistances, record->splitSpheres, passContext);
    return true;
}

// Lights are matched by address, so the pointer must come from the same culled lights the records
// were built from. The main record is returned even without a texture, which UseLightShadow then
// rejects; an extra record must have one.
const ForwardShadowLight* FindShadowRecord(const ForwardShaderRenderLoop& loop, const CulledLight* light)
{
    if (light == nullptr)
        return nullptr;
    if (light == loop.mainShadowLight)
        return &loop.mainShadow;
    for (const ForwardShadowLight& record : loop.extraShadows)
        if (record.light == light && record.texture != nullptr)
            return &record;
    return nullptr;
}

// Call once the draws no longer sample the shadows. Only textures a record owns go back to the
// pool; those from the cache stay with it. Clearing the fields keeps a second call from returning
// the same texture twice, and makes FindShadowRecord pass over the extra records.
void ReleaseForwardShadows(ForwardShaderRenderLoop& loop)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    const auto release = [pool](ForwardShadowLight& record)
    {
        if (record.ownsTexture && record.texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(record.texture);
        record.ownsTexture = false;
        record.texture = nullptr;
        ReleaseShadowMapJob(record.job);
        record.job = nullptr;
    };
    release(loop.mainShadow);
    for (ForwardShadowLight& record : loop.extraShadows)
        release(record);
}
