#pragma once

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class Material;
class Shader;
struct CullResults;
struct ShaderPassContext;

// Flag bits of a camera render.
enum CameraRenderFlags : int32_t
{
    // Renders even when the camera is disabled (a render a script asked for).
    kCameraRenderStandalone = 1 << 0,
    // Binds the camera's target and sets its viewport during the set-up.
    kCameraRenderSetViewport = 1 << 2,
    // Leaves the caller's device state as the render leaves it.
    kCameraRenderKeepDeviceState = 1 << 4,
    // No script notifications (a replacement-shader render).
    kCameraRenderNoNotifications = 1 << 6,
};

typedef void (*CameraRenderCallback)();

// The managed camera events around each render; scripting sits above the render loops and installs them.
typedef void (*CameraRenderEventSender)(Camera& camera);
void SetCameraRenderEventSenders(CameraRenderEventSender preRender, CameraRenderEventSender postRender);

// A render a script asks for: culled and drawn at once, even when the camera is disabled, and the
// caller's device state (viewport, scissor, target, matrices, current camera) is kept unless asked not to.
void Render(Camera& camera, int32_t flags, Shader* replacementShader, const core::string& replacementTag,
            Camera::PerformRenderFunction* performRender = nullptr);
// Hands the one camera to the scriptable render pipeline, then runs its last camera event.
void RenderWithPipeline(Camera& camera, ShaderPassContext& passContext);
// Draws a culled camera: "OnPreRender", set-up, clear and loops through the perform-render function,
// "OnPostRender", the render-object behaviours, the final image filters and the clean-up. A camera that
// is rendering already, or made invalid by its "OnPreRender", is reported and draws nothing.
void RenderWithCullResults(Camera& camera, CullResults& results, ShaderPassContext& passContext,
                           const CameraMatrices* matrices, int32_t flags,
                           Camera::PerformRenderFunction* performRender, CameraRenderCallback callback);
// The camera's matrices applied to the device with its built-in shader values.
void SetupRender(Camera& camera, ShaderPassContext& passContext, int32_t flags);
void ApplyRenderSetup(Camera& camera, ShaderPassContext& passContext, const CameraMatrices& matrices,
                      int32_t flags);
// Binds the camera's targets and sets its viewport within them.
void ApplyViewport(Camera& camera);
// Makes the camera current (stack state unchanged) and applies its set-up for code that draws with it.
void SetupRenderForExternalUse(Camera& camera, ShaderPassContext& passContext);
// Clears the camera's part of its target per its clear flags.
void Clear(Camera& camera, bool colorOnly);
// Device clear mask (kGfxClear*) of the clear flags, with or without a skybox to draw.
uint32_t GetCameraClearMask(uint32_t clearFlags, bool skyboxDrawn, bool colorOnly);
// With the skybox clear and a skybox material, draws the sky around the camera.
void RenderSkybox(Camera& camera);
Material* GetSkyboxMaterial(const Camera& camera);

// The camera's velocity from its move since the last render, by the frame's delta time.
void UpdateCameraVelocity(Camera& camera);
// The shadow textures the camera kept for its render go back to the pool.
void ReleaseCameraShadowMapCache(Camera& camera);

// What a render a script asks for keeps of its caller.
struct SavedDeviceState
{
    RectInt viewport;
    RectInt scissor;
    int32_t currentCamera;
    struct CameraStackState* stackState;
    int32_t activeTexture;
    bool sRGBWrite;
    bool scissorEnabled;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
    // The caller's "_CameraDepthTexture" and "_CameraDepthNormalsTexture" with their scale-offset; a
    // property the caller had not set is left as the render leaves it.
    struct PassTexture
    {
        bool set = false;
        int32_t textureID = 0;
        int32_t dimension = 0;
        int32_t auxiliary = 0;
        float scaleOffset[4] = {1, 1, 0, 0};
    };
    PassTexture depthTextures[2];
};
void SaveDeviceState(SavedDeviceState& state, ShaderPassContext& passContext);
void RestoreDeviceState(const SavedDeviceState& state, ShaderPassContext& passContext);

// The warnings a render reports.
extern const char* const kCameraAlreadyRenderingWarning;
extern const char* const kCameraInvalidAfterPreRenderWarning;
