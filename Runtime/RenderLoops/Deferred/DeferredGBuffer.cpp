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
#include "Runtime/RenderLoops/Deferred/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/Drawing/BuiltinKeywordIndices.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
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

namespace
{
const uint16_t kFirstNoLightmap = 0xFFFE;
const int kGBufferLightmapST = 64;
const int kGBufferDynamicLightmapST = 65;
const uint32_t kMinObjectsPerJob = 128;

class DeferredRenderLoopScratch : public GfxDeviceAsyncCommand::Arg
{
public:
    DeferredRenderLoopScratch() : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc) {}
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

struct GBufferPassState
{
    const SharedMaterialData* material = nullptr;
    const ShaderLab::Pass* pass = nullptr;
    uint32_t key = 0xFFFFFFFFu;
    uint32_t lightmaps = 0xFFFFFFFFu;
    int32_t stencilRef = -1;
};

bool DeferredDisabled(const SharedMaterialData& material)
{
    const ShaderTagID tag = ShaderTagRegistry::GetLightModeTag(ShaderLab::kLightModeDeferred);
    for (ShaderTagID disabled : material.GetDisabledPasses())
        if (disabled == tag)
            return true;
    return false;
}

bool SamePassState(const GBufferPassState& a, const GBufferPassState& b)
{
    return a.material == b.material && a.pass == b.pass && a.key == b.key && a.lightmaps == b.lightmaps &&
           a.stencilRef == b.stencilRef;
}

uint32_t StateKey(const RenderListEntry& object, const RenderNode& node)
{
    uint32_t key = uint32_t(object.subShader) & 0x7FFF;
    if ((node.transformType & kRenderNodeOddNegativeScale) != 0)
        key |= 1u << 15;
    if (node.lodFade != 0.0f)
        key |= node.lodFade > 0.0f ? 0x10000u : 0x30000u;
    return key;
}

void GBufferJob(GfxDeviceAsyncCommand::Arg* arg, void* userData)
{
    DeferredRenderLoopScratch& scratch = static_cast<DeferredRenderLoopScratch&>(*arg);
    DeferredRenderLoop& loop = *static_cast<DeferredRenderLoop*>(userData);
    RenderNodeQueue& queue = *scratch.context->nodeQueue;
    ShaderPassContext& passContext = scratch.passContext;
    RenderNodeBatcher batcher(queue, (loop.flags & DeferredRenderLoop::kDynamicBatching) != 0, true);
    GfxDevice& device = batcher.GetDevice();
    batcher.SetBuiltinVectorOnDevice(kGBufferLightmapST, Vector4f(1, 1, 0, 0));
    batcher.SetBuiltinVectorOnDevice(kGBufferDynamicLightmapST, Vector4f(1, 1, 0, 0));
    LodFadeSetter lodFade(batcher);
    LightmapSTSetter lightmaps(batcher);
    GBufferPassState previous;
    const int32_t deferredTag = ShaderLab::kLightModeDeferred;
    for (uint32_t i = scratch.begin; i < scratch.end; ++i)
    {
        const int32_t index = loop.order[i];
        const RenderListEntry& object = loop.objects[index];
        const int32_t subShader = DeferredSubShaderOf(object);
        if (subShader < 0 || (loop.classification[index] & DeferredRenderLoop::kDrawnForward) != 0)
            continue;
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const SharedMaterialData& material = *node.materials[object.materialSlot].sharedMaterial;
        const bool noBakedLighting = node.lightmapIndex >= kFirstNoLightmap;
        lightmaps.Set(node);
        lodFade.Set(node.lodFade);
        const ShaderLab::SubShader& passes = object.shader->GetShaderLabShader()->GetSubShader(subShader);
        for (int p = 0; p < passes.GetPassCount(); ++p)
        {
            ShaderLab::Pass& pass = *passes.GetPass(p);
            if (pass.GetLightMode() != deferredTag || DeferredDisabled(material))
                continue;
            int32_t stencilRef = kDeferredStencilGBuffer;
            if (noBakedLighting)
                stencilRef |= kDeferredStencilNoBakedLighting;
            if ((loop.classification[index] & DeferredRenderLoop::kWithinShadowDistance) == 0)
                stencilRef |= kDeferredStencilBeyondShadowDistance;
            stencilRef |= LayerStencilValue(loop.layers, int32_t(node.layer));
            const GBufferPassState state{&material, &pass, StateKey(object, node),
                                         uint32_t(node.lightmapIndex) | uint32_t(node.dynamicLightmapIndex) << 16,
                                         stencilRef};
            if (!SamePassState(state, previous) || batcher.NodeNeedsNewPass(node, node.batchKind))
            {
                batcher.Flush();
                previous = state;
                const uint32_t lodMode = (state.key >> 16) & 3;
                LodFadeKeywords(passContext, lodMode == 3 ? -1 : (lodMode == 1 ? 1 : 0));
                WorldTransformSign(device, (state.key & (1u << 15)) != 0);
                // With a fifth target the pass writes the node's shadow mask, which the keyword binds.
                if (loop.lightingMode == 1)
                    passContext.keywords.Enable(BuiltinKeywordIndices::kShadowsShadowmask);
                SetLightmapState(node.lightmapIndex, node.dynamicLightmapIndex, passContext);
                batcher.ApplyPass(passContext, material, object.shader, pass, p, node.batchKind, false, nullptr);
                device.SetStencilState(scratch.stencil, stencilRef);
            }
            batcher.AddNode(BatchItem{int32_t(object.nodeIndex), int32_t(object.subMesh)});
        }
    }
    batcher.Flush();
    passContext.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
}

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

int RenderDeferredGBuffer(DeferredRenderLoop& loop, RenderTexture* cameraTarget, RenderTexture* textures[5],
                          bool hdr)
{
    CameraLoopState& context = *loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    device.SetInvertWinding(false);
    GfxStencilState stencilDesc{};
    stencilDesc.enabled = 1;
    stencilDesc.readMask = 0xFF;
    stencilDesc.writeMask = 0xEF;
    stencilDesc.front = stencilDesc.back = GfxStencilFaceState{8, 2, 0, 0};
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    const int width = cameraTarget != nullptr ? cameraTarget->GetDesc().width : -1;
    const int height = cameraTarget != nullptr ? cameraTarget->GetDesc().height : -1;
    const int lightFormat = 0;
    RenderSurfaceBase* first[5] = {};
    RenderSurfaceBase* full[5] = {};
    int firstCount = 0, fullCount = 0;
    for (int k = 0; k < 5; ++k)
    {
        if (k == 4 && loop.lightingMode != 1)
            continue;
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
    const uint32_t clearFlags = camera.GetClearFlags() == 4 ? kGfxClearColor : kGfxClearAll;
    int count = textures[4] != nullptr ? 5 : 4;
    if (textures[4] != nullptr)
    {
        RenderTexture::SetActive(textures[4], 0, -1, 0, 0);
        device.Clear(clearFlags, ColorRGBA(1, 1, 1, 1), 1.0f, 0);
    }
    RenderTexture::SetActiveMRT(firstCount, first, depth, nullptr, 0, -1, 0, 0);
    device.Clear(clearFlags, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    if (firstCount < fullCount)
        RenderTexture::SetActiveMRT(fullCount, full, depth, nullptr, 0, -1, 0, 0);
    device.SetViewMatrix(context.worldToCamera);
    RenderNodeQueue& eventQueue = context.commandBufferQueue != nullptr ? *context.commandBufferQueue : *context.nodeQueue;
    InvokeCameraEvent(camera, kCameraEventPreGBuffer, passContext, eventQueue);

    const uint32_t n = uint32_t(loop.objects.size());
    const uint32_t jobs = passContext.jobifiedRendering ? std::max(1u, uint32_t(GetJobWorkerCount())) : 1u;
    const uint32_t per = std::max(kMinObjectsPerJob, n / jobs + 1);
    dynamic_array<GfxDeviceAsyncCommand::Arg*> args(kMemTempJobAlloc);
    for (uint32_t begin = 0; begin < n; begin += per)
    {
        DeferredRenderLoopScratch* scratch = PLIMO_NEW(DeferredRenderLoopScratch, kMemTempJobAlloc)();
        scratch->passContext.CopyFrom(passContext);
        scratch->stencil = stencil;
        scratch->begin = begin;
        scratch->end = std::min(n, begin + per);
        context.AddRef();
        scratch->context = &context;
        args.push_back(scratch);
    }
    if (!args.empty())
        device.ExecuteAsync(int(args.size()), &GBufferJob, args.data(), &loop, JobDoneFence());
    InvokeCameraEvent(camera, kCameraEventPostGBuffer, passContext, eventQueue);
    for (GfxDeviceAsyncCommand::Arg* scratch : args)
        device.ReleaseAsyncCommandArg(scratch);
    return count;
}
