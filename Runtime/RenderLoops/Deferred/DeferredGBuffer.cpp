// The G-buffer pass: the deferred objects' DEFERRED passes into four or five targets bound together with
// the camera's depth, each pixel's stencil telling the light passes what lies there.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightPlan.h"
#include "Runtime/RenderLoops/Deferred/DeferredNodePasses.h"
#include "Runtime/RenderLoops/Deferred/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/Drawing/BuiltinKeywordIndices.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>

// Tells whether an object can join the batch being gathered. Material and pass are compared by
// address, the rest by value.
bool SameDeferredPassState(const DeferredNodePassState& a, const DeferredNodePassState& b)
{
    return a.material == b.material && a.pass == b.pass && a.key == b.key && a.lightmaps == b.lightmaps &&
           a.stencilRef == b.stencilRef;
}

bool LightModeDisabled(const SharedMaterialData& material, int32_t lightMode)
{
    const ShaderTagID tag = ShaderTagRegistry::GetLightModeTag(lightMode);
    for (ShaderTagID disabled : material.GetDisabledPasses())
        if (disabled == tag)
            return true;
    return false;
}

// Packs the per-object state that forces a new pass: bits 0 to 14 hold the sub-shader, bit 15 an
// odd negative scale, bits 16 and 17 the fade direction (0 none, 1 positive, 3 negative).
// Sub-shader 2 with an odd negative scale and a fade of -0.5 gives 0x38002. Only the sign of the
// fade enters, so objects at different fade amounts can share a key.
uint32_t DeferredStateKey(int32_t subShader, const RenderNode& node)
{
    uint32_t key = uint32_t(subShader) & 0x7FFF;
    if ((node.transformType & kRenderNodeOddNegativeScale) != 0)
        key |= 1u << 15;
    if (node.lodFade != 0.0f)
        key |= node.lodFade > 0.0f ? 0x10000u : 0x30000u;
    return key;
}

// Builds the value by OR-ing flags onto the G-buffer mark, so the layer bits must not overlap
// them. Lightmap indices from 0xFFFE up count as having no baked lighting.
int32_t GBufferStencilReference(const RenderNode& node, bool withinShadowDistance, const LightLayerStencilMap& layers)
{
    int32_t reference = kDeferredStencilGBuffer;
    if (node.lightmapIndex >= 0xFFFE)
        reference |= kDeferredStencilNoBakedLighting;
    if (!withinShadowDistance)
        reference |= kDeferredStencilBeyondShadowDistance;
    return reference | LayerStencilValue(layers, int32_t(node.layer));
}

// Adds the object to the batcher once for each pass of the given light mode and returns how many
// were added, 0 when the material disables that mode. The caller keeps one "previous" across its
// calls with the same batcher and flushes after the last. The stencil state and deviceStencilBits
// are not part of the compared state, so they must stay the same for as long as "previous" is
// carried on.
int DrawNodeLightModePasses(RenderNodeBatcher& batcher, ShaderPassContext& passContext, const RenderListEntry& object,
                            const RenderNode& node, int32_t subShader, uint32_t key, int32_t lightMode,
                            const DeviceStencilState* stencil, int32_t stencilRef, int32_t deviceStencilBits,
                            DeferredNodePassState& previous)
{
    const SharedMaterialData& material = *node.materials[object.materialSlot].sharedMaterial;
    if (LightModeDisabled(material, lightMode))
        return 0;
    GfxDevice& device = batcher.GetDevice();
    const ShaderLab::SubShader& passes = object.shader->GetShaderLabShader()->GetSubShader(subShader);
    int drawn = 0;
    for (int p = 0; p < passes.GetPassCount(); ++p)
    {
        ShaderLab::Pass& pass = *passes.GetPass(p);
        if (pass.GetLightMode() != lightMode)
            continue;
        // Both lightmap indices share one word, so each must fit in 16 bits: 3 and 0xFFFF pack to
        // 0xFFFF0003.
        const DeferredNodePassState state{&material, &pass, key,
                                          uint32_t(node.lightmapIndex) | uint32_t(node.dynamicLightmapIndex) << 16,
                                          stencilRef};
        if (!SameDeferredPassState(state, previous) || batcher.NodeNeedsNewPass(node, node.batchKind))
        {
            // Nodes gathered so far belong to the old state and must go out before any keyword,
            // winding or pass changes.
            batcher.Flush();
            previous = state;
            // Undoes the packing of the state key: 3 becomes -1, 1 stays 1 and 0 means no fade.
            const uint32_t lodMode = (key >> 16) & 3;
            LodFadeKeywords(passContext, lodMode == 3 ? -1 : (lodMode == 1 ? 1 : 0));
            WorldTransformSign(device, (key & (1u << 15)) != 0);
            SetLightmapState(node.lightmapIndex, node.dynamicLightmapIndex, passContext);
            batcher.ApplyPass(passContext, material, object.shader, pass, p, node.batchKind, false, nullptr);
            // Set after the pass is applied, so that this stencil state is the one in force for
            // the draws. With a null state the pass is left as applied.
            if (stencil != nullptr)
                device.SetStencilState(stencil, stencilRef | deviceStencilBits);
        }
        batcher.AddNode(BatchItem{int32_t(object.nodeIndex), int32_t(object.subMesh)});
        ++drawn;
    }
    return drawn;
}

// The write mask 0xEF leaves bit 0x10 of the stencil as it was, while the other bits can be
// replaced. Front and back faces behave alike.
const DeviceStencilState* CreateGBufferStencilState(GfxDevice& device)
{
    GfxStencilState desc{};
    desc.enabled = 1;
    desc.readMask = 0xFF;
    desc.writeMask = 0xEF;
    desc.front = desc.back = GfxStencilFaceState{8, 2, 0, 0};
    return device.CreateStencilState(desc);
}

namespace
{
const int kGBufferLightmapST = 64;
const int kGBufferDynamicLightmapST = 65;
const uint32_t kMinObjectsPerJob = 128;

// What one job owns: a copy of the pass context, one reference on the loop state and a half-open
// range [begin, end) of positions in the loop's draw order.
class DeferredRenderLoopScratch : public GfxDeviceAsyncCommand::Arg
{
public:
    DeferredRenderLoopScratch() : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc) {}
    // Also drops the reference if completion was never reported; the pointer is cleared on
    // release, so a second call does nothing.
    ~DeferredRenderLoopScratch() override { OnComplete(); }
    void OnComplete() override
    {
        if (context != nullptr)
            context->Release();
        context = nullptr;
    }

    ShaderPassContext passContext;
    CameraLoopState* context = nullptr;
    const DeviceStencilState* stencil = nullptr;
    uint32_t begin = 0;
    uint32_t end = 0;
};

// Draws one range of the deferred objects. Batcher, keywords, probe values and previous state are
// the job's own, while the loop is shared by all jobs and only read, so it must stay alive and
// unchanged until they finish.
void GBufferJob(GfxDeviceAsyncCommand::Arg* arg, void* userData)
{
    DeferredRenderLoopScratch& scratch = static_cast<DeferredRenderLoopScratch&>(*arg);
    DeferredRenderLoop& loop = *static_cast<DeferredRenderLoop*>(userData);
    RenderNodeQueue& queue = *scratch.context->nodeQueue;
    ShaderPassContext& passContext = scratch.passContext;
    RenderNodeBatcher batcher(queue, (loop.flags & DeferredRenderLoop::kDynamicBatching) != 0, true);
    batcher.SetBuiltinVectorOnDevice(kGBufferLightmapST, Vector4f(1, 1, 0, 0));
    batcher.SetBuiltinVectorOnDevice(kGBufferDynamicLightmapST, Vector4f(1, 1, 0, 0));
    LodFadeSetter lodFade(batcher);
    LightmapSTSetter lightmaps(batcher);
    // Deferred reflections light the objects later, so their own probes would count twice.
    const bool deferredReflections = (loop.flags & DeferredRenderLoop::kReflections) != 0;
    ReflectionProbeSetter reflections;
    ResetReflectionProbeValues(reflections, batcher.GetDevice());
    // Set once for the whole job, as the loop below then skips the per-node probe update.
    if (deferredReflections)
        SetBlackCubeReflectionProbeValues(batcher, reflections);
    DeferredNodePassState previous;
    const int32_t deferredTag = ShaderLab::kLightModeDeferred;
    // With a fifth target the passes write the node's shadow mask, which the keyword binds.
    if (loop.lightingMode == 1)
        passContext.keywords.Enable(BuiltinKeywordIndices::kShadowsShadowmask);
    for (uint32_t i = scratch.begin; i < scratch.end; ++i)
    {
        // The order holds object indices, so objects and classifications are looked up by index,
        // not by i.
        const int32_t index = loop.order[i];
        const RenderListEntry& object = loop.objects[index];
        const int32_t subShader = DeferredSubShaderOf(object);
        // Objects without a deferred sub-shader and those marked for forward drawing are left out
        // of the G-buffer.
        if (subShader < 0 || (loop.classification[index] & DeferredRenderLoop::kDrawnForward) != 0)
            continue;
        const RenderNode& node = queue.nodes[object.nodeIndex];
        // The node's lightmap, fade and probe values have to reach the batcher before the node
        // itself is added.
        lightmaps.Set(node);
        lodFade.Set(node.lodFade);
        if (!deferredReflections)
            UpdateNodeReflectionProbeValues(batcher, reflections, *scratch.context->sharedRenderData, node);
        const int32_t stencilRef = GBufferStencilReference(
            node, (loop.classification[index] & DeferredRenderLoop::kWithinShadowDistance) != 0, loop.layers);
        DrawNodeLightModePasses(batcher, passContext, object, node, subShader, DeferredStateKey(object.subShader, node),
                                deferredTag, scratch.stencil, stencilRef, 0, previous);
    }
    // The last batch has only been gathered at this point; without this flush its objects would be
    // missing.
    batcher.Flush();
    passContext.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
}

// Gives null when there is no pool or the pool hands out nothing, so callers must test the result.
RenderTexture* MakeGBufferTexture(int width, int height, int colorFormat, int readWrite)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(width, height, 0, colorFormat, 0, readWrite, 1)
                                             : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Deferred GBuffer");
    texture->SetFilterMode(kTexFilterNearest);
    texture->Create();
    return texture;
}
} // namespace

// Binds and clears the targets, then draws the objects in jobs between the two camera events. The
// textures are left to the caller: slot 3 may be the camera's own target instead of a temporary
// one, and a slot can be null when its allocation failed. The caller must pass slot 4 as null when
// the lighting mode is not 1, because it is then skipped here but still tested below. The result
// is 5 when slot 4 has a texture, otherwise 4, even if another slot is null.
int RenderDeferredGBuffer(DeferredRenderLoop& loop, RenderTexture* cameraTarget, RenderTexture* textures[5],
                          bool hdr)
{
    CameraLoopState& context = *loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    device.SetInvertWinding(false);
    const DeviceStencilState* stencil = CreateGBufferStencilState(device);

    const int width = cameraTarget != nullptr ? cameraTarget->GetDesc().width : -1;
    const int height = cameraTarget != nullptr ? cameraTarget->GetDesc().height : -1;
    const int lightFormat = 0;
    // "first" lists the targets cleared together to zero, "full" those drawn into. With HDR, a
    // camera target and lighting mode 1 they hold slots 0 to 2 and 0 to 4; without HDR and in
    // another mode both hold slots 0 to 3.
    RenderSurfaceBase* first[5] = {};
    RenderSurfaceBase* full[5] = {};
    int firstCount = 0, fullCount = 0;
    for (int k = 0; k < 5; ++k)
    {
        if (k == 4 && loop.lightingMode != 1)
            continue;
        // Under HDR the objects write this slot straight into the camera's target. It stays out of
        // "first" because it gets the camera's own clear instead of zeros.
        if (k == 3 && hdr && cameraTarget != nullptr)
        {
            textures[k] = cameraTarget;
            full[fullCount++] = cameraTarget->GetColorSurface();
            continue;
        }
        textures[k] = MakeGBufferTexture(width, height, k >= 2 && k <= 3 ? lightFormat : 0, k >= 2 ? 1 : 0);
        if (textures[k] == nullptr)
            continue;
        full[fullCount++] = textures[k]->GetColorSurface();
        if (k != 4)
            first[firstCount++] = textures[k]->GetColorSurface();
    }
    RenderSurfaceBase* depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr;
    if (hdr && cameraTarget != nullptr)
    {
        RenderTexture::SetActive(cameraTarget, 0, -1, 0, 0);
        Clear(camera, false);
    }
    // When the camera's clear flags are 4 only colour is cleared, so the depth and stencil already
    // in the target survive.
    const uint32_t clearFlags = camera.GetClearFlags() == 4 ? kGfxClearColor : kGfxClearAll;
    int count = textures[4] != nullptr ? 5 : 4;
    if (textures[4] != nullptr)
    {
        // Cleared on its own because it starts at ones, while a clear of several bound targets
        // uses a single colour, here zeros.
        RenderTexture::SetActive(textures[4], 0, -1, 0, 0);
        device.Clear(clearFlags, ColorRGBA(1, 1, 1, 1), 1.0f, 0);
    }
    RenderTexture::SetActiveMRT(firstCount, first, depth, nullptr, 0, -1, 0, 0);
    device.Clear(clearFlags, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    // Needed when a target was cleared separately: the full set, with the same depth, has to be
    // bound before anything is drawn.
    if (firstCount < fullCount)
        RenderTexture::SetActiveMRT(fullCount, full, depth, nullptr, 0, -1, 0, 0);
    device.SetViewMatrix(context.worldToCamera);
    // Command buffers run by the events use the separate queue if there is one, otherwise the
    // queue of the visible nodes.
    RenderNodeQueue& eventQueue = context.commandBufferQueue != nullptr ? *context.commandBufferQueue : *context.nodeQueue;
    // Sent after the clears, which would otherwise wipe what the event draws, and before the
    // objects.
    InvokeCameraEvent(camera, kCameraEventPreGBuffer, passContext, eventQueue);

    const uint32_t n = uint32_t(loop.objects.size());
    const uint32_t jobs = passContext.jobifiedRendering ? std::max(1u, uint32_t(GetJobWorkerCount())) : 1u;
    // The added 1 keeps the number of ranges within the number of jobs. With 4 workers, 1000
    // objects give 251 per range and four ranges, the last from 753 to 1000; 300 objects are
    // raised from 76 to 128 per range and need only three.
    const uint32_t per = std::max(kMinObjectsPerJob, n / jobs + 1);
    dynamic_array<GfxDeviceAsyncCommand::Arg*> args(kMemTempJobAlloc);
    for (uint32_t begin = 0; begin < n; begin += per)
    {
        DeferredRenderLoopScratch* scratch = PLIMO_NEW(DeferredRenderLoopScratch, kMemTempJobAlloc)();
        // Each job gets its own copy, so keywords it switches do not reach other jobs or the
        // default context.
        scratch->passContext.CopyFrom(passContext);
        scratch->stencil = stencil;
        scratch->begin = begin;
        scratch->end = std::min(n, begin + per);
        // One reference per scratch keeps the loop state alive until the last job has completed;
        // the scratch releases it.
        context.AddRef();
        scratch->context = &context;
        args.push_back(scratch);
    }
    // With no objects nothing is dispatched, yet both events are still sent and the targets are
    // still cleared.
    if (!args.empty())
        device.ExecuteAsync(int(args.size()), &GBufferJob, args.data(), &loop, JobDoneFence());
    InvokeCameraEvent(camera, kCameraEventPostGBuffer, passContext, eventQueue);
    for (GfxDeviceAsyncCommand::Arg* scratch : args)
        device.ReleaseAsyncCommandArg(scratch);
    return count;
}
