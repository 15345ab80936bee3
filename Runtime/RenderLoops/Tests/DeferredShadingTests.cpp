/*
 * Checks the decisions behind deferred lighting by calling the planning functions directly and
 * comparing the returned values, so most tests need no scene. The first tests follow a light's
 * culling mask into a layer-to-stencil-bit map, which the light plans then turn into stencil masks
 * and references. Others cover the lighting mode, the split of fade terms between passes, and the
 * choice between deferred and forward for one object. The last test runs that choice over a list
 * of render nodes, where the fixture's loop holds the objects, their order and the resulting
 * receiver bounds.
 */
#include "Runtime/RenderLoops/Deferred/DeferredLightPlan.h"
#include "Runtime/RenderLoops/Deferred/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/Deferred/LightLayerStencilMap.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <gtest/gtest.h>

namespace
{
// Sets only the type and the mask; everything else keeps the CulledLight defaults until a test
// fills it in. The default mask has all 32 bits set, so such a light leaves out no layer.
CulledLight Light(int32_t type, uint32_t cullingMask = 0xFFFFFFFFu)
{
    CulledLight light;
    light.type = type;
    light.cullingMask = cullingMask;
    return light;
}
} // namespace

TEST(DeferredLightLayers, OnlyTheFirstFourExcludedLayersGetStencilBits)
{
    // Every light leaves out layers 2, 5, 9, 20 and 31.
    const uint32_t excluded = (1u << 2) | (1u << 5) | (1u << 9) | (1u << 20) | (1u << 31);
    CulledLight lights[2] = {Light(CulledLight::kDirectional, ~excluded), Light(CulledLight::kPoint, ~excluded)};
    LightLayerStencilMap map;
    BuildLightLayerStencilMap(map, ExcludedLightLayers(lights, 2));
    // Layer 31 sets the top bit, so the cast compares the value as unsigned bits.
    EXPECT_EQ(uint32_t(map.excludedMask), excluded);
    // The count covers all five excluded layers, including the one that finds no stencil bit left.
    EXPECT_EQ(map.excludedCount, 5);
    // Bits are handed out from 3 down to 0 in ascending layer order: 2, 5, 9 and 20 take 3, 2, 1
    // and 0. Layer 31 comes fifth and gets -1, the same mark as layer 0, which no light excludes.
    EXPECT_EQ(map.layerBit[2], 3);
    EXPECT_EQ(map.layerBit[5], 2);
    EXPECT_EQ(map.layerBit[9], 1);
    EXPECT_EQ(map.layerBit[20], 0);
    EXPECT_EQ(map.layerBit[31], -1);
    EXPECT_EQ(map.layerBit[0], -1);
    // The stencil value is one shifted by the layer's bit, here 1 << 3 = 0x08. A layer marked -1
    // has to give 0 instead, since -1 is no valid shift count.
    EXPECT_EQ(LayerStencilValue(map, 2), 0x08);
    EXPECT_EQ(LayerStencilValue(map, 31), 0);
    // A light that leaves out layers 5 and 31 tests the bit of layer 5 only.
    EXPECT_EQ(ExcludedLayerBits(map, ~((1u << 5) | (1u << 31))), 0x04);
}

TEST(DeferredLightLayers, NoLightsOrZeroMasksExcludeNothing)
{
    // With a count of 0 the array may be null, and having no lights means no excluded layers.
    EXPECT_EQ(ExcludedLightLayers(nullptr, 0), 0);
    // A zero culling mask takes no part in the AND.
    CulledLight lights[2] = {Light(CulledLight::kSpot, 0), Light(CulledLight::kPoint, 0xFFFFFFFFu)};
    EXPECT_EQ(ExcludedLightLayers(lights, 2), 0);
    LightLayerStencilMap map;
    BuildLightLayerStencilMap(map, 0);
    EXPECT_EQ(map.excludedCount, 0);
    // Building from an empty mask has to write -1 into all 32 slots: a slot holding 0 would read
    // as owning stencil bit 0.
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(map.layerBit[layer], -1) << layer;
    // A zero mask leaves out every layer, yet the result is 0 because no layer in this map has a
    // bit to test.
    EXPECT_EQ(ExcludedLayerBits(map, 0u), 0);
}

// The second argument is the number of render targets available. Mode 0 means no shadow mask
// light, mode 1 that a fifth target fits, and mode 2 that it does not.
TEST(DeferredLightingMode, ShadowMaskLightsTakeAFifthTargetOrGoForward)
{
    CulledLightList lights;
    EXPECT_EQ(DeferredLightingMode(lights, 8), 0);
    lights.localShadowMask = 1;
    EXPECT_EQ(DeferredLightingMode(lights, 8), 1);
    EXPECT_EQ(DeferredLightingMode(lights, 4), 2);
    lights.localShadowMask = 0;
    lights.directionalShadowMask = 1;
    // Five targets is the smallest count that still gives mode 1, and the directional flag alone
    // is enough to ask for the extra target.
    EXPECT_EQ(DeferredLightingMode(lights, 5), 1);
}

TEST(DeferredLightPlan, ShapeStencilAndDepthOfEachLightKind)
{
    LightLayerStencilMap layers;
    // Layer 8 is the only excluded layer, so it takes bit 3, worth 0x08. Only the last case, whose
    // light leaves that layer out, should show it.
    BuildLightLayerStencilMap(layers, int32_t(1u << 8));
    // The fields up to cullingMask are inputs; the rest is the expected plan and the stencil,
    // depth and raster values derived from it.
    struct Case
    {
        const char* name;
        int32_t type;
        bool nearPlane, farPlane;
        float rectHeight;
        int32_t mode;
        uint32_t cullingMask;
        DeferredLightShape shape;
        bool marking, inside;
        uint8_t readMask;
        int32_t reference;
        uint8_t compare;
        uint8_t cull;
    };
    // The read mask starts at 0x80, gains 0x40 in mode 1, 0x10 when marking and the bits of
    // excluded layers. For the last case that is 0x80 + 0x10 + 0x08 = 0x98, while the reference
    // stays 0x90: the layer bit is read but must be clear. Points change from the coarse to the
    // fine sphere somewhere above a height of 0.25 and by 0.3. A spot crossing both planes falls
    // back to a quad.
    const Case cases[] = {
        {"directional", CulledLight::kDirectional, false, false, 1.0f, 0, ~0u, kDeferredLightQuad, false, false, 0x80,
         0x80, 4, 2},
        {"directional mode 1", CulledLight::kDirectional, false, false, 1.0f, 1, ~0u, kDeferredLightQuad, false, false,
         0xC0, 0xC0, 4, 2},
        {"small point", CulledLight::kPoint, false, false, 0.25f, 0, ~0u, kDeferredLightCoarseSphere, true, false,
         0x90, 0x90, 4, 2},
        {"tall point", CulledLight::kPoint, false, false, 0.3f, 0, ~0u, kDeferredLightFineSphere, true, false, 0x90,
         0x90, 4, 2},
        {"spot holding the near plane", CulledLight::kSpot, true, false, 1.0f, 0, ~0u, kDeferredLightPyramid, false,
         true, 0x80, 0x80, 5, 1},
        {"spot through both planes", CulledLight::kSpot, true, true, 1.0f, 0, ~0u, kDeferredLightQuad, false, false,
         0x80, 0x80, 4, 2},
        {"point leaving out layer 8", CulledLight::kPoint, false, false, 0.1f, 0, ~(1u << 8),
         kDeferredLightCoarseSphere, true, false, 0x98, 0x90, 4, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CulledLight light = Light(c.type, c.cullingMask);
        light.crossesNearPlane = c.nearPlane;
        light.crossesFarPlane = c.farPlane;
        light.screenRect[3] = c.rectHeight;
        const DeferredLightPlan plan = PlanDeferredLight(light, c.mode, layers);
        EXPECT_EQ(plan.asQuad, c.shape == kDeferredLightQuad);
        // The shape is compared only for volumes; for a quad, asQuad alone decides and the shape
        // field is not relied on.
        if (!plan.asQuad)
            EXPECT_EQ(plan.shape, c.shape);
        EXPECT_EQ(plan.stencilMarking, c.marking);
        EXPECT_EQ(plan.insideVolume, c.inside);
        EXPECT_EQ(plan.passCount, 1);
        int32_t reference = 0;
        const GfxStencilState stencil = DeferredLightStencil(plan, c.mode, 0, reference);
        EXPECT_EQ(stencil.readMask, c.readMask);
        EXPECT_EQ(reference, c.reference);
        // Limiting the write to 0x10 lets the mark be cleared without touching the layer and
        // object bits that later lights still test.
        EXPECT_EQ(stencil.writeMask, c.marking ? 0x10 : 0xFF);
        // Marked pixels are cleared while they are lit.
        EXPECT_EQ(stencil.front.pass, c.marking ? 1 : 0);
        // Depth and raster state follow from the plan alone. Only the light drawn from inside its
        // volume expects a different comparison and cull mode from the other cases.
        EXPECT_EQ(DeferredLightDepth(plan).depthFunc, c.compare);
        EXPECT_EQ(DeferredLightRaster(plan).cullMode, c.cull);
    }
}

TEST(DeferredLightPlan, StencilMarkingInvertsOnDepthFailAndTestsExcludedLayers)
{
    int32_t reference = 0;
    // The mark is a single bit flipped where the depth test fails, so the write mask must hold the
    // flips to 0x10. With no layers to exclude, the reference is the plain 0xC0.
    const GfxStencilState all = DeferredStencilMarkState(0, reference);
    EXPECT_EQ(reference, 0xC0);
    EXPECT_EQ(all.writeMask, 0x10);
    EXPECT_EQ(all.front.func, 8);
    EXPECT_EQ(all.back.zFail, 5);
    EXPECT_EQ(all.back.pass, 0);
    // An excluded layer adds its bit to the reference, 0xC0 | 0x04 = 0xC4, and changes the
    // comparison function, because the stencil now has something to test. This call overwrites the
    // earlier reference.
    const GfxStencilState layered = DeferredStencilMarkState(0x04, reference);
    EXPECT_EQ(reference, 0xC4);
    EXPECT_EQ(layered.front.func, 6);
}

TEST(DeferredLightPlan, LightingModeTwoDrawsTwoPassesSplittingTheFadeTerms)
{
    LightLayerStencilMap layers;
    BuildLightLayerStencilMap(layers, 0);
    const DeferredLightPlan plan = PlanDeferredLight(Light(CulledLight::kDirectional), 2, layers);
    ASSERT_EQ(plan.passCount, 2);
    int32_t first = 0, second = 0;
    // Only the reference is of interest here, so the returned states are dropped. The two passes
    // differ in bit 0x40, set for the first and clear for the second.
    DeferredLightStencil(plan, 2, 0, first);
    DeferredLightStencil(plan, 2, 1, second);
    EXPECT_EQ(first, 0xC0);
    EXPECT_EQ(second, 0x80);

    const Vector4f v(0.1f, 0.2f, 0.3f, 0.4f);
    // The z and w terms go to just one output per pass: to the shadow data in pass 0 and to the
    // lightmap fade in pass 1. In both, the shadow data's x is one minus the strength, 1 - 0.75 =
    // 0.25.
    const DeferredLightFades a = DeferredLightPassFades(v, 0.75f, 2, 0);
    const DeferredLightFades b = DeferredLightPassFades(v, 0.75f, 2, 1);
    EXPECT_EQ(a.lightmapFade, Vector4f(0.1f, 0.2f, 0.0f, 0.0f));
    EXPECT_EQ(a.lightShadowData, Vector4f(0.25f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(b.lightmapFade, Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(b.lightShadowData, Vector4f(0.25f, 0.2f, 0.0f, 0.0f));
    // Mode 0 has a single pass carrying the shadow fade.
    EXPECT_EQ(DeferredLightPassFades(v, 1.0f, 0, 0).lightShadowData, Vector4f(0.0f, 0.2f, 0.3f, 0.4f));
}

TEST(DeferredObjects, WhereEachObjectIsDrawn)
{
    struct Case
    {
        const char* name;
        int32_t subShader;
        float distance;
        uint16_t lightmap;
        bool probes;
        bool mixedMainLight;
        int32_t mode;
        bool forward;
        uint8_t classification;
        bool addsBounds;
    };
    // Classification 1 means within the shadow distance, and 3 adds the drawn-forward flag. An
    // object without a deferred sub-shader goes forward yet stays at 1, so the flag marks only
    // those that could have been drawn deferred. Index 0xFFFF means no lightmap, while 0xFFFE
    // still counts as lightmapped in mode 2.
    const Case cases[] = {
        {"deferred, near", 0, 10, 0xFFFF, false, false, 0, false, 1, true},
        {"no deferred sub-shader", -1, 10, 0xFFFF, false, false, 0, true, 1, true},
        {"beyond the shadow distance", 0, 200, 0xFFFF, false, false, 0, false, 0, false},
        {"lightmapped under a mixed main light", 0, 10, 3, false, true, 0, true, 3, true},
        {"probe-lit under a mixed main light", 0, 10, 0xFFFF, true, true, 0, true, 3, true},
        {"lightmapped in lighting mode 2", 0, 10, 3, false, false, 2, true, 3, true},
        {"realtime lightmap slot in lighting mode 2", 0, 10, 0xFFFE, false, false, 2, true, 3, true},
        {"lightmapped in lighting mode 1", 0, 10, 3, false, false, 1, false, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeferredObjectFacts facts;
        facts.deferredSubShader = c.subShader;
        facts.distance = c.distance;
        // The extent is taken off the distance before the comparison: 10 - 1 = 9 lies within 150,
        // while 200 - 1 = 199 does not.
        facts.forwardExtent = 1.0f;
        facts.shadowDistance = 150.0f;
        facts.lightmapIndex = c.lightmap;
        facts.usesLightProbes = c.probes;
        facts.receivesShadows = true;
        const DeferredObjectPlace place = PlaceDeferredObject(facts, c.mixedMainLight, c.mode);
        EXPECT_EQ(place.forward, c.forward);
        EXPECT_EQ(place.classification, c.classification);
        EXPECT_EQ(place.addsReceiverBounds, c.addsBounds);
    }
    // The bounds' extent towards the camera brings an object past the distance back within it.
    DeferredObjectFacts straddling;
    // 151 - 2 = 149, just inside the shadow distance of 150.
    straddling.deferredSubShader = 0;
    straddling.distance = 151.0f;
    straddling.forwardExtent = 2.0f;
    straddling.shadowDistance = 150.0f;
    EXPECT_EQ(PlaceDeferredObject(straddling, false, 0).classification, DeferredRenderLoop::kWithinShadowDistance);
}

TEST(DeferredObjects, ReceiverBoundsStartEmpty)
{
    DeferredRenderLoop loop;
    EXPECT_FALSE(loop.HasReceiverBounds());
    // Moving one component of the maximum is enough to count as having bounds; the minimum is left
    // at its starting value.
    loop.receiverMax.x = 1.0f;
    EXPECT_TRUE(loop.HasReceiverBounds());
}

namespace
{
class DeferredClassification : public ForwardLoopTestScene
{
protected:
    void AddObject(Shader* shader, uint32_t node, float depth)
    {
        RenderListEntry entry;
        entry.shader = shader;
        entry.nodeIndex = node;
        entry.cameraDepth = depth;
        loop.objects.push_back(entry);
        // Both arrays grow together, so the size before the push is the index of the object just
        // added, and the order is simply 0, 1, 2 and so on.
        loop.order.push_back(int32_t(loop.order.size()));
    }

    DeferredRenderLoop loop;
    dynamic_array<RenderListEntry> forward{kMemTempJobAlloc};
};
} // namespace

// Objects whose shader has no deferred pass go to the forward list only; receivers within the shadow
// distance grow the bounds, lightmapped objects of lighting mode 2 go forward as well, and nothing past
// the distance adds to the bounds.
TEST_F(DeferredClassification, ObjectsWithoutADeferredPassGoForwardOnly)
{
    Shader* deferred = MakeShader({SubShaderOfLightModes({"Deferred", "ForwardBase"})});
    Shader* forwardOnly = MakeShader({SubShaderOfLightModes({"ForwardBase"})});
    SharedMaterialData* deferredMaterial = MakeMaterial(deferred);
    SharedMaterialData* forwardMaterial = MakeMaterial(forwardOnly);
    RenderNode& near = AddNode({deferredMaterial}, 5.0f);
    // Bit 8 of the renderer flags marks a shadow receiver. Nodes 0, 1 and 3 carry it; node 2 does
    // not, so it must not widen the bounds.
    near.rendererFlags |= 1u << 8;
    AddNode({forwardMaterial}, 6.0f).rendererFlags |= 1u << 8;
    AddNode({deferredMaterial}, 7.0f).lightmapIndex = 2;
    AddNode({deferredMaterial}, 400.0f).rendererFlags |= 1u << 8;
    // With an identity view the camera looks down -z, which puts the nodes at negative z.
    state.worldToCamera.SetIdentity();
    state.hasShadowCull = true;
    state.shadowCull.shadowDistance = 50.0f;
    loop.context = &state;
    // The loop only points at the fixture's array, where the forwarded entries are then read back.
    loop.forwardList = &forward;
    loop.lightingMode = 2;
    AddObject(deferred, 0, 5.0f);
    AddObject(forwardOnly, 1, 6.0f);
    AddObject(deferred, 2, 7.0f);
    AddObject(deferred, 3, 400.0f);

    ClassifyDeferredObjects(loop);
    ASSERT_EQ(forward.size(), 2u);
    // The forward list keeps the drawing order: node 1 for want of a deferred pass, then node 2
    // for its lightmap in mode 2.
    EXPECT_EQ(forward[0].nodeIndex, 1u);
    EXPECT_EQ(forward[1].nodeIndex, 2u);
    EXPECT_EQ(loop.classification[0], DeferredRenderLoop::kWithinShadowDistance);
    EXPECT_EQ(loop.classification[1], DeferredRenderLoop::kWithinShadowDistance);
    EXPECT_EQ(loop.classification[2], DeferredRenderLoop::kWithinShadowDistance | DeferredRenderLoop::kDrawnForward);
    EXPECT_EQ(loop.classification[3], 0);
    // Node 1 is the only object here that both goes forward and receives shadows.
    EXPECT_TRUE(loop.forwardReceivers);
    // The two receivers within the distance: nodes 0 and 1, from z = -6.5 to z = -4.5.
    EXPECT_EQ(loop.receiverMin, Vector3f(-0.5f, -0.5f, -6.5f));
    // Node 0 spans z from -5.5 to -4.5 and node 1 from -6.5 to -5.5. Had node 2 counted, the
    // minimum would have reached -7.5.
    EXPECT_EQ(loop.receiverMax, Vector3f(0.5f, 0.5f, -4.5f));
}
