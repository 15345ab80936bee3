#include "Runtime/Cameras/Camera/Camera.h"

#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <algorithm>
#include <cmath>

PLIMO_REGISTER_CLASS(Camera, 20, .flags1 = 1, .initializer = &Camera::InitializeClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Camera)

namespace
{
void OnCameraTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

const Transform* FindTransform(const Component& component)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransformComponent())
                                 : nullptr;
}

void RemoveFrom(Camera::ImageFilterList& list, Object* behaviour, Camera::ImageFilterCallback callback)
{
    for (size_t i = list.size(); i-- > 0;)
    {
        if (list[i].behaviour == behaviour && list[i].callback == callback)
            list.erase(list.begin() + i);
    }
}

RenderTexture* FindRenderTexture(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
}

int ComponentIndexOf(Object* behaviour)
{
    Component* component = ObjectCast<Component>(behaviour);
    if (component == nullptr || component->GetGameObjectPtr() == nullptr)
        return -1;
    return component->GetGameObject().GetComponentIndex(component);
}
} // namespace

Camera::Camera(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_AfterOpaqueFilters(label), m_FinalFilters(label), m_CullingMask(~0u),
      m_EventMask(~0u), m_TargetTexture(0), m_CurrentTargetTexture(0), m_StereoSeparation(0.022f),
      m_StereoConvergence(10.0f), m_WorldToCameraDirty(true), m_HDR(false), m_OcclusionCulling(true),
      m_StereoMirrorMode(false), m_IsRendering(false)
{
    m_WorldToCameraMatrix.SetIdentity();
    ResetDefaults();
}

Camera::~Camera() = default;

void Camera::InitializeClass()
{
    // Older data stored the projection kind under this name.
    RegisterFieldNameConversion("Camera", "is ortho graphic", "orthographic");
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnTransformChanged,
                                              &OnCameraTransformChanged);
}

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
    BitField cullingMask(m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    PPtr<RenderTexture> target(m_TargetTexture);
    transfer.Transfer(target, "m_TargetTexture");
    if (scenegraph_transfer::StoresReferences(transfer))
        m_TargetTexture = target.GetInstanceID();
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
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
    RemoveImageFilter(filter.behaviour, filter.callback);
    ImageFilterList& list = filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const int index = ComponentIndexOf(filter.behaviour);
    size_t at = 0;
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
    RemoveFrom(m_AfterOpaqueFilters, behaviour, callback);
    RemoveFrom(m_FinalFilters, behaviour, callback);
}

void Camera::ResetDefaults()
{
    Behaviour::ResetDefaults();
    // Culling and event masks keep their values.
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_BackGroundColor = ColorRGBA(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_FieldOfView = 60.0f;
    m_ClearFlags = kClearSkybox;
    m_RenderingPath = kRenderingPathUsePlayerSettings;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_AllowHDR = true;
    m_AllowMSAA = true;
    m_ForceIntoRT = false;
    m_ImplicitAspect = true;
    m_ProjectionMatrix.SetIdentity();
    m_ProjectionDirty = true;
    m_WorldToCameraDirty = true;
}

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, int32_t(kRenderingPathUsePlayerSettings),
                                 int32_t(kRenderingPathDeferred));
    // An orthographic view may start at or behind the eye; a perspective one needs a positive near plane.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::PostLoad(PostLoadMode mode)
{
    Behaviour::PostLoad(mode);
    if ((mode & 1) == 0 && IsActiveAndEnabled())
    {
        GetCameraRenderList().RemoveCamera(*this);
        GetCameraRenderList().AddCamera(*this);
    }
    m_ProjectionDirty = true;
    m_WorldToCameraDirty = true;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::RegisterWithManager()
{
    GetCameraRenderList().AddCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::UnregisterFromManager()
{
    GetCameraRenderList().RemoveCamera(*this);
}

void Camera::ReRegister()
{
    if (IsActiveAndEnabled())
        GetCameraRenderList().AddCamera(*this);
}

void Camera::SetNearClipPlane(float value)
{
    m_NearClip = value;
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
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    const Rectf pixels = GetPixelRect();
    m_Aspect = pixels.height != 0.0f ? pixels.width / pixels.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    ReRegister();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

RenderTexture* Camera::GetTargetTexture() const
{
    return FindRenderTexture(m_TargetTexture);
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    return FindRenderTexture(m_CurrentTargetTexture);
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture)
{
    m_CurrentTargetTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    const int32_t id = texture != nullptr ? texture->GetInstanceID() : 0;
    if (id == m_TargetTexture)
        return;
    m_TargetTexture = id;
    if (m_ImplicitAspect)
        ResetAspect();
    ReRegister();
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = FindTransform(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (!m_WorldToCameraDirty)
        return m_WorldToCameraMatrix;
    // Cameras look down their -z axis.
    m_WorldToCameraMatrix.SetScale(Vector3f(1, 1, -1));
    // Without a transform the result stays dirty: the camera may be given one later.
    if (const Transform* transform = FindTransform(*this))
    {
        m_WorldToCameraMatrix *= transform->GetWorldToLocalMatrixNoScale();
        m_WorldToCameraDirty = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    // The inverse of the world-to-camera matrix, formed directly: the transform's rotation and position
    // with the view axis flipped.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    const Transform* transform = FindTransform(*this);
    if (transform == nullptr)
        return flip;
    Matrix4x4f result = transform->GetLocalToWorldMatrixNoScale();
    result *= flip;
    return result;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ProjectionDirty)
    {
        if (m_Orthographic)
            m_ProjectionMatrix.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect,
                                        -m_OrthographicSize, m_OrthographicSize, m_NearClip, m_FarClip);
        else
            m_ProjectionMatrix.SetPerspective(m_FieldOfView, m_Aspect, m_NearClip, m_FarClip);
        m_ProjectionDirty = false;
    }
    return m_ProjectionMatrix;
}

Matrix4x4f Camera::GetViewProjectionMatrix() const
{
    Matrix4x4f result = GetProjectionMatrix();
    result *= GetWorldToCameraMatrix();
    return result;
}

Rectf Camera::GetRenderTargetRect() const
{
    if (const RenderTexture* target = GetTargetTexture())
        return Rectf(0, 0, float(target->GetDataWidth()), float(target->GetDataHeight()));
    int width = 0, height = 0;
    GetScreenSizeForTargets(&width, &height);
    return Rectf(0, 0, float(width), float(height));
}

Rectf Camera::GetPixelRect() const
{
    const Rectf target = GetRenderTargetRect();
    const Rectf& viewport = m_NormalizedViewPortRect;
    const float x = target.x + viewport.x * target.width;
    const float y = target.y + viewport.y * target.height;
    const float width = viewport.width * target.width;
    const float height = viewport.height * target.height;
    const float clippedX = std::max(x, target.x);
    const float clippedY = std::max(y, target.y);
    return Rectf(clippedX, clippedY, std::max(0.0f, std::min(x + width, target.GetXMax()) - clippedX),
                 std::max(0.0f, std::min(y + height, target.GetYMax()) - clippedY));
}

Rectf Camera::GetScreenViewportRect() const
{
    const RectInt rounded = RoundRectToIntRect(GetPixelRect());
    return Rectf(float(rounded.x), float(rounded.y), float(rounded.width), float(rounded.height));
}

Rectf Camera::GetRenderRectangle() const
{
    if (const RenderTexture* target = GetCurrentTargetTexture())
        return Rectf(0, 0, float(target->GetDataWidth()), float(target->GetDataHeight()));
    return GetPixelRect();
}

RectInt RoundRectToIntRect(const Rectf& rect)
{
    const int x0 = static_cast<int>(std::floor(rect.x + 0.5f));
    const int y0 = static_cast<int>(std::floor(rect.y + 0.5f));
    const int x1 = static_cast<int>(std::floor(rect.x + rect.width + 0.5f));
    const int y1 = static_cast<int>(std::floor(rect.y + rect.height + 0.5f));
    return {x0, y0, x1 - x0, y1 - y0};
}

int GetCameraRenderTextureFormat(bool hdr)
{
    return hdr ? kRTFormatDefaultHDR : kRTFormatDefault;
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* canProject) const
{
    const Rectf rect = GetScreenViewportRect();
    const Matrix4x4f viewProjection = GetViewProjectionMatrix();
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = viewProjection.Get(row, 0) * point.x + viewProjection.Get(row, 1) * point.y +
                    viewProjection.Get(row, 2) * point.z + viewProjection.Get(row, 3);
    if (std::fabs(clip[3]) <= 1e-7f)
    {
        if (canProject != nullptr)
            *canProject = false;
        return Vector3f(0, 0, 0);
    }
    if (canProject != nullptr)
        *canProject = true;
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const Vector3f fromCamera = point - cameraToWorld.GetPosition();
    return Vector3f(rect.x + (clip[0] / clip[3] + 1.0f) * rect.width * 0.5f,
                    rect.y + (clip[1] / clip[3] + 1.0f) * rect.height * 0.5f,
                    fromCamera.x * forward.x + fromCamera.y * forward.y + fromCamera.z * forward.z);
}

bool Camera::ScreenToWorldAtDepth(const Vector3f& screen, const Matrix4x4f& cameraToWorld,
                                  const Matrix4x4f& inverseViewProjection, const Rectf& rect,
                                  Vector3f& out) const
{
    out = Vector3f(0, 0, 0);
    const float ndc[4] = {(screen.x - rect.x) * 2.0f / rect.width - 1.0f,
                          (screen.y - rect.y) * 2.0f / rect.height - 1.0f, 0.95f, 1.0f};
    float q[4];
    for (int row = 0; row < 4; ++row)
        q[row] = inverseViewProjection.Get(row, 0) * ndc[0] + inverseViewProjection.Get(row, 1) * ndc[1] +
                 inverseViewProjection.Get(row, 2) * ndc[2] + inverseViewProjection.Get(row, 3) * ndc[3];
    if (std::fabs(q[3]) <= 1e-7f)
        return false;
    const Vector3f point(q[0] / q[3], q[1] / q[3], q[2] / q[3]);
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const Vector3f offset = point - position;
    const float distance = offset.x * forward.x + offset.y * forward.y + offset.z * forward.z;
    if (std::fabs(distance) < 1e-6f)
        return false;
    const bool perspective =
        inverseViewProjection.Get(3, 0) != 0.0f || inverseViewProjection.Get(3, 1) != 0.0f ||
        inverseViewProjection.Get(3, 2) != 0.0f || inverseViewProjection.Get(3, 3) != 1.0f;
    if (perspective)
        out = position + offset * (screen.z / distance);
    else
        out = point + forward * (screen.z - distance);
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen) const
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(GetViewProjectionMatrix(), inverse))
        return Vector3f(0, 0, 0);
    Vector3f world;
    ScreenToWorldAtDepth(screen, GetCameraToWorldMatrix(), inverse, GetScreenViewportRect(), world);
    return world;
}

Ray Camera::ScreenPointToRay(const Vector2f& screen) const
{
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Rectf rect = GetScreenViewportRect();
    Matrix4x4f inverse;
    const bool invertible = InvertMatrix4x4Full(GetViewProjectionMatrix(), inverse);
    const Ray fallback = {cameraToWorld.GetPosition(), Vector3f(0, 0, 1)};
    Vector3f nearPoint;
    if (!invertible || !ScreenToWorldAtDepth(Vector3f(screen.x, screen.y, m_NearClip), cameraToWorld, inverse,
                                             rect, nearPoint))
        return fallback;
    Vector3f direction;
    if (m_Orthographic)
    {
        direction = -cameraToWorld.GetAxisZ();
    }
    else
    {
        Vector3f farPoint;
        if (!ScreenToWorldAtDepth(Vector3f(screen.x, screen.y, m_NearClip + 1000.0f), cameraToWorld, inverse,
                                  rect, farPoint))
            return fallback;
        direction = farPoint - nearPoint;
    }
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f)
        direction = direction / length;
    return Ray{nearPoint, direction};
}
