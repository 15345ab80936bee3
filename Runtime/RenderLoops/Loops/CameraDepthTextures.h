#pragma once

#include <cstdint>

class Camera;
class SharedRenderData;
struct CullResults;
struct ShaderPassContext;

// Depth texture mode bits of a camera.
enum : uint32_t
{
    kCameraDepthTextureBit = 1,
    kCameraDepthNormalsTextureBit = 2,
};

// Which textures a camera renders before its loops: its own mode, plus depth for a forward camera whose
// main light's shadow is collected in screen space; deferred paths take theirs from the G-buffer.
uint32_t RequestedDepthTextures(const Camera& camera, const CullResults& results, int32_t renderingPath);
// Renders them ("Camera DepthTexture" with the depth pass, "Camera DepthNormalsTexture" with the graphics
// settings' depth-normals shader replacing by "RenderType") and publishes them to shaders; they go back to
// the pool at the end of the camera render.
void RenderDepthTextures(Camera& camera, const CullResults& results, SharedRenderData& data,
                         int32_t renderingPath, ShaderPassContext& passContext);
// Both textures back to the temporary pool, the camera's fields cleared.
void ReleaseDepthTextures(Camera& camera);
