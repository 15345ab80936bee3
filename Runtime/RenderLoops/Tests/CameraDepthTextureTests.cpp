// Which depth textures a camera renders before its loops, how the depth pass orders and splits its
// items, and which pass of the collection shader filters the screen-space shadow.
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"
#include "Runtime/RenderLoops/Loops/DepthPasses.h"
#include "Runtime/RenderLoops/Shadows/ScreenSpaceShadows.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"
#include "Runtime/RenderLoops/Tests/ReplacementAnswers.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

namespace
{
using namespace shaderlabtest;

// The lighting services take plain function pointers, which cannot carry a fixture, so their
// answers live in globals. SetUp resets both, and a case may change them between two calls.
ShadowQualityValues s_DepthTextureQuality;
BuiltinShaderSettings s_DepthTextureScreenSpaceSetting;

ShadowQualityValues DepthTextureQuality()
{
    return s_DepthTextureQuality;
}

// The argument is ignored: whichever built-in shader is asked about, the answer is the same
// setting.
BuiltinShaderSettings DepthTextureBuiltinShaders(int32_t)
{
    return s_DepthTextureScreenSpaceSetting;
}

class CameraDepthTextures : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        // Saved once the base class has created the device, and written back in TearDown before
        // that device is destroyed. The caps are global, so without this a case's changes would
        // carry over into the next.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasNativeDepthTexture = true;
        GetGraphicsCaps().hasShadowDepthTargets = true;
        s_DepthTextureQuality = ShadowQualityValues();
        s_DepthTextureQuality.shadows = 1;
        // The default setting leaves the collection on; a case switches it off with mode 0.
        s_DepthTextureScreenSpaceSetting = BuiltinShaderSettings();
        LightingServices lighting;
        lighting.currentShadowQuality = &DepthTextureQuality;
        lighting.builtinShaderSettings = &DepthTextureBuiltinShaders;
        // Replaces the whole set of services: those not named here keep their default-constructed
        // values. The base TearDown puts a default set back.
        SetLightingServices(lighting);
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        CameraRenderingScene::TearDown();
    }
    // A sun that casts shadows in view, as light culling lists it.
    static void AddShadowedSun(CullResults& results)
    {
        CulledLight& sun = results.activeLights.Append();
        sun.type = CulledLight::kDirectional;
        sun.shadowType = 1;
        sun.castsShadowsInView = 1;
        // The count is kept apart from the entries, so it has to be raised together with the light
        // appended here.
        ++results.activeLights.directionalCount;
    }
    GraphicsCaps m_SavedCaps;
};
} // namespace

TEST_F(CameraDepthTextures, OnlyWhatThePathAndTheShadowsNeedIsRendered)
{
    Camera* camera = AddCamera("A");
    CullResults plain;
    EXPECT_EQ(RequestedDepthTextures(*camera, plain, Camera::kRenderingPathForward), 0u)
        << "a plain forward camera renders no depth texture";

    CullResults shadowed;
    AddShadowedSun(shadowed);
    EXPECT_EQ(RequestedDepthTextures(*camera, shadowed, Camera::kRenderingPathForward), 0u)
        << "without cascaded maps the shadow is read in light space";
    // With cascades the sun's shadow is collected in screen space, which reads the camera's depth.
    // The texture is therefore requested although the camera's own mode asks for nothing.
    s_DepthTextureQuality.useCascadedShadowMaps = true;
    EXPECT_EQ(RequestedDepthTextures(*camera, shadowed, Camera::kRenderingPathForward),
              kCameraDepthTextureBit);
    s_DepthTextureScreenSpaceSetting.mode = 0;
    EXPECT_EQ(RequestedDepthTextures(*camera, shadowed, Camera::kRenderingPathForward), 0u)
        << "the collection is switched off in the graphics settings";

    // The results without lights are used again and the collection is still off, so both bits can
    // come only from the camera's own mode.
    camera->SetDepthTextureMode(kCameraDepthTextureBit | kCameraDepthNormalsTextureBit);
    EXPECT_EQ(RequestedDepthTextures(*camera, plain, Camera::kRenderingPathForward),
              kCameraDepthTextureBit | kCameraDepthNormalsTextureBit);
    // The deferred loops write both into their G-buffer, which the device can sample.
    EXPECT_EQ(RequestedDepthTextures(*camera, plain, 3), 0u);
    // Without a native depth texture, path 3 has to render the depth after all. The normals still
    // come from the G-buffer, so that bit stays out.
    GetGraphicsCaps().hasNativeDepthTexture = false;
    EXPECT_EQ(RequestedDepthTextures(*camera, plain, 3), kCameraDepthTextureBit);
}

TEST(DepthPass, ItemsOrderBySubShaderBatchDepthAndMaterial)
{
    RenderNode node;
    // The arguments after the node are the sub-shader index, the material's instance ID and the
    // depth. Positive floats keep their order when their bits are compared as integers: 2.0f is
    // 0x40000000 and 8.0f is 0x41000000.
    const uint64_t nearKey = DepthPassKey(node, 0, 10, 2.0f);
    EXPECT_LT(nearKey, DepthPassKey(node, 0, 10, 8.0f)) << "positive depths order by their bits";
    // The item at depth 2 still sorts after the one at depth 8, because the sub-shader index sits
    // above the depth in the key.
    EXPECT_LT(DepthPassKey(node, 0, 10, 8.0f), DepthPassKey(node, 1, 10, 2.0f)) << "sub-shader first";
    // Bits 42 to 55 hold the static batch. All 14 bits set is the field's largest value, so within
    // a sub-shader the unbatched items come after the batched ones.
    EXPECT_EQ(nearKey >> 42 & 0x3FFFu, 0x3FFFu) << "not statically batched";
    EXPECT_EQ(nearKey >> 24 & 0xFFu, 5u) << "the material's instance ID halved";
    // With a batch set, bits 42 to 55 hold its ID, 3, in place of the all-ones value, and bits 16
    // to 23 hold the first sub-mesh, 4.
    node.staticBatchSubMeshCount = 2;
    node.staticBatchId = 3;
    node.staticBatchSubMeshStart = 4;
    const uint64_t batched = DepthPassKey(node, 0, 10, 2.0f);
    EXPECT_EQ(batched >> 42 & 0x3FFFu, 3u);
    EXPECT_EQ(batched >> 16 & 0xFFu, 4u);
    EXPECT_EQ(batched & 0xFFFFu, 3u);

    // One more job only for every further 256 items, never more than the device runs.
    struct Case
    {
        int32_t items;
        int32_t deviceJobs;
        int32_t jobs;
    };
    // 1000 items are three full groups of 256 and a rest of 232, hence four jobs. 2000 would make
    // eight, but the device's limit of 2 wins, and an empty list still counts as one job.
    for (const Case& c :
         {Case{1000, 8, 4}, Case{1001, 8, 4}, Case{255, 8, 1}, Case{2000, 2, 2}, Case{0, 8, 1}})
        EXPECT_EQ(DepthPassJobCount(c.items, c.deviceJobs), c.jobs) << c.items << " items";
}

namespace
{
class DepthPassDraws : public ForwardLoopTestScene
{
};
} // namespace

TEST_F(DepthPassDraws, TransparentObjectsAndShadersWithoutCasterPassDrawNothing)
{
    ShaderLab::Pass* caster = MakePass({{"LIGHTMODE", "SHADOWCASTER"}});
    // This call derives the light mode from the tag, and the depth pass finds its caster by that
    // light mode.
    caster->ComputeLightModeAndFlags();
    SharedMaterialData* casting = MakeMaterial(MakeShader({MakeSubShader({caster})}));
    SharedMaterialData* plain = MakeMaterial(MakeShader({MakeSubShader({LightModePass("ForwardBase")})}));
    AddNode({casting}, 5.0f, 3000);
    AddNode({plain}, 6.0f);
    RenderDepthPass(*data, ReplacementRequest{}, 0, *GetDefaultPassContext());
    EXPECT_TRUE(Log().empty()) << "a queue above 2500 and a shader without caster pass";
    // The first two nodes stay in the queue, so the next render sees all three. A log entry ends
    // in the node's index, and 2 is the one added here with the default queue.
    AddNode({casting}, 7.0f);
    RenderDepthPass(*data, ReplacementRequest{}, 0, *GetDefaultPassContext());
    EXPECT_EQ(Log(), std::vector<std::string>{"one:2"});
}

TEST_F(DepthPassDraws, TheCollectionPicksItsFilterPassByTagWithTheFallbacks)
{
    // Pass 0 has no tag and serves as the plain hard filter, pass 1 is the soft one, and pass 2
    // the hard one with the inverse projection. Soft combined with inverse has no pass, which
    // brings the fallback into play.
    const ShaderLab::RuntimeShader& shader =
        *MakeShader(
             {MakeSubShader({MakePass(), MakePass({{"ShadowmapFilter", "PCF_SOFT"}}),
                             MakePass({{"ShadowmapFilter", "HardShadow_FORCE_INV_PROJECTION_IN_PS"}})})})
             ->GetShaderLabShader();
    EXPECT_EQ(ChooseScreenSpaceShadowPass(shader, false, false), 0);
    EXPECT_EQ(ChooseScreenSpaceShadowPass(shader, true, false), 1);
    EXPECT_EQ(ChooseScreenSpaceShadowPass(shader, false, true), 2);
    // Pass 1 rather than pass 2: when both cannot be had, the soft filter is kept and the inverse
    // projection given up.
    EXPECT_EQ(ChooseScreenSpaceShadowPass(shader, true, true), 1)
        << "no soft pass with the inverse projection: the plain soft one";
    const ShaderLab::RuntimeShader& hardOnly =
        *MakeShader({MakeSubShader({MakePass()})})->GetShaderLabShader();
    EXPECT_EQ(ChooseScreenSpaceShadowPass(hardOnly, true, true), 0) << "no tagged pass at all";
}

TEST_F(CameraDepthTextures, OnlyACustomPerspectiveProjectionNeedsTheInverseInThePixelShader)
{
    Camera* camera = AddCamera("A");
    EXPECT_FALSE(NeedsInverseProjectionInPixelShader(*camera)) << "the camera's own projection";
    Matrix4x4f orthographic;
    orthographic.SetOrtho(-1, 1, -1, 1, 0.3f, 100);
    // A custom matrix alone does not call for the inverse; it has to be a perspective one as well.
    camera->SetProjectionMatrix(orthographic);
    EXPECT_FALSE(NeedsInverseProjectionInPixelShader(*camera));
    Matrix4x4f perspective;
    perspective.SetPerspective(60, 1.5f, 0.3f, 100);
    // AddCamera made this camera orthographic, yet the answer turns true: it follows the matrix
    // set here rather than that earlier setting.
    camera->SetProjectionMatrix(perspective);
    EXPECT_TRUE(NeedsInverseProjectionInPixelShader(*camera));
}

// With the collection switched off in the graphics settings the light gets no screen-space texture: the
// text says so once however often it is asked, and the map goes back to the pool each time, as the
// collection would have given it back.
TEST_F(CameraDepthTextures, ADisabledCollectionReportsOnceAndGivesTheMapBack)
{
    // The set of messages already reported outlives a case. It is cleared here so that an earlier
    // report cannot silence this one, and again at the end so that this one silences no later
    // case.
    ClearLogMessageOnceSet();
    Camera* camera = AddCamera("A");
    s_DepthTextureScreenSpaceSetting.mode = 0;
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    const int taken = pool.GetTakenCount();
    CulledLight sun;
    LogCapture log;
    for (int i = 0; i < 2; ++i)
    {
        RenderTexture* map = pool.GetTempBuffer(64, 64, 1, 1, 0, 1, 1);
        ASSERT_NE(map, nullptr);
        // The call takes over the map even though it returns null, so the case must not release it
        // as well. The count is checked in both rounds because the second runs with the message
        // already reported.
        EXPECT_EQ(CollectScreenSpaceShadows(*camera, sun, map, 1, 1, *GetDefaultPassContext(), 0), nullptr);
        EXPECT_EQ(pool.GetTakenCount(), taken);
    }
    EXPECT_EQ(log.Count(kScreenSpaceShadowsDisabledMessage), 1);
    EXPECT_TRUE(log.Contains(kScreenSpaceShadowsDisabledMessage, kLogModeWarning));
    ClearLogMessageOnceSet();
}

// The replacement draws every object the lighting services find a sub-shader for by its shader's
// "RenderType", whatever the object's queue, with each pass of that sub-shader, in sorting order before
// depth; an object they find none for is left out. The depth pass picks the caster by the same answer.
TEST_F(DepthPassDraws, TheReplacementMatchesEachObjectByItsShadersRenderType)
{
    auto typed = [&](const char* type, std::initializer_list<ShaderLab::Pass*> passes)
    { return MakeSubShader(passes, 0, {{"RenderType", type}}); };
    ShaderLab::Pass* opaqueCaster = MakePass({{"LIGHTMODE", "SHADOWCASTER"}});
    opaqueCaster->ComputeLightModeAndFlags();
    // The answers below refer to positions in this list: "Cutout" is sub-shader 0 and "Opaque" is
    // sub-shader 1.
    Shader* replacement = MakeShader({typed("Cutout", {MakePass()}), typed("Opaque", {opaqueCaster, MakePass()})});
    SharedMaterialData* opaque = MakeMaterial(MakeShader({typed("Opaque", {LightModePass("ForwardBase")})}));
    SharedMaterialData* unknown = MakeMaterial(MakeShader({typed("Grass", {LightModePass("ForwardBase")})}));
    SharedMaterialData* untyped = MakeMaterial(MakeShader({MakeSubShader({LightModePass("ForwardBase")})}));
    AddNode({opaque}, 4.0f);
    AddNode({unknown}, 5.0f);
    AddNode({opaque}, 6.0f, 3000).sortingOrderKey = 0;
    AddNode({untyped}, 7.0f);
    // Node 0 is at depth 4 and node 2 at depth 6. Giving the smaller depth the higher order shows
    // that the sorting order outranks depth.
    data->nodeQueue.nodes[0].sortingOrderKey = 1;
    // The answers hold for this tag's ID alone, which is why "NoSuchTag" draws nothing below. The
    // object has to live through all three renders.
    const ScopedReplacementAnswers answers({{opaque->m_ResolvedShader, 1}},
                                           ShaderTagRegistry::GetOrCreateID(core::string("RenderType")));

    RenderReplacementPass(*data, replacement, core::string("RenderType"), *GetDefaultPassContext());
    EXPECT_EQ(Log(), (std::vector<std::string>{"one:2", "one:2", "one:0", "one:0"}))
        << "the transparent node sorts first by its order, and both get both passes";

    Log().clear();
    RenderReplacementPass(*data, replacement, core::string("NoSuchTag"), *GetDefaultPassContext());
    EXPECT_TRUE(Log().empty());

    Log().clear();
    // Node 0's own shader has no caster pass, so its entry shows that the caster came from the
    // replacement. The second pass of the "Opaque" sub-shader is no caster and adds no entry.
    const ReplacementRequest request{replacement, ShaderTagRegistry::GetOrCreateID(core::string("RenderType"))};
    RenderDepthPass(*data, request, 0, *GetDefaultPassContext());
    EXPECT_EQ(Log(), std::vector<std::string>{"one:0"})
        << "the opaque sub-shader's caster; queue 3000 and unknown types are not drawn";
}

TEST(ReplacementPass, ItemsOrderBySortingOrderThenKeyThenLaterTieBreakFirst)
{
    auto item = [](uint32_t order, uint64_t key, uint16_t tieBreak)
    { return ReplacementPassItem{key, 0, 0, nullptr, 0, 0.0f, order, 0, tieBreak}; };
    EXPECT_TRUE(ReplacementPassItemBefore(item(0, 9, 0), item(1, 1, 0)));
    EXPECT_TRUE(ReplacementPassItemBefore(item(1, 1, 0), item(1, 2, 5)));
    // Tie breaks run downwards: with order and key equal, 5 comes before 4.
    EXPECT_TRUE(ReplacementPassItemBefore(item(1, 1, 5), item(1, 1, 4)));
    // An item must not come before its equal, since a sort needs a strict ordering.
    EXPECT_FALSE(ReplacementPassItemBefore(item(1, 1, 4), item(1, 1, 4)));
}
