#pragma once

#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Material;
struct CulledLight;
struct DeferredLightPlan;
struct ShaderPassContext;

// The steps of adding one light into a light buffer that the deferred and the pre-pass lighting share.

// The light's keywords, texture matrix and cookie (the spot cookie when it has none), and its position,
// direction, colour and quad flag on the pass context.
void SetDeferredLightValues(const CulledLight& light, Material& material, bool asQuad,
                            ShaderPassContext& passContext);
// Marks in stencil where the scene lies inside the light's volume.
void MarkDeferredLightVolume(GfxDevice& device, const Camera& camera, const CulledLight& light,
                             const DeferredLightPlan& plan, ShaderPassContext& passContext);
// One of the plan's passes with the material's pass, its fades, stencil, depth and culling.
void DrawDeferredLightPass(GfxDevice& device, const Camera& camera, const CulledLight& light,
                           const DeferredLightPlan& plan, int32_t lightingMode, int pass,
                           const Vector4f& shadowData, Material& material, int materialPass,
                           ShaderPassContext& passContext);
