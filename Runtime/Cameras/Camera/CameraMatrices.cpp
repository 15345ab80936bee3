/*
 * Derives a camera's matrices and rectangles from its transform, lens settings and viewport, and
 * uses them to carry points between spaces. The view and projection matrices are cached in members
 * with two flags each: a getter rebuilds one that is both implicit and dirty, while one set from
 * outside is returned as it is. Their product is cached as well, and most point conversions run
 * through it or its inverse together with the pixel rectangle. Code that changes a source matrix
 * has to mark the product dirty, because its getter looks at no other flag.
 */
#include "Runtime/Cameras/Camera/Camera.h"

#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cmath>

// The camera's matrices, rectangles and the conversions between world, screen and viewport points.

namespace
{
const Transform* FindTransform(const Component& component)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransformComponent())
                                 : nullptr;
}

// (x, y, z, w) of the matrix times (p, 1).
void MultiplyPoint4(const Matrix4x4f& m, const float p[4], float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m.Get(row, 0) * p[0] + m.Get(row, 1) * p[1] + m.Get(row, 2) * p[2] + m.Get(row, 3) * p[3];
}

// An affine matrix has the bottom row (0, 0, 0, 1) and leaves w at 1. The inverse of an affine
// matrix is affine too, so the test also serves inverted matrices, as in ScreenToWorldAtDepth.
bool IsPerspectiveMatrix(const Matrix4x4f& m)
{
    return m.Get(3, 0) != 0.0f || m.Get(3, 1) != 0.0f || m.Get(3, 2) != 0.0f || m.Get(3, 3) != 1.0f;
}
} // namespace

Vector3f Camera::GetPosition() const
{
    const Transform* transform = FindTransform(*this);
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    // An explicit matrix is returned even while the dirty flag is set, so moving the transform
    // does not disturb it.
    if (!m_DirtyWorldToCamera || !m_ImplicitWorldToCamera)
        return m_WorldToCameraMatrix;
    // Cameras look down their -z axis.
    m_WorldToCameraMatrix.SetScale(Vector3f(1, 1, -1));
    // Without a transform the result stays dirty: the camera may be given one later.
    if (const Transform* transform = FindTransform(*this))
    {
        // The transform's matrix acts on a point first and the z flip second: a point 5 units
        // along the transform's local +z ends up at view z = -5.
        m_WorldToCameraMatrix *= transform->GetWorldToLocalMatrixNoScale();
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCameraMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    // The view's own dirty flag can stay as it is, since the getter ignores it for an explicit
    // matrix; the cached product cannot.
    m_DirtyViewProjection = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    // Both flags are needed: with the implicit flag alone, a clean cache would keep returning the
    // matrix set earlier.
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = true;
    m_DirtyViewProjection = true;
}

// Inverts whichever view matrix is in force, explicit or implicit, so the result agrees with what
// is rendered. A matrix without an inverse gives identity. The z axis of the result points
// backwards, which is why callers negate it to get the viewing direction.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f result;
    if (!InvertMatrix4x4Full(GetWorldToCameraMatrix(), result))
        result.SetIdentity();
    return result;
}

Matrix4x4f Camera::CalculateProjection(float nearClip, float farClip, float fieldOfView, float aspect) const
{
    Matrix4x4f result;
    if (m_Orthographic)
        result.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                        m_OrthographicSize, nearClip, farClip);
    else
        result.SetPerspective(fieldOfView, aspect, nearClip, farClip);
    return result;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        m_ProjectionMatrix = CalculateProjection(m_NearClip, m_FarClip, GetFieldOfView(), m_Aspect);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // The projection's dirty flag is not touched, as the getter skips the rebuild while the matrix
    // is explicit.
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyViewProjection = true;
    // Oblique terms come from a clip plane, not jitter: such a matrix leaves the unjittered one alone.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_NonJitteredProjectionMatrix = matrix;
        m_ImplicitNonJitteredProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    // SetProjectionMatrix may have replaced the unjittered matrix as well, so both go back to
    // being derived from the lens settings.
    m_ImplicitNonJitteredProjection = true;
    MarkProjectionDirty();
}

// Built from the same inputs as the projection, so the two are equal while both are implicit. They
// part when a caller sets one of them on its own.
const Matrix4x4f& Camera::GetNonJitteredProjectionMatrix() const
{
    if (m_DirtyNonJitteredProjection && m_ImplicitNonJitteredProjection)
    {
        m_NonJitteredProjectionMatrix =
            CalculateProjection(m_NearClip, m_FarClip, GetFieldOfView(), m_Aspect);
        m_DirtyNonJitteredProjection = false;
    }
    return m_NonJitteredProjectionMatrix;
}

void Camera::SetNonJitteredProjectionMatrix(const Matrix4x4f& matrix)
{
    m_NonJitteredProjectionMatrix = matrix;
    m_ImplicitNonJitteredProjection = false;
}

const Matrix4x4f& Camera::GetViewProjectionMatrix() const
{
    if (m_DirtyViewProjection)
    {
        // Both getters refresh their caches here. The projection is on the left, so a world point
        // goes through the view matrix first.
        const Matrix4x4f& view = GetWorldToCameraMatrix();
        m_ViewProjectionMatrix = GetProjectionMatrix();
        m_ViewProjectionMatrix *= view;
        m_DirtyViewProjection = false;
    }
    return m_ViewProjectionMatrix;
}

const Matrix4x4f& Camera::GetCullingMatrix() const
{
    // Copied again on each call while implicit, so it follows the view-projection matrix without a
    // dirty flag of its own.
    if (m_ImplicitCullingMatrix)
        m_CullingMatrix = GetViewProjectionMatrix();
    return m_CullingMatrix;
}

void Camera::SetCullingMatrix(const Matrix4x4f& matrix)
{
    m_CullingMatrix = matrix;
    m_ImplicitCullingMatrix = false;
}

void Camera::ResetCullingMatrix()
{
    m_ImplicitCullingMatrix = true;
}

// Gives the unjittered projection with its near plane moved to nearClip and its far plane kept. It
// works on a copy, so the cached matrices are unchanged. nearClip must differ from the far
// distance, which would otherwise make the orthographic divisor zero.
Matrix4x4f Camera::GetProjectionWithNear(float nearClip) const
{
    Matrix4x4f result = GetNonJitteredProjectionMatrix();
    const float farClip = GetProjectionFar();
    if (!IsPerspectiveMatrix(result))
    {
        // Only the two depth terms depend on the planes. With near 1 and far 3 they become -1 and
        // -2, so view z = -1 maps to -1 and view z = -3 maps to 1.
        result.Get(2, 2) = -2.0f / (farClip - nearClip);
        result.Get(2, 3) = -(nearClip + farClip) / (farClip - nearClip);
        return result;
    }
    result.RebuildForDepthRange(GetProjectionNear(), nearClip, farClip);
    return result;
}

CameraMatrices Camera::GetMatrices() const
{
    CameraMatrices matrices;
    matrices.worldToCamera = GetWorldToCameraMatrix();
    matrices.projection = GetProjectionMatrix();
    // Taken from the inverted view matrix, not the transform, so that the position matches an
    // explicit view matrix too.
    matrices.position = GetCameraToWorldMatrix().GetPosition();
    return matrices;
}

// Reads the near distance back out of an explicit projection. An implicit one was built from the
// clip field, so the field is the answer; a matrix with off-axis terms also falls back to the
// field.
float Camera::GetProjectionNear() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    const bool skewed = m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f ||
                        m.Get(1, 2) != 0.0f || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f;
    if (m_ImplicitProjection || skewed)
        return m_NearClip;
    // The near plane is row 3 plus row 2, and dividing by the length of its normal gives a
    // distance. For a perspective matrix with near 1 and far 3, entry (2, 2) is -2, (2, 3) is -3
    // and (3, 2) is -1: the normal's z is -3 and the result is 3 / 3 = 1.
    const Vector3f normal(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    return -(m.Get(3, 3) + m.Get(2, 3)) / Magnitude(normal);
}

float Camera::GetProjectionFar() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    const bool skewed = m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f ||
                        m.Get(1, 2) != 0.0f || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f;
    if (m_ImplicitProjection || skewed)
        return m_FarClip;
    // The far plane is row 3 minus row 2. With the same numbers as for the near plane, the
    // normal's z is -1 + 2 = 1 and the result is (0 + 3) / 1 = 3.
    const Vector3f normal(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(normal);
}

bool Camera::IsValidForRendering() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 1e-5f || v.height <= 1e-5f)
        return false;
    // A viewport that merely touches the target's edge counts as outside: x = -0.5 with width 0.5
    // ends at 0 and is refused.
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    // An orthographic camera may have a near plane at or behind its position, while a perspective
    // one needs it strictly in front. The size and the field of view may be negative, as only
    // values close to zero are refused.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

void Camera::UpdateVelocity(float inverseDeltaTime)
{
    const Vector3f position = GetPosition();
    // The last position must be replaced after the subtraction. A move of 2 units with an inverse
    // delta time of 50 gives a speed of 100; an inverse of 0 gives no velocity.
    m_Velocity = (position - m_LastPosition) * inverseDeltaTime;
    m_LastPosition = position;
}

void Camera::ResetPreviousMatrices()
{
    // A copy, because the device conversion changes the matrix in place and the cached projection
    // has to stay in the camera's own convention. Without a device the projection is used
    // unconverted.
    Matrix4x4f projection = GetProjectionMatrix();
    // The projection as the device takes it, so that motion is measured in the device's clip space.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->CalculateDeviceProjection(projection, GetGraphicsCaps().usesOpenGLClipDepth,
                                          GetTargetTexture() != nullptr &&
                                              RenderTexture::NeedsVerticalFlip());
    projection *= GetWorldToCameraMatrix();
    // Previous and current start out equal, so comparing them shows no camera motion until one of
    // them is replaced.
    m_PreviousViewProjection = projection;
    m_CurrentViewProjection = projection;
    m_UseCustomMotionProjection = false;
}

const Matrix4x4f& Camera::GetMotionProjection() const
{
    return m_UseCustomMotionProjection ? m_CustomMotionProjection : GetProjectionMatrix();
}

void Camera::SetCameraClipPlanesOnDevice(GfxDevice& device)
{
    // The six planes are consecutive slots of the built-in table, found by the first one's name.
    static int s_FirstPlane = -1;
    // The lookup runs while the slot is still negative, and later calls reuse the slot found.
    // Without such a parameter nothing is sent.
    if (s_FirstPlane < 0 && !FindBuiltinVectorParam("plimo_CameraWorldClipPlanes0", &s_FirstPlane))
        return;
    // Uses the matrices the device holds, not the camera's, so the view and projection must be set
    // on the device before this call.
    Matrix4x4f viewProjection = device.GetProjectionMatrix();
    viewProjection *= device.GetViewMatrix();
    Vector4f planes[6];
    FrustumPlanesFromMatrix(viewProjection, planes);
    for (int i = 0; i < 6; ++i)
        device.SetBuiltinVector(s_FirstPlane + i,
                                BuiltinVector{planes[i].x, planes[i].y, planes[i].z, planes[i].w});
}

void Camera::SaveMatrices(SavedMatrices& out) const
{
    // The getters bring implicit matrices up to date before they are copied. The flags are stored
    // too, so a restore can tell a derived matrix from one that was set. The culling matrix is not
    // part of the saved state.
    out.worldToCamera = GetWorldToCameraMatrix();
    out.projection = GetProjectionMatrix();
    out.nonJitteredProjection = GetNonJitteredProjectionMatrix();
    out.implicitWorldToCamera = m_ImplicitWorldToCamera;
    out.implicitProjection = m_ImplicitProjection;
    out.implicitNonJitteredProjection = m_ImplicitNonJitteredProjection;
}

void Camera::RestoreMatrices(const SavedMatrices& saved)
{
    m_WorldToCameraMatrix = saved.worldToCamera;
    m_ProjectionMatrix = saved.projection;
    m_NonJitteredProjectionMatrix = saved.nonJitteredProjection;
    m_ImplicitWorldToCamera = saved.implicitWorldToCamera;
    m_ImplicitProjection = saved.implicitProjection;
    m_ImplicitNonJitteredProjection = saved.implicitNonJitteredProjection;
    // Must follow the assignments, as caches such as the view-projection product still belong to
    // the matrices just replaced.
    SetAllDirty();
}

// Picks the surface whose size the normalized viewport is scaled by: the target texture first,
// then the first colour buffer unless it is a back buffer, and the screen last.
Rectf Camera::GetRenderTargetRect() const
{
    if (const RenderTexture* target = GetTargetTexture())
        return Rectf(0, 0, float(target->GetDataWidth()), float(target->GetDataHeight()));
    const RenderSurfaceBase* color = m_TargetColorBuffers[0];
    if (color != nullptr && color->backBuffer == 0)
        return Rectf(0, 0, float(color->width), float(color->height));
    // The screen (no display but the main one is known to this layer).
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
    // Clips the viewport to the target by its edges. On a target 800 wide, x = -0.25 and width =
    // 0.5 give an span from -200 to 200, which becomes x = 0 and width = 200. The outer max turns
    // a viewport wholly outside into an empty rectangle instead of a negative size.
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
    const RenderTexture* current = GetCurrentTargetTexture();
    // A current target that is none of the camera's own is drawn in full; the normalized viewport
    // applies just to the camera's own targets.
    if (current != nullptr && current != GetTargetTexture() && current != GetFirstTargetBufferTexture())
        return Rectf(0, 0, float(current->GetDataWidth()), float(current->GetDataHeight()));
    return GetPixelRect();
}

// Rounds the edges and takes the size from them, so that neighbouring rectangles still meet. For x
// = 10.4 and width = 10.3 the edges become 10 and 21 and the width 11; rounding the width alone
// would give 10 and leave a gap before a neighbour starting at 20.7.
RectInt RoundRectToIntRect(const Rectf& rect)
{
    const int x0 = static_cast<int>(std::floor(rect.x + 0.5f));
    const int y0 = static_cast<int>(std::floor(rect.y + 0.5f));
    const int x1 = static_cast<int>(rect.x + rect.width + 0.5f);
    const int y1 = static_cast<int>(rect.y + rect.height + 0.5f);
    return {x0, y0, x1 - x0, y1 - y0};
}

void LoadPixelMatrixForRect(const Rectf& rect, GfxDevice& device, bool resetView)
{
    Matrix4x4f projection;
    // One unit equals one pixel, with rect.x and rect.y at the lower left. The depth range of -1
    // to 100 keeps geometry at z = 0 inside the volume.
    projection.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    if (resetView)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
    }
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* canProject) const
{
    const Rectf rect = GetScreenViewportRect();
    const float p[4] = {point.x, point.y, point.z, 1.0f};
    float clip[4];
    MultiplyPoint4(GetViewProjectionMatrix(), p, clip);
    // With w this close to zero the divide has no usable result. A point behind a perspective
    // camera passes this test, so canProject is true for it and the negative z is what tells it
    // apart.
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
    // Maps -1..1 onto the rectangle: at x = 0 and width 800, a ratio of 0.5 gives 1.5 * 800 * 0.5
    // = 600. The returned z is the world distance along the viewing direction, not a clip-space
    // depth.
    return Vector3f(rect.x + (clip[0] / clip[3] + 1.0f) * rect.width * 0.5f,
                    rect.y + (clip[1] / clip[3] + 1.0f) * rect.height * 0.5f,
                    Dot(point - cameraToWorld.GetPosition(), forward));
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    const Vector3f screen = WorldToScreenPoint(point);
    const Rectf pixels = GetPixelRect();
    return Vector3f((screen.x - pixels.x) / pixels.width, (screen.y - pixels.y) / pixels.height, screen.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& screen) const
{
    const Rectf pixels = GetPixelRect();
    return Vector3f((screen.x - pixels.x) / pixels.width, (screen.y - pixels.y) / pixels.height, screen.z);
}

// Finds the world point under a screen position at distance screen.z along the viewing direction.
// It unprojects a point at one fixed depth and then moves it to the wanted distance. The matrices
// and rectangle are passed in so that a caller converting several points computes them once.
bool Camera::ScreenToWorldAtDepth(const Vector3f& screen, const Matrix4x4f& cameraToWorld,
                                  const Matrix4x4f& inverseViewProjection, const Rectf& rect,
                                  Vector3f& out) const
{
    // Cleared first because ScreenToWorldPoint ignores the return value and relies on getting zero
    // after a failure.
    out = Vector3f(0, 0, 0);
    const float ndc[4] = {(screen.x - rect.x) * 2.0f / rect.width - 1.0f,
                          (screen.y - rect.y) * 2.0f / rect.height - 1.0f, 0.95f, 1.0f};
    float q[4];
    MultiplyPoint4(inverseViewProjection, ndc, q);
    if (std::fabs(q[3]) <= 1e-7f)
        return false;
    const Vector3f point(q[0] / q[3], q[1] / q[3], q[2] / q[3]);
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const Vector3f offset = point - position;
    const float distance = Dot(offset, forward);
    if (std::fabs(distance) < 1e-6f)
        return false;
    // Perspective rays meet at the camera, so the offset is scaled: a point found at distance 20
    // and a wanted depth of 5 give a factor of 0.25. Orthographic rays are parallel, so the point
    // slides along the viewing direction instead, here by 5 - 20 = -15.
    if (IsPerspectiveMatrix(inverseViewProjection))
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

Vector3f Camera::ViewportToWorldPoint(const Vector3f& viewport) const
{
    const Rectf pixels = GetPixelRect();
    return ScreenToWorldPoint(
        Vector3f(pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& viewport) const
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(GetProjectionMatrix(), inverse))
        return Vector3f(0, 0, viewport.z);
    const float clip[4] = {2.0f * viewport.x - 1.0f, 2.0f * viewport.y - 1.0f,
                           2.0f * (viewport.z - m_NearClip) / m_FarClip - 1.0f, 1.0f};
    float q[4];
    MultiplyPoint4(inverse, clip, q);
    if (std::fabs(q[3]) <= 1e-7f)
        return Vector3f(0, 0, viewport.z);
    return Vector3f(q[0] / q[3], q[1] / q[3], viewport.z);
}

Ray Camera::ScreenPointToRay(const Vector2f& screen) const
{
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Rectf rect = GetScreenViewportRect();
    Matrix4x4f inverse;
    const bool invertible = InvertMatrix4x4Full(GetViewProjectionMatrix(), inverse);
    // Returned whenever unprojection fails: it starts at the camera and points along world +z,
    // whichever way the camera faces.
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
        // A second point 1000 units deeper under the same pixel gives the direction. The ray
        // starts on the near plane, not at the camera position.
        if (!ScreenToWorldAtDepth(Vector3f(screen.x, screen.y, m_NearClip + 1000.0f), cameraToWorld, inverse,
                                  rect, farPoint))
            return fallback;
        direction = farPoint - nearPoint;
    }
    const float length = Magnitude(direction);
    // A zero-length direction is left as it is, which avoids dividing by zero.
    if (length > 0.0f)
        direction = direction / length;
    return Ray{nearPoint, direction};
}

// Measures the world distance between the viewport's two lower corners, both unprojected at the
// far clip distance.
float Camera::GetFarPlaneWidth() const
{
    const Rectf pixels = GetPixelRect();
    const Vector3f left = ScreenToWorldPoint(Vector3f(pixels.x, pixels.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(pixels.x + pixels.width, pixels.y, m_FarClip));
    return Magnitude(right - left);
}
