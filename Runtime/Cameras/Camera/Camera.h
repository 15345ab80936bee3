#pragma once

#include "Runtime/Cameras/Camera/CameraRenderData.h"
#include "Runtime/Cameras/CommandBuffers/CommandBufferEventLists.h"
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

class GfxDevice;
class RenderTexture;
struct RenderSurfaceBase;
class Shader;
class Texture;

// The world-to-camera and projection matrices of a camera and its position, as a render sets up with.
struct CameraMatrices
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
};

// The transparency sort settings cameras copy when made or reset; the graphics settings set them when
// they load.
struct TransparencySortDefaults
{
    int32_t mode = 0;
    Vector3f axis = Vector3f(0, 0, 1);
};
const TransparencySortDefaults& GetTransparencySortDefaults();
void SetTransparencySortDefaults(const TransparencySortDefaults& defaults);

// The viewpoint component: its projection settings, the part of its target it covers, what it clears
// to and which layers it sees and sends events to, with the conversions between world and screen
// points. Enabled cameras on active game objects are in the camera render list; every camera, enabled
// or not, is in the all-cameras list. It keeps the image filters that scripts attach to it, in two lists:
// those that run after the opaque geometry and those that run on the final image.
class Camera : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(Camera, Behaviour)
public:
    typedef CameraImageFilterCallback ImageFilterCallback;
    typedef CameraImageFilter ImageFilter;
    typedef CameraImageFilterList ImageFilterList;
    typedef CameraPerformRenderFunction PerformRenderFunction;
    // What draws a camera that holds no perform-render function; the render loops define it.
    class DefaultPerformRenderFunction;

    enum DepthTextureMode : uint32_t
    {
        kDepthTexDepth = 1,
        kDepthTexDepthNormals = 2,
        kDepthTexMotionVectors = 4,
    };

    // Kept for later cameras to save and restore around a render of parts of the scene.
    struct SavedMatrices
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
        Matrix4x4f nonJitteredProjection;
        bool implicitWorldToCamera;
        bool implicitProjection;
        bool implicitNonJitteredProjection;
    };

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
    // With mode bit 2 the scripts on its game object register their image filters again.
    void PostLoad(PostLoadMode mode) override;
    // Releases its target's surfaces and leaves the all-cameras list.
    void OnWillDestroy() override;
    // The transform moved: the world-to-camera matrix is worked out again when next asked for.
    void OnTransformChanged()
    {
        m_DirtyWorldToCamera = true;
        m_DirtyViewProjection = true;
    }
    // Every camera made and not yet destroyed, in the order they were made but for destroyed ones, whose
    // place the last camera takes.
    static const dynamic_array<Camera*>& GetAllCameras();
    // The scripts of the camera's game object register their image filters again (post-load with mode
    // bit 2); the scripting bridge installs it.
    typedef void (*ImageFilterRegistration)(Camera& camera);
    static void SetImageFilterRegistration(ImageFilterRegistration registration);

    // Replaces an earlier entry of the same behaviour and callback; filters run in the order of their
    // behaviours on the game object.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(Object* behaviour, ImageFilterCallback callback);
    const ImageFilterList& GetAfterOpaqueImageFilters() const { return m_RenderLoop->afterOpaqueFilters; }
    const ImageFilterList& GetFinalImageFilters() const { return m_RenderLoop->finalFilters; }
    CameraRenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    CameraShadowMapCache& GetShadowMapCache() { return *m_ShadowMapCache; }
    IntermediateRendererList& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    CommandBufferEventLists& GetCommandBuffers() { return m_CommandBuffers; }
    // Null: the render loops' default.
    PerformRenderFunction* GetPerformRenderFunction() const { return m_PerformRender; }
    void SetPerformRenderFunction(PerformRenderFunction* function) { m_PerformRender = function; }
    void AddCallback(const CameraCallback& callback) { m_Callbacks.push_back(callback); }
    // Every callback of the event, in the order they were added.
    void InvokeCallbacks(int32_t event);

    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // Settings. Those the projection depends on mark it dirty.
    float GetNearClipPlane() const { return m_NearClip; }
    float GetFarClipPlane() const { return m_FarClip; }
    void SetNearClipPlane(float value);
    void SetFarClipPlane(float value);
    // No device overrides the field of view here.
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    float GetSavedFieldOfView() const { return m_SavedFieldOfView; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetAspect() const { return m_Aspect; }
    // An explicit aspect stays until ResetAspect.
    void SetAspect(float aspect);
    // The pixel rectangle's width over its height (1 for no height); the aspect follows it again.
    void ResetAspect();
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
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
    void SetTargetEye(int32_t eye) { m_TargetEye = eye; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    void SetAllowMSAA(bool allow) { m_AllowMSAA = allow; }
    bool GetForceIntoRenderTexture() const { return m_ForceIntoRT; }
    void SetForceIntoRenderTexture(bool force) { m_ForceIntoRT = force; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool occlusion) { m_OcclusionCulling = occlusion; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float separation) { m_StereoSeparation = separation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float convergence) { m_StereoConvergence = convergence; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    void SetStereoMirrorMode(bool mirror) { m_StereoMirrorMode = mirror; }
    bool IsRendering() const { return m_IsRendering; }
    void SetRendering(bool rendering) { m_IsRendering = rendering; }
    bool IsCulling() const { return m_IsCulling; }
    void SetCulling(bool culling) { m_IsCulling = culling; }
    // No VR device and no stereo screen exist: every camera renders mono.
    bool IsStereoEnabled() const { return false; }
    // No VR device drives a camera here: never an eye texture.
    bool UsesStereoEyeTexture() const { return false; }
    RenderTexture* GetStereoEyeTexture() const { return nullptr; }
    int32_t GetCameraKind() const { return m_CameraKind; }
    void SetCameraKind(int32_t kind) { m_CameraKind = kind; }
    CameraSceneCullingSource* GetSceneCullingSource() const { return m_SceneCullingSource; }
    void SetSceneCullingSource(CameraSceneCullingSource* source) { m_SceneCullingSource = source; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    void SetDepthTexture(RenderTexture* texture) { m_DepthTexture = texture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    void SetDepthNormalsTexture(RenderTexture* texture) { m_DepthNormalsTexture = texture; }
    // Per layer; 0 culls at the far plane.
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    // Set by engine code with its tag; culling hands both to the render loops when its caller gives
    // no replacement of its own.
    void SetReplacementShader(Shader* shader, const char* tag);
    Shader* GetReplacementShader() const;
    // The tag's shader tag id; 0 without a tag.
    int32_t GetReplacementTagID() const { return m_ReplacementTagID; }
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySortAxis(const Vector3f& axis) { m_TransparencySortAxis = axis; }
    bool GetUseDefaultSortSettings() const { return m_UseDefaultSortSettings; }
    void SetUseDefaultSortSettings(bool use) { m_UseDefaultSortSettings = use; }

    // Target buffers: up to kMaxColorRenderTargets colour surfaces, each with the render texture that owns
    // it (or null), and a depth surface. Setting the same target again does nothing.
    void SetTargetBuffers(RenderTexture* texture, int colorCount, RenderSurfaceBase* const* colors,
                          RenderSurfaceBase* depth, RenderTexture* const* owners);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceBase* GetTargetColorBuffer(int index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    // The render texture owning the first colour buffer, while it still exists.
    RenderTexture* GetFirstTargetBufferTexture() const;
    bool GetBuffersSetExplicitly() const { return m_BuffersSetExplicitly; }
    bool HasTargetTexture() const { return GetTargetTexture() != nullptr; }
    // What the render texture code reports: the texture's surfaces are gone, or the texture itself.
    void OnRenderTextureSurfacesReleased(RenderTexture& texture);
    void OnRenderTextureReleased(RenderTexture& texture);

    // Matrices, column-major. World-to-camera follows the transform (without scale), looking down -z;
    // it is kept until the transform reports a change. A matrix set from outside stays until reset.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    // The view follows the transform until a matrix is set.
    bool IsWorldToCameraMatrixImplicit() const { return m_ImplicitWorldToCamera; }
    bool IsProjectionMatrixImplicit() const { return m_ImplicitProjection; }
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    // A matrix without oblique terms is also the projection without jitter.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    const Matrix4x4f& GetNonJitteredProjectionMatrix() const;
    void SetNonJitteredProjectionMatrix(const Matrix4x4f& matrix);
    const Matrix4x4f& GetViewProjectionMatrix() const;
    // Follows the view-projection matrix until one is set.
    const Matrix4x4f& GetCullingMatrix() const;
    void SetCullingMatrix(const Matrix4x4f& matrix);
    void ResetCullingMatrix();
    bool IsCullingMatrixImplicit() const { return m_ImplicitCullingMatrix; }
    // The projection without jitter refitted to another near distance, the far plane kept.
    Matrix4x4f GetProjectionWithNear(float nearClip) const;
    // The camera's kind of projection with the given planes, field of view and aspect.
    Matrix4x4f CalculateProjection(float nearClip, float farClip, float fieldOfView, float aspect) const;
    CameraMatrices GetMatrices() const;
    // The planes of the projection in use: the camera's own unless a script set a matrix without skew.
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Vector3f GetPosition() const;
    bool IsValidForRendering() const;

    // Motion: the velocity is measured once per render from the move since the last one.
    const Vector3f& GetVelocity() const { return m_Velocity; }
    // inverseDeltaTime is the frame's 1 / delta time (1 for a delta of 1e-5 or less).
    void UpdateVelocity(float inverseDeltaTime);
    // The previous and current view-projection become the present one (the projection as the device
    // takes it); no custom motion projection.
    void ResetPreviousMatrices();
    void StorePreviousViewProjection() { m_PreviousViewProjection = m_CurrentViewProjection; }
    void SetCurrentViewProjection(const Matrix4x4f& matrix) { m_CurrentViewProjection = matrix; }
    void SetCurrentStereoViewProjection(int eye, const Matrix4x4f& matrix)
    {
        m_CurrentStereoViewProjection[eye] = matrix;
    }
    const Matrix4x4f& GetPreviousViewProjection() const { return m_PreviousViewProjection; }
    const Matrix4x4f& GetCurrentViewProjection() const { return m_CurrentViewProjection; }
    void SetCustomMotionProjection(const Matrix4x4f& matrix)
    {
        m_CustomMotionProjection = matrix;
        m_UseCustomMotionProjection = true;
    }
    const Matrix4x4f& GetMotionProjection() const;
    // Whether, with a VR device, the eyes' view and projection matrices come from it.
    bool GetStereoViewFromDevice() const { return m_VRViewFlag; }
    bool GetStereoProjectionFromDevice() const { return m_VRProjectionFlag; }
    // Per eye; identity without a VR device.
    const Matrix4x4f& GetStereoViewMatrix(int eye) const { return m_StereoView[eye]; }
    const Matrix4x4f& GetStereoProjectionMatrix(int eye) const { return m_StereoProjection[eye]; }
    // The device's six built-in world clip planes become those of its projection and view matrices.
    static void SetCameraClipPlanesOnDevice(GfxDevice& device);
    void SaveMatrices(SavedMatrices& out) const;
    void RestoreMatrices(const SavedMatrices& saved);

    // (0, 0, width, height) of the target: its texture, else the screen.
    Rectf GetRenderTargetRect() const;
    // The viewport in pixels of the target, clipped to it.
    Rectf GetPixelRect() const;
    // The pixel rectangle rounded to whole pixels.
    Rectf GetScreenViewportRect() const;
    // The current target texture's whole size while it renders into one, else the pixel rectangle.
    Rectf GetRenderRectangle() const;

    // Screen points are pixels of the target from its lower left; viewport points 0..1 over the pixel
    // rectangle; z is the distance along the view. A point in the camera's plane gives (0, 0, 0) and,
    // when asked for, false in front.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* canProject = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToViewportPoint(const Vector3f& screen) const;
    Vector3f ScreenToWorldPoint(const Vector3f& screen) const;
    Vector3f ViewportToWorldPoint(const Vector3f& viewport) const;
    Vector3f ViewportToCameraPoint(const Vector3f& viewport) const;
    // The ray from the near plane through the screen point (its z is not read).
    Ray ScreenPointToRay(const Vector2f& screen) const;
    // The width of the pixel rectangle's bottom edge at the far plane, in world units.
    float GetFarPlaneWidth() const;

private:
    void MarkProjectionDirty()
    {
        m_DirtyProjection = true;
        m_DirtyViewProjection = true;
        m_DirtyNonJitteredProjection = true;
    }
    void SetAllDirty();
    void ReRegister();
    void ResetTargetBuffers();
    bool ScreenToWorldAtDepth(const Vector3f& screen, const Matrix4x4f& cameraToWorld,
                              const Matrix4x4f& inverseViewProjection, const Rectf& rect,
                              Vector3f& out) const;

    CameraRenderLoop* m_RenderLoop;
    CameraShadowMapCache* m_ShadowMapCache;
    // Whether the camera is in the list of all cameras, which only the main thread touches.
    bool m_ListedInAllCameras = false;
    IntermediateRendererList* m_IntermediateRenderers;
    CommandBufferEventLists m_CommandBuffers;
    dynamic_array<CameraCallback> m_Callbacks;
    PerformRenderFunction* m_PerformRender = nullptr;
    CameraSceneCullingSource* m_SceneCullingSource = nullptr;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    RenderSurfaceBase* m_TargetColorBuffers[kMaxColorRenderTargets] = {};
    // Owners by instance ID: a destroyed owner no longer resolves.
    int32_t m_TargetBufferOwners[kMaxColorRenderTargets] = {};
    RenderSurfaceBase* m_TargetDepthBuffer = nullptr;
    int m_TargetColorBufferCount = 1;

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_NonJitteredProjectionMatrix;
    mutable Matrix4x4f m_ViewProjectionMatrix;
    mutable Matrix4x4f m_CullingMatrix;
    Matrix4x4f m_StereoView[2];
    Matrix4x4f m_StereoProjection[2];
    Matrix4x4f m_PreviousViewProjection;
    Matrix4x4f m_CurrentViewProjection;
    Matrix4x4f m_PreviousStereoViewProjection[2];
    Matrix4x4f m_CurrentStereoViewProjection[2];
    Matrix4x4f m_CustomMotionProjection;
    ColorRGBA m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    Vector3f m_TransparencySortAxis;
    float m_LayerCullDistances[32] = {};
    float m_FieldOfView;
    float m_SavedFieldOfView;
    float m_OrthographicSize;
    float m_NearClip;
    float m_FarClip;
    float m_Aspect;
    float m_Depth;
    uint32_t m_ClearFlags;
    uint32_t m_CullingMask;
    uint32_t m_EventMask;
    uint32_t m_DepthTextureMode = 0;
    int32_t m_TargetTexture;
    int32_t m_CurrentTargetTexture;
    int32_t m_RenderingPath;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    int32_t m_TransparencySortMode;
    int32_t m_CameraKind = 1;
    float m_StereoSeparation;
    float m_StereoConvergence;
    mutable bool m_DirtyWorldToCamera;
    mutable bool m_DirtyProjection;
    mutable bool m_DirtyViewProjection;
    mutable bool m_DirtyNonJitteredProjection;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitNonJitteredProjection = true;
    bool m_ImplicitCullingMatrix = true;
    bool m_ImplicitAspect;
    bool m_VRViewFlag = false;
    bool m_VRProjectionFlag = true;
    bool m_UseDefaultSortSettings = true;
    bool m_UseCustomMotionProjection = false;
    bool m_BuffersSetExplicitly = false;
    bool m_Orthographic;
    bool m_LayerCullSpherical = false;
    bool m_AllowHDR;
    bool m_HDR;
    bool m_AllowMSAA;
    bool m_ForceIntoRT;
    bool m_OcclusionCulling;
    bool m_StereoMirrorMode;
    bool m_IsRendering;
    bool m_IsCulling = false;
    int32_t m_ReplacementShader = 0;
    int32_t m_ReplacementTagID = 0;
};

// x0 = floor(x + 0.5), width = truncate(x + width + 0.5) - x0; the same for y.
RectInt RoundRectToIntRect(const Rectf& rect);
// The device's projection becomes the pixel rectangle (x .. x + w, y .. y + h, depth -1 .. 100); with
// resetView the view matrix becomes identity.
void LoadPixelMatrixForRect(const Rectf& rect, GfxDevice& device, bool resetView);
// The render-texture format of a camera's intermediate images: the device's default HDR format or its
// default format.
int GetCameraRenderTextureFormat(bool hdr);
