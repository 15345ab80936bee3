// The drawing half of the forward loop: the device jobs that draw the sorted passes through a batcher,
// with the callback nodes at their queue positions, and the loop's release.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Drawing/BuiltinKeywordIndices.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/ForwardLoopJobs.h"
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
const int kForwardLightmapST = 64;
const int kForwardDynamicLightmapST = 65;
const uint32_t kForwardKeyInShadowVolume = 1u << 18;
// The opaque loop ends and the transparent loop starts at this queue, so a callback node at 2500
// belongs to the first and one at 2501 to the second.
const int kFirstTransparentQueue = 2501;
const int kEndOfQueues = 5000;

// In a callback node the layer field holds the render queue at which it is to be called.
uint32_t CallbackPosition(const RenderNode& node)
{
    return __atomic_load_n(&node.layer, __ATOMIC_ACQUIRE);
}

// What the last applied pass was made for; a difference applies the pass again.
struct RememberedPass
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const ShaderLab::Pass* pass = nullptr;
    uint32_t key = 0;
    uint16_t lightmapIndex = 0xFFFF;
    uint16_t dynamicLightmapIndex = 0xFFFF;
    const ForwardObjectLights* lights = nullptr;
    bool valid = false;
    bool additive = false;
};

// Calls one callback node; other kinds and nodes without a callback are passed over. The caller
// flushes the batcher first, so that earlier objects are drawn before it.
void CallCallbackNode(ForwardShaderRenderLoopScratch& scratch, const RenderNodeQueue& queue, uint32_t index,
                      RememberedPass& remembered)
{
    const RenderNode& node = queue.nodes[index];
    if (node.nodeKind != 1 || node.queueDrawCallback == nullptr)
        return;
    scratch.passContext.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
    // The callback may leave any device state behind, so the next object has to apply its pass
    // again.
    remembered = RememberedPass();
    node.queueDrawCallback(queue, int(index), scratch.passContext);
}

uint32_t CallbackEnd(const RenderNodeQueue& queue)
{
    return queue.rendererNodeCount + queue.callbackNodeCount;
}

// Packs the per-object state that forces a new pass when it changes: bits 0 to 14 sub-shader, 15
// odd negative scale, 16 and 17 fade, 18 shadow volume. Sub-shader 2 with odd negative scale, fade
// -0.5 and inside the volume gives 0x78002.
uint32_t PassKey(const RenderListEntry& object, const RenderNode& node, bool shadowsOnObjects,
                 const CameraLoopState& context)
{
    uint32_t key = uint32_t(object.subShader) & 0x7FFF;
    if ((node.transformType & kRenderNodeOddNegativeScale) != 0)
        key |= 1u << 15;
    if (node.lodFade != 0.0f)
        key |= (node.lodFade > 0.0f ? 1u : 3u) << 16;
    // Only an object that receives shadows gets the bit, and ReceiverShadow relies on it alone to
    // decide whether to look for a shadow.
    if (shadowsOnObjects && (node.rendererFlags & BaseRenderer::kReceiveShadowsBit) != 0 &&
        InShadowReceiverVolume(context, node.worldBounds))
        key |= kForwardKeyInShadowVolume;
    return key;
}

// The light's shadow on the next draw when the object lies in the shadow volume; else none.
void ReceiverShadow(ForwardShaderRenderLoop& loop, GfxDevice& device, const CulledLight* light, uint32_t key,
                    bool& keywordsSet, ShaderPassContext& passContext)
{
    const ForwardShadowLight* record =
        (key & kForwardKeyInShadowVolume) != 0 ? FindShadowRecord(loop, light) : nullptr;
    if (record != nullptr)
        keywordsSet = UseLightShadow(loop, device, record, passContext);
    else if (keywordsSet)
    {
        // Keywords are cleared only after a draw that set them; keywordsSet carries this from draw
        // to draw and to the end of the job.
        ClearShadowKeywords(passContext);
        keywordsSet = false;
    }
}

// The light's screen rectangle in whole pixels of the camera.
RectInt LightScissor(const CulledLight& light, const CameraLoopState& context)
{
    const float* r = light.screenRect;
    float x = r[0] * context.cameraRect.width;
    float y = r[1] * context.cameraRect.height;
    const float width = r[2] * context.cameraRect.width;
    const float height = r[3] * context.cameraRect.height;
    // Target type 2 places the rectangle at the camera's corner within the target; other types
    // keep it relative to that corner.
    if (context.cameraStackTargetType == 2)
    {
        x += context.cameraRect.x;
        y += context.cameraRect.y;
    }
    // The edges are rounded, not the size, so rectangles that touch still touch in pixels. With x
    // 10.4 and width 30.3 the edges become 10 and 41, giving a width of 31.
    const int32_t x0 = int32_t(std::floor(x + 0.5f));
    const int32_t y0 = int32_t(std::floor(y + 0.5f));
    const int32_t x1 = int32_t(std::floor(x + width + 0.5f));
    const int32_t y1 = int32_t(std::floor(y + height + 0.5f));
    return RectInt{x0, y0, x1 - x0, y1 - y0};
}

void RestoreScissor(GfxDevice& device, bool enabled, const RectInt& rect)
{
    if (enabled)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}

// Draws the object once per pixel light with the additive pass. The draws are not batched, since
// the light state changes before each of them. With no pixel lights nothing is drawn.
void DrawAdditiveLights(ForwardShaderRenderLoopScratch& scratch, ForwardShaderRenderLoop& loop,
                        RenderNodeBatcher& batcher, const ForwardPassEntry& entry,
                        const RenderListEntry& object, const SharedMaterialData& material,
                        const ForwardObjectLights& lights, bool scissorWasOn, const RectInt& scissor,
                        uint32_t key, bool& shadowKeywordsSet)
{
    GfxDevice& device = batcher.GetDevice();
    for (int32_t i = 0; i < lights.pixelLightCount; ++i)
    {
        const CulledLight& light = *lights.Lights()[i];
        // Only the last light is faded: three lights with a last fade of 0.25 get the factors 1, 1
        // and 0.25, so a light at the end of the list can drop out gradually.
        const float fade = i == lights.pixelLightCount - 1 ? lights.lastPixelLightFade : 1.0f;
        SetupForwardAddLight(light, lights.Occlusion()[i] * fade, scratch.passContext);
        SetShadowMaskState(&light, scratch.nonDistanceShadowmask, scratch.passContext);
        const bool local = light.type != CulledLight::kDirectional;
        if (local)
            device.SetScissorRect(LightScissor(light, *scratch.context));
        ReceiverShadow(loop, device, &light, key, shadowKeywordsSet, scratch.passContext);
        batcher.DrawNodeWithOwnPass(scratch.passContext, material, object.shader, *entry.pass,
                                    entry.PassIndex(), &loop.grabPasses, int(object.nodeIndex),
                                    object.subMesh, false);
        // Restored after each local light, or a directional light next in the list would be
        // clipped to this one's rectangle.
        if (local)
            RestoreScissor(device, scissorWasOn, scissor);
    }
}

// Draws one range of the sorted entries. For each entry it first calls the callback nodes due
// before it, then decides whether the applied pass still fits, updates the per-node values, and
// either draws the additive lights at once or adds the node to the batcher.
void ForwardJob(GfxDeviceAsyncCommand::Arg* arg, void* userData)
{
    ForwardShaderRenderLoopScratch& scratch = static_cast<ForwardShaderRenderLoopScratch&>(*arg);
    ForwardShaderRenderLoop& loop = *static_cast<ForwardShaderRenderLoop*>(userData);
    CameraLoopState& context = *scratch.context;
    RenderNodeQueue& queue = *context.nodeQueue;
    ShaderPassContext& passContext = scratch.passContext;
    GfxDevice& device = *scratch.device;
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt scissor = device.GetScissorRect();
    const bool callbacksAllowed = !context.callerForbidsCallbackNodes;

    RenderNodeBatcher batcher(queue, (loop.flags & ForwardShaderRenderLoop::kDynamicBatching) != 0,
                              (loop.flags & ForwardShaderRenderLoop::kInstancing) != 0);
    ShadingCoefficientSetter coefficients;
    // The loop below compares wanted coefficients with those held in the setter, so setter and
    // device have to start from the same values.
    ResetShadingCoefficientValues(coefficients, device);
    ReflectionProbeSetter reflections;
    ResetReflectionProbeValues(reflections, device);
    ProbeVolumeSetter volumes(batcher, loop.sceneLighting.volumes, loop.sceneLighting.volumeCount);
    // Scale 1 and offset 0 leave lightmap coordinates unchanged until a node sets its own.
    batcher.SetBuiltinVectorOnDevice(kForwardLightmapST, Vector4f(1, 1, 0, 0));
    batcher.SetBuiltinVectorOnDevice(kForwardDynamicLightmapST, Vector4f(1, 1, 0, 0));
    LodFadeSetter lodFade(batcher);
    LightmapSTSetter lightmaps(batcher);
    RememberedPass remembered;
    bool shadowKeywordsSet = false;

    const uint32_t callbackEnd = CallbackEnd(queue);
    // Skips callback nodes below the starting queue; in the transparent loop, which starts at
    // 2501, this passes over those of the opaque loop. It counts on the nodes being ordered by
    // rising position.
    while (scratch.callbackCursor < callbackEnd &&
           int32_t(CallbackPosition(queue.nodes[scratch.callbackCursor])) < scratch.currentQueue)
        ++scratch.callbackCursor;

    const bool shadowsOnObjects = (loop.flags & ForwardShaderRenderLoop::kShadowsOnObjects) != 0;
    for (uint32_t j = scratch.begin; j < scratch.end; ++j)
    {
        const ForwardPassEntry& entry = loop.entries[j];
        const RenderListEntry& object = loop.objects[entry.objectIndex];
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const ForwardObjectLights& lights = loop.LightsOf(entry.objectIndex);
        const int mode = entry.LightMode();
        const SharedMaterialData& material = *node.materials[object.materialSlot].sharedMaterial;

        // Going from queue 2000 to an object at 2450 calls callback nodes at 2100 and 2450 before
        // the object, while one at 2460 keeps waiting.
        if (object.queue > scratch.currentQueue)
        {
            // Collected nodes belong to the lower queue and must reach the device before any
            // callback.
            batcher.Flush();
            scratch.currentQueue = object.queue;
            while (callbacksAllowed && scratch.callbackCursor < callbackEnd &&
                   int32_t(CallbackPosition(queue.nodes[scratch.callbackCursor])) <= scratch.currentQueue)
                CallCallbackNode(scratch, queue, scratch.callbackCursor++, remembered);
        }

        uint32_t request = node.batchKind;
        if ((entry.passInfo & ForwardPassEntry::kLightmappedOrProbes) != 0)
            request &= ~2u;
        const uint32_t key = PassKey(object, node, shadowsOnObjects, context);
        const bool additive = mode == ShaderLab::kLightModeForwardAdd;
        // Additive draws apply their own pass for each light, so neither they nor the entry after
        // them can reuse a remembered one.
        const bool newPass =
            remembered.additive || additive || !remembered.valid || remembered.material != &material ||
            remembered.shader != object.shader || remembered.pass != entry.pass || remembered.key != key ||
            remembered.lightmapIndex != node.lightmapIndex ||
            remembered.dynamicLightmapIndex != node.dynamicLightmapIndex ||
            !LightSetsEqual(&lights, remembered.lights) || batcher.NodeNeedsNewPass(node, request);
        if (newPass)
        {
            // Must come before the fade keyword and transform sign change, since the collected
            // nodes were meant for the old ones.
            batcher.Flush();
            remembered = RememberedPass{
                &material, object.shader, entry.pass, key, node.lightmapIndex, node.dynamicLightmapIndex,
                &lights,   true,          additive};
            const uint32_t lodMode = (key >> 16) & 3;
            LodFadeKeywords(passContext, lodMode == 3 ? -1 : (lodMode == 1 ? 1 : 0));
            WorldTransformSign(device, (key & (1u << 15)) != 0);
        }

        lightmaps.Set(node);
        if (mode == ShaderLab::kLightModeVertexLM || mode == ShaderLab::kLightModeVertexLMRGBM)
            SetVertexLitLightmapMatrix(node, device);
        lodFade.Set(node.lodFade);

        // Has to be as long as the setter's array, whose size governs the compare and the copy
        // below. Passes other than ForwardBase get zeros, so no coefficients linger from an
        // earlier object.
        static const float kNoCoefficients[27] = {};
        const float* wanted =
            mode == ShaderLab::kLightModeForwardBase ? lights.coefficients : kNoCoefficients;
        if (std::memcmp(wanted, coefficients.coefficients, sizeof(coefficients.coefficients)) != 0)
        {
            std::memcpy(coefficients.coefficients, wanted, sizeof(coefficients.coefficients));
            SetShadingCoefficientValues(batcher, wanted);
        }
        if ((loop.sceneLighting.flags & ProbeLightingInput::kProxyVolumes) != 0)
            volumes.Set(node);
        UpdateNodeReflectionProbeValues(batcher, reflections, *context.sharedRenderData, node);

        if (additive)
        {
            DrawAdditiveLights(scratch, loop, batcher, entry, object, material, lights, scissorWasOn,
                               scissor, key, shadowKeywordsSet);
            continue;
        }
        if (newPass)
        {
            switch (mode)
            {
            case ShaderLab::kLightModeVertex:
            case ShaderLab::kLightModeVertexLM:
            case ShaderLab::kLightModeVertexLMRGBM:
            {
                // Vertex lights are set up under an identity world matrix, so that no earlier
                // object's matrix applies to them.
                Matrix4x4f identity;
                identity.SetIdentity();
                device.SetWorldMatrix(identity);
                SetupVertexLights(lights, passContext);
                break;
            }
            case ShaderLab::kLightModeForwardBase:
                SetupForwardBaseLight(lights, passContext);
                ReceiverShadow(loop, device, lights.mainLight, key, shadowKeywordsSet, passContext);
                SetShadowMaskState(lights.mainLight, scratch.nonDistanceShadowmask, passContext);
                break;
            default:
                ClearLights(passContext);
                break;
            }
            SetLightmapState(node.lightmapIndex, node.dynamicLightmapIndex, passContext);
            // Comes after lights, shadows and lightmap state, because it applies the pass with the
            // keywords those left in the context.
            batcher.ApplyPass(passContext, material, object.shader, *entry.pass, entry.PassIndex(), request,
                              (entry.passInfo & ForwardPassEntry::kMultiPass) != 0, &loop.grabPasses);
            // A renderer's own values override the material's; a node with other values starts a new pass.
            if (node.customProperties != nullptr && !batcher.IsInstancingActive())
                device.SetShaderPropertiesCopied(*node.customProperties);
        }
        batcher.AddNode(BatchItem{int32_t(object.nodeIndex), int32_t(object.subMesh)});
    }
    batcher.Flush();
    passContext.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
    if (shadowKeywordsSet)
        ClearShadowKeywords(passContext);
    RestoreScissor(device, scissorWasOn, scissor);

    // Only the last job calls the nodes left between the last object's queue and the loop's end.
    // If the last opaque object is at 2000, a callback at 2100 is called here and one at 2501 is
    // left to the transparent loop. With no entries at all this still calls the loop's callbacks.
    if (scratch.isLast && callbacksAllowed)
    {
        while (scratch.callbackCursor < callbackEnd &&
               int32_t(CallbackPosition(queue.nodes[scratch.callbackCursor])) < scratch.currentQueue)
            ++scratch.callbackCursor;
        while (scratch.callbackCursor < callbackEnd &&
               int32_t(CallbackPosition(queue.nodes[scratch.callbackCursor])) < scratch.endQueue)
            CallCallbackNode(scratch, queue, scratch.callbackCursor++, remembered);
    }
}

void ReleaseForwardLoop(ForwardShaderRenderLoop& loop)
{
    // The shadows go first, because dropping the reference may free the loop.
    ReleaseForwardShadows(loop);
    CurrentGfxDevice().ReleaseAsyncCommandArg(&loop);
}
} // namespace

ForwardShaderRenderLoopScratch::ForwardShaderRenderLoopScratch()
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc)
{
}

ForwardShaderRenderLoopScratch::~ForwardShaderRenderLoopScratch()
{
    OnComplete();
}

// Drops the reference RunForwardJobs took for this job. The pointer is cleared so that the
// destructor's call after an earlier one does nothing.
void ForwardShaderRenderLoopScratch::OnComplete()
{
    if (context != nullptr)
        context->Release();
    context = nullptr;
}

// Walks the sorted entries ahead of the draw jobs and gives each job the queue reached and the
// next callback node at its first entry, so that no callback is called twice or missed where the
// work is cut.
void AssignCallbackCursors(void* userData)
{
    CallbackCursorJob& job = *static_cast<CallbackCursorJob*>(userData);
    ForwardShaderRenderLoop& loop = *job.loop;
    const CameraLoopState& context = *loop.context;
    const RenderNodeQueue& queue = *context.nodeQueue;
    const uint32_t callbackEnd = CallbackEnd(queue);
    uint32_t cursor = queue.rendererNodeCount;
    int32_t queueReached = job.scratches[0]->firstQueue;
    uint32_t assigned = 0;
    for (uint32_t j = 0; j < uint32_t(loop.entries.size()); ++j)
    {
        const uint32_t owner = std::min(j / job.itemsPerJob, job.scratchCount - 1);
        if (owner >= assigned)
        {
            // Stored before this entry's own queue is looked at: if entries up to 99 reached 2000
            // and job 1 starts at entry 100 with queue 2100, it gets 2000 and calls the callbacks
            // up to 2100 itself.
            job.scratches[owner]->callbackCursor = cursor;
            job.scratches[owner]->currentQueue = queueReached;
            assigned = owner + 1;
        }
        const int32_t r = loop.objects[loop.entries[j].objectIndex].queue;
        if (r > queueReached)
        {
            while (!context.callerForbidsCallbackNodes && cursor < callbackEnd &&
                   int32_t(CallbackPosition(queue.nodes[cursor])) <= r)
                ++cursor;
            queueReached = r;
        }
    }
}

// Instancing is set in either case. Dynamic batching needs the build setting, the caller's consent
// and rendering without graphics jobs; missing build settings count as allowing it.
uint8_t ForwardBatchingFlags(bool noDynamicBatching, bool graphicsJobs)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    const bool buildBatches = settings == nullptr || settings->enableDynamicBatching;
    if (!buildBatches || noDynamicBatching || graphicsJobs)
        return ForwardShaderRenderLoop::kInstancing;
    return ForwardShaderRenderLoop::kInstancing | ForwardShaderRenderLoop::kDynamicBatching;
}

int ForwardJobCount(const ForwardShaderRenderLoop& loop, const ShaderPassContext& passContext)
{
    // A grab pass reads what was drawn before it, so the entries stay in one job and in order.
    if ((loop.flags & ForwardShaderRenderLoop::kGrabPass) != 0)
        return 1;
    return passContext.jobifiedRendering ? std::max(1, int(GetJobWorkerCount())) : 1;
}

void RunForwardJobs(ForwardShaderRenderLoop& loop, const JobDoneFence& sortFence, bool opaque,
                    bool nonDistanceShadowmask, ShaderPassContext& passContext)
{
    GfxDevice& device = CurrentGfxDevice();
    CameraLoopState& context = *loop.context;
    const RenderNodeQueue& queue = *context.nodeQueue;
    const uint32_t n = uint32_t(loop.entries.size());
    const uint32_t jobs = uint32_t(ForwardJobCount(loop, passContext));
    // With 1000 entries, 4 jobs and a small minimum, each job gets 251 entries and the last 247. A
    // minimum of 500 leaves 2 jobs. Without entries, items is still at least 1 and one job
    // remains, which calls the callback nodes.
    const uint32_t items = std::max(uint32_t(device.GetMinItemsPerJob()), n / jobs + 1);
    const uint32_t scratchCount = std::max(1u, (n + items - 1) / items);
    const RenderSurfaceBase* target = device.GetActiveRenderColorSurface(0).object;
    dynamic_array<GfxDeviceAsyncCommand::Arg*> args(kMemTempJobAlloc);
    args.resize_uninitialized(scratchCount);
    dynamic_array<ForwardShaderRenderLoopScratch*> scratches(kMemTempJobAlloc);
    scratches.resize_uninitialized(scratchCount);
    for (uint32_t s = 0; s < scratchCount; ++s)
    {
        ForwardShaderRenderLoopScratch* scratch =
            PLIMO_NEW(ForwardShaderRenderLoopScratch, kMemTempJobAlloc)();
        scratch->passContext.CopyFrom(passContext);
        context.AddRef();
        scratch->context = &context;
        scratch->begin = std::min(s * items, n);
        scratch->end = std::min(scratch->begin + items, n);
        scratch->callbackCursor = queue.rendererNodeCount;
        scratch->firstQueue = scratch->currentQueue = opaque ? 0 : kFirstTransparentQueue;
        scratch->endQueue = opaque ? kFirstTransparentQueue : kEndOfQueues;
        scratch->targetWidth = target != nullptr ? target->width : 0;
        scratch->targetHeight = target != nullptr ? target->height : 0;
        scratch->isLast = s + 1 == scratchCount;
        scratch->nonDistanceShadowmask = nonDistanceShadowmask;
        scratches[s] = scratch;
        args[s] = scratch;
    }
    JobDoneFence fence = sortFence;
    CallbackCursorJob cursorJob{&loop, scratches.data(), scratchCount, items};
    // A single job starts with the right cursor already, and without callback nodes there is
    // nothing to place. Otherwise the walk waits for the sort and the draw jobs wait for the walk.
    if (scratchCount > 1 && n != 0 && queue.callbackNodeCount != 0)
        ScheduleJobDepends(&fence, &AssignCallbackCursors, &cursorJob, sortFence);
    device.ExecuteAsync(int(scratchCount), &ForwardJob, args.data(), &loop, fence);
    for (GfxDeviceAsyncCommand::Arg* scratch : args)
        device.ReleaseAsyncCommandArg(scratch);
}

// Runs one whole forward loop, opaque or transparent: shadow maps, camera setup, the event before,
// the jobs, the event after. It gives up the loop at the end, so the caller must not use it again.
void RenderForwardEntries(ForwardShaderRenderLoop& loop, const JobDoneFence& sortFence,
                          const CulledLight* mainShadowLight, bool noDynamicBatching, bool setUpCamera,
                          bool opaque, uint32_t eventFlags)
{
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    loop.mainShadowLight = mainShadowLight;
    // Shadow maps come before the camera's own setup and view matrix, since drawing them needs a
    // different view.
    RenderForwardShadows(loop, mainShadowLight, setUpCamera, eventFlags, passContext);
    const ShadowQualityValues quality = GetCurrentQualityValues();
    if (setUpCamera)
    {
        if (loop.context->camera != nullptr)
            Clear(*loop.context->camera, false);
    }
    else
        device.BeginForwardLoop();
    SetLightmapState(0xFFFF, 0xFFFF, passContext);
    device.SetViewMatrix(loop.context->worldToCamera);
    ApplyFogAndAmbient(passContext);
    Camera* camera = loop.context->camera;
    RenderNodeQueue* commandQueue = loop.context->commandBufferQueue;
    if (camera != nullptr && commandQueue != nullptr)
        InvokeCameraEvent(*camera, opaque ? kCameraEventPreForwardOpaque : kCameraEventPreForwardTransparent,
                          passContext, *commandQueue);
    // Only the two batching bits are replaced; kGrabPass and kShadowsOnObjects stay, as the job
    // count and the jobs read them.
    loop.flags = uint8_t(
        (loop.flags & ~(ForwardShaderRenderLoop::kInstancing | ForwardShaderRenderLoop::kDynamicBatching)) |
        ForwardBatchingFlags(noDynamicBatching, passContext.jobifiedRendering));
    loop.mainShadowLight = mainShadowLight;
    RunForwardJobs(loop, sortFence, opaque, quality.shadowmaskMode == 0, passContext);
    // Jobs and callback nodes may have changed the matrix, and the commands of the event expect
    // the camera's.
    device.SetViewMatrix(loop.context->worldToCamera);
    if (camera != nullptr && commandQueue != nullptr)
        InvokeCameraEvent(*camera, opaque ? kCameraEventPostForwardOpaque : kCameraEventPostForwardTransparent,
                          passContext, *commandQueue);
    ReleaseForwardLoop(loop);
}
