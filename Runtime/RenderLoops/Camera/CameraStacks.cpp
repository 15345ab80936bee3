/*
 * Groups the enabled cameras of a list into runs that share a target, and decides whether a run
 * draws into an intermediate texture, into its own target or into the back buffer. A
 * CameraStackState carries that decision: BeginCameraStack fills it from a built stack and
 * CameraRenderScope from a single camera, and both pick the target type once key and flags are in
 * place. The target getters then answer from that type, and PrepareTargets binds the result.
 * Textures are made on demand and stay in the state until ReleaseCameraStackTargets, which has to
 * run before the state is reset.
 */
#include "Runtime/RenderLoops/Camera/CameraStacks.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cstring>

namespace
{
// Not owned. CameraRenderScope points it at its own member, so the pointer must be put back before
// that scope's memory goes away.
CameraStackState* s_CurrentStackState = nullptr;

bool IsDeferredPath(int32_t path)
{
    return path == Camera::kRenderingPathLegacyDeferred || path == Camera::kRenderingPathDeferred;
}

bool HasImageFilters(const Camera& camera)
{
    return !camera.GetAfterOpaqueImageFilters().empty() || !camera.GetFinalImageFilters().empty();
}

bool HasCommandBuffers(Camera& camera)
{
    return camera.GetCommandBuffers().Count() != 0;
}

bool IsRenderableFormat(int format)
{
    // The range test comes first because the format indexes the capability table.
    return format >= 0 && format < kRenderTextureFormatCount &&
           GetGraphicsCaps().renderTextureSampleMask[0][format] != 0;
}

Camera* ResolveCamera(int32_t id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    // An ID can belong to any kind of object, so the type is checked before the cast. ID 0, a dead
    // ID and a non-camera all give null.
    return object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
}

RenderSurfaceBase* BackBufferColor()
{
    return IsGfxDevice() ? CurrentGfxDevice().GetBackBufferColorSurface().object : nullptr;
}
} // namespace

CameraStackKey CameraStackKey::FromCamera(const Camera& camera)
{
    CameraStackKey key;
    // The count below is incremented from zero and reserved is never assigned, so the whole key
    // has to be cleared first.
    std::memset(&key, 0, sizeof(key));
    key.viewport = camera.GetNormalizedViewportRect();
    key.targetTexture = camera.GetTargetTexture();
    RenderSurfaceBase* backBuffer = BackBufferColor();
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
    {
        key.colorBuffers[i] = camera.GetTargetColorBuffer(i);
        // The back buffer's surface is still stored in the key but not counted, so a camera that
        // names it explicitly is treated like one without buffers. Buffers {back buffer, A, null}
        // give a count of 1.
        if (key.colorBuffers[i] != nullptr && key.colorBuffers[i] != backBuffer)
            ++key.explicitBufferCount;
    }
    key.depthBuffer = camera.GetTargetDepthBuffer();
    key.targetDisplay = camera.GetTargetDisplay();
    key.stereo = camera.IsStereoEnabled() ? 1 : 0;
    return key;
}

bool CameraStackKey::operator==(const CameraStackKey& other) const
{
    // Viewports are compared exactly, so the smallest difference starts a new stack. The buffer
    // count is left out because it follows from the colour buffers compared below.
    if (targetDisplay != other.targetDisplay || stereo != other.stereo || viewport.x != other.viewport.x ||
        viewport.y != other.viewport.y || viewport.width != other.viewport.width ||
        viewport.height != other.viewport.height || targetTexture != other.targetTexture ||
        depthBuffer != other.depthBuffer)
        return false;
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        if (colorBuffers[i] != other.colorBuffers[i])
            return false;
    return true;
}

CameraStackState* GetCurrentCameraStackState()
{
    return s_CurrentStackState;
}

void SetCurrentCameraStackState(CameraStackState* state)
{
    s_CurrentStackState = state;
}

int GetAntiAliasingSampleCount()
{
    if (!GetGraphicsCaps().hasMultisampledRenderTextures)
        return 1;
    // A quality setting of 0 gives 1 sample and a setting of 16 gives 8.
    return std::clamp(int(GetQualityAntiAliasing()), 1, 8);
}

bool IsTierHDREnabled()
{
    return GetActiveTierUseHDR();
}

// Makes one pass to group the cameras and collect flags, then a second to limit those flags. Order
// in the list matters: keys A, A, B, A give three stacks, as only neighbours are joined.
void BuildCameraStacks(const dynamic_array<int32_t>& cameraIDs, dynamic_array<CameraStack>& stacks)
{
    stacks.clear();
    CameraStackKey previous;
    for (int32_t id : cameraIDs)
    {
        Camera* camera = ResolveCamera(id);
        // A skipped camera leaves the previous key alone, so it does not split the run around it.
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        const CameraStackKey key = CameraStackKey::FromCamera(*camera);
        // The previous key has no meaningful value until one camera has been handled, so the test
        // for an empty list must come first.
        if (stacks.empty() || key != previous)
            stacks.emplace_back();
        previous = key;
        CameraStack& stack = stacks.back();
        stack.cameras.push_back(id);
        stack.key = key;
        // One camera asking for a feature is enough to turn it on for the whole stack, since all
        // its cameras share one target.
        stack.needsIntermediate |= HasImageFilters(*camera) || camera->GetForceIntoRenderTexture();
        stack.hdr |= camera->GetAllowHDR();
        stack.antiAliased |= camera->GetAllowMSAA();
        stack.hasCommandBuffers |= HasCommandBuffers(*camera);
        stack.deferred |= IsDeferredPath(GetRenderingPath(*camera));
    }
    const int samples = GetAntiAliasingSampleCount();
    const bool tierHDR = IsTierHDREnabled();
    for (CameraStack& stack : stacks)
    {
        // This waits until all cameras are in, because a later deferred camera also takes
        // anti-aliasing away from the forward cameras before it in the stack.
        if (stack.deferred || samples <= 1)
            stack.antiAliased = false;
        stack.hdr = stack.hdr && tierHDR;
    }
}

// Tries the tier's preferred HDR format, then ARGBHalf, then the default format. With mode 2 on a
// device that renders to ARGBHalf but not to RGB111110Float, the result is ARGBHalf. The default
// can therefore come back even when HDR was requested.
int ChooseIntermediateColorFormat(bool hdrRequested, bool deferred)
{
    // Deferred rendering on OpenGL ES 2.0 gets the default format whatever the tier allows.
    const bool gles2Deferred = IsGfxDevice() && CurrentGfxDevice().GetRenderer() == kGfxRendererOpenGLES20 && deferred;
    if (IsTierHDREnabled() && hdrRequested && !gles2Deferred)
    {
        const int32_t mode = GetActiveTierHDRMode();
        if (mode == 1 && IsRenderableFormat(kRTFormatARGBHalf))
            return kRTFormatARGBHalf;
        if (mode == 2 && IsRenderableFormat(kRTFormatRGB111110Float))
            return kRTFormatRGB111110Float;
        if (IsRenderableFormat(kRTFormatARGBHalf))
            return kRTFormatARGBHalf;
    }
    return kRTFormatDefault;
}

// Also serves as the constructor's initialisation, as most members have no initialiser. The
// built-in slots are nulled without going back to the pool, so a state that was in use needs
// ReleaseCameraStackTargets first.
void CameraStackState::Reset()
{
    for (RenderTexture*& slot : builtinTargets)
        slot = nullptr;
    intermediateTarget.Reset();
    targetType = kCameraStackIntoIntermediate;
    currentCamera = firstCamera = lastCamera = nullptr;
    std::memset(&key, 0, sizeof(key));
    currentEye = 0;
    needsIntermediate = hdr = deferred = antiAliased = firstStack = hasCommandBuffers = false;
}

// Applies the same rules as BuildCameraStacks to one camera, with the tier and sample limits
// folded in at once. The camera is first, last and current, so GetFilterTarget treats it as the
// end of its stack.
void CameraStackState::InitForCamera(Camera& camera)
{
    needsIntermediate = HasImageFilters(camera) || camera.GetForceIntoRenderTexture();
    hdr = camera.GetAllowHDR() && IsTierHDREnabled();
    deferred = IsDeferredPath(GetRenderingPath(camera));
    antiAliased = !deferred && camera.GetAllowMSAA() && GetAntiAliasingSampleCount() > 1;
    hasCommandBuffers = HasCommandBuffers(camera);
    key = CameraStackKey::FromCamera(camera);
    currentCamera = firstCamera = lastCamera = &camera;
    // Reads the key and the flags, so it has to follow them; GetCameraTarget in turn depends on
    // the type chosen here and may allocate the intermediate texture.
    targetType = ChooseTargetType();
    camera.SetCurrentTargetTexture(GetCameraTarget());
}

int32_t CameraStackState::ChooseTargetType() const
{
    // Stereo keys never occur: no VR device makes a camera stereo.
    if (key.targetTexture != nullptr)
    {
        const RenderTextureDesc& desc = key.targetTexture->GetDesc();
        // HDR colours would be cut off in a target of lower range, so they go through the
        // intermediate texture. Depth formats are exempt, having no colour to lose.
        if (hdr && !IsDepthRenderTextureFormat(desc.colorFormat) && !IsHDRRenderTextureFormat(desc.colorFormat))
            return kCameraStackIntoIntermediate;
        // Deferred stacks have anti-aliasing switched off, so their intermediate texture has one
        // sample and stands in for the multisampled target while drawing.
        if (deferred && desc.antiAliasing > 1)
            return kCameraStackIntoIntermediate;
        return kCameraStackIntoTargetTexture;
    }
    // A deferred camera comes in here even with explicit buffers, and then always gets the
    // intermediate texture. A forward camera without filters or HDR goes straight to the back
    // buffer.
    if (deferred || key.explicitBufferCount == 0)
    {
        if (needsIntermediate || hdr || deferred)
            return kCameraStackIntoIntermediate;
        return kCameraStackIntoBackBuffer;
    }
    // Forward rendering into explicit buffers: the type says target texture while the key's
    // texture is null. GetCameraTarget then returns null and PrepareTargets binds the buffers.
    return kCameraStackIntoTargetTexture;
}

// Null means there is no single texture to draw into: the target is the back buffer or the
// camera's own buffers.
RenderTexture* CameraStackState::GetCameraTarget()
{
    switch (targetType)
    {
    case kCameraStackIntoTargetTexture:
        return key.targetTexture;
    case kCameraStackIntoBackBuffer:
        return nullptr;
    case kCameraStackIntoIntermediate:
        // Allocated on the first request and shared by all later ones of the stack, so flags
        // changed after that no longer affect its format or sample count.
        if (!intermediateTarget.IsAllocated())
        {
            RenderTextureDesc desc;
            desc.width = -1;
            desc.height = -1;
            desc.antiAliasing = antiAliased ? GetAntiAliasingSampleCount() : 1;
            desc.volumeDepth = 1;
            desc.colorFormat = ChooseIntermediateColorFormat(hdr, deferred);
            desc.depthFormat = 2;
            desc.dimension = kTexDim2D;
            desc.flags = 134;
            intermediateTarget.Allocate(desc);
        }
        return intermediateTarget.GetEye(currentEye);
    default:
        return GetStereoTarget(targetType);
    }
}

RenderTexture* CameraStackState::GetFilterTarget(bool final)
{
    switch (targetType)
    {
    case kCameraStackIntoBackBuffer:
        return nullptr;
    case kCameraStackIntoTargetTexture:
        if (key.targetTexture != nullptr)
            return key.targetTexture;
        // With explicit buffers, cameras before the last filter into the first buffer's texture;
        // the last one gets null.
        return currentCamera != lastCamera && currentCamera != nullptr ? currentCamera->GetFirstTargetBufferTexture()
                                                                       : nullptr;
    case kCameraStackIntoIntermediate:
        // When final is false, the last camera leaves the intermediate texture and writes to its
        // own target texture. Other cameras, and calls with final true, stay in the intermediate.
        if (!final && currentCamera != nullptr && currentCamera == lastCamera)
            return currentCamera->GetTargetTexture();
        return GetCameraTarget();
    default:
        return GetStereoTarget(targetType);
    }
}

RenderTexture* CameraStackState::GetFinalTarget() const
{
    if (targetType == kCameraStackIntoBackBuffer)
        return nullptr;
    // Relies on the stereo types being numbered above the back buffer type.
    if (targetType > kCameraStackIntoBackBuffer)
        return GetStereoTarget(targetType);
    // Taken from the camera and not from the key, so SetTargetTexture does not change this answer.
    return currentCamera != nullptr ? currentCamera->GetTargetTexture() : nullptr;
}

RenderTexture* GetStereoTarget(int32_t targetType)
{
    if (targetType < 3 || targetType > 5)
        LogReport(kLogModeError, 0, "Unknown camera stack stereo target type: %d.", targetType);
    // The eye textures belong to a VR device, and none is installed.
    return nullptr;
}

RenderTexture* CameraStackState::GetBuiltinTarget(int type, int width, int height, int depthFormat,
                                                  int colorFormat, uint32_t flags, int readWrite,
                                                  int antiAliasing)
{
    // Answered before the cache, so slot 1 is never filled here.
    if (type == 1)
        return RenderTexture::GetActive();
    if (type < 0 || type >= kBuiltinRenderTextureTypeCount)
        return nullptr;
    // The first request decides size and format. If a type was made at 512x512, a later request
    // for 256x256 still gets the 512x512 texture until the targets are released.
    if (builtinTargets[type] != nullptr)
        return builtinTargets[type];
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, flags, readWrite,
                                              uint64_t(std::max(antiAliasing, 1)))
                        : nullptr;
    if (texture == nullptr)
        LogReport(kLogModeWarning, 0,
                  "Failed to create temporary builtin render texture (type %i size %ix%i color format %i depth "
                  "format %i)",
                  type, width, height, colorFormat, depthFormat);
    // A failure stores null, so the next request tries the pool again.
    builtinTargets[type] = texture;
    return texture;
}

// Copies the stack's settings without allocating anything. The current camera is not set here, and
// GetFilterTarget and GetFinalTarget depend on it.
void BeginCameraStack(CameraStackState& state, const CameraStack& stack, bool firstStack)
{
    state.needsIntermediate = stack.needsIntermediate;
    state.hdr = stack.hdr;
    state.deferred = stack.deferred;
    state.antiAliased = stack.antiAliased;
    state.key = stack.key;
    state.hasCommandBuffers = stack.hasCommandBuffers;
    state.firstStack = firstStack;
    state.targetType = state.ChooseTargetType();
    // Cameras are kept as IDs and looked up now, so one destroyed since the stacks were built
    // gives null instead of a dangling pointer.
    state.firstCamera = stack.cameras.empty() ? nullptr : ResolveCamera(stack.cameras.front());
    state.lastCamera = stack.cameras.empty() ? nullptr : ResolveCamera(stack.cameras.back());
}

void EndCameraStack(CameraStackState&)
{
}

void ReleaseCameraStackTargets(CameraStackState& state)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    for (RenderTexture*& slot : state.builtinTargets)
    {
        if (slot != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(slot);
        // Clearing the slot keeps a second call from returning the same texture twice and lets the
        // state serve another stack.
        slot = nullptr;
    }
    if (state.intermediateTarget.IsAllocated())
        state.intermediateTarget.Release();
}

bool PrepareTargets(Camera& camera)
{
    GfxDevice& device = CurrentGfxDevice();
    RenderTexture* current = camera.GetCurrentTargetTexture();
    RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
    RenderTexture* owners[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int count = 1;
    if (current != nullptr)
    {
        current->EnsureCreated();
        colors[0] = current->GetColorSurface();
        owners[0] = current;
        depth = current->GetDepthSurface();
    }
    else
    {
        // At least one slot is needed for the back buffer to fall into: a count of 0 becomes 1
        // with a null colour, which is replaced below. The upper limit protects the fixed arrays.
        count = std::clamp(camera.GetTargetColorBufferCount(), 1, int(kMaxColorRenderTargets));
        for (int i = 0; i < count; ++i)
            colors[i] = camera.GetTargetColorBuffer(i);
        depth = camera.GetTargetDepthBuffer();
        // Without explicit buffers, the first buffer's texture becomes the current target, so
        // later readers of the camera see it. Explicit buffers leave the current target null and
        // are bound as a set.
        if (!camera.GetBuffersSetExplicitly())
        {
            current = camera.GetFirstTargetBufferTexture();
            camera.SetCurrentTargetTexture(current);
        }
        owners[0] = current;
    }
    if (colors[0] == nullptr)
        colors[0] = device.GetBackBufferColorSurface().object;
    if (depth == nullptr)
        depth = device.GetBackBufferDepthSurface().object;
    // A single texture is bound as such; several buffers, or surfaces without an owning texture,
    // need the multi-target call.
    if (current != nullptr && count == 1)
        RenderTexture::SetActive(current, 0, -1, 0, 0);
    else
        RenderTexture::SetActiveMRT(count, colors, depth, owners, 0, -1, 0, 0);
    return colors[0] != nullptr && colors[0]->backBuffer != 0;
}

RenderTexture* GetBuiltinRenderTexture(Camera& camera, int type)
{
    switch (type)
    {
    case 4:
        return camera.GetDepthNormalsTexture();
    case 3:
        return camera.GetDepthTexture();
    case 2:
        return camera.GetCurrentTargetTexture();
    default:
        break;
    }
    // Types 2 to 4 were answered from the camera and work without a stack. Everything from here
    // on, type 1 included, gives null outside one.
    CameraStackState* state = s_CurrentStackState;
    if (state == nullptr)
        return nullptr;
    if (type == 1)
        return RenderTexture::GetActive();
    // Looks up without creating: null until GetBuiltinTarget has made that type for this stack.
    return type >= 0 && type < kBuiltinRenderTextureTypeCount ? state->builtinTargets[type] : nullptr;
}

// The previous camera and state are saved before they are replaced, so scopes can nest as long as
// they end in reverse order.
CameraRenderScope::CameraRenderScope(Camera& camera)
{
    CameraRenderList& list = GetCameraRenderList();
    m_SavedCamera = list.GetCurrentCamera();
    m_SavedState = s_CurrentStackState;
    list.SetCurrentCamera(&camera);
    s_CurrentStackState = &m_State;
    m_State.InitForCamera(camera);
}

CameraRenderScope::~CameraRenderScope()
{
    ReleaseCameraStackTargets(m_State);
    GetCameraRenderList().SetCurrentCamera(m_SavedCamera);
    s_CurrentStackState = m_SavedState;
}
