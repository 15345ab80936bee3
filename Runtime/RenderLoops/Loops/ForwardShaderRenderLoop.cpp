/*
 * Turns one list of a camera's objects into sorted pass draws with their lights and shadows.
 * PrepareForwardLoop walks the objects once: it picks a sub-shader, appends a light set, widens
 * the receiver bounds of shadowing lights and pushes one entry per usable pass. The shadow map
 * jobs start after that walk, because they need the finished bounds, and a job then sorts the
 * entries. RenderForwardLoop hands the loop, the sort's fence and the main shadow light on to the
 * drawing half. Entries name objects by index and objects name light sets by offset, so the object
 * list must not be reordered.
 */
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/GrabPass/GrabPasses.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/ForwardLightsPerObject.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/RenderLoops/Sorting/RenderObjectSorting.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <algorithm>
#include <limits>

namespace
{
// Both 0xFFFE and 0xFFFF mean "no lightmap", so tests compare against this bound instead of
// looking for one value.
const uint16_t kFirstNoLightmap = 0xFFFE;
const uint32_t kReceiveShadowsBit = 1u << 8;
const uint32_t kFixedProbeBit = 1u << 13;
const uint32_t kProbeUsageShift = 16;
// Sizes the first reservation of the light-set buffer; sets are found by stored offset, not by
// multiplying with this.
const size_t kLightSetBytesPerObject = 168;

bool IsLightmapped(const RenderNode& node)
{
    return node.lightmapIndex < kFirstNoLightmap;
}

uint8_t ObjectFlagsOf(const RenderNode& node, const ProbeLightingInput& scene)
{
    uint8_t flags = IsLightmapped(node) ? ForwardLightRequest::kLightmapped : 0;
    // Probe usage is a two-bit field and any non-zero value asks for probes: flags 0x20000 shifted
    // by 16 give 2. The scene must have light probes as well.
    const bool probeUsage = ((node.rendererFlags >> kProbeUsageShift) & 3) != 0 &&
                            (scene.flags & ProbeLightingInput::kLightProbes) != 0;
    const bool fixedProbe =
        (node.rendererFlags & kFixedProbeBit) != 0 && (scene.flags & ProbeLightingInput::kProxyVolumes) != 0;
    // Probes light an object only if it has neither a baked nor a dynamic lightmap; one valid
    // index of either kind rules them out.
    if ((probeUsage || fixedProbe) && node.lightmapIndex >= kFirstNoLightmap &&
        node.dynamicLightmapIndex >= kFirstNoLightmap)
        flags |= ForwardLightRequest::kLightProbes;
    return flags;
}

// Works from an inverted start too: with min at +infinity and max at -infinity, the first bounds
// are taken over unchanged.
void GrowBounds(Vector3f& min, Vector3f& max, const AABB& bounds)
{
    min = Vector3f(std::min(min.x, bounds.GetMin().x), std::min(min.y, bounds.GetMin().y),
                   std::min(min.z, bounds.GetMin().z));
    max = Vector3f(std::max(max.x, bounds.GetMax().x), std::max(max.y, bounds.GetMax().y),
                   std::max(max.z, bounds.GetMax().z));
}

// The sub-shader the object draws with, -1 when it has none; sets the vertex-lit flag when that is it.
int ChooseSubShader(const RenderListEntry& object, const ShaderLab::RuntimeShader& runtime,
                    bool vertexLitPath, uint8_t& objectFlags)
{
    // A sub-shader already set on the entry wins over the rendering path. The vertex-lit flag
    // stays clear then, so PassIsUsable applies the forward rules to the object.
    if (object.subShader != -1)
        return object.subShader;
    int index = vertexLitPath ? -1 : runtime.GetActiveSubShaderIndex();
    if (index == -1)
    {
        // The lightmapped bit picks the category, so objectFlags must come from ObjectFlagsOf
        // before this call. The result can still be -1, which the caller has to skip.
        index = runtime.GetBestSubShaderIndex((objectFlags & ForwardLightRequest::kLightmapped) != 0
                                                  ? ShaderLab::kCategoryVertexLitLightmapped
                                                  : ShaderLab::kCategoryVertexLit);
        objectFlags |= ForwardLightRequest::kVertexLitSubShader;
    }
    return index;
}

// With distance shadowmask the realtime shadow hands over to the baked one where the shadow fades out:
// the light set is told how far the node is along that fade (1 = no fade).
struct ShadowmaskFade
{
    bool enabled = false;
    float scale = 0.0f;
    float bias = 0.0f;
};

ShadowmaskFade PrepareShadowmaskFade(const CameraLoopState& context, const ShadowQualityValues& quality)
{
    ShadowmaskFade fade;
    // Any missing condition returns the disabled fade, for which NodeShadowFade answers 1 on each
    // node.
    if (quality.shadowmaskMode != 1 || !context.hasShadowCull || !GetLightmapsUseShadowmask())
        return fade;
    float distance = 0.0f;
    float fadeEnd = 0.0f;
    GetShadowFadeCenterAndType(context.shadowCull, distance, fadeEnd);
    const Vector4f data = ComputeLightShadowData(1.0f, 1.0f, distance, fadeEnd);
    fade.enabled = true;
    fade.scale = data.z;
    fade.bias = data.w;
    return fade;
}

// Maps the distance from camera to node centre onto the fade. With scale 0.1 and bias -4, a node
// at 40 gets 1, at 45 gets 0.5, and from 50 on gets 0. Nodes with a light probe proxy volume keep
// 1 at any distance.
float NodeShadowFade(const ShadowmaskFade& fade, const RenderNode& node, const Vector3f& cameraPosition)
{
    if (!fade.enabled || node.lightProbeProxyVolumeIndex != -1)
        return 1.0f;
    const float d = Magnitude(node.worldBounds.m_Center - cameraPosition);
    return 1.0f - std::clamp(d * fade.scale + fade.bias, 0.0f, 1.0f);
}

} // namespace

RenderTexture* CachedShadowOf(const CameraShadowMapCache* cache, const CulledLight& light)
{
    if (cache == nullptr)
        return nullptr;
    for (const CameraShadowMapCache::Entry& entry : cache->entries)
    {
        // The ID goes through uint32_t first so that a negative one is not sign-extended: -2
        // becomes 0xFFFFFFFE, not a key with its upper 32 bits set.
        if (entry.lightKey == uint64_t(uint32_t(light.instanceID)))
            return entry.texture;
    }
    return nullptr;
}

// Tests the box against one plane at a time and rejects it only when it lies wholly behind one.
// The test is conservative: a box outside near a corner of the volume can still pass. Without
// shadow culling data nothing receives shadows.
bool InShadowReceiverVolume(const CameraLoopState& context, const AABB& bounds)
{
    if (!context.hasShadowCull)
        return false;
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    for (const Vector4f& plane : context.shadowCull.shadowDistancePlanes)
    {
        const float distance = plane.x * c.x + plane.y * c.y + plane.z * c.z + plane.w;
        // Half the box's extent along the plane normal. For normal (1,0,0), w = 0 and centre x =
        // -3, an x extent of 2 gives -1 and is rejected, while 4 gives 1 and is kept.
        const float radius = std::fabs(plane.x) * e.x + std::fabs(plane.y) * e.y + std::fabs(plane.z) * e.z;
        if (distance + radius < 0.0f)
            return false;
    }
    return true;
}

// The receiver bounds start inverted, so the first GrowBounds sets them. receiverMax is computed
// from receiverMin, which relies on receiverMin being declared first in the class.
ForwardShaderRenderLoop::ForwardShaderRenderLoop()
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc), objects(kMemTempJobAlloc),
      lightSetOffsets(kMemTempJobAlloc), lightSets(kMemTempJobAlloc), entries(kMemTempJobAlloc),
      receiverMin(Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::infinity())),
      receiverMax(-receiverMin), extraShadows(kMemTempJobAlloc), grabPasses(kMemTempJobAlloc)
{
    mainShadow.worldToShadow.SetIdentity();
}

ForwardShaderRenderLoop::~ForwardShaderRenderLoop() = default;

bool PassIsUsable(bool softVegetation, const ShaderLab::Pass& pass, int lightMode, uint8_t objectFlags,
                  bool useRGBM, bool hasPixelLights, const SharedMaterialData& material)
{
    using namespace ShaderLab;
    if ((pass.GetFlags() & kPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    const bool lightmapped = (objectFlags & ForwardLightRequest::kLightmapped) != 0;
    if ((objectFlags & ForwardLightRequest::kVertexLitSubShader) == 0)
    {
        if (lightMode != kLightModeAlways && lightMode != kLightModeForwardBase &&
            lightMode != kLightModeForwardAdd)
            return false;
        // An additive pass has nothing to add without pixel lights, so it is dropped here and does
        // not count towards the object's usable passes.
        if (lightMode == kLightModeForwardAdd && !hasPixelLights)
            return false;
    }
    else
    {
        switch (lightMode)
        {
        case kLightModeAlways:
            break;
        case kLightModeVertex:
            if (lightmapped)
                return false;
            break;
        case kLightModeVertexLM:
            // Lightmapped vertex-lit objects use one of two modes, chosen by the lightmap
            // encoding; the next case is the exact opposite, so the two are never usable together.
            if (!lightmapped || useRGBM)
                return false;
            break;
        case kLightModeVertexLMRGBM:
            if (!lightmapped || !useRGBM)
                return false;
            break;
        default:
            return false;
        }
    }
    // Materials disable passes by light-mode tag, not by index, so one disabled tag removes all
    // passes of that mode in the sub-shader.
    const ShaderTagID modeTag = ShaderTagRegistry::GetLightModeTag(lightMode);
    for (ShaderTagID disabled : material.GetDisabledPasses())
    {
        if (disabled == modeTag)
            return false;
    }
    return true;
}

void AddShadowReceiver(const AABB& bounds, const CulledLight& light, const Matrix4x4f& worldToCamera,
                       dynamic_array<ForwardShadowLight>& records, float shadowDistance)
{
    for (ForwardShadowLight& record : records)
    {
        // Lights are matched by address, so the culled lights must stay where they are while
        // records refer to them. A light that already has a record skips the distance test below.
        if (record.light == &light)
        {
            GrowBounds(record.receiverMin, record.receiverMax, bounds);
            return;
        }
    }
    if (light.type != CulledLight::kDirectional)
    {
        const Vector3f& p = light.position;
        // View space looks down negative z, so -viewZ is the light's depth and -viewZ - range its
        // nearest reach. At shadow distance 50, a light at depth 70 with range 10 starts at 60 and
        // is dropped; with range 25 it starts at 45 and stays. Directional lights have no such
        // reach and skip this.
        const float viewZ = worldToCamera.Get(2, 0) * p.x + worldToCamera.Get(2, 1) * p.y +
                            worldToCamera.Get(2, 2) * p.z + worldToCamera.Get(2, 3);
        if (shadowDistance < -viewZ - light.range)
            return;
    }
    ForwardShadowLight& record = *records.emplace_back();
    record.light = &light;
    record.worldToShadow.SetIdentity();
    record.receiverMin = bounds.GetMin();
    record.receiverMax = bounds.GetMax();
}

// Leaves the record with a cached texture or with the result of starting a map job, which can be
// null. The receiver bounds must be complete on entry, as the job is given their box. A cached map
// returns before the bounds are padded.
void PrepareShadowLight(ForwardShadowLight& record, const CulledLight& light, CullResults& cullResults,
                        CameraShadowMapCache* shadowCache)
{
    record.light = &light;
    record.cached = CachedShadowOf(shadowCache, light);
    if (record.cached != nullptr)
        return;
    // The margin keeps flat receivers from giving a box without thickness: a ground plane of
    // height 0 becomes 0.02 high.
    const Vector3f margin(0.01f, 0.01f, 0.01f);
    record.receiverMin = record.receiverMin - margin;
    record.receiverMax = record.receiverMax + margin;
    const Vector3f centre = (record.receiverMin + record.receiverMax) * 0.5f;
    record.job = StartShadowMapJob(cullResults, light, AABB(centre, record.receiverMax - centre));
}

const CulledLight* PrepareShadowedLights(ForwardShaderRenderLoop& loop, const CulledLight* mainLight,
                                         CullResults& cullResults)
{
    CameraShadowMapCache* cache = loop.context->shadowMapCache;
    if (mainLight != nullptr)
    {
        // The main light's bounds were gathered on the loop itself, so they have to reach the
        // record before PrepareShadowLight reads them.
        loop.mainShadow.receiverMin = loop.receiverMin;
        loop.mainShadow.receiverMax = loop.receiverMax;
        PrepareShadowLight(loop.mainShadow, *mainLight, cullResults, cache);
        // A cached map is bound when the loop draws; without one and without a job there is no shadow.
        if (loop.mainShadow.cached == nullptr && loop.mainShadow.job == nullptr)
            mainLight = nullptr;
    }
    for (ForwardShadowLight& record : loop.extraShadows)
    {
        // A light can be in the extra records and also be the main one, if an earlier object used
        // it as a pixel light before it became the candidate. Skipping it here avoids asking for
        // the same map twice.
        if (record.light != mainLight)
            PrepareShadowLight(record, *record.light, cullResults, cache);
    }
    return mainLight;
}

ForwardShaderRenderLoop* PrepareForwardLoop(CameraLoopState& context,
                                            const dynamic_array<RenderListEntry>& objects,
                                            CullResults& cullResults, int32_t renderingPath, bool opaque,
                                            JobDoneFence& sortFence, const CulledLight*& mainShadowLight)
{
    const ShadowQualityValues quality = GetCurrentQualityValues();
    const bool vertexLitPath = renderingPath == Camera::kRenderingPathVertexLit;
    // Receivers are gathered for opaque lists outside the vertex-lit path; for other lists no
    // candidate is found and no map is started.
    const bool shadowsConsidered = opaque && !vertexLitPath && AreShadowsEnabled(quality);
    const bool localLightShadows = shadowsConsidered && BuildHasLocalLightShadows();
    const float shadowDistance = vertexLitPath ? 0.0f : quality.shadowDistance;
    const ShadowmaskFade shadowmaskFade = PrepareShadowmaskFade(context, quality);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool useRGBM = caps.hasRGBMLightmaps;

    ForwardShaderRenderLoop* loop = PLIMO_NEW(ForwardShaderRenderLoop, kMemTempJobAlloc)();
    loop->context = &context;
    // The loop works on its own list, since chosen sub-shaders are written back into the entries
    // while the caller's list is const.
    loop->objects = objects;
    const uint32_t count = uint32_t(loop->objects.size());
    // Objects skipped below keep offset 0, which is not their own light set. They push no pass
    // entries, so nothing drawn from the entries looks it up.
    loop->lightSetOffsets.resize_initialized(count, 0u);
    loop->lightSets.reserve(count * kLightSetBytesPerObject);
    loop->shadowProjection = quality.shadowProjection;
    FillProbeLightingInput(loop->sceneLighting);

    ForwardLightRequest request;
    request.pixelLightCount = vertexLitPath ? 0 : quality.pixelLightCount;
    request.sceneLighting = loop->sceneLighting;
    const RenderNodeQueue& queue = *context.nodeQueue;
    // Light lists exist for the render's own nodes only, once their jobs are done.
    SharedRenderData* shared = context.sharedRenderData;
    // Light lists are indexed by node index, so they fit only the queue they were built for. With
    // another queue the input keeps its default light fields.
    const bool nodesHaveLists = shared != nullptr && context.nodeQueue == &shared->nodeQueue;
    if (nodesHaveLists)
        WaitForJobFence(shared->forwardLights.fence);
    const CulledLight* candidate = nullptr;
    for (uint32_t k = 0; k < count; ++k)
    {
        RenderListEntry& object = loop->objects[k];
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const ShaderLab::RuntimeShader* runtime =
            object.shader != nullptr ? object.shader->GetShaderLabShader() : nullptr;
        const SharedMaterialData* material = node.materials[object.materialSlot].sharedMaterial;
        if (runtime == nullptr || material == nullptr)
            continue;
        uint8_t objectFlags = ObjectFlagsOf(node, loop->sceneLighting);
        const int subShaderIndex = ChooseSubShader(object, *runtime, vertexLitPath, objectFlags);
        // Also catches the -1 of a shader without a fitting sub-shader; the object then draws
        // nothing in this loop.
        if (subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
            continue;
        object.subShader = int16_t(subShaderIndex);
        const ShaderLab::SubShader& subShader = runtime->GetSubShader(subShaderIndex);
        if ((objectFlags & ForwardLightRequest::kVertexLitSubShader) == 0)
        {
            if (!subShader.HasForwardAddPass())
                objectFlags |= ForwardLightRequest::kNoForwardAdd;
            if (subShader.IsForwardBaseOnlyDirectional())
                objectFlags |= ForwardLightRequest::kOnlyDirectional;
        }

        // One request serves all objects and only its flags change, so they must be set before the
        // assignment reads them through the input.
        request.objectFlags = objectFlags;
        ForwardLightAssignmentInput input;
        input.node = &node;
        input.request = &request;
        if (nodesHaveLists)
        {
            input.lights = shared->forwardLights.NodeLights(object.nodeIndex, input.lightCount);
            input.offScreen = shared->forwardLights.NodeHasOffScreenLight(object.nodeIndex);
            input.culledLights = &shared->lights;
        }
        input.shadowFade = NodeShadowFade(shadowmaskFade, node, context.cameraPosition);
        // Kept as an offset because appending later sets may move the buffer. The reference taken
        // next is therefore good for this iteration only.
        loop->lightSetOffsets[k] = ForwardLightAssignment(input, loop->lightSets);
        const ForwardObjectLights& lights = loop->LightsOf(k);

        if (shadowsConsidered && (node.rendererFlags & kReceiveShadowsBit) != 0 &&
            InShadowReceiverVolume(context, node.worldBounds))
        {
            if (lights.mainLight != nullptr && lights.mainLight->shadowType != 0)
            {
                // The first shadowed main light found becomes the candidate for the whole list.
                // With main lights A, B, A on three objects, A's bounds cover the first and third,
                // and B gets an extra record.
                if (candidate == nullptr)
                    candidate = lights.mainLight;
                if (lights.mainLight == candidate)
                    GrowBounds(loop->receiverMin, loop->receiverMax, node.worldBounds);
                else
                    AddShadowReceiver(node.worldBounds, *lights.mainLight, context.worldToCamera,
                                      loop->extraShadows, shadowDistance);
            }
            if (localLightShadows && subShader.ForwardAddSupportsShadows())
            {
                for (int32_t i = 0; i < lights.pixelLightCount; ++i)
                {
                    const CulledLight& light = *lights.Lights()[i];
                    // The candidate is left out because its receivers are tracked on the loop, not
                    // in the extra records.
                    if (light.shadowType != 0 && &light != candidate && light.shadowUsed)
                        AddShadowReceiver(node.worldBounds, light, context.worldToCamera, loop->extraShadows,
                                          shadowDistance);
                }
            }
        }

        // Counted ahead because the first entry must already know whether more passes follow.
        // Counting stops at 2, as only "more than one" matters.
        int usable = 0;
        for (int i = 0; i < subShader.GetPassCount() && usable < 2; ++i)
        {
            const ShaderLab::Pass& pass = *subShader.GetPass(i);
            usable += PassIsUsable(quality.softVegetation, pass, pass.GetLightMode(), objectFlags, useRGBM,
                                   lights.pixelLightCount != 0, *material);
        }
        bool first = true;
        for (int i = 0; i < subShader.GetPassCount(); ++i)
        {
            ShaderLab::Pass& pass = *subShader.GetPass(i);
            const int lightMode = pass.GetLightMode();
            if (!PassIsUsable(quality.softVegetation, pass, lightMode, objectFlags, useRGBM,
                              lights.pixelLightCount != 0, *material))
                continue;
            // Packs the pass index into the low bits and the light mode above them. The first-pass
            // bit marks the first usable pass, which need not be pass 0.
            uint32_t info = uint32_t(i) | (uint32_t(lightMode) << ForwardPassEntry::kLightModeShift);
            if (first)
                info |= ForwardPassEntry::kFirstPass;
            if (usable >= 2)
                info |= ForwardPassEntry::kMultiPass;
            if ((objectFlags & (ForwardLightRequest::kLightmapped | ForwardLightRequest::kLightProbes)) != 0)
                info |= ForwardPassEntry::kLightmappedOrProbes;
            // PrepareGrabPass runs only for grab passes of a render with a camera. If it returns
            // false, the entry is still added but without the grab bit.
            if (pass.GetType() == ShaderLab::kPassGrab && context.camera != nullptr &&
                ShaderLab::PrepareGrabPass(loop->grabPasses, pass, *context.camera))
            {
                info |= ForwardPassEntry::kGrabPass;
                loop->flags |= ForwardShaderRenderLoop::kGrabPass;
            }
            loop->entries.push_back(ForwardPassEntry{k, info, &pass});
            first = false;
        }
    }

    // Must follow the object walk: until then the receiver bounds can still grow and the candidate
    // may not be known.
    mainShadowLight = PrepareShadowedLights(*loop, candidate, cullResults);

    RenderObjectSortContext sort;
    sort.objects = loop->objects.data();
    sort.nodes = context.nodeQueue;
    // Front-to-back order saves overdraw on GPUs that do not remove hidden surfaces themselves, so
    // it is asked for only there.
    sort.frontToBack = !caps.hasHiddenSurfaceRemoval;
    // The job gets raw pointers into the loop's arrays, so neither objects nor entries may grow or
    // be reallocated until sortFence is done.
    ScheduleForwardSort(sortFence, loop->entries.data(), loop->entries.data() + loop->entries.size(), sort,
                        opaque, JobDoneFence());
    return loop;
}

void RenderForwardLoop(CameraLoopState& context, const dynamic_array<RenderListEntry>& objects,
                       CullResults& cullResults, int32_t renderingPath, bool opaque, bool noDynamicBatching,
                       bool setUpCamera, uint32_t eventFlags)
{
    // Filled in by the preparation and passed on, because the entries are not in their final order
    // until this fence completes.
    JobDoneFence sortFence;
    const CulledLight* mainShadowLight = nullptr;
    ForwardShaderRenderLoop* loop =
        PrepareForwardLoop(context, objects, cullResults, renderingPath, opaque, sortFence, mainShadowLight);
    RenderForwardEntries(*loop, sortFence, mainShadowLight, noDynamicBatching, setUpCamera, opaque,
                         eventFlags);
}
