/*
 * Turns one light's culling results and the lighting mode into plain values that say how to draw
 * it, without touching the device or keeping state. PlanDeferredLight comes first, and its plan
 * feeds the stencil, depth and raster functions, whose choices fit together only when they get the
 * same plan. A marked light is drawn twice: with the mark state to set a stencil bit, then with
 * the light state that tests the bit and zeroes it. The shadow plan and the fades are worked out
 * separately.
 */
#include "Runtime/RenderLoops/Deferred/DeferredLightPlan.h"

#include "Runtime/RenderLoops/Deferred/LightLayerStencilMap.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"

namespace
{
enum : uint8_t
{
    kCompareLessEqual = 4,
    kCompareEqual = 3,
    kCompareGreater = 5,
    kCompareNotEqual = 6,
    kCompareAlways = 8,
    kOpKeep = 0,
    kOpZero = 1,
    kOpInvert = 5,
};

GfxStencilFaceState Face(uint8_t func, uint8_t op)
{
    return GfxStencilFaceState{func, op, op, op};
}
} // namespace

DeferredLightPlan PlanDeferredLight(const CulledLight& light, int32_t lightingMode,
                                    const LightLayerStencilMap& layers)
{
    DeferredLightPlan plan;
    const bool local = light.type == CulledLight::kSpot || light.type == CulledLight::kPoint;
    const bool nearPlane = light.crossesNearPlane != 0;
    const bool farPlane = light.crossesFarPlane != 0;
    // A volume cut by both clip planes has neither face set complete, so it falls back to a quad,
    // as does a light that is neither spot nor point.
    plan.asQuad = (nearPlane && farPlane) || light.type == CulledLight::kDirectional || !local;
    // A point light taller than a quarter of the viewport gets the finer sphere; a height of
    // exactly 0.25 still gets the coarse one.
    if (!plan.asQuad)
    {
        if (light.type == CulledLight::kSpot)
            plan.shape = kDeferredLightPyramid;
        else
            plan.shape = light.screenRect[3] > 0.25f ? kDeferredLightFineSphere : kDeferredLightCoarseSphere;
    }
    // Counting faces needs both of them unclipped. Marking also implies mode 0 and so a single
    // pass, which matters because that pass erases the marks.
    plan.stencilMarking = !nearPlane && !farPlane && lightingMode == 0 && local;
    plan.insideVolume = nearPlane && !farPlane && local;
    plan.layerBits = ExcludedLayerBits(layers, light.cullingMask);
    if (lightingMode == 2)
    {
        plan.passCount = 2;
        plan.referenceBase[0] = kDeferredStencilNoBakedLighting;
        plan.referenceBase[1] = 0;
    }
    else
        plan.referenceBase[0] = lightingMode == 1 ? kDeferredStencilNoBakedLighting : 0;
    return plan;
}

GfxStencilState DeferredLightStencil(const DeferredLightPlan& plan, int32_t lightingMode, int pass,
                                     int32_t& reference)
{
    GfxStencilState state{};
    state.enabled = 1;
    // The layer bits are tested but stay zero in the reference, so a pixel carrying an excluded
    // layer's bit fails.
    state.readMask = uint8_t((lightingMode == 1 ? 0xC0 : 0x80) | plan.layerBits);
    state.writeMask = 0xFF;
    state.front = state.back = Face(kCompareEqual, kOpKeep);
    reference = plan.referenceBase[pass] + kDeferredStencilGBuffer;
    // With marking the reference becomes 0x90. All three operations zero the mark and only that
    // bit is writable, so the next light starts clean.
    if (plan.stencilMarking)
    {
        state.readMask |= kDeferredStencilVolumeMark;
        reference |= kDeferredStencilVolumeMark;
        state.writeMask = kDeferredStencilVolumeMark;
        state.front = state.back = Face(kCompareEqual, kOpZero);
    }
    return state;
}

GfxStencilState DeferredStencilMarkState(uint8_t layerBits, int32_t& reference)
{
    GfxStencilState state{};
    state.enabled = 1;
    state.readMask = 0xFF;
    state.writeMask = kDeferredStencilVolumeMark;
    // Scene in front of the volume fails both faces and inverts twice, back to 0; scene behind
    // fails none; scene inside fails only the back face and keeps the mark.
    const GfxStencilFaceState face{layerBits != 0 ? kCompareNotEqual : kCompareAlways, kOpKeep, kOpKeep,
                                   kOpInvert};
    state.front = state.back = face;
    reference = layerBits | kDeferredStencilGBuffer | kDeferredStencilNoBakedLighting;
    return state;
}

GfxDepthState DeferredLightDepth(const DeferredLightPlan& plan)
{
    return GfxDepthState{0, plan.insideVolume ? kCompareGreater : kCompareLessEqual};
}

GfxRasterState DeferredLightRaster(const DeferredLightPlan& plan)
{
    GfxRasterState raster{};
    raster.cullMode = plan.insideVolume ? 1 : 2;
    return raster;
}

DeferredLightFades DeferredLightPassFades(const Vector4f& v, float shadowStrength, int32_t lightingMode, int pass)
{
    const bool first = lightingMode == 0 || pass == 0;
    DeferredLightFades fades;
    // In mode 2 with strength 0.8, pass 0 gives a lightmap fade of (x, y, 0, 0) and shadow data of
    // (0.2, y, z, w); pass 1 swaps the z and w terms over.
    fades.lightmapFade = Vector4f(v.x, v.y, first ? 0.0f : v.z, first ? 0.0f : v.w);
    fades.lightShadowData = Vector4f(1.0f - shadowStrength, v.y, first ? v.z : 0.0f, first ? v.w : 0.0f);
    return fades;
}

DeferredShadowPlan PlanDeferredLightShadow(int32_t qualityShadows, bool hasJob, bool hasCached, int32_t lightType,
                                           int32_t shadowType, bool forwardReceivers, bool useCascades,
                                           bool stereo)
{
    DeferredShadowPlan plan;
    plan.used = qualityShadows != 0 && (hasJob || hasCached);
    if (!plan.used)
        return plan;
    plan.shadowType = qualityShadows == 1 ? 1 : shadowType;
    plan.fromCache = hasCached;
    const bool directional = lightType == CulledLight::kDirectional;
    // In stereo even a kept map is resolved again, since the screen-space result belongs to one
    // eye's view.
    plan.collect = directional && (!plan.fromCache || stereo);
    // The forward loop's receivers of a directional light read the cascades only when the tier has them.
    plan.keepInCache = !plan.fromCache && ((forwardReceivers && !(directional && !useCascades)) || stereo);
    return plan;
}
