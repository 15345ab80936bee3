/*
 * Decides whether a light gets a shadow map in a camera render, picks its size and format, and
 * starts the job that projects it. StartShadowMapJob waits for caster culling, updates renderer
 * bounds, lets casters prepare geometry, then gathers the choices in one allocated header. Size
 * and format are chosen between beginning and ending the caster queue's preparation, and the job
 * is enqueued only if the queue holds nodes. ReleaseShadowMapJob drops a reference, and the last
 * one waits for the job before the header is destroyed.
 */
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"

#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/Shadows/LightCasterCulling.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/RenderLoops/Shadows/ShadowProjectionJob.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Render-texture formats of shadow maps: comparison-sampled shadow map, plain depth, and the colour
// formats point lights' cube maps fall back to.
const int32_t kShadowMapFormat = 3;
const int32_t kDepthFormat = 1;
const int32_t kCubeShadowFormat8Bit = 0;
const int32_t kCubeShadowFallbackFormats[3] = {14, 12, 15};

// The smallest power of two not below x (1 for x below 1); x at most 2^30.
int32_t NextPowerOfTwo(int32_t x)
{
    // x = 1500 doubles up to 2048, while x = 1024 stays 1024. Above 2^30 the next doubling would
    // leave int32_t, so callers limit x first.
    int32_t power = 1;
    while (power < x)
        power <<= 1;
    return power;
}

bool SupportsRenderTextureFormat(int32_t format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The range check comes first because format indexes the capability table.
    return format >= 0 && format < kRenderTextureFormatCount && caps.supportsRenderTextureFormat[format] != 0;
}

// The point light's cube map format, -1 for none the device renders.
int32_t ChooseCubeShadowFormat()
{
    // With the 8-bit capability that format is the only candidate, and the fallbacks are not
    // tried. Otherwise the first supported fallback wins, so the array's order is a preference.
    if (GetGraphicsCaps().hasCubeShadowMaps8Bit)
        return SupportsRenderTextureFormat(kCubeShadowFormat8Bit) ? kCubeShadowFormat8Bit : -1;
    for (int32_t format : kCubeShadowFallbackFormats)
        if (SupportsRenderTextureFormat(format))
            return format;
    return -1;
}

MinMaxAABB ToMinMax(const AABB& box)
{
    return MinMaxAABB(box.m_Center - box.m_Extent, box.m_Center + box.m_Extent);
}

// Nothing receives: an inverted or undefined box.
bool IsEmptyReceiverBox(const MinMaxAABB& box)
{
    // The negated comparisons catch NaN: a NaN coordinate makes its <= false, so the box counts as
    // empty, where a plain min > max test would let it through.
    return box.IsEmpty() || !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y &&
                              box.m_Min.z <= box.m_Max.z);
}

// Renderer types that build geometry per view make the light's casters before their nodes are filled.
void PrepareCasterRenderers(const LightCasterCullRecord& record, const CullingParameters& parameters,
                            const SharedLightData& light)
{
    // Groups the casters by renderer type and hands each group to its callbacks in one call, with
    // the current camera and the light's world-to-local matrix. When no type has a callback, the
    // caster lists are not walked.
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    bool wanted[kCullingRendererTypeCount];
    bool any = false;
    for (int type = 0; type < kCullingRendererTypeCount; ++type)
    {
        wanted[type] = hub.prepareRenderersForCamera[type].GetCount() > 0;
        any = any || wanted[type];
    }
    if (!any)
        return;
    dynamic_array<BaseRenderer*> byType[kCullingRendererTypeCount];
    for (dynamic_array<BaseRenderer*>& list : byType)
        list.set_memory_label(kMemTempAlloc);
    for (int k = 0; k < kRendererSourceCount; ++k)
    {
        const VisibleIndexList& list = record.casterLists[k];
        const RendererCullNode* nodes = parameters.rendererSources[k].nodes;
        for (int32_t i = 0; i < list.size; ++i)
        {
            BaseRenderer* renderer = nodes[list.indices[i]].renderer;
            if (renderer == nullptr)
                continue;
            // The mask gives 0 to 63; the comparison with the type count below is what keeps the
            // index inside wanted and byType.
            const uint32_t type = renderer->BaseRenderer::GetRendererType() & 63u;
            if (type < uint32_t(kCullingRendererTypeCount) && wanted[type])
                byType[type].push_back(renderer);
        }
    }
    Camera* camera = GetCameraRenderList().GetCurrentCamera();
    for (int type = 0; type < kCullingRendererTypeCount; ++type)
        if (!byType[type].empty())
            hub.prepareRenderersForCamera[type].Invoke(byType[type].data(), int(byType[type].size()), camera,
                                                       light.m_WorldToLocal);
}

void DestroyHeader(ShadowMapJobHeader* header)
{
    // The projection job works on this header, so its fence is waited for first. Placement new
    // built the header, which is why the destructor is called by hand and the memory is freed
    // under its allocation label.
    WaitForJobFence(header->jobFence);
    header->~ShadowMapJobHeader();
    FreeWithLabel(header, kMemTempJobAlloc);
}
} // namespace

bool BuildHasShadows()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings == nullptr || settings->hasShadows;
}

bool BuildHasSoftShadows()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings == nullptr || settings->hasSoftShadows;
}

bool BuildHasLocalLightShadows()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings == nullptr || settings->hasLocalLightShadows;
}

bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasShadowDepthTargets && caps.hasShadowDepthSampling && caps.hasShadowCasterDrawing;
}

bool AreShadowsEnabled(const ShadowQualityValues& quality)
{
    return BuildHasShadows() && DeviceSupportsShadows() && quality.shadows != 0 && quality.shadowDistance > 0.0f;
}

bool DeviceHasSoftShadowFiltering()
{
    return GetGraphicsCaps().hasShadowDepthSampling;
}

bool UseScreenSpaceShadows(bool buildHasShadows, bool buildHasSoftShadows, int qualityShadows,
                           float qualityShadowDistance)
{
    return buildHasShadows && buildHasSoftShadows && !GetGraphicsCaps().forbidsScreenSpaceShadows &&
           qualityShadows > 1 && qualityShadowDistance > 0.0f;
}

// Example with 1920 x 1080 pixels, large memory, ample device limits and shift 1: a spot light
// covering half of each axis spans 960 pixels, doubled to 1920, rounded up to 2048 and halved to
// 1024. A point light keeps the 960, which gives 1024 and then 512. A directional light takes 1920
// * 3.8 = 7296, which gives 8192, then 4096, and is capped at 2048.
int32_t ChooseShadowMapSize(const ShadowCullInput& input, int32_t lightType, const Vector2f& screenExtent,
                            int32_t resolutionShift, int32_t customResolution)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool largeMemory = caps.videoMemoryEstimateMB >= 480.0f;
    const int32_t shift = std::clamp(resolutionShift, 0, 3);
    int32_t upper;
    int32_t lower;
    switch (lightType)
    {
    case 0:
        upper = std::min(largeMemory ? 2048 : 1024, caps.maxRenderTargetSize);
        lower = 16;
        break;
    case 1:
        // Only shift 0 reaches the higher cap; shifts 1 to 3 share the lower one.
        upper = largeMemory ? (shift == 0 ? 4096 : 2048) : (shift == 0 ? 2048 : 1024);
        upper = std::min(upper, caps.maxRenderTargetSize);
        lower = 32;
        break;
    case 2:
        upper = std::min(largeMemory ? 1024 : 512, caps.maxCubeMapSize);
        lower = 16;
        break;
    default:
        return 128;
    }
    int32_t size;
    // A custom size ignores the screen extent and is not shifted, though for directional lights
    // the shift has already influenced upper.
    if (customResolution > 0)
        // Limited before rounding up, so a huge request cannot overflow.
        size = NextPowerOfTwo(std::min(customResolution, std::max(upper, 1)));
    else
    {
        const float extent = std::max(screenExtent.x * input.pixelWidth, screenExtent.y * input.pixelHeight);
        float pixels;
        if (lightType == 1)
            pixels = float(int32_t(std::max(input.pixelWidth, input.pixelHeight))) * 3.8f;
        else
            pixels = lightType == 0 ? 2.0f * extent : extent;
        // Converting a float beyond int32_t's range is undefined and NextPowerOfTwo takes at most
        // 2^30, so this bound serves both.
        const float bounded = std::clamp(pixels, 0.0f, float(1 << 30));
        size = NextPowerOfTwo(int32_t(bounded)) >> shift;
    }
    // Shifting can take a small light below the floor: 6 pixels round up to 8, shift 3 leaves 1,
    // and a spot light gets 16.
    return size < lower ? lower : std::min(size, upper);
}

// Example with two cascades, near plane 1, shadow distance 101 and a split of 0.25: the distances
// start 1, 26, 101 and the fractions 0, 0.25, 1.
void ComputeShadowSplitDistances(ShadowMapJobHeader& header, const ShadowQualityValues& quality)
{
    const ShadowCullInput& input = header.cullInput;
    int32_t count = 1;
    if (header.lightType == 1 && !input.orthographic)
        count = quality.useCascadedShadowMaps ? quality.shadowCascades : 1;
    // Splits exist only for two and four cascades, so a setting of 3 or 0 falls back to one.
    if (count != 2 && count != 4)
        count = 1;
    header.cascadeCount = count;
    std::fill(header.splitDistances, header.splitDistances + kMaxShadowCascades + 1, 0.0f);
    std::fill(header.splitFractions, header.splitFractions + kMaxShadowCascades + 1, 0.0f);
    header.splitDistances[0] = input.nearClip;
    header.splitDistances[count] = input.shadowDistance;
    header.splitFractions[count] = 1.0f;
    if (count == 4)
        std::copy(quality.shadowCascade4Split, quality.shadowCascade4Split + 3, header.splitFractions + 1);
    else if (count == 2)
        header.splitFractions[1] = quality.shadowCascade2Split;
    for (int32_t i = 1; i < count; ++i)
        header.splitDistances[i] =
            input.nearClip + (input.shadowDistance - input.nearClip) * header.splitFractions[i];
    // Entries past the last cascade keep growing by 1%, so the boundaries stay in ascending order:
    // after 101 come 102.01 and about 103.03.
    for (int32_t i = count; i < kMaxShadowCascades; ++i)
    {
        header.splitDistances[i + 1] = header.splitDistances[i] * 1.01f;
        header.splitFractions[i + 1] = header.splitFractions[i] * 1.01f;
    }
}

ShadowMapJobHeader* StartShadowMapJob(CullResults& cullResults, const CulledLight& light, const AABB& receivers)
{
    const MinMaxAABB receiverBox = ToMinMax(receivers);
    // This check and the next come before anything is allocated, so they can return without
    // cleanup.
    if (IsEmptyReceiverBox(receiverBox) || light.light == nullptr || cullResults.shadowCullInput == nullptr)
        return nullptr;
    if (light.shadowIndex < 0 || light.shadowIndex >= cullResults.shadowCasterRecordCount)
        return nullptr;
    LightCasterCullRecord& record = cullResults.shadowCasterRecords[light.shadowIndex];
    // Every light's caster jobs, not only this one's: they all read the scene's bounds updated below.
    WaitForShadowCasterCulling(cullResults);
    if (RendererUpdateManager* manager = GetRendererUpdateManager())
        manager->UpdateAllBounds(GetSceneRendererList());
    SharedLightData& data = *light.light;
    PrepareCasterRenderers(record, cullResults.parameters, data);

    const ShadowQualityValues quality = GetCurrentQualityValues();
    const GraphicsCaps& caps = GetGraphicsCaps();
    void* memory = AllocateWithLabel(sizeof(ShadowMapJobHeader), 16, kMemTempJobAlloc);
    ShadowMapJobHeader* header = new (memory) ShadowMapJobHeader(data, receiverBox, *cullResults.shadowCullInput);
    header->lightType = data.m_Type;
    header->customResolution = data.m_Shadows.m_CustomResolution;
    // A light's -1 defers to the quality level. The level then becomes a number of halvings: 3
    // gives shift 0, and 0 gives shift 3, an eighth of the side.
    const int32_t level = data.m_Shadows.m_Resolution == -1 ? quality.shadowResolution : data.m_Shadows.m_Resolution;
    header->resolutionShift = 3 - std::clamp(level, 0, 3);
    ComputeShadowSplitDistances(*header, quality);
    header->projectionMode = quality.shadowProjection;
    if (header->projectionMode == 1)
    {
        header->stableProjection = header->cullInput.shadowRangeProjection;
        header->stableCameraToWorld = header->cullInput.cameraToWorld;
    }
    for (int32_t i = header->cascadeCount; i < kMaxShadowCascades; ++i)
        header->worldToShadow[i].SetZero();
    header->useCascades = quality.useCascadedShadowMaps;
    header->buildHasShadows = BuildHasShadows();
    header->buildHasSoftShadows = BuildHasSoftShadows();
    header->qualityShadows = quality.shadows;
    header->qualityShadowDistance = quality.shadowDistance;
    header->nearPlaneOffset = quality.shadowNearPlaneOffset;

    const RenderNodeSourceSet sources{cullResults.parameters.rendererSources, record.casterLists,
                                      cullResults.parameters.lodData, cullResults.parameters.lodDataCount};
    // The preparation fills the header's casterQueue, so from here on an exit has to end it before
    // destroying the header, as the cube format failure below does.
    RenderNodeQueuePreparation* preparation = BeginPrepareRenderNodeQueue(header->casterQueue, sources, 0);
    if (preparation == nullptr)
    {
        DestroyHeader(header);
        return nullptr;
    }
    header->depthBufferSetting = quality.shadowMapDepthBuffer ? 2 : 1;
    Vector2f extent(light.screenRect[2], light.screenRect[3]);
    // One size has to do for both eyes, so each axis takes the larger of the two rects.
    if (header->cullInput.stereo)
        extent = Vector2f(std::max(extent.x, light.secondScreenRect[2]), std::max(extent.y, light.secondScreenRect[3]));
    header->width = header->height = ChooseShadowMapSize(header->cullInput, header->lightType, extent,
                                                         header->resolutionShift, header->customResolution);
    if (header->lightType != kLightPoint)
    {
        // Two cascades get half the area: a width of 2048 gives 2048 x 1024, room for two 1024
        // squares.
        if (header->cascadeCount == 2)
            header->height = header->width / 2;
        header->format = caps.hasNativeShadowMap ? kShadowMapFormat : kDepthFormat;
        header->isCube = false;
    }
    else
    {
        const int32_t format = caps.hasCubeShadowMaps ? ChooseCubeShadowFormat() : -1;
        if (format < 0)
        {
            EndPrepareRenderNodeQueue(preparation);
            DestroyHeader(header);
            return nullptr;
        }
        header->format = format;
        header->isCube = true;
    }
    EndPrepareRenderNodeQueue(preparation);
    // The node list can be judged only now that the preparation has ended.
    if (header->casterQueue.nodes.empty())
    {
        DestroyHeader(header);
        return nullptr;
    }
    header->reversedDepth = caps.usesReversedZBuffer;
    // The job may run at once on another thread, so the header fields it reads have to be set
    // before this call. The fence filled here is the one DestroyHeader waits for.
    EnqueueJob(&header->jobFence, &RunShadowProjectionJobFunction, header, 1);
    return header;
}

void ReleaseShadowMapJob(ShadowMapJobHeader* job)
{
    if (job == nullptr)
        return;
    // fetch_sub returns the count before the drop, so 1 means this was the last reference.
    // Acquire-release ordering makes the other holders' writes visible before the header is
    // destroyed.
    if (job->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    DestroyHeader(job);
}
