// The deferred light pass's shadows: which lights the list draws and where each one's shadow comes from,
// and what the light pass does with the shadow texture.
#include "Runtime/Cameras/Camera/CameraRenderData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightList.h"
#include "Runtime/RenderLoops/Deferred/DeferredLightPlan.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapJobHeader.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"
#include "Runtime/RenderLoops/Tests/ShadowTestScene.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <gtest/gtest.h>

#include <limits>

// Goes through the shadow decision as a table, from the quality setting, the light and the source
// of its map to a plan, with no device or scene involved.
TEST(DeferredShadowPlan, WhereTheShadowComesFromAndWhereItsTextureGoes)
{
    enum : int32_t
    {
        kSpot = CulledLight::kSpot,
        kDir = CulledLight::kDirectional,
        kPoint = CulledLight::kPoint,
    };
    // The expected plan lists, in order: used, shadow type, from cache, collect, keep in cache.
    struct Case
    {
        const char* what;
        int32_t qualityShadows;
        bool job, cached;
        int32_t type, shadowType;
        bool forwardReceivers, cascades, stereo;
        DeferredShadowPlan expected;
    };
    // Quality 0 overrides both sources. Otherwise the type is the smaller of quality and the
    // light's own, so quality 1 with type 2 gives 1. In these rows only directional maps are
    // collected, either when just rendered or, in stereo, also from the cache. A new map is kept
    // for stereo or for forward receivers, but a directional one without cascades is not kept for
    // the latter. A map that came from the cache is never kept again.
    const Case cases[] = {
        {"quality shadows off, kept map", 0, false, true, kDir, 2, true, true, false, {false, 0, false, false, false}},
        {"quality shadows off, started job", 0, true, false, kSpot, 1, true, true, false, {false, 0, false, false, false}},
        {"neither job nor kept map", 2, false, false, kDir, 2, true, true, false, {false, 0, false, false, false}},
        {"hard shadows only", 1, true, false, kSpot, 2, false, false, false, {true, 1, false, false, false}},
        {"directional rendered now", 2, true, false, kDir, 2, false, true, false, {true, 2, false, true, false}},
        {"directional kept for forward receivers", 2, true, false, kDir, 2, true, true, false, {true, 2, false, true, true}},
        {"forward receivers without cascades", 2, true, false, kDir, 2, true, false, false, {true, 2, false, true, false}},
        {"kept directional map is not collected again", 2, false, true, kDir, 2, true, true, false, {true, 2, true, false, false}},
        {"stereo collects the kept map", 2, false, true, kDir, 2, false, true, true, {true, 2, true, true, false}},
        {"stereo keeps what it renders", 2, true, false, kPoint, 1, false, false, true, {true, 1, false, false, true}},
        {"spot kept for forward receivers without cascades", 2, true, false, kSpot, 1, true, false, false, {true, 1, false, false, true}},
    };
    for (const Case& c : cases)
    {
        const DeferredShadowPlan plan = PlanDeferredLightShadow(c.qualityShadows, c.job, c.cached, c.type, c.shadowType,
                                                                c.forwardReceivers, c.cascades, c.stereo);
        EXPECT_EQ(plan.used, c.expected.used) << c.what;
        EXPECT_EQ(plan.shadowType, c.expected.shadowType) << c.what;
        EXPECT_EQ(plan.fromCache, c.expected.fromCache) << c.what;
        EXPECT_EQ(plan.collect, c.expected.collect) << c.what;
        EXPECT_EQ(plan.keepInCache, c.expected.keepInCache) << c.what;
    }
}

namespace
{
// The camera of the caster-culling scene over two shadow casters, with a device that renders shadow maps.
class DeferredLightListRun : public ShadowCasterCullingRun
{
protected:
    void SetUp() override
    {
        ShadowCasterCullingRun::SetUp();
        // The capabilities are global to the process, so a copy is taken before any field changes
        // and put back in TearDown.
        savedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.videoMemoryEstimateMB = 1024;
        caps.maxRenderTargetSize = 8192;
        caps.hasNativeShadowMap = true;
        AddRenderer(Vector3f(0, 0, 20));
        AddRenderer(Vector3f(3, 0, 10));
        // Stands in for a map the camera kept from earlier. The tests only compare its address,
        // and the fixture owns it and destroys it.
        kept = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the texture first, then the global capabilities, then the base
        // scene.
        Object::DestroyAndFree(kept);
        GetGraphicsCaps() = savedCaps;
        ShadowCasterCullingRun::TearDown();
    }
    // A main sun that casts, a directional light that does not, a spot and a point light; the point light
    // is not visible, and a fading spot follows the drawn groups.
    void CullFourLights(CullResults& results)
    {
        // The last number of each light tells whether it casts shadows; only the second light has
        // 0.
        s_CasterCullingLights = {{kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 1), 10, 1},
                                 {kLightDirectional, Vector3f(0, 0, 0), Vector3f(1, -1, 0), 10, 0},
                                 {kLightSpot, Vector3f(0, 5, 10), Vector3f(0, -1, 0), 20, 1},
                                 {kLightPoint, Vector3f(2, 2, 12), Vector3f(0, 0, 1), 8, 1}};
        Cull(*cameraComponent, results);
        CulledLightList& lights = results.activeLights;
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_EQ(lights.size(), 4u);
        lights.hasMainLight = 1;
        // Fixed IDs let the tests name a light in the cache: 100 is the main light, 102 the spot.
        for (size_t i = 0; i < lights.size(); ++i)
            lights.entries[i].instanceID = int32_t(100 + i);
        // Hidden only after culling, so the point light still holds a slot in the list and the
        // list builder has to skip it.
        lights.entries[3].visible = 0;
        // The fading spot has to come last and be counted separately, which keeps it outside the
        // groups that are drawn.
        lights.Append().instanceID = 104;
        ++lights.fadingSpotCount;
    }
    // The box holds both renderers, at z = 20 and z = 10, so the receivers give no reason to skip
    // a shadow job.
    const Vector3f receiverMin = Vector3f(-50, -50, 0);
    const Vector3f receiverMax = Vector3f(50, 50, 100);
    GraphicsCaps savedCaps;
    RenderTexture* kept = nullptr;
};
} // namespace

// The main light sits apart (drawn last); the others keep their order, without the invisible and fading
// ones. A light that casts starts its job; the camera's kept map stands in for one; releasing the list
// drops the jobs' references to the lights.
TEST_F(DeferredLightListRun, TheMainLightApartAndEachShadowFromTheCacheOrAJob)
{
    CullResults results;
    CullFourLights(results);
    // The built list points into these entries, so the culling results must outlive it and the
    // entries must not move meanwhile.
    const CulledLightList& lights = results.activeLights;
    CameraShadowMapCache cache;
    CameraShadowMapCache::Entry entry;
    // The cache is searched by instance ID, and 102 is the spot at index 2.
    entry.lightKey = 102;
    entry.texture = kept;
    cache.entries.push_back(entry);

    DeferredLightList list;
    BuildDeferredLightList(list, lights, results, &cache, receiverMin, receiverMax);
    EXPECT_EQ(list.main.light, &lights.entries[0]);
    ASSERT_NE(list.main.job, nullptr);
    EXPECT_EQ(list.main.cached, nullptr);
    // The started job holds its own reference on top of the scene's, hence at least 2.
    EXPECT_GE(lights.entries[0].light->GetRefCount(), 2);
    // Five entries less the main light, the hidden point and the fading spot leave two.
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[0].light, &lights.entries[1]);
    // This directional light does not cast, so it has neither a job nor a kept map.
    EXPECT_EQ(list.entries[0].job, nullptr);
    EXPECT_EQ(list.entries[1].light, &lights.entries[2]);
    EXPECT_EQ(list.entries[1].cached, kept);
    // The spot casts, but its kept map makes a new job unnecessary.
    EXPECT_EQ(list.entries[1].job, nullptr);
    ReleaseDeferredLightList(list);
    // Back to the scene's single reference: releasing has to give up what the job took, or the
    // light would be kept alive.
    EXPECT_EQ(lights.entries[0].light->GetRefCount(), 1);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.entries, nullptr);
}

// Quality shadows off starts no job but still finds the kept map; empty receiver bounds start none either.
TEST_F(DeferredLightListRun, NoJobWithShadowsOffOrNothingReceiving)
{
    CullResults results;
    CullFourLights(results);
    CameraShadowMapCache cache;
    CameraShadowMapCache::Entry entry;
    // The key of the main light, so the kept map should turn up in list.main.
    entry.lightKey = 100;
    entry.texture = kept;
    cache.entries.push_back(entry);
    // A minimum of +infinity above a maximum of -infinity is a box that holds nothing.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int32_t shadows;
        Vector3f min, max;
        const CameraShadowMapCache* cache;
    };
    // The first two cases switch shadows off, without and with a cache. The third leaves them on,
    // so only the empty bounds can prevent a job.
    for (const Case& c : {Case{0, receiverMin, receiverMax, nullptr}, Case{0, receiverMin, receiverMax, &cache},
                          Case{1, Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf), nullptr}})
    {
        // Set after culling, so all three builds start from the same results and differ only in
        // this setting, the bounds and the cache.
        s_CasterCullingQuality.shadows = c.shadows;
        DeferredLightList list;
        // Casting const away is well defined because the cache it points to was not declared
        // const.
        BuildDeferredLightList(list, results.activeLights, results, const_cast<CameraShadowMapCache*>(c.cache),
                               c.min, c.max);
        EXPECT_EQ(list.main.job, nullptr) << c.shadows;
        // The list reports a kept map even with quality 0; it is PlanDeferredLightShadow that then
        // leaves it unused.
        EXPECT_EQ(list.main.cached, c.cache != nullptr ? kept : nullptr) << c.shadows;
        for (int32_t i = 0; i < list.count; ++i)
            EXPECT_EQ(list.entries[i].job, nullptr) << c.shadows << " " << i;
        ReleaseDeferredLightList(list);
    }
}

namespace
{
class DeferredForwardDepth : public ForwardLoopTestScene
{
protected:
    // Builds the entry by hand from the material's resolved shader and a node index. Inside this
    // fixture the name Object means this method, not the engine class.
    RenderListEntry Object(SharedMaterialData* material, uint32_t node)
    {
        RenderListEntry entry;
        entry.shader = material->m_ResolvedShader;
        entry.nodeIndex = node;
        return entry;
    }
};
} // namespace

// Objects handed back to the forward loop draw their depth for the light pass's shadows: only the shadow
// receivers that have a caster pass, or every one with a caster pass when the camera asked for depth.
TEST_F(DeferredForwardDepth, ReceiversWithACasterPassOrAllWhenTheDepthTextureIsWanted)
{
    using namespace shaderlabtest;
    ShaderLab::Pass* caster = MakePass({{"LIGHTMODE", "SHADOWCASTER"}});
    // The light mode and flags are worked out from the tags, which has to happen before the pass
    // is looked up as a caster.
    caster->ComputeLightModeAndFlags();
    SharedMaterialData* casting = MakeMaterial(MakeShader({MakeSubShader({LightModePass("ForwardBase"), caster})}));
    SharedMaterialData* plain = MakeMaterial(MakeShader({MakeSubShader({LightModePass("ForwardBase")})}));
    const uint32_t receives = 1u << 8;
    // Node 0 receives and has a caster pass, node 1 only has the pass, and node 2 only receives,
    // so each condition can fail alone.
    AddNode({casting}, 5.0f).rendererFlags |= receives;
    AddNode({casting}, 6.0f);
    AddNode({plain}, 7.0f).rendererFlags |= receives;
    dynamic_array<RenderListEntry> objects(kMemTempAlloc);
    objects.push_back(Object(casting, 0));
    objects.push_back(Object(casting, 1));
    objects.push_back(Object(plain, 2));

    // An empty list draws nothing, even when every caster is asked for.
    DrawForwardObjectsDepth(state, nullptr, dynamic_array<RenderListEntry>(kMemTempAlloc), nullptr, nullptr, true);
    EXPECT_TRUE(Log().empty());
    DrawForwardObjectsDepth(state, nullptr, objects, nullptr, nullptr, false);
    // The number in a log entry is the node index: only node 0 both receives and has a caster
    // pass.
    EXPECT_EQ(Log(), (std::vector<std::string>{"one:0"}));
    // The log accumulates across calls, so it is emptied before each new expectation.
    Log().clear();
    DrawForwardObjectsDepth(state, nullptr, objects, nullptr, nullptr, true);
    // The last argument lifts the receiver condition, which adds node 1. Node 2 stays out, having
    // no pass to draw depth with.
    EXPECT_EQ(Log(), (std::vector<std::string>{"one:0", "one:1"}));
    Log().clear();
    // Each of these objects misses one condition, node 1 the receiver flag and node 2 the caster
    // pass, so nothing may be drawn.
    dynamic_array<RenderListEntry> notReceiving(kMemTempAlloc);
    notReceiving.push_back(objects[1]);
    notReceiving.push_back(objects[2]);
    DrawForwardObjectsDepth(state, nullptr, notReceiving, nullptr, nullptr, false);
    EXPECT_TRUE(Log().empty());
}
