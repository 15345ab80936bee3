#pragma once

#include "Runtime/Cameras/Camera/Camera.h"

#include <cstdint>

struct CameraShadowMapCache;
struct CullResults;

// The render loops' way of drawing a culled camera: its visible nodes become the opaque and transparent
// lists, the opaque list is drawn by the chosen path's loop and the transparent list forward after it.
class Camera::DefaultPerformRenderFunction : public Camera::PerformRenderFunction
{
public:
    // Does nothing for a null camera or null results. Camera rendering creates the loop state before and
    // releases it after; a call without one makes and releases its own.
    void operator()(Camera* camera, int32_t renderingPath, CameraCullingOutput* cullResults) override;

    static DefaultPerformRenderFunction& Get();
};

// The body of the default function on a render loop whose state is stored.
void RenderCameraLoops(CameraRenderLoop& loop, int32_t renderingPath, CullResults& cullResults,
                       CameraShadowMapCache* shadowMapCache, bool callerForbidsCallbackNodes);

// The after-opaque (opaque) or the final image filters of the camera being rendered; what they return
// becomes the camera's current target, and the camera is set up on it again.
void RenderImageFilterStage(CameraRenderLoop& loop, bool opaque);
