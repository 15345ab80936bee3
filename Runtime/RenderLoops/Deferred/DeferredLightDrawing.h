#pragma once

#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class Camera;
class CameraLoopState;
class GfxDevice;
class Material;
class RenderTexture;
struct CulledLight;
struct DeferredLightEntry;
struct DeferredLightPlan;
struct DeviceStencilState;
struct ShaderPassContext;
struct ShadowQualityValues;

// The steps of adding one light into a light buffer that the deferred and the pre-pass lighting share.

// The light's keywords, texture matrix and cookie (the spot cookie when it has none), and its position,
// direction, colour and quad flag on the pass context.
void SetDeferredLightValues(const CulledLight& light, Material& material, bool asQuad,
                            ShaderPassContext& passContext);
// Stencil off, as the light passes leave it between lights.
const DeviceStencilState* CreateLightPassDisabledStencil(GfxDevice& device);
// A quad's screen projection (the caller saves the matrices), then, when the plan asks, the stencil marks
// of where the scene lies inside the light's volume.
void PrepareDeferredLightShape(GfxDevice& device, const Camera& camera, const CulledLight& light,
                               const DeferredLightPlan& plan, ShaderPassContext& passContext);
// One of the plan's passes with the material's pass, its fades, stencil, depth and culling.
void DrawDeferredLightPass(GfxDevice& device, const Camera& camera, const CulledLight& light,
                           const DeferredLightPlan& plan, int32_t lightingMode, int pass,
                           const Vector4f& shadowData, Material& material, int materialPass,
                           ShaderPassContext& passContext);
// The light's shadow for its passes: the camera's kept texture, or its map rendered now (a directional
// one resolved into screen space). Returns the texture to give back after the light, if not kept;
// textureUsed tells whether the passes read a shadow texture.
RenderTexture* SetDeferredLightShadow(CameraLoopState& context, bool forwardReceivers,
                                      const DeferredLightEntry& entry, const ShadowQualityValues& quality,
                                      const DeviceStencilState* disabled, ShaderPassContext& passContext,
                                      bool& textureUsed);
