/*
 * Renders a camera's per-pixel motion into a two-channel half-float texture and publishes it for
 * later passes. RenderMotionVectors first fills the target with the motion caused by the camera
 * alone, using a full-screen quad, then draws over it those opaque objects whose motion differs.
 * CollectMotionVectorItems picks these objects, a job sorts them, and RunMotionVectorJobs splits
 * them among device jobs. The camera pass and the object draws share one hidden material, whose
 * values must be set before its shared data is acquired. Last, the camera's target and viewport
 * are put back and its view-projection is stored.
 */
#include "Runtime/RenderLoops/Loops/MotionVectorRenderLoop.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Materials/BuiltinShaderMaterial.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/RenderLoops/Sorting/RenderObjectSorting.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
// Pass 0 draws objects, 1 the camera's motion over the camera target's depth, 2 the same into a depth
// buffer of the motion target's own.
constexpr int kMotionVectorPassCount = 3;
constexpr int kCameraMotionPass = 1;
constexpr int kCameraMotionSeparateDepthPass = 2;
constexpr int kMotionVectorTargetType = 15;
constexpr int kSeparateDepthBuffer = 2;
// Below this many items a further job is not worth its own scratch and pass context.
constexpr uint32_t kMinItemsPerJob = 128;
constexpr float kStillTolerance = 0.00001f;

// The values are those of the two-bit field that MotionMode reads from the renderer flags, so they
// must not be renumbered.
enum MotionVectorMode
{
    kCameraMotionOnly = 0,
    kPerObjectMotion = 1,
    kForceNoMotion = 2,
};

// The instance ID is kept beside the pointer so that a destroyed material can be noticed without
// touching its memory.
Material* s_MotionVectorMaterial = nullptr;
int32_t s_MotionVectorMaterialID = 0;

// Null when the hidden material went with the other objects (shutdown, a test's clean-up).
void ForgetDestroyedMotionVectorMaterial()
{
    // Looks the object up by ID and compares addresses only; the pointer may dangle here and must
    // not be dereferenced.
    if (s_MotionVectorMaterial != nullptr &&
        Object::IDToPointer(s_MotionVectorMaterialID) != s_MotionVectorMaterial)
        s_MotionVectorMaterial = nullptr;
}

void ForgetMotionVectorMaterial(void*)
{
    // Comes first so that a material already destroyed elsewhere is not destroyed a second time.
    ForgetDestroyedMotionVectorMaterial();
    if (s_MotionVectorMaterial != nullptr)
        Object::DestroyAndFree(s_MotionVectorMaterial);
    s_MotionVectorMaterial = nullptr;
}
// Registers a clean-up callback only; there is nothing to initialize, as the material is made on
// first use.
RegisterRuntimeInitializeAndCleanup s_MotionVectorMaterialCleanup(nullptr, &ForgetMotionVectorMaterial);

struct MotionVectorNames
{
    int32_t hasLastPositionData = FastPropertyName::IDFromString("_HasLastPositionData");
    int32_t forceNoMotion = FastPropertyName::IDFromString("_ForceNoMotion");
    int32_t previousM = FastPropertyName::IDFromString("_PreviousM");
    int32_t previousVP = FastPropertyName::IDFromString("_PreviousVP");
    int32_t nonJitteredVP = FastPropertyName::IDFromString("_NonJitteredVP");
    int32_t depthBias = FastPropertyName::IDFromString("_MotionVectorDepthBias");
    int32_t texture = FastPropertyName::IDFromString("_CameraMotionVectorsTexture");
};

// The IDs are looked up on the first call rather than during static initialization, and the local
// static makes that first call thread-safe for the jobs.
const MotionVectorNames& Names()
{
    static const MotionVectorNames names;
    return names;
}

int MotionMode(const RenderNode& node)
{
    // The shift binds tighter than the mask, so this reads two bits: binary 10 gives 2,
    // kForceNoMotion.
    return int(node.rendererFlags >> BaseRenderer::kMotionVectorsShift & 3u);
}

// Says that the node takes part in skinned motion, not that last frame's vertices exist; the draw
// checks the buffer separately.
bool HasLastPositions(const RenderNode& node)
{
    return (node.flags & kRenderNodeSkinnedMotionVectors) != 0;
}

// The first pass of the shader's active sub-shader drawn for motion vectors; -1 without one.
int FindMotionVectorPass(const Shader* shader)
{
    const ShaderLab::RuntimeShader* runtime = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    const ShaderLab::SubShader& subShader = runtime->GetActiveSubShader();
    for (int i = 0; i < subShader.GetPassCount(); ++i)
        if (subShader.GetPass(i)->GetLightMode() == ShaderLab::kLightModeMotionVectors)
            return i;
    return -1;
}

// Compares element by element with an absolute tolerance: a move of 0.001 along one axis counts as
// motion, one of 0.000001 does not.
bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > kStillTolerance)
            return false;
    return true;
}

// The motion-vector shader of the graphics settings when it can draw here, else null.
Shader* UsableMotionVectorShader()
{
    const BuiltinShaderSettings setting = GetBuiltinShaderSettings(kBuiltinShaderMotionVectors);
    // Mode 0 means the shader is switched off in the settings, which ends up as null just like a
    // shader that cannot be resolved.
    Shader* shader = setting.mode != 0 ? ResolveBuiltinShader(setting.shaderInstanceID) : nullptr;
    if (shader == nullptr)
        return nullptr;
    const ShaderLab::RuntimeShader* runtime = shader->GetShaderLabShader();
    // A shader left on the error shader's programs cannot run here.
    if (runtime == nullptr || runtime == Shader::GetDefaultShaderLabShader())
        return nullptr;
    return shader;
}

// The whole viewport as one quad at depth 0 of a unit orthographic projection.
void DrawFullScreenRectangle(GfxDevice& device, int channels)
{
    // With an identity world matrix the corners 0 to 1 span the unit projection, which the caller
    // must have set beforehand.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const auto& corner : corners)
    {
        // In immediate mode a vertex takes the current texture coordinate, so the coordinate has
        // to be set before its vertex.
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

void RenderCameraMotion(Camera& camera, Shader& shader, const MotionVectorItem& templateItem,
                        bool separateDepth, ShaderPassContext& passContext)
{
    GfxDevice& device = CurrentGfxDevice();
    DeviceMatricesState saved(device);
    SetUnitOrthoProjection(device, -1.0f, camera.GetProjectionFar());
    const MotionVectorNames& names = Names();
    // Both matrices go into the material before ApplyPass, which is what hands the material's
    // values to the pass.
    s_MotionVectorMaterial->SetMatrix(names.previousVP, templateItem.previousViewProjection);
    s_MotionVectorMaterial->SetMatrix(names.nonJitteredVP, templateItem.nonJitteredViewProjection);
    // Must agree with the depth surface bound by the caller, so both follow the same separateDepth
    // value.
    const int passIndex = separateDepth ? kCameraMotionSeparateDepthPass : kCameraMotionPass;
    ShaderLab::SubShader& subShader = shader.GetShaderLabShader()->GetActiveSubShader();
    const int channels =
        s_MotionVectorMaterial->ApplyPass(*subShader.GetPass(passIndex), passContext, &shader, passIndex);
    // A negative result means the pass could not be applied, and the quad is then not drawn.
    if (channels >= 0)
        DrawFullScreenRectangle(device, channels);
}

// Draws the items from begin up to but not including end. Each job changes its own pass context,
// while the loop behind userData is shared and only read.
void MotionVectorJob(GfxDeviceAsyncCommand::Arg* arg, void* userData)
{
    MotionVectorRenderLoopScratch& scratch = static_cast<MotionVectorRenderLoopScratch&>(*arg);
    MotionVectorRenderLoop& loop = *static_cast<MotionVectorRenderLoop*>(userData);
    RenderNodeQueue& queue = *scratch.context->nodeQueue;
    ShaderPassContext& passContext = scratch.passContext;
    const MotionVectorNames& names = Names();
    RenderNodeBatcher batcher(queue, false, false);
    GfxDevice& device = batcher.GetDevice();
    LodFadeSetter lodFade(batcher);
    for (uint32_t i = scratch.begin; i < scratch.end; ++i)
    {
        const MotionVectorItem& item = loop.items[i];
        const RenderListEntry& object = loop.objects[item.objectIndex];
        const RenderNode& node = queue.nodes[object.nodeIndex];
        // Sends out what is pending before the fade, winding and sheet values change, so an
        // earlier node is not drawn with this node's state.
        batcher.Flush();
        // Reduces the fade to its sign: 0 for no fade, 1 for a positive and -1 for a negative one,
        // which selects the keywords.
        LodFadeKeywords(passContext, node.lodFade == 0.0f ? 0 : (node.lodFade > 0.0f ? 1 : -1));
        lodFade.Set(node.lodFade);
        // An odd number of negative scale axes mirrors the mesh and reverses its winding, so
        // culling would otherwise keep the wrong faces.
        WorldTransformSign(device, (node.transformType & kRenderNodeOddNegativeScale) != 0);
        const bool lastPositions = HasLastPositions(node);
        DynamicPropertySheet& sheet = batcher.GetSheet();
        // A skinned node's first frame has no last vertices: its draw binds none for the shader to read.
        sheet.SetFloat(names.hasLastPositionData, lastPositions && node.skinnedBuffers[1] != nullptr ? 1.0f : 0.0f);
        // Drawn even though it should show no motion: the flag lets the shader replace the camera
        // motion already in the target.
        sheet.SetFloat(names.forceNoMotion, MotionMode(node) == kForceNoMotion ? 1.0f : 0.0f);
        sheet.SetFloat(names.depthBias, -0.001f);
        sheet.SetMatrix(names.nonJitteredVP, item.nonJitteredViewProjection);
        sheet.SetMatrix(names.previousVP, item.previousViewProjection);
        sheet.SetMatrix(names.previousM, item.previousWorld);
        batcher.DrawNodeWithOwnPass(passContext, *item.material, item.shader, *item.pass, item.passIndex,
                                    nullptr, int(object.nodeIndex), int(object.subMesh), lastPositions);
    }
    // The flush in the loop runs before each node, so the last one needs its own.
    batcher.Flush();
}
} // namespace

MotionVectorRenderLoop::MotionVectorRenderLoop()
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc), objects(kMemTempJobAlloc), items(kMemTempJobAlloc)
{
}

// Gives back the reference taken with AcquireSharedMaterialData, which may have returned null.
MotionVectorRenderLoop::~MotionVectorRenderLoop()
{
    if (sharedMaterial != nullptr)
        sharedMaterial->Release();
}

MotionVectorRenderLoopScratch::MotionVectorRenderLoopScratch() : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc)
{
}

MotionVectorRenderLoopScratch::~MotionVectorRenderLoopScratch()
{
    OnComplete();
}

// Drops the context reference taken for this scratch. It clears the pointer afterwards, so the
// later call from the destructor does not release it twice.
void MotionVectorRenderLoopScratch::OnComplete()
{
    if (context != nullptr)
        context->Release();
    context = nullptr;
}

// Appends one item per object that the full-screen camera pass cannot describe. Items start as
// copies of the template, so its matrices and default material must be filled in before the call.
void CollectMotionVectorItems(MotionVectorRenderLoop& loop, const MotionVectorItem& templateItem)
{
    const RenderNodeQueue& queue = *loop.context->nodeQueue;
    for (uint32_t k = 0; k < uint32_t(loop.objects.size()); ++k)
    {
        const RenderListEntry& object = loop.objects[k];
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const int mode = MotionMode(node);
        // The camera pass has already written the right motion for these objects.
        if (mode == kCameraMotionOnly)
            continue;
        const int ownPass = FindMotionVectorPass(object.shader);
        // An object is skipped only if nothing suggests motion. Skinned vertices or the shader's
        // own pass can move a mesh whose matrix is still, and a no-motion object must be drawn to
        // overwrite the camera's motion.
        if (!HasLastPositions(node) && ownPass < 0 && mode != kForceNoMotion &&
            MatricesNearlyEqual(node.worldMatrix, node.previousWorldMatrix))
            continue;
        MotionVectorItem item = templateItem;
        item.objectIndex = k;
        item.previousWorld = node.previousWorldMatrix;
        // A shader with its own motion pass replaces the built-in one, together with the object's
        // material, so the pass finds the properties it expects.
        if (ownPass >= 0)
        {
            item.material = node.materials[object.materialSlot].sharedMaterial;
            item.shader = object.shader;
            item.pass = object.shader->GetShaderLabShader()->GetActiveSubShader().GetPass(ownPass);
            item.passIndex = ownPass;
        }
        loop.items.push_back(item);
    }
}

bool MotionVectorsSupported()
{
    return UsableMotionVectorShader() != nullptr &&
           GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatRGHalf] != 0;
}

Matrix4x4f NonJitteredViewProjection(const Camera& camera)
{
    Matrix4x4f projection = camera.GetMotionProjection();
    // The device conversion applies to the projection alone, so it has to come before the view
    // matrix is multiplied in. Without a device the projection stays as the camera gives it.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->CalculateDeviceProjection(projection, GetGraphicsCaps().usesOpenGLClipDepth,
                                          camera.GetTargetTexture() != nullptr &&
                                              RenderTexture::NeedsVerticalFlip());
    projection *= camera.GetWorldToCameraMatrix();
    return projection;
}

MotionVectorJobSplit SplitMotionVectorItems(uint32_t itemCount, uint32_t workerCount)
{
    // The added 1 rounds up so that there are no more jobs than workers. 1001 items on 4 workers
    // give 251 per job and 4 jobs; with 250 there would be 5. 100 items give 128 per job and a
    // single job.
    const uint32_t items = std::max(kMinItemsPerJob, itemCount / std::max(1u, workerCount) + 1);
    // Zero items still make one job, whose range is empty, and a worker count of 0 is treated as
    // 1.
    return MotionVectorJobSplit{items, std::max(1u, (itemCount + items - 1) / items)};
}

void RunMotionVectorJobs(MotionVectorRenderLoop& loop, const JobDoneFence& sortFence)
{
    GfxDevice& device = CurrentGfxDevice();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    const uint32_t n = uint32_t(loop.items.size());
    const MotionVectorJobSplit split = SplitMotionVectorItems(n, GetJobWorkerCount());
    const uint32_t items = split.itemsPerJob;
    const uint32_t scratchCount = split.jobCount;
    dynamic_array<GfxDeviceAsyncCommand::Arg*> args(kMemTempJobAlloc);
    args.resize_uninitialized(scratchCount);
    for (uint32_t s = 0; s < scratchCount; ++s)
    {
        MotionVectorRenderLoopScratch* scratch = PLIMO_NEW(MotionVectorRenderLoopScratch, kMemTempJobAlloc)();
        // Each job needs its own copy, because drawing changes keywords in it while other jobs
        // run.
        scratch->passContext.CopyFrom(passContext);
        // Each scratch holds its own reference on the context, which OnComplete gives back.
        loop.context->AddRef();
        scratch->context = loop.context;
        // Clamping to n shortens the last range: 300 items at 128 per job give 0-128, 128-256 and
        // 256-300.
        scratch->begin = std::min(s * items, n);
        scratch->end = std::min(scratch->begin + items, n);
        args[s] = scratch;
    }
    // The sort fence is passed along because the jobs read the items by position, and their ranges
    // mean nothing until the order is final.
    device.ExecuteAsync(int(scratchCount), &MotionVectorJob, args.data(), &loop, sortFence);
    // Goes through the device instead of deleting the scratches, since the jobs may still be using
    // them.
    for (GfxDeviceAsyncCommand::Arg* scratch : args)
        device.ReleaseAsyncCommandArg(scratch);
}

void RenderMotionVectors(CameraLoopState& context)
{
    if (context.camera == nullptr || context.nodeQueue == nullptr)
        return;
    Camera& camera = *context.camera;
    const uint32_t wanted = Camera::kDepthTexDepth | Camera::kDepthTexMotionVectors;
    // Both bits are required: a camera that asks for motion vectors without the depth texture gets
    // none.
    if ((camera.GetDepthTextureMode() & wanted) != wanted || !MotionVectorsSupported())
        return;
    // Too few passes end the loop quietly, before the material code would report them.
    if (UsableMotionVectorShader()->GetShaderLabShader()->GetActiveSubShader().GetPassCount() <
        kMotionVectorPassCount)
        return;
    // Has to run before the material is looked up, so that a stale pointer is not taken for a
    // usable material.
    ForgetDestroyedMotionVectorMaterial();
    Shader* shader = EnsureBuiltinShaderMaterial(GetBuiltinShaderSettings(kBuiltinShaderMotionVectors),
                                                 s_MotionVectorMaterial, kMotionVectorPassCount);
    if (s_MotionVectorMaterial != nullptr)
        s_MotionVectorMaterialID = s_MotionVectorMaterial->GetInstanceID();
    ShaderPassContext* passContext = GetDefaultPassContext();
    CameraStackState* stack = GetCurrentCameraStackState();
    if (shader == nullptr || s_MotionVectorMaterial == nullptr || passContext == nullptr || stack == nullptr)
        return;
    ShaderLab::SubShader& subShader = shader->GetShaderLabShader()->GetActiveSubShader();

    MotionVectorItem templateItem;
    templateItem.previousViewProjection = camera.GetPreviousViewProjection();
    templateItem.nonJitteredViewProjection = NonJitteredViewProjection(camera);
    const int objectPass = FindMotionVectorPass(shader);
    if (objectPass < 0)
        return;

    RenderTexture* target = camera.GetCurrentTargetTexture();
    // The camera's depth is shared only if there is a target texture with at most one sample. This
    // also guards the depth binding below, which dereferences target only when separateDepth is
    // false.
    const bool separateDepth = target == nullptr || target->GetDesc().antiAliasing > 1;
    RenderTexture* motion = stack->GetBuiltinTarget(
        kMotionVectorTargetType, int(context.cameraRect.width), int(context.cameraRect.height),
        separateDepth ? kSeparateDepthBuffer : 0, kRTFormatRGHalf, 0, 1, 1);
    if (motion == nullptr || !motion->EnsureCreated())
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Saved before the motion target is bound, and set again once the camera's own target is back.
    const RectInt viewport = device.GetViewport();
    RenderSurfaceBase* color = motion->GetColorSurface();
    RenderTexture* const textures[] = {motion};
    RenderTexture::SetActiveMRT(1, &color,
                                separateDepth ? motion->GetDepthSurface() : target->GetDepthSurface(),
                                textures, 0, -1, 0, 0);

    // Covers the whole target first; drawn after the objects, it could overwrite their motion.
    RenderCameraMotion(camera, *shader, templateItem, separateDepth, *passContext);

    // Taken after the camera pass's values, so the objects draw with the material as it now is.
    MotionVectorRenderLoop* loop = PLIMO_NEW(MotionVectorRenderLoop, kMemTempJobAlloc)();
    loop->context = &context;
    loop->sharedMaterial = s_MotionVectorMaterial->AcquireSharedMaterialData();
    templateItem.material = loop->sharedMaterial;
    templateItem.shader = shader;
    templateItem.pass = subShader.GetPass(objectPass);
    templateItem.passIndex = objectPass;
    loop->objects = context.opaqueObjects;
    loop->items.reserve(loop->objects.size());
    // Without shared material data no items are collected. The rest still runs with an empty list,
    // so the camera motion is published all the same.
    if (loop->sharedMaterial != nullptr)
        CollectMotionVectorItems(*loop, templateItem);

    RenderObjectSortContext sort;
    sort.objects = loop->objects.data();
    sort.nodes = context.nodeQueue;
    JobDoneFence sortFence;
    // The job sorts through raw pointers, so the items must be complete here and must not be added
    // to afterwards.
    ScheduleMotionVectorSort(sortFence, loop->items.data(), loop->items.data() + loop->items.size(), sort,
                             JobDoneFence());
    RunMotionVectorJobs(*loop, sortFence);
    // Released only after the jobs were issued, as they get the loop as their user data.
    device.ReleaseAsyncCommandArg(loop);

    RenderTexture::SetActive(target, 0, -1, 0, 0);
    device.SetViewport(viewport);
    // Set on the default pass context, so passes that use it later can sample the finished
    // texture.
    SetTexture(passContext->properties, ShaderPropertySheet::TexturePropertyNames(Names().texture), motion);
    // Stored after the drawing, which needed the previous matrix; the early returns above leave
    // the camera's value as it was.
    camera.SetCurrentViewProjection(templateItem.nonJitteredViewProjection);
}
