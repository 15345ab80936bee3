// The depth pass (every opaque object's shadow-caster pass into a camera's depth texture) and the
// replacement pass (every object with a replacement shader's matching sub-shader), in device jobs over
// items sorted so that equal sub-shaders, static batches and materials follow each other.
#include "Runtime/RenderLoops/Drawing/BuiltinKeywordIndices.h"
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
#include "Runtime/RenderLoops/Loops/RenderObjectLists.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kDepthLastOpaqueQueue = 2500;
// Two bits of a node's rendererFlags, 6 and 7, hold its shadow casting mode; the value 3 there
// marks a node that only casts shadows.
constexpr uint32_t kDepthShadowCastingShift = 6;
constexpr uint32_t kDepthShadowsOnly = 3;
constexpr uint32_t kDepthOddNegativeScale = 1u << 2;

// What all jobs of one pass read: the sorted items, the view matrix and the render data whose
// queue the items index into. It holds a reference to that data, so the nodes outlive the call
// that started the jobs.
template <typename Item>
struct alignas(16) NodePass : GfxDeviceAsyncCommand::Arg
{
    NodePass() : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc) {}
    ~NodePass() override
    {
        if (data != nullptr)
            data->Release();
    }
    SharedRenderData* data = nullptr;
    dynamic_array<Item> items{kMemTempJobAlloc};
    Matrix4x4f worldToCamera;
    bool dynamicBatching = true;
};

struct alignas(16) DepthPass : NodePass<DepthPassItem>
{
    int32_t shadowProjection = 0;
    bool instancingAllowed = true;
};

struct alignas(16) ReplacementPass : NodePass<ReplacementPassItem>
{
};

// One job's share: its own copy of the pass context, so that keywords it switches do not reach
// other jobs, and its range of items.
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

// The third row of the matrix applied to the point with w as 1, which gives only the view-space z;
// with an identity matrix the point (1, 2, 5) gives 5.
float ViewDepth(const Matrix4x4f& m, const Vector3f& c)
{
    return m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3);
}

void AddDepthItem(DepthPass& pass, const RenderNode& node, uint32_t nodeIndex, int32_t slot,
                  const ReplacementRequest& request, float depth)
{
    const RenderNodeMaterial& material = node.materials[slot];
    // DepthPassJob dereferences the slot's material without a test, so a slot without one must be
    // dropped here.
    if (material.sharedMaterial == nullptr)
        return;
    Shader* shader = request.shader != nullptr ? request.shader : material.sharedMaterial->m_ResolvedShader;
    const Shader* own = material.sharedMaterial->m_ResolvedShader;
    if (shader == nullptr || own == nullptr)
        return;
    // The queue comes from the material's own shader even when a replacement draws it, so a
    // transparent object stays out under any replacement. A custom queue of 0 or more wins: 3000
    // drops a slot whose shader says 2000, and -1 falls back to the shader.
    const int queue = material.customRenderQueue >= 0 ? material.customRenderQueue : DepthShaderQueue(*own);
    if (queue > kDepthLastOpaqueQueue)
        return;
    const int subShader = ReplacementSubShaderIndex(request, *material.sharedMaterial);
    if (subShader < 0)
        return;
    int passIndex = 0;
    if (shader->GetShadowCasterPass(subShader, &passIndex) == nullptr)
        return;
    pass.items.push_back(
        DepthPassItem{DepthPassKey(node, subShader, material.sharedMaterial->m_MaterialInstanceID, depth),
                      nodeIndex, subShader, shader, slot});
}

// Takes slots of any queue, unlike AddDepthItem. The node's fade and sorting values are copied
// into the item so that sorting needs only the items, not the nodes.
void AddReplacementItem(ReplacementPass& pass, const RenderNode& node, uint32_t nodeIndex, int32_t slot,
                        const ReplacementRequest& request, float depth)
{
    const SharedMaterialData* material = node.materials[slot].sharedMaterial;
    if (material == nullptr)
        return;
    Shader* shader = request.shader != nullptr ? request.shader : material->m_ResolvedShader;
    const int subShader = ReplacementSubShaderIndex(request, *material);
    if (shader == nullptr || subShader < 0)
        return;
    pass.items.push_back(ReplacementPassItem{
        DepthPassKey(node, subShader, material->m_MaterialInstanceID, depth), nodeIndex, subShader, shader, slot, node.lodFade, node.sortingOrderKey, node.sortingGroupKey, node.sortTieBreak});
}

// Makes the pass with a reference to the render data, dropped again by its destructor. Without a
// current camera the view matrix is identity and ViewDepth yields plain world z.
template <typename Pass>
Pass* CreateNodePass(SharedRenderData& data, bool dynamicBatching, const ShaderPassContext& passContext,
                     size_t reserve)
{
    Pass* pass = PLIMO_NEW(Pass, kMemTempJobAlloc)();
    data.AddRef();
    pass->data = &data;
    if (Camera* camera = GetCameraRenderList().GetCurrentCamera())
        pass->worldToCamera = camera->GetWorldToCameraMatrix();
    else
        pass->worldToCamera.SetIdentity();
    // Jobified rendering turns dynamic batching off whatever the caller asked for.
    pass->dynamicBatching = dynamicBatching && !passContext.jobifiedRendering;
    pass->items.reserve(reserve);
    return pass;
}

DepthPass* CreateDepthPass(SharedRenderData& data, int32_t options, const ShaderPassContext& passContext,
                           size_t reserve)
{
    DepthPass* pass = CreateNodePass<DepthPass>(data, (options & kDepthPassNoDynamicBatching) == 0,
                                                passContext, reserve);
    pass->shadowProjection = GetCurrentQualityValues().shadowProjection;
    return pass;
}

// Maps a material slot to a sub-mesh. In a static batch surplus slots share the last sub-mesh:
// with start 10 and count 3, slot 1 gives 11 and slot 5 gives 12. With a count of 0 the slot is
// added unclamped.
int32_t NodeSubMesh(const RenderNode& node, int32_t slot)
{
    int subMesh = slot;
    if (node.staticBatchSubMeshCount != 0 && subMesh >= node.staticBatchSubMeshCount)
        subMesh = node.staticBatchSubMeshCount - 1;
    return int32_t(node.staticBatchSubMeshStart + subMesh);
}

// Walks its range of sorted items and collects nodes in the batcher for as long as the pass state
// can stay the same; a change draws what was collected and applies the caster pass anew.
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
    // No packed value reaches all ones, as the bits above 17 stay clear, so the first item applies
    // its pass.
    uint32_t lastFlags = ~0u;
    for (int32_t i = scratch.first; i < scratch.first + scratch.count; ++i)
    {
        const DepthPassItem& item = pass.items[size_t(i)];
        const RenderNode& node = queue.nodes[item.nodeIndex];
        const SharedMaterialData& material = *node.materials[item.materialSlot].sharedMaterial;
        // Packs what a draw's state depends on besides material and shader: bits 0 to 14 the
        // sub-shader, bit 15 an odd negative scale, bit 16 an active fade, bit 17 its negative
        // sign. Sub-shader 1 with odd negative scale and fade -0.5 gives 0x38001.
        uint32_t flags = uint32_t(item.subShaderIndex) & 0x7FFFu;
        if ((node.transformType & kDepthOddNegativeScale) != 0)
            flags |= 1u << 15;
        if (node.lodFade != 0.0f)
            flags |= node.lodFade < 0.0f ? (3u << 16) : (1u << 16);
        lodFade.Set(node.lodFade);
        if (&material != lastMaterial || item.shader != lastShader || flags != lastFlags ||
            batcher.NodeNeedsNewPass(node, node.batchKind))
        {
            // Nodes collected so far belong to the old state and must be drawn before keywords,
            // transform sign or pass change.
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
        batcher.AddNode(BatchItem{int32_t(item.nodeIndex), NodeSubMesh(node, item.materialSlot)});
    }
    batcher.Flush();
    scratch.passContext.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
}

// Nodes are drawn one by one, each with every pass of the matching sub-shader; nothing is batched.
void ReplacementPassJob(GfxDeviceAsyncCommand::Arg* arg, void* userData)
{
    DepthPassScratch& scratch = static_cast<DepthPassScratch&>(*arg);
    ReplacementPass& pass = *static_cast<ReplacementPass*>(userData);
    RenderNodeQueue& queue = pass.data->nodeQueue;
    GfxDevice& device = CurrentGfxDevice();
    RenderNodeBatcher batcher(queue, pass.dynamicBatching, true);
    LodFadeSetter lodFade(batcher);
    device.SetViewMatrix(pass.worldToCamera);
    for (int32_t i = scratch.first; i < scratch.first + scratch.count; ++i)
    {
        const ReplacementPassItem& item = pass.items[size_t(i)];
        const RenderNode& node = queue.nodes[item.nodeIndex];
        const SharedMaterialData& material = *node.materials[item.materialSlot].sharedMaterial;
        const ShaderLab::RuntimeShader* runtime = item.shader->GetShaderLabShader();
        if (runtime == nullptr)
            continue;
        lodFade.Set(item.lodFade);
        LodFadeKeywords(scratch.passContext, item.lodFade == 0.0f ? 0 : (item.lodFade < 0.0f ? -1 : 1));
        WorldTransformSign(device, (node.transformType & kDepthOddNegativeScale) != 0);
        const ShaderLab::SubShader& subShader = runtime->GetSubShader(item.subShaderIndex);
        // All passes of one node run in shader order before the next node starts, so the sorted
        // order of nodes holds across multi-pass shaders.
        for (int p = 0; p < subShader.GetPassCount(); ++p)
            batcher.DrawNodeWithOwnPass(scratch.passContext, material, item.shader, *subShader.GetPass(p), p,
                                        nullptr, int(item.nodeIndex), NodeSubMesh(node, item.materialSlot),
                                        false);
    }
    scratch.passContext.keywords.Disable(BuiltinKeywordIndices::kInstancingOn);
}

// Sorts the items, cuts them into even ranges and starts one device job for each. An empty pass
// still starts one job, over zero items. The caller's pass is given up here and must not be used
// afterwards.
template <typename Pass, typename Before>
void RunNodePassJobs(Pass& pass, Before before, void (*job)(GfxDeviceAsyncCommand::Arg*, void*),
                     const ShaderPassContext& passContext)
{
    std::sort(pass.items.begin(), pass.items.end(), before);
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
        // The last job also takes the remainder: 1001 items on 4 jobs give ranges starting at 0,
        // 250, 500 and 750, the last with 251 items.
        scratch->count = j + 1 == jobs ? count - scratch->first : count / jobs;
        args[size_t(j)] = scratch;
    }
    device.ExecuteAsync(jobs, job, args.data(), &pass, JobDoneFence());
    for (GfxDeviceAsyncCommand::Arg* scratch : args)
        device.ReleaseAsyncCommandArg(scratch);
    device.ReleaseAsyncCommandArg(&pass);
}
void RunDepthPassJobs(DepthPass& pass, const ShaderPassContext& passContext)
{
    RunNodePassJobs(
        pass, [](const DepthPassItem& a, const DepthPassItem& b)
        { return a.key != b.key ? a.key < b.key : a.materialSlot < b.materialSlot; },
        &DepthPassJob, passContext);
}
} // namespace

// Sorting order outranks the key, so equal materials are grouped only within one sorting order. On
// a full tie the larger tie-break goes first, 5 before 3.
bool ReplacementPassItemBefore(const ReplacementPassItem& a, const ReplacementPassItem& b)
{
    if (a.sortingOrderKey != b.sortingOrderKey)
        return a.sortingOrderKey < b.sortingOrderKey;
    if (a.key != b.key)
        return a.key < b.key;
    return a.sortTieBreak > b.sortTieBreak;
}

int32_t ReplacementSubShaderIndex(const ReplacementRequest& request, const SharedMaterialData& material)
{
    // A null shader has to get past this test, since it is a valid request and not a failed one.
    if (request.shader != nullptr && request.shader->GetShaderLabShader() == nullptr)
        return -1;
    return GetReplacementSubShader(material, request.shader, request.tag);
}

// From the top: 8 bits of sub-shader, 14 of static batch, 10 of depth, 8 of material, 8 of first
// sub-mesh and 16 of batch id. The fields are cut to their width, so different materials can share
// a key, for instance ids 2 and 514; the key only groups draws, and DepthPassJob still compares
// the materials themselves.
uint64_t DepthPassKey(const RenderNode& node, int32_t subShaderIndex, int32_t materialInstanceID, float depth)
{
    uint32_t depthBits;
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    const uint64_t batch =
        node.staticBatchSubMeshCount == 0 ? 0x3FFFu : (uint32_t(node.staticBatchId) & 0x3FFFu);
    // The top 10 bits of the float keep sign, exponent and one mantissa bit, so depth is sorted
    // coarsely: 1.0 gives 254, 1.5 gives 255 and 2.0 gives 256. Negative depths come after
    // positive ones, with those nearer zero first.
    return (uint64_t(uint32_t(subShaderIndex) & 0xFFu) << 56) | (batch << 42) |
           (uint64_t(depthBits >> 22) << 32) | (uint64_t((uint32_t(materialInstanceID) >> 1) & 0xFFu) << 24) |
           (uint64_t(node.staticBatchSubMeshStart & 0xFFu) << 16) |
           uint64_t(uint32_t(node.staticBatchId) & 0xFFFFu);
}

// With 8 device jobs, 255 items make 1 job, 256 make 2 and 1000 make 4; the result is at least 1,
// so callers can divide by it.
int32_t DepthPassJobCount(int32_t itemCount, int32_t deviceJobs)
{
    return std::max(1, std::min(deviceJobs, itemCount / 256 + 1));
}

void RenderDepthPass(SharedRenderData& data, const ReplacementRequest& request, int32_t options,
                     ShaderPassContext& passContext)
{
    const RenderNodeQueue& queue = data.nodeQueue;
    if (queue.rendererNodeCount == 0)
        return;
    DepthPass* pass = CreateDepthPass(data, options, passContext, queue.rendererNodeCount);
    for (uint32_t n = 0; n < queue.rendererNodeCount; ++n)
    {
        const RenderNode& node = queue.nodes[n];
        // A shadows-only object is invisible to the camera, so its depth must not land in the
        // camera's texture.
        if (((node.rendererFlags >> kDepthShadowCastingShift) & 3u) == kDepthShadowsOnly)
            continue;
        const float z = ViewDepth(pass->worldToCamera, node.worldBounds.m_Center);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddDepthItem(*pass, node, n, slot, request, z);
    }
    RunDepthPassJobs(*pass, passContext);
}

void RenderDepthPassForList(const dynamic_array<RenderListEntry>& list, SharedRenderData& data,
                            const ReplacementRequest& request, int32_t options, ShaderPassContext& passContext)
{
    if (list.empty())
        return;
    DepthPass* pass = CreateDepthPass(data, options, passContext, list.size());
    // The entry's sort value stands in for the view depth, and the list alone decides which nodes
    // take part: shadow casting is not tested here.
    for (const RenderListEntry& entry : list)
        AddDepthItem(*pass, data.nodeQueue.nodes[entry.nodeIndex], entry.nodeIndex, entry.materialSlot,
                     request, entry.sortValue);
    RunDepthPassJobs(*pass, passContext);
}

void RenderReplacementPass(SharedRenderData& data, Shader* shader, const core::string& tagName,
                           ShaderPassContext& passContext)
{
    const RenderNodeQueue& queue = data.nodeQueue;
    // A null shader ends the call here, while RenderReplacementPassForList accepts one and draws
    // with the materials' own shaders.
    if (queue.rendererNodeCount == 0 || shader == nullptr)
        return;
    // An empty name becomes tag 0, which asks for no tag match.
    const ReplacementRequest request{shader, tagName.empty() ? 0 : ShaderTagRegistry::GetOrCreateID(tagName)};
    ReplacementPass* pass = CreateNodePass<ReplacementPass>(data, true, passContext, queue.rendererNodeCount);
    for (uint32_t n = 0; n < queue.rendererNodeCount; ++n)
    {
        const RenderNode& node = queue.nodes[n];
        const float z = ViewDepth(pass->worldToCamera, node.worldBounds.m_Center);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddReplacementItem(*pass, node, n, slot, request, z);
    }
    RunNodePassJobs(*pass, &ReplacementPassItemBefore, &ReplacementPassJob, passContext);
}

void RenderReplacementPassForList(const dynamic_array<RenderListEntry>& list, SharedRenderData& data,
                                  const ReplacementRequest& request, ShaderPassContext& passContext)
{
    if (list.empty())
        return;
    ReplacementPass* pass = CreateNodePass<ReplacementPass>(data, true, passContext, list.size());
    for (const RenderListEntry& entry : list)
        AddReplacementItem(*pass, data.nodeQueue.nodes[entry.nodeIndex], entry.nodeIndex, entry.materialSlot,
                           request, entry.sortValue);
    RunNodePassJobs(*pass, &ReplacementPassItemBefore, &ReplacementPassJob, passContext);
}
