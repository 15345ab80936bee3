/*
 * Draws one culled camera from its opaque objects through to its transparent ones. The default
 * function makes sure a loop state exists and passes it to RenderCameraLoops, which fills the
 * state, builds the object lists and then runs opaque drawing, skybox, motion vectors,
 * after-opaque filters and transparent drawing in that order. The steps share the CameraLoopState
 * and the device's current matrices and target, which is why the camera matrices are set again
 * between them. Both deferred paths go through a helper that sends what they could not draw to the
 * forward loop.
 */
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Camera/ImageFilters.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Deferred/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/Loops/MotionVectorRenderLoop.h"
#include "Runtime/RenderLoops/Loops/RenderObjectLists.h"
#include "Runtime/RenderLoops/PrePass/LightPrePassLoop.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

namespace
{
// Copies into the state what TransparencyDistance reads, so it has to run before the object lists
// are built; otherwise they would be sorted with stale matrices or a stale mode.
void PrepareSortingValues(CameraLoopState& state, Camera& camera, const CullResults& cullResults,
                          bool callerForbidsCallbackNodes)
{
    const CameraMatrices matrices = camera.GetMatrices();
    state.worldToCamera = matrices.worldToCamera;
    state.cameraPosition = matrices.position;
    state.cameraRect = camera.GetRenderRectangle();
    if (camera.GetUseDefaultSortSettings())
    {
        state.transparencySortMode = GetTransparencySortDefaults().mode;
        state.transparencySortAxis = GetTransparencySortDefaults().axis;
    }
    else
    {
        state.transparencySortMode = camera.GetTransparencySortMode();
        state.transparencySortAxis = camera.GetTransparencySortAxis();
    }
    // Mode 0, whether from the defaults or the camera, means the projection decides. Resolving it
    // here spares later code from handling a fourth case.
    if (state.transparencySortMode == 0)
        state.transparencySortMode =
            camera.GetOrthographic() ? CameraLoopState::kSortOrthographic : CameraLoopState::kSortPerspective;
    state.callerForbidsCallbackNodes = callerForbidsCallbackNodes;
    state.hasReplacementShader = cullResults.replacementShader != nullptr;
}

// The fog keywords and values, put aside while the objects the deferred loop hands back are drawn.
struct SuspendedFog
{
    bool keywords[3] = {false, false, false};
    BuiltinVector params{0, 0, 0, 0};
    // Stays -1 until the parameter is found, so restoring a default-constructed value changes
    // nothing.
    int paramsIndex = -1;
};

const int kFogKeywords[3] = {16, 17, 18};

// Reads each keyword before disabling it, because the returned copy is the sole record of what was
// on. The caller must hand that copy to RestoreFog once the forward objects are drawn.
SuspendedFog SuspendFog(GfxDevice& device, ShaderPassContext& passContext)
{
    SuspendedFog fog;
    for (int i = 0; i < 3; ++i)
    {
        fog.keywords[i] = passContext.keywords.IsEnabled(kFogKeywords[i]);
        passContext.keywords.Disable(kFogKeywords[i]);
    }
    if (FindBuiltinVectorParam("plimo_FogParams", &fog.paramsIndex) && fog.paramsIndex >= 0)
    {
        fog.params = device.GetBuiltinVector(fog.paramsIndex);
        device.SetBuiltinVector(fog.paramsIndex, BuiltinVector{0, 0, 0, 0});
    }
    return fog;
}

void RestoreFog(GfxDevice& device, ShaderPassContext& passContext, const SuspendedFog& fog)
{
    // Enables just the keywords that were on before: if the saved flags are false, true, false,
    // the middle one alone comes back.
    for (int i = 0; i < 3; ++i)
        if (fog.keywords[i])
            passContext.keywords.Enable(kFogKeywords[i]);
    if (fog.paramsIndex >= 0)
        device.SetBuiltinVector(fog.paramsIndex, fog.params);
}

// Deferred shading or the light pre-pass, then what they hand back through the forward loop; only
// deferred shading draws those without fog.
void RenderDeferredOpaque(CameraLoopState& state, CullResults& cullResults, int32_t renderingPath)
{
    dynamic_array<RenderListEntry> forwardObjects(kMemTempJobAlloc);
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    int32_t depthCopied = 0;
    if (renderingPath == Camera::kRenderingPathDeferred)
        RenderDeferredShading(state, state.opaqueObjects, forwardObjects, cullResults, depth, depthNormals,
                              depthCopied);
    else
        RenderLightPrePass(state, state.opaqueObjects, forwardObjects, cullResults, depth, depthNormals, depthCopied);
    ShaderPassContext* passContext = GetDefaultPassContext();
    // Without leftovers or a default pass context the forward loop is skipped, and the fog is then
    // left untouched.
    if (!forwardObjects.empty() && passContext != nullptr)
    {
        GfxDevice& device = CurrentGfxDevice();
        SuspendedFog fog;
        if (renderingPath == Camera::kRenderingPathDeferred)
            fog = SuspendFog(device, *passContext);
        // Passes the forward path rather than the path of the camera, since these are the objects
        // the deferred loop declined.
        RenderForwardLoop(state, forwardObjects, cullResults, Camera::kRenderingPathForward, true, false, false, 0);
        // Runs for the light pre-pass too, where fog was not suspended; the default-constructed
        // value makes it a no-op there.
        RestoreFog(device, *passContext, fog);
    }
    // No late objects are drawn into them yet: they go back to the pool with the frame.
    ReleaseTemporaryTexture(depth);
    ReleaseTemporaryTexture(depthNormals);
}

// The projection first: setting the view is what recomputes the device's view-projection.
void SetCameraMatrices(GfxDevice& device, const Camera& camera, const CameraLoopState& state)
{
    // The view comes from the state, not the camera, so PrepareSortingValues must have filled
    // worldToCamera first.
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(state.worldToCamera);
}
} // namespace

// Expects the loop's state to exist already and returns without drawing if it or its camera is
// missing. The caller keeps ownership of the state, the cull results and the shadow map cache,
// whose pointer is stored in the state.
void RenderCameraLoops(CameraRenderLoop& loop, int32_t renderingPath, CullResults& cullResults,
                       CameraShadowMapCache* shadowMapCache, bool callerForbidsCallbackNodes)
{
    CameraLoopState* state = GetCameraLoopState(loop);
    if (state == nullptr || state->camera == nullptr)
        return;
    Camera& camera = *state->camera;
    if (cullResults.shadowCullInput != nullptr)
    {
        state->shadowCull = *cullResults.shadowCullInput;
        state->hasShadowCull = true;
    }
    state->shadowMapCache = shadowMapCache;
    GfxDevice& device = CurrentGfxDevice();
    // Remembered here and put back as the last step, so a pass that changes wireframe does not
    // affect what is drawn after this camera.
    const bool wireframe = device.GetWireframe();
    PrepareSortingValues(*state, camera, cullResults, callerForbidsCallbackNodes);
    BuildRenderObjectLists(*state, cullResults);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);

    // What camera rendering's set-up does before the loops, so the opaque loop draws with the camera.
    if (state->sharedRenderData != nullptr && GetDefaultPassContext() != nullptr)
        RenderDepthTextures(camera, cullResults, *state->sharedRenderData, renderingPath, *GetDefaultPassContext());
    // Set after the depth textures, so the opaque loop starts from the camera's matrices whatever
    // those passes left on the device.
    SetCameraMatrices(device, camera, *state);
    // The vertex-lit path shares the forward loop; the deferred paths hand back what they cannot draw.
    if (renderingPath == Camera::kRenderingPathDeferred || renderingPath == Camera::kRenderingPathLegacyDeferred)
        RenderDeferredOpaque(*state, cullResults, renderingPath);
    else
        RenderForwardLoop(*state, state->opaqueObjects, cullResults, renderingPath, true, false, true, 0);
    // Drawn after the opaque objects and before the transparent ones, so transparent surfaces
    // blend over the sky.
    RenderSkybox(camera);
    RenderMotionVectors(*state);
    RenderImageFilterStage(loop, true);
    // The filter stage may change the target and sets the camera up again, so the matrices are put
    // back before the transparent objects are drawn.
    SetCameraMatrices(device, camera, *state);
    RenderForwardLoop(*state, state->transparentObjects, cullResults, renderingPath, false, false, false, 0);
    // The forward path reports no depth textures: no late objects are added to them.
    SetCameraMatrices(device, camera, *state);
    device.SetWireframe(wireframe);
}

void Camera::DefaultPerformRenderFunction::operator()(Camera* camera, int32_t renderingPath,
                                                      CameraCullingOutput* output)
{
    if (camera == nullptr || output == nullptr)
        return;
    // An unchecked downcast: the output passed in must really be a CullResults.
    CullResults* cullResults = static_cast<CullResults*>(output);
    CameraRenderLoop& loop = camera->GetRenderLoop();
    // Remembers who made the state. One that was already there belongs to the caller and must
    // survive this call, so it is released below only if it was created here.
    const bool ownState = loop.context == nullptr;
    if (ownState)
        CreateCameraLoopState(*camera, *cullResults->GetOrCreateSharedRenderData(), loop);
    RenderCameraLoops(loop, renderingPath, *cullResults, &camera->GetShadowMapCache(), false);
    if (ownState)
        ReleaseCameraLoopState(loop);
}

void RenderImageFilterStage(CameraRenderLoop& loop, bool opaque)
{
    CameraLoopState* state = GetCameraLoopState(loop);
    ShaderPassContext* passContext = GetDefaultPassContext();
    if (state == nullptr || state->camera == nullptr || passContext == nullptr)
        return;
    Camera& camera = *state->camera;
    // Stays local and is filled with no nodes here; both camera events get this same queue.
    RenderNodeQueue queue;
    InvokeCameraEvent(camera, opaque ? kCameraEventPreOpaqueImageFilters : kCameraEventPreImageFilters, *passContext,
                      queue);
    RenderTexture* target = opaque ? RenderImageFiltersAfterOpaque(loop) : RenderImageFiltersFinal(loop);
    InvokeCameraEvent(camera, opaque ? kCameraEventPostOpaqueImageFilters : kCameraEventPostImageFilters,
                      *passContext, queue);
    // The new target has to be in place before SetupRender, which sets the viewport for the
    // camera's current target. The post-filter event above still runs with the previous one.
    state->camera->SetCurrentTargetTexture(target);
    SetupRender(*state->camera, *passContext, kCameraRenderSetViewport);
}

Camera::DefaultPerformRenderFunction& Camera::DefaultPerformRenderFunction::Get()
{
    // Built on the first call and shared by later callers, who get a reference and must not delete
    // it.
    static DefaultPerformRenderFunction function;
    return function;
}
