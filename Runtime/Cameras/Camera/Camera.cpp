/*
 * Holds a camera's settings and render targets and keeps the camera in two lists: the list of
 * existing cameras, and the render list for those active and enabled. Setters store a value and
 * then mark the projection stale or list the camera anew; SetTargetTexture works through
 * SetTargetBuffers, which decides whether the render list must change. Target textures and the
 * replacement shader are held as instance IDs and looked up on use, while surfaces are raw
 * pointers that the OnRenderTexture callbacks clear. PostLoad completes what a loading thread
 * could not do, and OnWillDestroy gives back what must go on the main thread before the destructor
 * runs.
 */
#include "Runtime/Cameras/Camera/Camera.h"

#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PLIMO_REGISTER_CLASS(Camera, 20, .flags1 = 1, .initializer = &Camera::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Camera)

namespace
{
dynamic_array<Camera*> s_AllCameras(kMemRenderer);
Camera::ImageFilterRegistration s_ImageFilterRegistration = nullptr;
// Copied into a camera by ResetDefaults, so a later change reaches new or reset cameras and leaves
// the others as they are.
TransparencySortDefaults s_SortDefaults;

// The last camera takes the leaving one's place; the list's memory goes back with the last camera, so
// that nothing of it outlives the scene.
void LeaveAllCameras(Camera* camera)
{
    auto it = std::find(s_AllCameras.begin(), s_AllCameras.end(), camera);
    if (it == s_AllCameras.end())
        return;
    *it = s_AllCameras.back();
    s_AllCameras.pop_back();
    if (s_AllCameras.empty())
        s_AllCameras.clear_dealloc();
}

void OnCameraTransformChanged(Object* receiver, int, MessageData&)
{
    // The cast needs no check because InitializeClass registers this callback for the camera's own
    // type.
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

void RemoveFrom(Camera::ImageFilterList& list, Object* behaviour, Camera::ImageFilterCallback callback)
{
    // Walking backwards means an erase shifts only entries already visited.
    for (size_t i = list.size(); i-- > 0;)
    {
        if (list[i].behaviour == behaviour && list[i].callback == callback)
            list.erase(list.begin() + i);
    }
}

// An ID of 0, an object that cannot be found and an object of another type all give null, so
// callers need just one check.
RenderTexture* FindRenderTexture(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
}

int ComponentIndexOf(Object* behaviour)
{
    Component* component = ObjectCast<Component>(behaviour);
    // The -1 sorts a behaviour without a game object ahead of real components, whose indexes start
    // at 0.
    if (component == nullptr || component->GetGameObjectPtr() == nullptr)
        return -1;
    return component->GetGameObject().GetComponentIndex(component);
}
} // namespace

const TransparencySortDefaults& GetTransparencySortDefaults()
{
    return s_SortDefaults;
}

void SetTransparencySortDefaults(const TransparencySortDefaults& defaults)
{
    s_SortDefaults = defaults;
}

Camera::Camera(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_CommandBuffers(label, kCameraEventCount), m_Callbacks(label), m_CullingMask(~0u),
      m_EventMask(~0u), m_TargetTexture(0), m_CurrentTargetTexture(0), m_StereoSeparation(0.022f),
      m_StereoConvergence(10.0f), m_HDR(false), m_OcclusionCulling(true), m_StereoMirrorMode(false),
      m_IsRendering(false)
{
    // Each label here has to match the one the destructor deletes with; the shadow map cache uses
    // kMemShadow, not the camera's label.
    m_RenderLoop = PLIMO_NEW(CameraRenderLoop, label)(label);
    m_ShadowMapCache = PLIMO_NEW(CameraShadowMapCache, kMemShadow)();
    m_IntermediateRenderers = PLIMO_NEW(IntermediateRendererList, label)(label);
    for (Matrix4x4f* matrix : {&m_WorldToCameraMatrix, &m_ProjectionMatrix, &m_NonJitteredProjectionMatrix,
                               &m_ViewProjectionMatrix, &m_CullingMatrix, &m_PreviousViewProjection,
                               &m_CurrentViewProjection, &m_CustomMotionProjection})
        matrix->SetIdentity();
    for (int eye = 0; eye < 2; ++eye)
    {
        m_StereoView[eye].SetIdentity();
        m_StereoProjection[eye].SetIdentity();
        m_PreviousStereoViewProjection[eye].SetIdentity();
        m_CurrentStereoViewProjection[eye].SetIdentity();
    }
    // Runs after the initializer list, which sets the masks and the occlusion flag that the reset
    // leaves alone.
    ResetDefaults();
    // The list is the main thread's: a camera made by a loading thread joins it at post-load.
    if (mode != kCreateObjectFromNonMainThread)
    {
        s_AllCameras.push_back(this);
        // Tells PostLoad that the camera has already joined, so it is not listed twice.
        m_ListedInAllCameras = true;
    }
}

Camera::~Camera()
{
    // A camera never destroyed through the object model (one made on the stack) leaves the list here. One
    // destroyed through it has left on the main thread already; the batch-delete thread that may run this
    // destructor must not touch the list.
    if (m_ListedInAllCameras)
        LeaveAllCameras(this);
    ClearIntermediateRendererList(*m_IntermediateRenderers);
    PLIMO_DELETE(m_IntermediateRenderers, GetMemoryLabel());
    PLIMO_DELETE(m_RenderLoop, GetMemoryLabel());
    PLIMO_DELETE(m_ShadowMapCache, kMemShadow);
}

void Camera::InitializeClass()
{
    // Older data stored the projection kind under this name.
    RegisterFieldNameConversion("Camera", "is ortho graphic", "orthographic");
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnTransformChanged,
                                              &OnCameraTransformChanged);
}

// Returns the live list, disabled cameras included. Creating or destroying a camera during a walk
// changes it, and a removal also changes the order.
const dynamic_array<Camera*>& Camera::GetAllCameras()
{
    return s_AllCameras;
}

// There is one slot: a new hook replaces the old one, and null turns off the call in PostLoad.
void Camera::SetImageFilterRegistration(ImageFilterRegistration registration)
{
    s_ImageFilterRegistration = registration;
}

// The names are the keys of stored data, so renaming a member must not change its string. The
// aspect and the layer cull distances are not stored.
template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    // The mask travels as a BitField and is copied back, which matters on reading and changes
    // nothing on writing.
    BitField cullingMask(m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    PPtr<RenderTexture> target(m_TargetTexture);
    transfer.Transfer(target, "m_TargetTexture");
    // Only a transfer that stores references may set the ID; for the others the local's value is
    // ignored.
    if (scenegraph_transfer::StoresReferences(transfer))
        m_TargetTexture = target.GetInstanceID();
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    // Passed through a local so that the stored form is a 32-bit integer whatever the member's own
    // type.
    int32_t targetEye = m_TargetEye;
    transfer.Transfer(targetEye, "m_TargetEye");
    m_TargetEye = targetEye;
    // The stored "m_HDR" is the permission, m_AllowHDR. The member called m_HDR is a different
    // flag and is not stored.
    transfer.Transfer(m_AllowHDR, "m_HDR");
    transfer.Transfer(m_AllowMSAA, "m_AllowMSAA");
    transfer.Transfer(m_ForceIntoRT, "m_ForceIntoRT");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    // A behaviour and callback pair is listed once at most. Removing it from both lists first also
    // lets a filter move between the after-opaque and final stages.
    RemoveImageFilter(filter.behaviour, filter.callback);
    ImageFilterList& list =
        filter.afterOpaque ? m_RenderLoop->afterOpaqueFilters : m_RenderLoop->finalFilters;
    const int index = ComponentIndexOf(filter.behaviour);
    size_t at = 0;
    // Filters run in component order. The scan from the back stops at the last index not above the
    // new one, so equal indexes keep the order of adding: 3 put into 1, 3, 5 lands at position 2,
    // before the 5. If no entry qualifies, the filter goes to the front.
    for (size_t i = list.size(); i-- > 0;)
    {
        if (ComponentIndexOf(list[i].behaviour) <= index)
        {
            at = i + 1;
            break;
        }
    }
    list.insert(list.begin() + at, filter);
}

void Camera::RemoveImageFilter(Object* behaviour, ImageFilterCallback callback)
{
    RemoveFrom(m_RenderLoop->afterOpaqueFilters, behaviour, callback);
    RemoveFrom(m_RenderLoop->finalFilters, behaviour, callback);
}

void Camera::InvokeCallbacks(int32_t event)
{
    // By index: a callback may add another.
    for (size_t i = 0; i < m_Callbacks.size(); ++i)
    {
        // Copied because a callback that adds another can make the array reallocate, which would
        // leave a reference dangling. The size is read again on each turn, so a callback added for
        // this event still runs in the same pass.
        const CameraCallback record = m_Callbacks[i];
        if (record.event == event)
            record.callback(*this, record.userData);
    }
}

// For use when many fields change at once, as in a reset or a load, where no setter has marked
// anything.
void Camera::SetAllDirty()
{
    m_DirtyWorldToCamera = true;
    m_DirtyProjection = true;
    m_DirtyViewProjection = true;
    m_DirtyNonJitteredProjection = true;
}

void Camera::ResetDefaults()
{
    Behaviour::ResetDefaults();
    // Culling and event masks and occlusion culling keep their values.
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_BackGroundColor = ColorRGBA(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_SavedFieldOfView = 0.0f;
    m_ClearFlags = kClearSkybox;
    m_RenderingPath = kRenderingPathUsePlayerSettings;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_AllowHDR = true;
    m_AllowMSAA = true;
    m_ForceIntoRT = false;
    m_TransparencySortMode = s_SortDefaults.mode;
    m_TransparencySortAxis = s_SortDefaults.axis;
    m_SceneCullingSource = nullptr;
    // While this is set, the aspect follows the pixel rect; the 1 assigned above lasts only until
    // ResetAspect next runs.
    m_ImplicitAspect = true;
    SetAllDirty();
}

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Brings a stored number outside the known rendering paths back to the nearest valid one.
    m_RenderingPath = std::clamp(m_RenderingPath, int32_t(kRenderingPathUsePlayerSettings),
                                 int32_t(kRenderingPathDeferred));
    // An orthographic view may start at or behind the eye; a perspective one needs a positive near plane.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Checked after the near plane, whose corrected value it uses: a perspective camera loaded
    // with near 0 and far 0 ends with 0.01 and 0.02. An orthographic near of -5 with far -10 moves
    // far to -4.99.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::PostLoad(PostLoadMode mode)
{
    Behaviour::PostLoad(mode);
    // Catches the cameras built on a loading thread, which the constructor left out.
    if (!m_ListedInAllCameras)
    {
        s_AllCameras.push_back(this);
        m_ListedInAllCameras = true;
    }
    if ((mode & 1) == 0 && IsActiveAndEnabled())
    {
        // Taken out and put back so that the render list places the camera by its loaded values
        // rather than by those it was first added with.
        GetCameraRenderList().RemoveCamera(*this);
        GetCameraRenderList().AddCamera(*this);
    }
    if ((mode & 4) != 0 && s_ImageFilterRegistration != nullptr)
        s_ImageFilterRegistration(*this);
    // Loading writes the members directly and bypasses the setters, so matrices computed earlier
    // may no longer fit.
    SetAllDirty();
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::OnWillDestroy()
{
    // No render is in flight now: what the camera holds for its renders goes back.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
    {
        // The pool lent these textures and gets them back here. Without a pool the pointers are
        // simply dropped below.
        for (RenderTexture* depth : {m_DepthTexture, m_DepthNormalsTexture})
            if (depth != nullptr)
                pool->ReleaseTempBuffer(depth);
        for (const CameraShadowMapCache::Entry& entry : m_ShadowMapCache->entries)
            if (entry.texture != nullptr)
                pool->ReleaseTempBuffer(entry.texture);
    }
    m_DepthTexture = m_DepthNormalsTexture = nullptr;
    // The entries hold textures already handed back, so they must not be found again.
    m_ShadowMapCache->entries.clear();
    ClearIntermediateRendererList(*m_IntermediateRenderers);
    m_CommandBuffers.ClearAll();
    if (RenderTexture* target = GetTargetTexture())
        target->Release();
    if (m_ListedInAllCameras)
    {
        LeaveAllCameras(this);
        // Cleared so that the destructor, which may run on another thread, leaves the list alone.
        m_ListedInAllCameras = false;
    }
    GetLODGroupRegistry().RemoveCamera(GetInstanceID());
    Super::OnWillDestroy();
}

void Camera::RegisterWithManager()
{
    GetCameraRenderList().AddCamera(*this);
    // The pixel rect may have changed while the camera was off, so an implicit aspect is worked
    // out anew.
    if (m_ImplicitAspect)
        ResetAspect();
    // Starting from the current position with zero velocity keeps a move made while disabled from
    // counting as motion in the first frame.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    ResetPreviousMatrices();
}

void Camera::UnregisterFromManager()
{
    ClearIntermediateRendererList(*m_IntermediateRenderers);
    GetCameraRenderList().RemoveCamera(*this);
}

void Camera::ReRegister()
{
    // A disabled camera is left out here; RegisterWithManager adds it with its then current depth
    // when it is enabled.
    if (IsActiveAndEnabled())
        GetCameraRenderList().AddCamera(*this);
}

void Camera::SetNearClipPlane(float value)
{
    m_NearClip = value;
    // The clip and lens setters share this step. Without it the projection built from the old
    // value would stay in use.
    MarkProjectionDirty();
}

void Camera::SetFarClipPlane(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetFieldOfView(float degrees)
{
    m_FieldOfView = degrees;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    // An aspect set by hand holds through viewport and target changes until ResetAspect is called.
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    const Rectf pixels = GetPixelRect();
    // A rect of 1920 by 1080 gives about 1.78. A rect without height gives 1 instead of dividing
    // by zero.
    m_Aspect = pixels.height != 0.0f ? pixels.width / pixels.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // The render list has to take the camera in again for the new depth to count.
    ReRegister();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // Cutting a 1920 by 1080 rect to half its width takes an implicit aspect from 1.78 to 0.89; an
    // explicit one is kept.
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // The size comes from the member because an array parameter is really a pointer. The caller
    // must supply 32 floats.
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

RenderTexture* Camera::GetTargetTexture() const
{
    return FindRenderTexture(m_TargetTexture);
}

void Camera::SetReplacementShader(Shader* shader, const char* tag)
{
    // A null shader ends the replacement. A null or empty tag is stored as ID 0 and never reaches
    // the registry.
    m_ReplacementShader = shader != nullptr ? shader->GetInstanceID() : 0;
    m_ReplacementTagID = tag != nullptr && tag[0] != '\0' ? ShaderTagRegistry::GetOrCreateID(core::string(tag)) : 0;
}

Shader* Camera::GetReplacementShader() const
{
    Object* object = m_ReplacementShader != 0 ? Object::IDToPointer(m_ReplacementShader) : nullptr;
    return object != nullptr && object->Is<Shader>() ? static_cast<Shader*>(object) : nullptr;
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    return FindRenderTexture(m_CurrentTargetTexture);
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture)
{
    // Changes only the target in use now. The assigned one, m_TargetTexture, stays, and the next
    // effective SetTargetBuffers sets both to the same ID.
    m_CurrentTargetTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

RenderTexture* Camera::GetFirstTargetBufferTexture() const
{
    return FindRenderTexture(m_TargetBufferOwners[0]);
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (texture != nullptr)
    {
        // The surfaces are fetched after this call so that they exist by then.
        texture->EnsureCreated();
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    else if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        // No texture means the back buffer. With no device either, both surfaces stay null.
        color = device->GetBackBufferColorSurface().object;
        depth = device->GetBackBufferDepthSurface().object;
    }
    SetTargetBuffers(texture, 1, &color, depth, &texture);
    // Must follow the call, which sets the flag to true for buffers given directly.
    m_BuffersSetExplicitly = false;
}

void Camera::SetTargetBuffers(RenderTexture* texture, int colorCount, RenderSurfaceBase* const* colors,
                              RenderSurfaceBase* depth, RenderTexture* const* owners)
{
    colorCount = std::clamp(colorCount, 1, int(kMaxColorRenderTargets));
    const int32_t id = texture != nullptr ? texture->GetInstanceID() : 0;
    // The same texture again is taken as no change, without comparing buffers. With a null texture
    // the ID is 0 both times, so count, depth and each colour surface decide.
    if (id == m_TargetTexture)
    {
        bool same =
            texture != nullptr || (colorCount == m_TargetColorBufferCount && depth == m_TargetDepthBuffer);
        for (int i = 0; same && texture == nullptr && i < colorCount; ++i)
            same = (colors != nullptr ? colors[i] : nullptr) == m_TargetColorBuffers[i];
        if (same)
            return;
    }
    // These four values describe the state before the switch and have to be read before the
    // members below are overwritten.
    const bool registered = IsActiveAndEnabled();
    CameraRenderList& list = GetCameraRenderList();
    const bool current = registered && list.GetCurrentCamera() == this;
    const bool hadNoTarget = GetTargetTexture() == nullptr && GetFirstTargetBufferTexture() == nullptr;

    m_TargetTexture = id;
    m_CurrentTargetTexture = id;
    // Goes through the full array, so slots beyond the new count lose their old surfaces and
    // owners.
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
    {
        const bool used = i < colorCount;
        m_TargetColorBuffers[i] = used && colors != nullptr ? colors[i] : nullptr;
        m_TargetBufferOwners[i] =
            used && owners != nullptr && owners[i] != nullptr ? owners[i]->GetInstanceID() : 0;
    }
    m_TargetColorBufferCount = colorCount;
    m_TargetDepthBuffer = depth;
    m_BuffersSetExplicitly = true;
    if (m_ImplicitAspect)
        ResetAspect();

    // A camera that is not active joins the render list later, through RegisterWithManager.
    if (!registered)
        return;
    // A camera switching targets inside its own render stays where the render list has it.
    const bool noTargetNow = texture == nullptr && m_TargetBufferOwners[0] == 0;
    // Going from one texture to another during its own render leaves the camera in place. Going
    // from the screen to a texture, or back, lists it anew even then.
    if (!current || hadNoTarget || noTargetNow)
    {
        list.RemoveCamera(*this);
        list.AddCamera(*this);
    }
}

// Clears the surfaces and owners only; the target IDs and the explicit flag are left to the
// caller. The count goes back to 1, the lowest SetTargetBuffers allows.
void Camera::ResetTargetBuffers()
{
    RenderSurfaceBase* none = nullptr;
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
    {
        m_TargetColorBuffers[i] = none;
        m_TargetBufferOwners[i] = 0;
    }
    m_TargetColorBufferCount = 1;
    m_TargetDepthBuffer = nullptr;
}

// Has to be called while the texture still reports its surfaces, since they are matched by
// pointer. Null surfaces are excluded because they would match empty slots.
void Camera::OnRenderTextureSurfacesReleased(RenderTexture& texture)
{
    const RenderSurfaceBase* color = texture.GetColorSurface();
    const RenderSurfaceBase* depth = texture.GetDepthSurface();
    bool explicitBuffer = false;
    for (int i = 0; i < m_TargetColorBufferCount; ++i)
        explicitBuffer |= color != nullptr && m_TargetColorBuffers[i] == color;
    explicitBuffer |= depth != nullptr && m_TargetDepthBuffer == depth;
    const bool isTarget = m_TargetTexture != 0 && m_TargetTexture == texture.GetInstanceID();
    // One match drops the whole set of buffers. The ID in m_TargetTexture stays, so
    // OnRenderTextureReleased can still recognize the texture.
    if (isTarget || explicitBuffer)
        ResetTargetBuffers();
    if (m_CurrentTargetTexture != 0 && m_CurrentTargetTexture == texture.GetInstanceID())
        m_CurrentTargetTexture = 0;
    // Reports only buffers set directly. A texture assigned as the target gets its own message in
    // OnRenderTextureReleased.
    if (explicitBuffer && !isTarget && m_TargetTexture == 0 && GetEnabled())
        LogReport(kLogModeError, GetInstanceID(),
                  "Releasing render texture whose render buffer is set as Camera's target buffer with "
                  "Camera.SetTargetBuffers!");
}

void Camera::OnRenderTextureReleased(RenderTexture& texture)
{
    if (m_TargetTexture == 0 || m_TargetTexture != texture.GetInstanceID())
        return;
    // The camera falls back to the back buffer whether or not it is enabled; only the message
    // depends on that.
    SetTargetTexture(nullptr);
    if (GetEnabled())
        LogReport(kLogModeError, GetInstanceID(),
                  "Releasing render texture that is set as Camera.targetTexture!");
}

int GetCameraRenderTextureFormat(bool hdr)
{
    // Follows the argument alone, so the caller must already have settled whether HDR applies.
    return hdr ? kRTFormatDefaultHDR : kRTFormatDefault;
}
