/*
 * Draws one light's casters into a temporary depth texture and hands that texture back.
 * RenderShadowMap obtains the texture, waits for the projection job, and cuts the caster runs into
 * scratches, one block of jobsPerView for each view. The function for the light's type then sets
 * target, matrices and bias and runs the light's command buffers around each view. IssueView
 * passes a view's block to the device with ShadowCasterDeviceJob as the work. The header is shared
 * by all those jobs, while each scratch has its own pass context and runs.
 */
#include "Runtime/RenderLoops/Shadows/ShadowMapRendering.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Effects/BillboardRendering.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/RenderLoops/Shadows/ShadowCasterDrawing.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>

namespace
{
constexpr int32_t kRunsPerShadowJob = 128;
constexpr int kShadowKeywordStereoInstancing = 29;
constexpr int kShadowKeywordStereoMultiview = 30;
constexpr int32_t kFilteredShadowMapFormat = 3;

// Indices of built-in shader vectors, looked up by name. One that the lookup leaves at -1 is
// skipped by SetShadowMapVector.
struct ShadowMapBuiltins
{
    int lightPos = -1;
    int lightPositionRange = -1;
    int lightShadowBias = -1;

    ShadowMapBuiltins()
    {
        FindBuiltinVectorParam("_WorldSpaceLightPos0", &lightPos);
        FindBuiltinVectorParam("_LightPositionRange", &lightPositionRange);
        FindBuiltinVectorParam("plimo_LightShadowBias", &lightShadowBias);
    }
};

const ShadowMapBuiltins& GetShadowMapBuiltins()
{
    // Built on the first call and then shared; the language makes this happen once even if threads
    // arrive together.
    static const ShadowMapBuiltins builtins;
    return builtins;
}

void SetShadowMapVector(GfxDevice& device, int index, float x, float y, float z, float w)
{
    if (index >= 0)
        device.SetBuiltinVector(index, BuiltinVector{x, y, z, w});
}

// The device kinds whose depth buffer follows the header's setting.
bool UsesHeaderDepthSetting(int renderer)
{
    return renderer == 2 || renderer == 13 || renderer == 18;
}

void ClearShadowTarget(GfxDevice& device)
{
    // Colour and depth both go to 1, so a texel no caster covers holds the same value in either.
    device.Clear(kGfxClearAll, ColorRGBA(1, 1, 1, 1), 1.0f, 0);
}

// The view's scratches get the loop's pass state as it is now, without the stereo keywords.
void IssueView(GfxDevice& device, ShadowMapJobHeader& header, ShaderPassContext& passContext,
               ShadowMapJobHeaderScratch* const* scratches, int32_t count)
{
    if (count <= 0)
        return;
    // Billboards turn towards the light while its casters draw; the camera's values return after.
    const Matrix4x4f& view = device.GetViewMatrix();
    // The eye is minus the transposed rotation times the translation, which holds while the view
    // matrix has no scale. With no rotation and a translation of (0, 0, -5) the eye is (0, 0, 5).
    Vector3f eye(0, 0, 0);
    for (int c = 0; c < 3; ++c)
        (&eye.x)[c] = -(view.Get(0, c) * view.Get(0, 3) + view.Get(1, c) * view.Get(1, 3) +
                        view.Get(2, c) * view.Get(2, 3));
    // This takes the same keywords that are copied to the scratches below, so it must be made
    // before the loop.
    BillboardCameraParamsScope billboards(passContext.keywords, device, GetBillboardsFaceCameraPosition(), view, eye);
    GfxDeviceAsyncCommand::Arg* args[64];
    dynamic_array<GfxDeviceAsyncCommand::Arg*> heapArgs(kMemTempAlloc);
    GfxDeviceAsyncCommand::Arg** list = args;
    // Up to 64 pointers fit on the stack; a larger count moves to the temporary heap. Either list
    // lasts only until this function returns.
    if (count > 64)
    {
        heapArgs.resize_uninitialized(size_t(count));
        list = heapArgs.data();
    }
    for (int32_t i = 0; i < count; ++i)
    {
        ShaderPassContext& context = scratches[i]->passContext;
        // Each job gets its own copy, as the command buffers of later views are given passContext
        // and may change it.
        context.CopyFrom(passContext);
        // Must follow the copy, which would bring the stereo keywords back.
        context.keywords.Disable(kShadowKeywordStereoInstancing);
        context.keywords.Disable(kShadowKeywordStereoMultiview);
        list[i] = scratches[i];
    }
    device.ExecuteAsync(count, &ShadowCasterDeviceJob, list, &header, header.jobFence);
}

// The light's command buffers of one shadow event, drawing into a queue of their own.
void RunLightEvent(const ShadowMapJobHeader& header, int event, int32_t mask, ShaderPassContext& passContext)
{
    // Leaves early so that an event with nothing attached costs no queue.
    if (header.light == nullptr || header.light->m_CommandBuffers.GetBuffers(event).empty())
        return;
    RenderNodeQueue queue;
    RunCommandBufferEvent(header.light->m_CommandBuffers, event, mask, passContext, queue);
}

int32_t WholeMapEventMask(int32_t lightType)
{
    // Bits 0 to 5 are the cube faces, 1 << face, which add up to 63. Bits 6 to 9 are the cascades,
    // 64 << s, so 64 + 128 + 256 + 512 = 960. Bit 10, 1024, is the one view of the remaining light
    // types.
    return lightType == kLightPoint ? 63 : lightType == kLightDirectional ? 960 : 1024;
}

bool SoftNormalBias(const ShadowMapJobHeader& header)
{
    // Every condition must hold before RenderDirectional enlarges the normal bias; a header bias
    // of 0.4 then becomes 1.46.
    return header.shadowType > 1 && DeviceHasSoftShadowFiltering() && header.useCascades &&
           header.buildHasShadows && header.buildHasSoftShadows &&
           UseScreenSpaceShadows(header.buildHasShadows, header.buildHasSoftShadows, header.qualityShadows,
                                 header.qualityShadowDistance);
}

void RenderDirectional(GfxDevice& device, RenderTexture& texture, ShadowMapJobHeader& header,
                       ShaderPassContext& passContext, uint32_t targetFlags,
                       ShadowMapJobHeaderScratch* const* scratches, int32_t jobsPerView)
{
    RenderTexture::SetActive(&texture, 0, -1, 0, targetFlags);
    // All cascades share this target, so it is cleared once before the loop. Clearing the whole
    // map per cascade would wipe the ones already drawn.
    ClearShadowTarget(device);
    RunLightEvent(header, kLightEventPreShadowMap, 960, passContext);
    const ShadowMapBuiltins& names = GetShadowMapBuiltins();
    const float normalBias = header.normalBias * (SoftNormalBias(header) ? 3.65f : 1.0f);
    const bool single = header.splitCount == 1;
    for (int32_t r = 0; r < header.cascadeRows; ++r)
        for (int32_t c = 0; c < header.cascadeColumns; ++c)
        {
            // Tiles are numbered row by row. In a 2 by 2 layout with three splits, tile 3 has no
            // split and keeps the cleared depth, as does the tile of a disabled split.
            const int32_t s = r * header.cascadeColumns + c;
            if (s >= header.splitCount || !header.splits[s].enabled)
                continue;
            const ShadowSplitData& split = header.splits[s];
            device.SetProjectionMatrix(split.projection);
            device.SetViewMatrix(split.view);
            // Only the device is passed in, so the cascade's projection must already be set on it.
            Camera::SetCameraClipPlanesOnDevice(device);
            // Read back from the device, so the bias is scaled by the projection the device holds.
            // With a bias of 0.05 and an entry of -0.02 the first component is 0.001. The normal
            // bias grows with the larger texel side, so a coarser cascade gets a larger offset.
            const float p22 = device.GetProjectionMatrix().Get(2, 2);
            SetShadowMapVector(device, names.lightShadowBias, -(header.bias * p22), 1.0f,
                               normalBias * std::max(split.texelSizeX, split.texelSizeY), 0.0f);
            device.SetViewport(
                RectInt{c * header.tileWidth, r * header.tileHeight, header.tileWidth, header.tileHeight});
            // One cascade keeps a ring of texels at the cleared depth, so lookups past the map's edge
            // read as lit.
            if (single)
                device.SetScissorRect(RectInt{c * header.tileWidth + 1, r * header.tileHeight + 1,
                                              header.tileWidth - 2, header.tileHeight - 2});
            RunLightEvent(header, kLightEventPreShadowMapPass, 64 << s, passContext);
            // A split's scratches start at s * jobsPerView, the layout in which RenderShadowMap
            // stored them.
            IssueView(device, header, passContext, scratches + s * jobsPerView, jobsPerView);
            RunLightEvent(header, kLightEventPostShadowMapPass, 64 << s, passContext);
            // The scissor stays on for the post-pass command buffers and goes off here, before it
            // can cut into later drawing.
            if (single)
                device.DisableScissor();
        }
}

void RenderPoint(GfxDevice& device, RenderTexture& texture, ShadowMapJobHeader& header,
                 ShaderPassContext& passContext, uint32_t targetFlags,
                 ShadowMapJobHeaderScratch* const* scratches, int32_t jobsPerView, int32_t total)
{
    for (int face = 0; face < 6; ++face)
    {
        // Each face is a target of its own, so it is bound and cleared on every turn, unlike the
        // cascades.
        RenderTexture::SetActive(&texture, 0, face, 0, targetFlags);
        ClearShadowTarget(device);
        // The event belongs to the whole map, so it runs once, with the first face bound and
        // cleared.
        if (face == 0)
            RunLightEvent(header, kLightEventPreShadowMap, 63, passContext);
        device.SetProjectionMatrix(header.faceProjections[face]);
        device.SetViewMatrix(header.faceViews[face]);
        Camera::SetCameraClipPlanesOnDevice(device);
        RunLightEvent(header, kLightEventPreShadowMapPass, 1 << face, passContext);
        // Fewer than one scratch per face means no caster runs at all.
        if (total > 5)
            IssueView(device, header, passContext, scratches + face * jobsPerView, jobsPerView);
        RunLightEvent(header, kLightEventPostShadowMapPass, 1 << face, passContext);
    }
}

void RenderSingle(GfxDevice& device, RenderTexture& texture, ShadowMapJobHeader& header,
                  ShaderPassContext& passContext, uint32_t targetFlags,
                  ShadowMapJobHeaderScratch* const* scratches, int32_t jobsPerView)
{
    RenderTexture::SetActive(&texture, 0, -1, 0, targetFlags);
    ClearShadowTarget(device);
    RunLightEvent(header, kLightEventPreShadowMap, WholeMapEventMask(header.lightType), passContext);
    device.SetProjectionMatrix(header.singleProjection);
    device.SetViewMatrix(header.singleView);
    Camera::SetCameraClipPlanesOnDevice(device);
    // Reversed depth runs the other way, so the bias changes sign with it: 0.05 becomes -0.05. The
    // zeros after it mean that no normal bias is passed for these lights.
    const float sign = GetGraphicsCaps().usesReversedZBuffer ? -1.0f : 1.0f;
    SetShadowMapVector(device, GetShadowMapBuiltins().lightShadowBias, header.bias * sign, 0, 0, 0);
    RunLightEvent(header, kLightEventPreShadowMapPass, 1024, passContext);
    IssueView(device, header, passContext, scratches, jobsPerView);
    RunLightEvent(header, kLightEventPostShadowMapPass, 1024, passContext);
}
} // namespace

ShadowMapJobHeaderScratch::ShadowMapJobHeaderScratch() : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc)
{
}

ShadowCasterJobSplit SplitShadowCasterRuns(int32_t runCount, int32_t maxParallelJobs)
{
    ShadowCasterJobSplit split;
    if (runCount <= 0)
        return split;
    // The division rounds up, so 300 runs ask for three jobs. With four workers, 1000 runs ask for
    // eight and get four. The outer max keeps the count at one or more even if maxParallelJobs is
    // zero, which protects the division below.
    split.jobsPerView =
        std::max(1, std::min(maxParallelJobs, (runCount + kRunsPerShadowJob - 1) / kRunsPerShadowJob));
    // Rounds down: 301 runs over three jobs give 100 each, and RenderShadowMap lets the last job
    // take the one left over.
    split.runsPerJob = runCount / split.jobsPerView;
    return split;
}

// Must agree with the per-type render functions, which index the scratches by split, by face, or
// as a single block.
int32_t ShadowMapViewCount(const ShadowMapJobHeader& header)
{
    if (header.lightType == kLightDirectional)
        return header.splitCount;
    return header.lightType == kLightPoint ? 6 : 1;
}

// Null comes back when there is no pool, the pool gives no texture, or the texture cannot be
// created. Those returns come before any scratch exists, so there are none to release. On success
// the texture is not given back to the pool here; that is left to the caller.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext,
                               uint32_t targetFlags)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    GfxDevice& device = CurrentGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int depthSetting =
        UsesHeaderDepthSetting(int(device.GetRenderer())) ? header.depthBufferSetting : 1;
    RenderTexture* texture = pool->GetTempBuffer(header.width, header.height, depthSetting, header.format,
                                                 header.isCube ? 1u : 0u, 1, 1);
    if (texture == nullptr)
        return nullptr;
    const ShadowQualityValues quality = GetCurrentQualityValues();
    const bool bilinear = header.format == kFilteredShadowMapFormat &&
                          (caps.hasNativeShadowMap || quality.useCascadedShadowMaps || header.shadowType > 1);
    // Written in both cases, because a pooled texture may still carry the filter of an earlier
    // use.
    texture->SetFilterMode(bilinear ? 1 : 0);
    texture->SetName("Shadowmap");
    if (!texture->EnsureCreated())
    {
        // Not given back to the pool, which would hand the same unmade texture to the next frame; its
        // destruction takes it off the pool's list.
        Object::DestroyAndFree(texture);
        return nullptr;
    }
    // The splits and view matrices read from here on are written by the projection job, so no read
    // of them may move above this wait.
    WaitForJobFence(header.jobFence);

    const ShadowMapBuiltins& names = GetShadowMapBuiltins();
    const Vector3f& p = header.lightPosition;
    if (header.lightType == kLightDirectional)
    {
        const Vector3f& d = header.lightDirection;
        // A w of 0 marks a direction and the 1 used below marks a position, which lets a shader
        // tell the two apart.
        SetShadowMapVector(device, names.lightPos, d.x, d.y, d.z, 0.0f);
    }
    else
    {
        SetShadowMapVector(device, names.lightPos, p.x, p.y, p.z, 1.0f);
        if (header.lightType == kLightPoint)
        {
            // The fourth component is the reciprocal of the range, 0.05 for a range of 20. A zero
            // range gives 0 instead of a division by zero.
            SetShadowMapVector(device, names.lightPositionRange, p.x, p.y, p.z,
                               header.lightRange != 0 ? 1.0f / header.lightRange : 0.0f);
            // The same bias serves all six faces, so it is set once here; the other light types
            // set theirs next to their projection.
            SetShadowMapVector(device, names.lightShadowBias, header.bias, 0, 0, 0);
        }
    }

    const int32_t runCount = int32_t(header.casterRuns.size());
    const int32_t views = ShadowMapViewCount(header);
    // Without jobified rendering each view is a single job, and that is also the case in which
    // dynamic batching is allowed.
    const int32_t maxJobs = passContext.jobifiedRendering ? std::max(1, int(GetJobWorkerCount())) : 1;
    const ShadowCasterJobSplit split = SplitShadowCasterRuns(runCount, maxJobs);
    const int32_t total = split.jobsPerView * views;
    dynamic_array<ShadowMapJobHeaderScratch*> scratches(kMemTempAlloc);
    scratches.resize_uninitialized(size_t(total));
    const bool dynamicBatching = !passContext.jobifiedRendering;
    for (int32_t v = 0; v < views; ++v)
        for (int32_t j = 0; j < split.jobsPerView; ++j)
        {
            ShadowMapJobHeaderScratch* scratch = PLIMO_NEW(ShadowMapJobHeaderScratch, kMemTempJobAlloc)();
            const int32_t first = j * split.runsPerJob;
            // The last job runs to the end of the list, so the remainder of the rounded-down split
            // is not lost.
            const int32_t end = j + 1 == split.jobsPerView ? runCount : first + split.runsPerJob;
            // Every view gets the same slices. With 300 runs, three jobs and four views there are
            // 12 scratches, and view 2, job 1 sits at index 7 with runs 100 to 199.
            scratch->runs.assign(header.casterRuns.begin() + first, header.casterRuns.begin() + end);
            scratch->allowDynamicBatching = dynamicBatching;
            scratch->viewIndex = v;
            scratches[size_t(v * split.jobsPerView + j)] = scratch;
        }

    device.SetInvertWinding(header.lightType == kLightPoint);
    if (header.lightType == kLightDirectional)
        RenderDirectional(device, *texture, header, passContext, targetFlags, scratches.data(),
                          split.jobsPerView);
    else if (header.lightType == kLightPoint)
        RenderPoint(device, *texture, header, passContext, targetFlags, scratches.data(), split.jobsPerView,
                    total);
    else
        RenderSingle(device, *texture, header, passContext, targetFlags, scratches.data(), split.jobsPerView);
    // Set to false outright, not to an earlier value, so drawing after a point light's map does
    // not inherit its inverted winding.
    device.SetInvertWinding(false);
    RunLightEvent(header, kLightEventPostShadowMap, WholeMapEventMask(header.lightType), passContext);

    // This covers every scratch, including those of disabled splits that were never issued. They
    // go back through the device because jobs given to ExecuteAsync may still be using them.
    for (ShadowMapJobHeaderScratch* scratch : scratches)
        device.ReleaseAsyncCommandArg(scratch);
    return texture;
}

void ShadowCasterDeviceJob(GfxDeviceAsyncCommand::Arg* arg, void* userData)
{
    ShadowMapJobHeaderScratch& scratch = static_cast<ShadowMapJobHeaderScratch&>(*arg);
    ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(userData);
    GfxDevice& device = CurrentGfxDevice();
    // Casters must be filled to cover the map, so wireframe is off while they draw and the
    // device's earlier setting returns at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const uint32_t runCount = uint32_t(scratch.runs.size());
    // The entry list is the header's whole one, since the entry ranges in a run index into that
    // and not into the scratch's slice.
    const uint32_t entryCount = uint32_t(header.casterEntries.size());
    if (header.lightType == kLightDirectional)
    {
        // Here the view index is the cascade number. The other light types have no cascades and
        // pass 0.
        DrawShadowCasters(scratch.viewIndex, header.cullInput, scratch.passContext, scratch.runs.data(),
                          runCount, header.casterEntries.data(), entryCount, header.casterQueue,
                          scratch.allowDynamicBatching, nullptr);
    }
    else if (header.lightType == kLightPoint)
    {
        const int face = scratch.viewIndex;
        Vector4f planes[6];
        Matrix4x4f faceMatrix;
        // Projection times view takes world space to the face's clip space, so the planes come out
        // in world space, where the caster bounds are tested.
        MultiplyMatrices4x4(header.faceProjections[face], header.faceViews[face], faceMatrix);
        FrustumPlanesFromMatrix(faceMatrix, planes);
        dynamic_array<uint32_t> visibility(kMemTempAlloc);
        // Left uninitialised because the loop writes every element. Its index follows this
        // scratch's runs, not the header's full list.
        visibility.resize_uninitialized(runCount);
        for (uint32_t i = 0; i < runCount; ++i)
        {
            const AABB* bounds = scratch.runs[i].bounds;
            // A run without bounds cannot be tested, so it counts as visible in every face instead
            // of vanishing from the map.
            visibility[i] = bounds == nullptr || IntersectAABBPlaneBounds(*bounds, planes, 4) ? 1u : 0u;
        }
        DrawShadowCasters(0, header.cullInput, scratch.passContext, scratch.runs.data(), runCount,
                          header.casterEntries.data(), entryCount, header.casterQueue,
                          scratch.allowDynamicBatching, visibility.data());
    }
    else
    {
        // There is only one view, so the runs go on without a visibility list.
        DrawShadowCasters(0, header.cullInput, scratch.passContext, scratch.runs.data(), runCount,
                          header.casterEntries.data(), entryCount, header.casterQueue,
                          scratch.allowDynamicBatching, nullptr);
    }
    device.SetWireframe(wireframe);
}
