#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"
#include "Runtime/RenderLoops/Camera/ImageFilters.h"
#include "Runtime/RenderLoops/CommandBuffers/CommandBufferExecution.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Culling/SharedRenderData.h"
#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"
#include "Runtime/RenderLoops/Loops/CameraLoopState.h"
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/Loops/MotionVectorRenderLoop.h"
#include "Runtime/RenderLoops/Loops/RenderObjectLists.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"

namespace
{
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
    if (state.transparencySortMode == 0)
        state.transparencySortMode =
            camera.GetOrthographic() ? CameraLoopState::kSortOrthographic : CameraLoopState::kSortPerspective;
    state.callerForbidsCallbackNodes = callerForbidsCallbackNodes;
    state.hasReplacementShader = cullResults.replacementShader != nullptr;
}

// The projection first: setting the view is what recomputes the device's view-projection.
void SetCameraMatrices(GfxDevice& device, const Camera& camera, const CameraLoopState& state)
{
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(state.worldToCamera);
}
} // namespace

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
    const bool wireframe = device.GetWireframe();
    PrepareSortingValues(*state, camera, cullResults, callerForbidsCallbackNodes);
    BuildRenderObjectLists(*state, cullResults);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);

    // What camera rendering's set-up does before the loops, so the opaque loop draws with the camera.
    if (state->sharedRenderData != nullptr && GetDefaultPassContext() != nullptr)
        RenderDepthTextures(camera, cullResults, *state->sharedRenderData, renderingPath, *GetDefaultPassContext());
    SetCameraMatrices(device, camera, *state);
    // Both deferred paths fall back to forward until their loops exist (see GetRenderingPath); the
    // vertex-lit path shares the forward loop.
    RenderForwardLoop(*state, state->opaqueObjects, cullResults, renderingPath, true, false, true, 0);
    RenderSkybox(camera);
    RenderMotionVectors(*state);
    RenderImageFilterStage(loop, true);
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
    CullResults* cullResults = static_cast<CullResults*>(output);
    CameraRenderLoop& loop = camera->GetRenderLoop();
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
    RenderNodeQueue queue;
    InvokeCameraEvent(camera, opaque ? kCameraEventPreOpaqueImageFilters : kCameraEventPreImageFilters, *passContext,
                      queue);
    RenderTexture* target = opaque ? RenderImageFiltersAfterOpaque(loop) : RenderImageFiltersFinal(loop);
    InvokeCameraEvent(camera, opaque ? kCameraEventPostOpaqueImageFilters : kCameraEventPostImageFilters,
                      *passContext, queue);
    state->camera->SetCurrentTargetTexture(target);
    SetupRender(*state->camera, *passContext, kCameraRenderSetViewport);
}

Camera::DefaultPerformRenderFunction& Camera::DefaultPerformRenderFunction::Get()
{
    static DefaultPerformRenderFunction function;
    return function;
}
