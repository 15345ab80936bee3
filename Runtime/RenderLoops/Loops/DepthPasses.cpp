// The depth pass: every opaque object's shadow-caster pass into a camera's depth texture, in device jobs
// over items sorted so that equal sub-shaders, static batches and materials follow each other.
#include "Runtime/RenderLoops/Loops/DepthPasses.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kDepthKeywordInstancingOn = 25;
constexpr int32_t kDepthLastOpaqueQueue = 2500;
constexpr uint32_t kDepthShadowCastingShift = 6;
constexpr uint32_t kDepthShadowsOnly = 3;
constexpr uint32_t kDepthOddNegativeScale = 1u << 2;

struct alignas(16) DepthPass : GfxDeviceAsyncCommand::Arg
{
    DepthPass() : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc) {}
    ~DepthPass() override
    {
        if (data != nullptr)
            data->Release();
    }
    SharedRenderData* data = nullptr;
    dynamic_array<DepthPassItem> items{kMemTempJobAlloc};
    Matrix4x4f worldToCamera;
    int32_t shadowProjection = 0;
    bool dynamicBatching = true;
    bool instancingAllowed = true;
};

struct alignas(16) DepthPassScratch : GfxDeviceAsyncCommand::Arg
{
    DepthPassScratch() : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc) {}
    ShaderPassContext passContext;
    int32_t first = 0;
    int32_t count = 0;
};

int DepthShaderQueue(const Shader& shader)
{
    const ShaderLab::RuntimeShader* runtime = shader.GetShaderLabShader();
    return runtime != nullptr ? runtime->GetQueue() : 2000;
}

void AddDepthItem(DepthPass& pass, const RenderNode& node, uint32_t nodeIndex, int32_t slot,
                  Shader* replacement, float depth)
{
    const RenderNodeMaterial& material = node.materials[slot];
    if (material.sharedMaterial == nullptr)
        return;
    Shader* shader = replacement != nullptr ? replacement : material.sharedMaterial->m_ResolvedShader;
    const Shader* own = material.sharedMaterial->m_ResolvedShader;
    if (shader == nullptr || own == nullptr)
        return;
    const int queue = material.customRenderQueue >= 0 ? material.customRenderQueue : DepthShaderQueue(*own);
    if (queue > kDepthLastOpaqueQueue)
        return;
    // Replacement shaders pick their sub-shader by tag where their requests come with one.
    const int subShader = shader->GetActiveSubShaderIndex();
    if (subShader < 0)
        return;
    int passIndex = 0;
    if (shader->GetShadowCasterPass(subShader, &passIndex) == nullptr)
        return;
    pass.items.push_back(
        DepthPassItem{DepthPassKey(node, subShader, material.sharedMaterial->m_MaterialInstanceID, depth),
                      nodeIndex, subShader, shader, slot});
}

DepthPass* CreateDepthPass(SharedRenderData& data, int32_t options, const ShaderPassContext& passContext,
                           size_t reserve)
{
    DepthPass* pass = PLIMO_NEW(DepthPass, kMemTempJobAlloc)();
    data.AddRef();
    pass->data = &data;
    if (Camera* camera = GetCameraRenderList().GetCurrentCamera())
        pass->worldToCamera = camera->GetWorldToCameraMatrix();
    else
        pass->worldToCamera.SetIdentity();
    pass->shadowProjection = GetCurrentQualityValues().shadowProjection;
    pass->dynamicBatching = (options & kDepthPassNoDynamicBatching) == 0 && !passContext.jobifiedRendering;
    pass->items.reserve(reserve);
    return pass;
}

void DepthPassJob(GfxDeviceAsyncCommand::Arg* arg, void* userData)
{
    DepthPassScratch& scratch = static_cast<DepthPassScratch&>(*arg);
    DepthPass& pass = *static_cast<DepthPass*>(userData);
    RenderNodeQueue& queue = pass.data->nodeQueue;
    GfxDevice& device = CurrentGfxDevice();
    RenderNodeBatcher batcher(queue, pass.dynamicBatching, pass.instancingAllowed);
    LodFadeSetter lodFade(batcher);
    device.SetViewMatrix(pass.worldToCamera);
    SetShadowKeywords(scratch.passContext, kShadowLightDirectional, 1, pass.shadowProjection, false, false);

    const SharedMaterialData* lastMaterial = nullptr;
    const Shader* lastShader = nullptr;
    uint32_t lastFlags = ~0u;
    for (int32_t i = scratch.first; i < scratch.first + scratch.count; ++i)
    {
        const DepthPassItem& item = pass.items[size_t(i)];
        const RenderNode& node = queue.nodes[item.nodeIndex];
        const SharedMaterialData& material = *node.materials[item.materialSlot].sharedMaterial;
        uint32_t flags = uint32_t(item.subShaderIndex) & 0x7FFFu;
        if ((node.transformType & kDepthOddNegativeScale) != 0)
            flags |= 1u << 15;
        if (node.lodFade != 0.0f)
            flags |= node.lodFade < 0.0f ? (3u << 16) : (1u << 16);
        lodFade.Set(node.lodFade);
        if (&material != lastMaterial || item.shader != lastShader || flags != lastFlags ||
            batcher.NodeNeedsNewPass(node, node.batchKind))
        {
            batcher.Flush();
            lastMaterial = &material;
            lastShader = item.shader;
            lastFlags = flags;
            LodFadeKeywords(scratch.passContext,
                            (flags & (1u << 16)) == 0 ? 0 : ((flags & (1u << 17)) != 0 ? -1 : 1));
            WorldTransformSign(device, (flags & (1u << 15)) != 0);
            int passIndex = 0;
            if (ShaderLab::Pass* caster = item.shader->GetShadowCasterPass(item.subShaderIndex, &passIndex))
                batcher.ApplyPass(scratch.passContext, material, item.shader, *caster, passIndex,
                                  node.batchKind, false, nullptr);
        }
        int subMesh = item.materialSlot;
        if (node.staticBatchSubMeshCount != 0 && subMesh >= node.staticBatchSubMeshCount)
            subMesh = node.staticBatchSubMeshCount - 1;
        batcher.AddNode(BatchItem{int32_t(item.nodeIndex), int32_t(node.staticBatchSubMeshStart + subMesh)});
    }
    batcher.Flush();
    scratch.passContext.keywords.Disable(kDepthKeywordInstancingOn);
}

void RunDepthPassJobs(DepthPass& pass, const ShaderPassContext& passContext)
{
    std::sort(pass.items.begin(), pass.items.end(),
              [](const DepthPassItem& a, const DepthPassItem& b)
              { return a.key != b.key ? a.key < b.key : a.materialSlot < b.materialSlot; });
    GfxDevice& device = CurrentGfxDevice();
    const int32_t count = int32_t(pass.items.size());
    const int32_t deviceJobs = passContext.jobifiedRendering ? std::max(1, int(GetJobWorkerCount())) : 1;
    const int32_t jobs = DepthPassJobCount(count, deviceJobs);
    dynamic_array<GfxDeviceAsyncCommand::Arg*> args(kMemTempAlloc);
    args.resize_uninitialized(size_t(jobs));
    for (int32_t j = 0; j < jobs; ++j)
    {
        DepthPassScratch* scratch = PLIMO_NEW(DepthPassScratch, kMemTempJobAlloc)();
        scratch->passContext.CopyFrom(passContext);
        scratch->first = j * (count / jobs);
        scratch->count = j + 1 == jobs ? count - scratch->first : count / jobs;
        args[size_t(j)] = scratch;
    }
    device.ExecuteAsync(jobs, &DepthPassJob, args.data(), &pass, JobDoneFence());
    for (GfxDeviceAsyncCommand::Arg* scratch : args)
        device.ReleaseAsyncCommandArg(scratch);
    device.ReleaseAsyncCommandArg(&pass);
}
} // namespace

uint64_t DepthPassKey(const RenderNode& node, int32_t subShaderIndex, int32_t materialInstanceID, float depth)
{
    uint32_t depthBits;
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    const uint64_t batch =
        node.staticBatchSubMeshCount == 0 ? 0x3FFFu : (uint32_t(node.staticBatchId) & 0x3FFFu);
    return (uint64_t(uint32_t(subShaderIndex) & 0xFFu) << 56) | (batch << 42) |
           (uint64_t(depthBits >> 22) << 32) | (uint64_t((uint32_t(materialInstanceID) >> 1) & 0xFFu) << 24) |
           (uint64_t(node.staticBatchSubMeshStart & 0xFFu) << 16) |
           uint64_t(uint32_t(node.staticBatchId) & 0xFFFFu);
}

int32_t DepthPassJobCount(int32_t itemCount, int32_t deviceJobs)
{
    return std::max(1, std::min(deviceJobs, itemCount / 256 + 1));
}

void RenderDepthPass(SharedRenderData& data, Shader* replacement, int32_t options,
                     ShaderPassContext& passContext)
{
    const RenderNodeQueue& queue = data.nodeQueue;
    if (queue.rendererNodeCount == 0)
        return;
    DepthPass* pass = CreateDepthPass(data, options, passContext, queue.rendererNodeCount);
    for (uint32_t n = 0; n < queue.rendererNodeCount; ++n)
    {
        const RenderNode& node = queue.nodes[n];
        if (((node.rendererFlags >> kDepthShadowCastingShift) & 3u) == kDepthShadowsOnly)
            continue;
        const Vector3f& c = node.worldBounds.m_Center;
        const Matrix4x4f& m = pass->worldToCamera;
        const float z = m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddDepthItem(*pass, node, n, slot, replacement, z);
    }
    RunDepthPassJobs(*pass, passContext);
}

void RenderDepthPassForList(const dynamic_array<RenderListEntry>& list, SharedRenderData& data,
                            Shader* replacement, int32_t options, ShaderPassContext& passContext)
{
    if (list.empty())
        return;
    DepthPass* pass = CreateDepthPass(data, options, passContext, list.size());
    for (const RenderListEntry& entry : list)
        AddDepthItem(*pass, data.nodeQueue.nodes[entry.nodeIndex], entry.nodeIndex, entry.materialSlot,
                     replacement, entry.sortValue);
    RunDepthPassJobs(*pass, passContext);
}
