#pragma once

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"

#include <cstdint>

class Camera;
class GfxDevice;
struct CulledLight;
struct LightLayerStencilMap;
struct ShaderPassContext;

// Stencil bits the G-buffer writes and the light passes test.
enum DeferredStencilBits : uint8_t
{
    kDeferredStencilGBuffer = 0x80,
    kDeferredStencilNoBakedLighting = 0x40,
    kDeferredStencilBeyondShadowDistance = 0x20,
    kDeferredStencilVolumeMark = 0x10,
};

enum DeferredLightShape : uint8_t
{
    kDeferredLightQuad,
    kDeferredLightCoarseSphere,
    kDeferredLightFineSphere,
    kDeferredLightPyramid,
};

// How one light is added into the light buffer: its shape, whether the volume's pixels are marked in
// stencil first, and its passes (two for lighting mode 2: with and without baked lighting).
struct DeferredLightPlan
{
    DeferredLightShape shape = kDeferredLightQuad;
    bool asQuad = true;
    bool stencilMarking = false;
    // The camera sits inside the volume: its back faces are drawn where the scene lies in front.
    bool insideVolume = false;
    uint8_t layerBits = 0;
    int32_t passCount = 1;
    uint8_t referenceBase[2] = {0, 0};
};

DeferredLightPlan PlanDeferredLight(const CulledLight& light, int32_t lightingMode,
                                    const LightLayerStencilMap& layers);

// The stencil test of the light's passes and its reference value.
GfxStencilState DeferredLightStencil(const DeferredLightPlan& plan, int32_t lightingMode, int pass,
                                     int32_t& reference);
// Marks bit 4 where the scene lies inside the volume (both faces drawn, depth-fail inverts).
GfxStencilState DeferredStencilMarkState(uint8_t layerBits, int32_t& reference);
GfxDepthState DeferredLightDepth(const DeferredLightPlan& plan);
GfxRasterState DeferredLightRaster(const DeferredLightPlan& plan);

// "plimo_LightmapFade" and "_LightShadowData" of one pass: only the first pass carries the shadow fade
// terms, only the later one the lightmap fade terms.
struct DeferredLightFades
{
    Vector4f lightmapFade;
    Vector4f lightShadowData;
};
DeferredLightFades DeferredLightPassFades(const Vector4f& shadowData, float shadowStrength,
                                          int32_t lightingMode, int pass);

// Where a light's shadow comes from in the light pass and what becomes of its texture.
struct DeferredShadowPlan
{
    bool used = false;
    // Hard (1) when the quality level allows hard shadows only.
    int32_t shadowType = 0;
    bool fromCache = false;
    // A directional map is resolved into screen space, unless it is the kept (already resolved) one.
    bool collect = false;
    // Kept for the forward loop's receivers (and the other eye); otherwise given back after the light.
    bool keepInCache = false;
};
DeferredShadowPlan PlanDeferredLightShadow(int32_t qualityShadows, bool hasJob, bool hasCached, int32_t lightType,
                                           int32_t shadowType, bool forwardReceivers, bool useCascades,
                                           bool stereo);
// A screen quad over the viewport rectangle (x, y, width, height) at the depth; each corner carries the
// world point behind it as its normal. The caller sets the unit orthographic projection.
void DrawDeferredScreenRect(GfxDevice& device, const Camera& camera, int channels, const float* rect, float depth);
// Applies the stencil-writing pass with the marking state of the layer bits; the channels to draw the
// volume with, -1 when the marking shader is missing.
int BeginDeferredStencilMarkPass(uint8_t layerBits, ShaderPassContext& passContext);
