#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

#include <cstdint>

class RenderTexture;
class Texture;

// The viewpoint component: its projection settings, the part of its target it covers, what it clears
// to and which layers it sees and sends events to, with the conversions between world and screen
// points. Enabled cameras on active game objects are in the camera render list. It keeps the image
// filters that scripts attach to it, in two lists: those that run after the opaque geometry and those
// that run on the final image.
class Camera : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(Camera, Behaviour)
public:
    // Called with (behaviour, source, destination) when the filter runs.
    typedef void (*ImageFilterCallback)(Object* behaviour, Texture* source, Texture* destination);
    struct ImageFilter
    {
        Object* behaviour;
        ImageFilterCallback callback;
        bool transformsToLDR;
        bool afterOpaque;
    };
    typedef dynamic_array<ImageFilter> ImageFilterList;

    enum ClearFlags : uint32_t
    {
        kClearSkybox = 1,
        kClearSolidColor = 2,
        kClearDepthOnly = 3,
        kClearNothing = 4,
    };

    enum RenderingPath : int32_t
    {
        kRenderingPathUsePlayerSettings = -1,
        kRenderingPathVertexLit = 0,
        kRenderingPathForward = 1,
        kRenderingPathLegacyDeferred = 2,
        kRenderingPathDeferred = 3,
    };

    Camera(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Camera() override;
    static void InitializeClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetDefaults() override;
    // Stored values out of range are brought back into it: the rendering path, and for a perspective
    // camera a near plane too close to the eye and a far plane not beyond the near one.
    void CheckConsistency() override;
    // A loaded camera takes its place in the render list again, as its depth or target may have changed.
    void PostLoad(PostLoadMode mode) override;
    // The transform moved: the world-to-camera matrix is worked out again when next asked for.
    void OnTransformChanged() { m_WorldToCameraDirty = true; }

    // Replaces an earlier entry of the same behaviour and callback; filters run in the order of their
    // behaviours on the game object.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Object* behaviour, ImageFilterCallback callback);
    const ImageFilterList& GetAfterOpaqueImageFilters() const { return m_AfterOpaqueFilters; }
    const ImageFilterList& GetFinalImageFilters() const { return m_FinalFilters; }

    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // Settings. Those the projection depends on mark it dirty.
    float GetNearClipPlane() const { return m_NearClip; }
    float GetFarClipPlane() const { return m_FarClip; }
    void SetNearClipPlane(float value);
    void SetFarClipPlane(float value);
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetAspect() const { return m_Aspect; }
    // An explicit aspect stays until ResetAspect.
    void SetAspect(float aspect);
    // The pixel rectangle's width over its height (1 for no height); the aspect follows it again.
    void ResetAspect();
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBA& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBA& color) { m_BackGroundColor = color; }
    float GetDepth() const { return m_Depth; }
    // A registered camera takes its new place in the render list.
    void SetDepth(float depth);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);

    // The render texture the camera draws into (by instance ID; none for the screen). A registered camera
    // moves between the render list's on-screen and off-screen cameras.
    int32_t GetTargetTextureInstanceID() const { return m_TargetTexture; }
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    // While it renders, the texture it renders into at the moment.
    RenderTexture* GetCurrentTargetTexture() const;
    void SetCurrentTargetTexture(RenderTexture* texture);
    // Whether the camera may render into a floating-point intermediate image (a stored setting).
    bool GetAllowHDR() const { return m_AllowHDR; }
    void SetAllowHDR(bool allow) { m_AllowHDR = allow; }
    // Whether the target of the render in progress is HDR; set per render, off outside one.
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t display) { m_TargetDisplay = display; }
    int32_t GetTargetEye() const { return m_TargetEye; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    bool GetForceIntoRenderTexture() const { return m_ForceIntoRT; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    bool IsRendering() const { return m_IsRendering; }
    void SetRendering(bool rendering) { m_IsRendering = rendering; }
    // No VR device drives a camera here: never an eye texture.
    bool UsesStereoEyeTexture() const { return false; }
    RenderTexture* GetStereoEyeTexture() const { return nullptr; }

    // Matrices, column-major. World-to-camera follows the transform (without scale), looking down -z;
    // it is kept until the transform reports a change.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    Matrix4x4f GetViewProjectionMatrix() const;
    Vector3f GetPosition() const;

    // (0, 0, width, height) of the target: its texture, else the screen.
    Rectf GetRenderTargetRect() const;
    // The viewport in pixels of the target, clipped to it.
    Rectf GetPixelRect() const;
    // The pixel rectangle rounded to whole pixels.
    Rectf GetScreenViewportRect() const;
    // The current target texture's whole size while it renders into one, else the pixel rectangle.
    Rectf GetRenderRectangle() const;

    // Screen points are pixels of the target from its lower left; z is the distance along the view.
    // A point in the camera's plane gives (0, 0, 0) and, when asked for, false in front.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* canProject = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& screen) const;
    // The ray from the near plane through the screen point (its z is not read).
    Ray ScreenPointToRay(const Vector2f& screen) const;

private:
    void MarkProjectionDirty() { m_ProjectionDirty = true; }
    void ReRegister();
    bool ScreenToWorldAtDepth(const Vector3f& screen, const Matrix4x4f& cameraToWorld,
                              const Matrix4x4f& inverseViewProjection, const Rectf& rect,
                              Vector3f& out) const;

    ImageFilterList m_AfterOpaqueFilters;
    ImageFilterList m_FinalFilters;
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    ColorRGBA m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_FieldOfView;
    float m_OrthographicSize;
    float m_NearClip;
    float m_FarClip;
    float m_Aspect;
    float m_Depth;
    uint32_t m_ClearFlags;
    uint32_t m_CullingMask;
    uint32_t m_EventMask;
    int32_t m_TargetTexture;
    int32_t m_CurrentTargetTexture;
    int32_t m_RenderingPath;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    float m_StereoSeparation;
    float m_StereoConvergence;
    mutable bool m_WorldToCameraDirty;
    mutable bool m_ProjectionDirty;
    bool m_ImplicitAspect;
    bool m_Orthographic;
    bool m_AllowHDR;
    bool m_HDR;
    bool m_AllowMSAA;
    bool m_ForceIntoRT;
    bool m_OcclusionCulling;
    bool m_StereoMirrorMode;
    bool m_IsRendering;
};

// x0 = floor(x + 0.5), width = floor(x + width + 0.5) - x0; the same for y.
RectInt RoundRectToIntRect(const Rectf& rect);
// The render-texture format of a camera's intermediate images: the device's default HDR format or its
// default format.
int GetCameraRenderTextureFormat(bool hdr);
