/*
 * Draws a single camera from its culling results or through the scriptable pipeline. Render is the
 * self-contained path: it saves the caller's device state, culls, hands the results to
 * RenderWithCullResults and restores the state. RenderWithCullResults runs script notifications,
 * picks the target, applies matrices and shader values through SetupRender, calls the
 * perform-render function, and finishes with effects, GUI and clean-up. The device, the default
 * pass context and the list's current camera are shared by all of these, so each step relies on
 * what earlier ones left there. The camera's rendering flag stops it from being drawn again inside
 * its own render.
 */
#include "Runtime/RenderLoops/Camera/CameraRendering.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Meshes/Rendering/GraphicsHelper.h"
#include "Runtime/RenderLoops/Camera/CameraRenderListRendering.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Effects/BillboardRendering.h"
#include "Runtime/RenderLoops/Effects/FlareLayer.h"
#include "Runtime/RenderLoops/Effects/HaloRegistry.h"
#include "Runtime/RenderLoops/Effects/HaloRendering.h"
#include "Runtime/RenderLoops/Effects/LensFlareRegistry.h"
#include "Runtime/RenderLoops/GUI/GUIElementRegistry.h"
#include "Runtime/RenderLoops/GUI/GUILayer.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"
#include "Runtime/RenderLoops/Pipeline/ScriptableRenderContext.h"
#include "Runtime/RenderLoops/Shadows/LightCasterCulling.h"
#include "Runtime/RenderLoops/Skybox/Skybox.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <cmath>
#include <cstring>

// The header's extern declarations, included above, give these two constants external linkage; a
// const at namespace scope is otherwise private to its translation unit.
const char* const kCameraAlreadyRenderingWarning =
    "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
    "(Camera.CopyFrom) if you wish to do this.";
const char* const kCameraInvalidAfterPreRenderWarning =
    "After executing OnPreRender callback Camera is no longer valid to render.";

namespace
{
// Added to the camera's hide flags while its pre-render notifications run; the value read
// beforehand is put back afterwards.
constexpr uint32_t kHideFlagDuringNotifications = 64;
// Both senders stay null until SetCameraRenderEventSenders installs them, so each call site tests
// for null first.
CameraRenderEventSender s_PreRenderSender = nullptr;
CameraRenderEventSender s_PostRenderSender = nullptr;
// The keyword passes see while the camera renders into a floating-point target.
constexpr int kHDRKeywordBit = 22;

// The built-in values a camera sets, found once by name.
struct CameraBuiltins
{
    // An index below zero makes SetVector and SetMatrix skip the value, so -1 serves as "no such
    // parameter".
    int worldSpaceCameraPos = -1;
    int projectionParams = -1;
    int screenParams = -1;
    int zBufferParams = -1;
    int orthoParams = -1;
    int worldToCamera = -1;
    int cameraToWorld = -1;
    int cameraProjection = -1;
    int cameraInvProjection = -1;
    // Unlike the indices above, this is a property name ID: the reflection matrix goes into the
    // pass context's property sheet, not into the device's built-in values.
    int32_t reflection = 0;

    CameraBuiltins()
    {
        FindBuiltinVectorParam("_WorldSpaceCameraPos", &worldSpaceCameraPos);
        FindBuiltinVectorParam("_ProjectionParams", &projectionParams);
        FindBuiltinVectorParam("_ScreenParams", &screenParams);
        FindBuiltinVectorParam("_ZBufferParams", &zBufferParams);
        FindBuiltinVectorParam("plimo_OrthoParams", &orthoParams);
        FindBuiltinMatrixParam("plimo_WorldToCamera", &worldToCamera);
        FindBuiltinMatrixParam("plimo_CameraToWorld", &cameraToWorld);
        FindBuiltinMatrixParam("plimo_CameraProjection", &cameraProjection);
        FindBuiltinMatrixParam("plimo_CameraInvProjection", &cameraInvProjection);
        reflection = FastPropertyName::IDFromString("_Reflection");
    }
};

const CameraBuiltins& GetCameraBuiltins()
{
    // Built on the first call, so the name lookups run once and later cameras reuse the indices.
    static const CameraBuiltins builtins;
    return builtins;
}

void SetVector(GfxDevice& device, int index, float x, float y, float z, float w)
{
    if (index >= 0)
        device.SetBuiltinVector(index, BuiltinVector{x, y, z, w});
}

void SetMatrix(GfxDevice& device, int index, const Matrix4x4f& value)
{
    if (index >= 0)
        device.SetBuiltinMatrix(index, value);
}

// Publishes the values shaders read about the camera. It reads the Y inversion from the device and
// hands the device to the clip plane set-up, so ApplyRenderSetup sets the target, projection and
// view first.
void SetupShaderBuiltins(Camera& camera, ShaderPassContext& passContext, const CameraMatrices& matrices)
{
    GfxDevice& device = CurrentGfxDevice();
    const CameraBuiltins& names = GetCameraBuiltins();
    SetVector(device, names.worldSpaceCameraPos, matrices.position.x, matrices.position.y, matrices.position.z, 0);

    // Shaders get the view matrix with its Z axis negated, so a point at view z -5 is seen by them
    // at 5. The device itself keeps the unflipped matrix.
    Matrix4x4f flipZ;
    flipZ.SetIdentity();
    flipZ.Get(2, 2) = -1;
    Matrix4x4f worldToCamera = flipZ;
    worldToCamera *= matrices.worldToCamera;
    Matrix4x4f cameraToWorld;
    // The inverse is taken from the flipped matrix, so the two published matrices undo each other.
    InvertAffineMatrix4x4(worldToCamera, cameraToWorld);
    SetMatrix(device, names.worldToCamera, worldToCamera);
    SetMatrix(device, names.cameraToWorld, cameraToWorld);
    // Only the rotation is kept, since a reflection lookup works on directions. Negating column 1
    // mirrors world Y before the rotation: the direction (0, 1, 0) is transformed as (0, -1, 0).
    Matrix4x4f reflection = worldToCamera;
    reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0;
    for (int row = 0; row < 4; ++row)
        reflection.Get(row, 1) = -reflection.Get(row, 1);
    passContext.properties.SetMatrix(names.reflection, reflection);
    Camera::SetCameraClipPlanesOnDevice(device);

    const Matrix4x4f& projection = matrices.projection;
    // The camera's own planes, unless a script gave it a projection without skew: then that projection's.
    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    // The sign in x tells shaders whether the device inverts projection Y. The far plane's
    // reciprocal falls back to 1 when the plane is 0, which avoids a division by zero.
    SetVector(device, names.projectionParams, device.GetInvertProjectionY() ? -1.0f : 1.0f, nearPlane, farPlane,
              farPlane != 0 ? 1.0f / farPlane : 1.0f);
    const Rectf pixels = camera.GetPixelRect();
    // The last two components are one plus the size of a pixel: a width of 1920 gives about
    // 1.00052. An empty rectangle gives 1.
    SetVector(device, names.screenParams, pixels.width, pixels.height,
              pixels.width != 0 ? 1.0f + 1.0f / pixels.width : 1.0f,
              pixels.height != 0 ? 1.0f + 1.0f / pixels.height : 1.0f);
    // These factors turn a depth value d into linear depth: 1 / (x * d + y) as a fraction of the
    // far plane, 1 / (z * d + w) in world units. With near 1 and far 100, q is 100 and the
    // conventional set is (-99, 100, -0.99, 1), so d = 0 gives 0.01 and 1, and d = 1 gives 1 and
    // 100. The reversed set (99, 1, 0.99, 0.01) gives the same results with d running from 1 at
    // the near plane to 0 at the far one.
    const float q = nearPlane != 0 ? farPlane / nearPlane : farPlane;
    const float invFar = farPlane != 0 ? 1.0f / farPlane : 1.0f;
    if (GetGraphicsCaps().usesReversedZBuffer)
        SetVector(device, names.zBufferParams, q - 1, 1, (q - 1) * invFar, invFar);
    else
        SetVector(device, names.zBufferParams, 1 - q, q, (1 - q) * invFar, q * invFar);
    // A last row of 0, 0, 0, 1 leaves w at 1, which means no perspective divide. Testing the
    // matrix rather than a camera setting also covers a projection supplied by a script.
    const bool orthographicMatrix = projection.Get(3, 0) == 0 && projection.Get(3, 1) == 0 &&
                                    projection.Get(3, 2) == 0 && projection.Get(3, 3) == 1;
    SetVector(device, names.orthoParams, camera.GetOrthographicSize() * camera.GetAspect(),
              camera.GetOrthographicSize(), 0, orthographicMatrix ? 1.0f : 0.0f);
    SetMatrix(device, names.cameraProjection, projection);
    Matrix4x4f inverseProjection;
    // The full inverse is needed here: a perspective projection's last row is not 0, 0, 0, 1, so
    // the affine inverse used for the view would be wrong.
    InvertMatrix4x4Full(projection, inverseProjection);
    SetMatrix(device, names.cameraInvProjection, inverseProjection);
}

// The depth textures' properties a standalone render gives back to its caller.
struct DepthTextureNames
{
    int32_t texture;
    int32_t scaleOffset;
};
// Entry 0 is the depth texture and entry 1 the depth-normals texture, the same order as
// SavedDeviceState::depthTextures, which is indexed alongside it.
const DepthTextureNames* GetDepthTextureNames()
{
    static const DepthTextureNames names[2] = {
        {FastPropertyName::IDFromString("_CameraDepthTexture"),
         FastPropertyName::IDFromString("_CameraDepthTexture_ST")},
        {FastPropertyName::IDFromString("_CameraDepthNormalsTexture"),
         FastPropertyName::IDFromString("_CameraDepthNormalsTexture_ST")}};
    return names;
}

void SetStereoPassMode(const Camera&)
{
    // Every camera is mono without a VR device: the pool's stereo allocation mode stays 0.
}

// Resolves a saved ID afresh, giving null for 0, for an ID that no longer resolves and for an
// object of another type.
RenderTexture* FindRenderTexture(int32_t id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->Is<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
}

void SendToGameObject(Camera& camera, const MessageDef& message)
{
    if (!camera.IsAttached())
        return;
    MessageData none;
    camera.GetGameObject().SendMessageToComponents(message, none);
}

// The screen-space elements after the scene, when the camera's game object has an enabled GUI layer.
void RenderCameraGUILayer(Camera& camera, ShaderPassContext& passContext)
{
    GUILayer* layer = camera.GetGameObject().QueryComponent<GUILayer>();
    if (layer != nullptr && layer->GetEnabled())
        RenderGUILayer(camera.GetCullingMask(), passContext, camera.GetPixelRect());
}

void CleanupAfterRender(Camera& camera, CullResults& results)
{
    // Waiting comes first, so that no job of this render is still running while its resources are
    // released below.
    results.WaitForJobs();
    // What the command buffers kept for later events of this render goes back now.
    for (const CulledLight& light : results.activeLights.entries)
        if (light.shadowIndex >= 0 && light.light != nullptr)
            ReleaseCommandBufferTemporaries(light.light->m_CommandBuffers);
    ReleaseCommandBufferTemporaries(camera.GetCommandBuffers());
    ReleaseCameraLoopState(camera.GetRenderLoop());
    ReleaseDepthTextures(camera);
    // A stereo camera keeps its shadow maps beyond this render; a mono camera returns them at
    // once.
    if (!camera.IsStereoEnabled())
        ReleaseCameraShadowMapCache(camera);
}
} // namespace

void SetCameraRenderEventSenders(CameraRenderEventSender preRender, CameraRenderEventSender postRender)
{
    s_PreRenderSender = preRender;
    s_PostRenderSender = postRender;
}

void ReleaseCameraShadowMapCache(Camera& camera)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    CameraShadowMapCache& cache = camera.GetShadowMapCache();
    // With no pool the textures are not returned, but the entries are still dropped. Clearing the
    // list means a second call cannot release the same texture twice.
    for (const CameraShadowMapCache::Entry& entry : cache.entries)
        if (entry.texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(entry.texture);
    cache.entries.clear();
}

void UpdateCameraVelocity(Camera& camera)
{
    const CullingTimeSource& time = GetCullingTimeSource();
    const float delta = time.deltaTime != nullptr ? time.deltaTime() : 0.0f;
    // The argument is the reciprocal of the frame time: 0.02 seconds gives 50. For a paused or
    // nearly zero frame the factor is 1, which avoids dividing by zero.
    camera.UpdateVelocity(delta > 1e-5f ? 1.0f / delta : 1.0f);
}

void ApplyViewport(Camera& camera)
{
    GfxDevice& device = CurrentGfxDevice();
    // The texture must exist on the device before PrepareTargets binds it.
    if (RenderTexture* current = camera.GetCurrentTargetTexture())
        current->EnsureCreated();
    const bool backBuffer = PrepareTargets(camera);
    // The back buffer uses the camera's pixel rectangle, any other target the render rectangle.
    const Rectf rect = backBuffer ? camera.GetPixelRect() : camera.GetRenderRectangle();
    device.SetViewport(RoundRectToIntRect(rect));
}

void ApplyRenderSetup(Camera& camera, ShaderPassContext& passContext, const CameraMatrices& matrices,
                      int32_t flags)
{
    SetStereoPassMode(camera);
    RenderTexture* current = camera.GetCurrentTargetTexture();
    const bool hdr = current != nullptr && IsHDRRenderTextureFormat(current->GetDesc().colorFormat);
    camera.SetHDR(hdr);
    // The pass context is shared between cameras, so the keyword is switched off explicitly too;
    // otherwise a floating-point camera would leave it on for the next one.
    if (hdr)
        passContext.keywords.Enable(kHDRKeywordBit);
    else
        passContext.keywords.Disable(kHDRKeywordBit);
    // Without this flag the bound target and viewport are left alone, which RestoreDeviceState
    // relies on when it passes 0.
    if ((flags & kCameraRenderSetViewport) != 0)
        ApplyViewport(camera);
    GfxDevice& device = CurrentGfxDevice();
    device.SetProjectionMatrix(matrices.projection);
    device.SetViewMatrix(matrices.worldToCamera);
    SetupShaderBuiltins(camera, passContext, matrices);
    SetBillboardCameraParams(passContext.keywords, device, GetBillboardsFaceCameraPosition(), matrices.worldToCamera,
                             matrices.position);
}

void SetupRender(Camera& camera, ShaderPassContext& passContext, int32_t flags)
{
    ApplyRenderSetup(camera, passContext, camera.GetMatrices(), flags);
}

void SetupRenderForExternalUse(Camera& camera, ShaderPassContext& passContext)
{
    // The current camera stays changed after this call; nothing here records the previous one.
    GetCameraRenderList().SetCurrentCamera(&camera);
    SetupRender(camera, passContext, kCameraRenderStandalone | kCameraRenderSetViewport);
}

Material* GetSkyboxMaterial(const Camera&)
{
    // No skybox component exists yet: the render settings' material is the only sky.
    return GetRenderSettingsSkyboxMaterial();
}

// Example: a skybox clear with a sky to draw gives depth and stencil, because the sky will cover
// the colour, unless the device capability asks for all clears. Add colorOnly and the mask becomes
// 0, so Clear has nothing to do. With no sky material the same flags clear everything, and unknown
// flags clear nothing.
uint32_t GetCameraClearMask(uint32_t clearFlags, bool skyboxDrawn, bool colorOnly)
{
    uint32_t mask = 0;
    switch (clearFlags)
    {
    case Camera::kClearSkybox:
        mask = skyboxDrawn && !GetGraphicsCaps().drawsAllClears ? kGfxClearDepth | kGfxClearStencil : kGfxClearAll;
        break;
    case Camera::kClearSolidColor:
        mask = kGfxClearAll;
        break;
    case Camera::kClearDepthOnly:
        mask = kGfxClearDepth | kGfxClearStencil;
        break;
    default:
        break;
    }
    if (colorOnly)
        mask &= kGfxClearColor;
    return mask;
}

void Clear(Camera& camera, bool colorOnly)
{
    const bool skybox = camera.GetClearFlags() == Camera::kClearSkybox && GetSkyboxMaterial(camera) != nullptr;
    // Transparent black is used when a sky will be drawn; it matters only where the mask still
    // includes colour.
    ColorRGBA color(0, 0, 0, 0);
    if (!skybox)
    {
        color = camera.GetBackgroundColor();
        if (GetActiveColorSpace() == 1)
            color = ColorRGBA(GammaToLinear(color.r), GammaToLinear(color.g), GammaToLinear(color.b), color.a);
    }
    const uint32_t mask = GetCameraClearMask(camera.GetClearFlags(), skybox, colorOnly);
    if (mask == 0)
        return;
    GfxDevice& device = CurrentGfxDevice();
    // The scissor confines the clear to the camera's rectangle: a camera covering the left half
    // must not wipe what another drew on the right. It is switched off afterwards, not put back to
    // an earlier rectangle.
    device.SetScissorRect(RoundRectToIntRect(camera.GetRenderRectangle()));
    GraphicsHelperClear(mask, color, 1.0f, 0, nullptr);
    device.DisableScissor();
}

void RenderSkybox(Camera& camera)
{
    if (camera.GetClearFlags() != Camera::kClearSkybox)
        return;
    Material* material = GetSkyboxMaterial(camera);
    if (material == nullptr)
        return;
    // The sky's two events run only when a sky is really drawn, and only with a pass context to
    // run them in.
    ShaderPassContext* passContext = GetDefaultPassContext();
    if (passContext != nullptr)
        RunCameraEventWithOwnQueue(camera, kCameraEventPreSkybox, *passContext);
    DrawSkybox(material, camera);
    if (passContext != nullptr)
        RunCameraEventWithOwnQueue(camera, kCameraEventPostSkybox, *passContext);
}

void SaveDeviceState(SavedDeviceState& state, ShaderPassContext& passContext)
{
    GfxDevice& device = CurrentGfxDevice();
    CameraRenderList& list = GetCameraRenderList();
    state.viewport = device.GetViewport();
    state.scissor = device.GetScissorRect();
    state.scissorEnabled = device.IsScissorEnabled();
    Camera* current = list.GetCurrentCamera();
    // Instance IDs are kept instead of pointers, because scripts running during the render may
    // destroy the camera or the active texture.
    state.currentCamera = current != nullptr ? current->GetInstanceID() : 0;
    state.stackState = GetCurrentCameraStackState();
    RenderTexture* active = RenderTexture::GetActive();
    state.activeTexture = active != nullptr ? active->GetInstanceID() : 0;
    state.sRGBWrite = device.GetSRGBWrite();
    state.world = device.GetWorldMatrix();
    state.view = device.GetViewMatrix();
    state.projection = device.GetProjectionMatrix();
    const ShaderPropertySheet& sheet = passContext.properties;
    for (int i = 0; i < 2; ++i)
    {
        SavedDeviceState::PassTexture& saved = state.depthTextures[i];
        const int offset = sheet.FindTextureValueOffset(GetDepthTextureNames()[i].texture);
        // A negative offset means the caller never set this texture; the entry is then marked so
        // that the restore skips it.
        saved.set = offset >= 0;
        if (!saved.set)
            continue;
        const ShaderPropertySheet::TexEnv& slot = *sheet.GetValueAt<ShaderPropertySheet::TexEnv>(offset);
        saved.textureID = slot.textureID;
        saved.dimension = slot.dimension;
        saved.auxiliary = slot.auxiliary;
        const int scaleOffset = sheet.FindVectorValueOffset(GetDepthTextureNames()[i].scaleOffset);
        // If the sheet holds no scale-offset, the entry keeps its default of 1, 1, 0, 0, and the
        // restore writes that.
        if (scaleOffset >= 0)
            std::memcpy(saved.scaleOffset, sheet.GetValueAt<float>(scaleOffset), sizeof(saved.scaleOffset));
    }
}

// The order matters: the camera's set-up comes first because it overwrites device state, then the
// saved values replace whatever it changed.
void RestoreDeviceState(const SavedDeviceState& state, ShaderPassContext& passContext)
{
    GfxDevice& device = CurrentGfxDevice();
    CameraRenderList& list = GetCameraRenderList();
    Object* object = state.currentCamera != 0 ? Object::IDToPointer(state.currentCamera) : nullptr;
    Camera* camera = object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
    list.SetCurrentCamera(camera);
    SetCurrentCameraStackState(state.stackState);
    // This brings back the built-in shader values of the caller's camera, such as its position and
    // Z-buffer factors, which are not part of the saved state.
    if (camera != nullptr)
        SetupRender(*camera, passContext, 0);
    // The target is bound before the viewport and scissor are set, so the saved rectangles have
    // the last word.
    RenderTexture::SetActive(FindRenderTexture(state.activeTexture), 0, -1, 0, 0);
    device.SetSRGBWrite(state.sRGBWrite);
    device.SetViewport(state.viewport);
    if (state.scissorEnabled)
        device.SetScissorRect(state.scissor);
    else
        device.DisableScissor();
    // SetupRender has just set the camera's own matrices; the caller may have been drawing with
    // different ones, so the saved ones replace them.
    device.SetProjectionMatrix(state.projection);
    device.SetViewMatrix(state.view);
    device.SetWorldMatrix(state.world);
    Camera::SetCameraClipPlanesOnDevice(device);
    ShaderPropertySheet& sheet = passContext.properties;
    for (int i = 0; i < 2; ++i)
    {
        const SavedDeviceState::PassTexture& saved = state.depthTextures[i];
        if (!saved.set)
            continue;
        const DepthTextureNames& names = GetDepthTextureNames()[i];
        const int offset = sheet.FindTextureValueOffset(names.texture);
        if (offset < 0)
            continue;
        ShaderPropertySheet::TexEnv& slot = *sheet.GetTexEnvAt(offset);
        slot.textureID = saved.textureID;
        slot.dimension = saved.dimension;
        slot.auxiliary = saved.auxiliary;
        sheet.SetVector(names.scaleOffset, saved.scaleOffset);
    }
}

// Requires finished culling results. Scripts can run at several points in here and change the
// camera, which is why its validity, enabled state and target are read again after them.
void RenderWithCullResults(Camera& camera, CullResults& results, ShaderPassContext& passContext,
                           const CameraMatrices*, int32_t flags, Camera::PerformRenderFunction* performRender,
                           CameraRenderCallback callback)
{
    if (!camera.IsValidForRendering() || !results.cullingDone)
        return;
    // Reached when a script calls Render on this same camera from one of its own notifications.
    if (camera.IsRendering())
    {
        LogReport(kLogModeWarning, camera.GetInstanceID(), "%s", kCameraAlreadyRenderingWarning);
        return;
    }
    GfxDevice& device = CurrentGfxDevice();
    // A frame opened here is still open on return. Render opens its own beforehand, so that it
    // knows whether to close it.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    camera.SetRendering(true);
    const bool notify = (flags & kCameraRenderNoNotifications) == 0;
    if (notify)
    {
        // Renderers that scripts make or destroy here join or leave the scene once the notifications
        // are over: the culling results and the casters' culling jobs index the scene as it was.
        SceneRendererList& scene = GetSceneRendererList();
        scene.SetIterating(true);
        const uint32_t hideFlags = camera.GetHideFlags();
        camera.SetHideFlags(hideFlags | kHideFlagDuringNotifications);
        // The target's ID is noted so that a script assigning another texture in "OnPreRender" is
        // noticed, and the new target is bound before the event sender runs.
        const int32_t target = camera.GetCurrentTargetTexture() != nullptr
                                   ? camera.GetCurrentTargetTexture()->GetInstanceID()
                                   : 0;
        SendToGameObject(camera, kOnPreRender);
        RenderTexture* after = camera.GetCurrentTargetTexture();
        if ((after != nullptr ? after->GetInstanceID() : 0) != target)
            ApplyViewport(camera);
        if (s_PreRenderSender != nullptr)
            s_PreRenderSender(camera);
        camera.SetHideFlags(hideFlags);
        scene.SetIterating(false);
    }
    if (!camera.IsValidForRendering())
    {
        LogReport(kLogModeWarning, camera.GetInstanceID(), "%s", kCameraInvalidAfterPreRenderWarning);
        camera.SetRendering(false);
        return;
    }
    // The lights' caster culling jobs still read the scene's bounds, which the update below rewrites.
    WaitForShadowCasterCulling(results);
    PreRenderUpdate();
    // Stacked cameras draw into the stack's shared target, so that choice overrides the camera's
    // own. Both must come before SetupRender, which derives the floating-point keyword and the
    // viewport from the current target.
    camera.SetCurrentTargetTexture(camera.GetTargetTexture());
    SharedRenderData* shared = results.GetOrCreateSharedRenderData();
    // Depth textures come with the depth-texture passes.
    CameraStackState* stack = GetCurrentCameraStackState();
    if (stack != nullptr)
        camera.SetCurrentTargetTexture(stack->GetCameraTarget());
    SetupRender(camera, passContext, flags);

    CameraRenderLoop& loop = camera.GetRenderLoop();
    if (camera.IsValidForRendering() && shared != nullptr)
    {
        CreateCameraLoopState(camera, *shared, loop);
        // An intermediate target starts without the picture already in the final one. The stack's
        // first camera needs that picture when its clear flags keep colour, so it is copied in; a
        // solid colour or sky clear would cover it anyway.
        if (stack != nullptr && stack->targetType != kCameraStackIntoTargetTexture &&
            stack->targetType != kCameraStackIntoBackBuffer && stack->firstCamera == &camera &&
            (camera.GetClearFlags() == Camera::kClearDepthOnly || camera.GetClearFlags() == Camera::kClearNothing))
            CopyTargetIntoIntermediate(camera, *stack);
        // The caller's function wins, then the one set on the camera, then the default.
        Camera::PerformRenderFunction* function =
            performRender != nullptr ? performRender : camera.GetPerformRenderFunction();
        if (function == nullptr)
            function = &Camera::DefaultPerformRenderFunction::Get();
        (*function)(&camera, GetRenderingPath(camera), &results);
        if (notify)
        {
            SendToGameObject(camera, kOnPostRender);
            if (s_PostRenderSender != nullptr)
                s_PostRenderSender(camera);
        }
        // Resets the backface mode, so a change made during the loop does not carry over into
        // later draws.
        device.SetUserBackfaceMode(false);
        // Shaders whose variants failed in this camera's draws are settled before the next camera draws.
        Shader::ProcessPendingShaderChanges();
    }

    const bool standalone = (flags & kCameraRenderStandalone) != 0;
    if (standalone || camera.GetEnabled())
    {
        // A replacement-shader render skips halos, flares, the callback and the "OnRenderObject"
        // calls.
        if (results.replacementShader == nullptr)
        {
            RunCameraEventWithOwnQueue(camera, kCameraEventPreHalosAndFlares, passContext);
            RenderHalos(&GetHaloRegistry(), results, passContext, camera.GetWorldToCameraMatrix());
            if (HasEnabledFlareLayer(camera))
                RenderFlares(camera.GetWorldToCameraMatrix(), passContext);
            if (callback != nullptr)
                callback();
            RunCameraEventWithOwnQueue(camera, kCameraEventPostHalosAndFlares, passContext);
            InvokeOnRenderObject(GetCameraRenderList());
        }
        SetStereoPassMode(camera);
        if (loop.context != nullptr)
        {
            RenderImageFilterStage(loop, false);
            // The image filters bind targets of their own, so the camera's target, viewport and
            // matrices are applied again for what follows.
            SetupRender(camera, passContext, kCameraRenderSetViewport);
        }
    }
    camera.SetCurrentTargetTexture(camera.GetTargetTexture());
    // Cleared before the GUI layer and the last event, which therefore run with the camera no
    // longer marked as rendering.
    camera.SetRendering(false);
    // A listed camera that was disabled while it rendered draws no GUI layer and runs no last event.
    if (standalone || camera.GetEnabled())
    {
        if (notify)
            RenderCameraGUILayer(camera, passContext);
        RunCameraEventWithOwnQueue(camera, kCameraEventPostEverything, passContext);
    }
    // Clean-up comes after the last camera event, whose command buffers may still use temporaries
    // kept from earlier events.
    CleanupAfterRender(camera, results);
}

void RenderWithPipeline(Camera& camera, ShaderPassContext& passContext)
{
    if (!camera.IsValidForRendering())
        return;
    if (camera.IsRendering())
    {
        LogReport(kLogModeWarning, camera.GetInstanceID(), "%s", kCameraAlreadyRenderingWarning);
        return;
    }
    GfxDevice& device = CurrentGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // The flag is held while the pipeline runs, so a nested render of this camera stops at the
    // check above.
    camera.SetRendering(true);
    PreRenderUpdate();
    Camera* cameras[1] = {&camera};
    RenderCamerasWithPipeline(cameras, 1, nullptr, nullptr);
    camera.SetCurrentTargetTexture(camera.GetTargetTexture());
    camera.SetRendering(false);
    RenderCameraGUILayer(camera, passContext);
    RunCameraEventWithOwnQueue(camera, kCameraEventPostEverything, passContext);
}

void Render(Camera& camera, int32_t flags, Shader* replacementShader, const core::string& replacementTag,
            Camera::PerformRenderFunction* performRender)
{
    PreRenderUpdate();
    ShaderPassContext& passContext = *GetDefaultPassContext();
    SavedDeviceState saved;
    // State is saved and later restored when the flag is absent; with the flag set, both steps are
    // skipped.
    const bool keepState = (flags & kCameraRenderKeepDeviceState) == 0;
    if (keepState)
        SaveDeviceState(saved, passContext);
    {
        CameraRenderScope scope(camera);
        // An aspect that was not set explicitly is worked out again before culling, which depends
        // on the projection.
        if (camera.IsAspectImplicit())
            camera.ResetAspect();
        GfxDevice& device = CurrentGfxDevice();
        // A script may ask for a render in the middle of a frame. That frame belongs to the
        // caller, so the normal path ends only a frame that was begun here.
        const bool beganFrame = !device.IsInsideFrame();
        if (beganFrame)
            device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
        UpdateCameraVelocity(camera);
        // The replacement shader, its tag and the perform-render function take part only in the
        // other branch; the pipeline receives just the camera and the pass context.
        if (IsScriptableRenderPipelineActive())
            RenderWithPipeline(camera, passContext);
        else
        {
            CullResults results;
            CullWithReplacement(camera, replacementShader, replacementTag, results);
            // Standalone is what lets a disabled camera through the enabled checks later on.
            // Example: flags of 0 with a replacement shader arrive as 65, that is 1 for standalone
            // plus 64 for no notifications, which also suppresses the GUI layer.
            flags |= kCameraRenderStandalone;
            if (replacementShader != nullptr)
                flags |= kCameraRenderNoNotifications;
            RenderWithCullResults(camera, results, passContext, nullptr, flags, performRender, nullptr);
            // Intermediate renderers last for one render; left in the list, they would be drawn
            // again by the camera's next one.
            ClearIntermediateRendererList(camera.GetIntermediateRenderers());
        }
        if (beganFrame)
            device.EndFrame();
        if (keepState)
            RestoreDeviceState(saved, passContext);
    }
}
