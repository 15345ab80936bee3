// Shadow maps as the loops draw and read them: the receivers' keywords and values, the caster draws of
// one view and the split of the casters into device jobs.
#include "Runtime/Cameras/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Cameras/Culling/ShadowCullInput.h"
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/Shadows/ShadowCasterDrawing.h"
#include "Runtime/RenderLoops/Shadows/ShadowMapRendering.h"
#include "Runtime/RenderLoops/Shadows/ShadowReceiverValues.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/RenderLoops/Tests/CommandBufferRecorder.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <cmath>
#include <limits>

namespace
{
using namespace shaderlabtest;

// The names come out in table order with single spaces between them, so an expected text has to
// follow that order: "SCREEN SOFT SPHERES". A keyword outside the table does not show up, and with
// none enabled the text is empty.
std::string ShadowKeywordsOf(const ShaderPassContext& context)
{
    static const std::pair<int, const char*> kNames[] = {{kKeywordShadowsDepth, "DEPTH"},
                                                         {kKeywordShadowsScreen, "SCREEN"},
                                                         {kKeywordShadowsCube, "CUBE"},
                                                         {kKeywordShadowsSoft, "SOFT"},
                                                         {kKeywordShadowsSplitSpheres, "SPHERES"},
                                                         {kKeywordShadowsSingleCascade, "SINGLE"}};
    std::string text;
    for (const auto& [index, name] : kNames)
        if (context.keywords.IsEnabled(index))
            text += (text.empty() ? "" : " ") + std::string(name);
    return text;
}

int BuiltinVectorIndex(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, &index);
    return index;
}
} // namespace

TEST(ShadowReceiverValues, KeywordsFollowLightTypeShadowTypeAndFit)
{
    struct Case
    {
        int32_t lightType;
        int32_t shadowType;
        int32_t projection;
        bool screenSpace;
        bool softAllowed;
        const char* keywords;
    };
    const Case cases[] = {
        // Close fit never uses split spheres; stable fit does for any shadow but none.
        {kShadowLightDirectional, 1, 0, false, true, "DEPTH"},
        {kShadowLightDirectional, 1, 1, false, true, "DEPTH SPHERES"},
        {kShadowLightDirectional, 0, 1, false, true, "DEPTH"},
        {kShadowLightDirectional, 2, 1, true, true, "SCREEN SOFT SPHERES"},
        {kShadowLightDirectional, 2, 1, true, false, "SCREEN SPHERES"},
        // Point lights read cubes unless the screen-space path is used; spheres are directional only.
        {kShadowLightPoint, 2, 1, false, true, "CUBE SOFT"},
        {kShadowLightPoint, 1, 0, true, false, "SCREEN"},
        {kShadowLightSpot, 1, 1, false, false, "DEPTH"},
    };
    ShaderPassContext context;
    for (const Case& c : cases)
    {
        // What a previous light left must not survive.
        context.keywords.Enable(kKeywordShadowsCube);
        context.keywords.Enable(kKeywordShadowsScreen);
        // The call has to clear as well as set: the spot light case expects DEPTH alone although
        // CUBE and SCREEN were enabled just before it.
        SetShadowKeywords(context, c.lightType, c.shadowType, c.projection, c.screenSpace, c.softAllowed);
        EXPECT_EQ(ShadowKeywordsOf(context), c.keywords)
            << "light " << c.lightType << " shadows " << c.shadowType << " fit " << c.projection;
    }
    context.keywords.Enable(kKeywordShadowsSingleCascade);
    ClearShadowKeywords(context);
    EXPECT_EQ(ShadowKeywordsOf(context), "");
}

TEST(ShadowReceiverValues, LightShadowDataFadesOverTheLastFifthOfTheDistance)
{
    // With a fade end of 50 the last fifth is 10 units long, from 40 to 50. The fade term is
    // distance * z + w, hence z = 1 / 10 and w = -40 / 10. The x value is one minus the second
    // argument, 1 - 0.75, and y is 200 / 50.
    const Vector4f v = ComputeLightShadowData(200.0f, 0.75f, 50.0f, 50.0f);
    EXPECT_FLOAT_EQ(v.x, 0.25f);
    EXPECT_FLOAT_EQ(v.y, 4.0f);
    EXPECT_FLOAT_EQ(v.z, 0.1f);
    EXPECT_FLOAT_EQ(v.w, -4.0f);
    // At the fade end the fade term reaches 1; at its start 0.
    EXPECT_NEAR(50.0f * v.z + v.w, 1.0f, 1e-5f);
    EXPECT_NEAR(40.0f * v.z + v.w, 0.0f, 1e-5f);

    // A fade end of zero leaves no range to divide by. With z at 0 and w at 1 the fade term is 1
    // at any distance, while y is allowed to reach infinity; the exact comparisons would also
    // catch a NaN.
    const Vector4f none = ComputeLightShadowData(200.0f, 1.0f, 50.0f, 0.0f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);

    ShadowCullInput input;
    input.shadowDistance = 80.0f;
    input.fadeSphereCentre = Vector3f(1, 2, 3);
    input.fadeSphereRadius = 60.0f;
    float distance = 0, fadeEnd = 0;
    Vector4f centre = GetShadowFadeCenterAndType(input, distance, fadeEnd);
    EXPECT_EQ(centre.w, 0.0f);
    EXPECT_EQ(fadeEnd, 80.0f) << "without the fade sphere the shadow distance ends the fade";
    // Between the two calls the flag alone changes. It turns w from 0 to 1 and moves the end of
    // the fade to the sphere's radius of 60, while the distance output still gives the shadow
    // distance of 80.
    input.useFadeSphere = true;
    centre = GetShadowFadeCenterAndType(input, distance, fadeEnd);
    EXPECT_EQ(centre.x, 1.0f);
    EXPECT_EQ(centre.w, 1.0f);
    EXPECT_EQ(distance, 80.0f);
    EXPECT_EQ(fadeEnd, 60.0f);
}

TEST(ShadowCasterJobs, RunsAreSplitPerViewByTheDevicesJobs)
{
    struct Case
    {
        int32_t runs;
        int32_t workers;
        int32_t jobs;
        int32_t perJob;
    };
    // 300 runs on 4 workers: 3 jobs of 100; never more than one job per 128 runs; none without runs.
    const Case cases[] = {{300, 4, 3, 100}, {1000, 4, 4, 250}, {129, 1, 1, 129},
                          {128, 8, 1, 128}, {0, 4, 0, 0},      {1, 4, 1, 1}};
    for (const Case& c : cases)
    {
        // Two limits apply and the smaller wins: the workers, and the runs in groups of 128,
        // rounded up. 1000 runs make eight groups, but four workers give four jobs of 250; 129
        // runs make two groups, but one worker takes all 129. Zero runs must give 0 and 0 without
        // a division by the job count.
        const ShadowCasterJobSplit split = SplitShadowCasterRuns(c.runs, c.workers);
        EXPECT_EQ(split.jobsPerView, c.jobs) << c.runs << " runs, " << c.workers << " workers";
        EXPECT_EQ(split.runsPerJob, c.perJob) << c.runs << " runs, " << c.workers << " workers";
    }
}

TEST(ShadowCasterPassState, ANewSignOrANodeThatCannotJoinAppliesThePassAgain)
{
    struct Case
    {
        const char* name;
        uint64_t top;
        int sign;
        bool noNormalBias;
        bool needsNewPass;
        bool flush, writeBias, applyPass;
    };
    // Each case follows the one before it.
    const Case cases[] = {
        {"first item", 0, 0, false, false, true, false, true},
        {"same state batches", 0, 0, false, false, false, false, false},
        {"cross-fading node", 0, 1, false, false, true, false, true},
        {"same sign again", 0, 1, false, false, false, false, false},
        {"node the batcher refuses", 0, 1, false, true, true, false, true},
        {"particle caster", 0, 1, true, false, true, true, true},
        {"new material", uint64_t(5) << 40, 1, true, false, true, false, true},
    };
    // The state is carried from case to case, so their order matters. The first item applies the
    // pass although its key top and sign are both 0: a fresh state must not look like one that has
    // already drawn such an item.
    ShadowCasterPassState state;
    for (const Case& c : cases)
    {
        // A batch ends on a different key top, a different fade sign, a node that asks for a new
        // pass or a change of the normal-bias setting. Of these, the last alone also writes the
        // bias: the "new material" case keeps that setting, so it applies the pass but leaves the
        // bias as it is.
        const ShadowCasterPassState::Step step = state.Next(c.top, c.sign, c.noNormalBias, c.needsNewPass);
        state.lastSign = c.sign;
        EXPECT_EQ(step.flush, c.flush) << c.name;
        EXPECT_EQ(step.writeBias, c.writeBias) << c.name;
        EXPECT_EQ(step.applyPass, c.applyPass) << c.name;
    }
    // Negative zero counts as no fade, so the sign must come from a comparison with zero and not
    // from the float's sign bit.
    EXPECT_EQ(ShadowLodFadeSign(-0.0f), 0);
    EXPECT_EQ(ShadowLodFadeSign(-0.25f), -1);
}

TEST(ShadowCasterDrawKey, TwoSidedLastThenMaterialBatchSubMeshAndDepth)
{
    Matrix4x4f worldToClip;
    worldToClip.SetIdentity();
    RenderNode near, far, twoSided, batched;
    near.worldBounds = AABB(Vector3f(0, 0, 0.25f), Vector3f(1, 1, 1));
    far.worldBounds = AABB(Vector3f(0, 0, 0.75f), Vector3f(1, 1, 1));
    twoSided = near;
    twoSided.rendererFlags = 2u << BaseRenderer::kCastShadowsShift;
    batched = far;
    batched.staticallyBatched = true;
    batched.staticBatchId = 7;
    batched.staticBatchSubMeshStart = 3;
    ShadowCasterEntry entry{2, 0, nullptr, nullptr};
    const uint64_t nearKey = ShadowDrawKey(near, entry, worldToClip);
    // The identity matrix makes the z of the box centre the depth, which is scaled to 0 to 16383:
    // 0.25 gives 4095 after truncation. The entry's first value, 2, starts at bit 16 and so
    // outranks depth. The whole key is 131072 + 4095 = 135167.
    EXPECT_EQ(nearKey, (uint64_t(2) << 16) | uint64_t(0.25f * 16383.0f));
    EXPECT_LT(nearKey, ShadowDrawKey(far, entry, worldToClip)) << "front to back";
    // Bit 63 is the highest bit of the key, so a two-sided caster sorts behind the one-sided ones
    // whatever their material or depth.
    EXPECT_EQ(ShadowDrawKey(twoSided, entry, worldToClip) >> 63, 1u);
    EXPECT_EQ(ShadowDrawKey(batched, entry, worldToClip), (uint64_t(7) << 24) | 3u)
        << "a static batch orders by its sub-mesh start, not depth";

    RenderNode trail;
    trail.rendererFlags = 4;
    EXPECT_TRUE(ShadowCasterSkipsNormalBias(trail));
    trail.rendererFlags = 8;
    EXPECT_FALSE(ShadowCasterSkipsNormalBias(trail));
}

namespace
{
// Casters are added one by one as a node, an entry and a run, then drawn together as one view. The
// runs point at the nodes' bounds but address entries by index, so the entry vector may grow,
// while the nodes must stay where they are until the draw is done.
class ShadowCasterDraws : public ForwardLoopTestScene
{
protected:
    Shader* CasterShader()
    {
        ShaderLab::Pass* pass = MakePass({{"LIGHTMODE", "SHADOWCASTER"}});
        pass->ComputeLightModeAndFlags();
        return MakeShader({MakeSubShader({pass})});
    }

    // One run per node over one entry each.
    void AddCaster(SharedMaterialData* material, Shader* shader, float lodFade, uint32_t type = 8)
    {
        // Each caster lies one unit further away than the one before, which fixes its place in the
        // draw. Under the matrix in SetPassCallsOfDraw the depths start at 0.5 and grow by 0.1, so
        // a sixth caster would already sit at 1.0.
        RenderNode& node = AddNode({material}, 5.0f + float(runs.size()));
        node.lodFade = lodFade;
        node.rendererFlags = type;
        entries.push_back(ShadowCasterEntry{0, 0, shader, material});
        runs.push_back(
            ShadowCasterRun{&node.worldBounds, int32_t(runs.size()), 1u, entries.size() - 1, entries.size()});
    }

    // Draws the casters added so far and returns the pass changes of this draw alone, because the
    // counter is zeroed first. A test can add another caster and call it again; the earlier ones
    // are then drawn and counted anew.
    int SetPassCallsOfDraw()
    {
        GfxDevice& device = CurrentGfxDevice();
        device.GetFrameStats().GetDraw().setPassCalls = 0;
        ShadowCullInput input;
        input.shadowWorldToClip.SetIdentity();
        // Nodes at z = -5, -6, ... lie at depths 0.5, 0.6, ...: they are drawn in the order added.
        input.shadowWorldToClip.Get(2, 2) = -0.1f;
        DrawShadowCasters(0, input, *GetDefaultPassContext(), runs.data(), uint32_t(runs.size()),
                          entries.data(), uint32_t(entries.size()), data->nodeQueue, true, nullptr);
        return device.GetFrameStats().GetDraw().setPassCalls;
    }

    std::vector<ShadowCasterRun> runs;
    std::vector<ShadowCasterEntry> entries;
};
} // namespace

TEST_F(ShadowCasterDraws, CrossFadingCastersApplyThePassWithTheirKeywords)
{
    Shader* shader = CasterShader();
    SharedMaterialData* material = MakeMaterial(shader);
    AddCaster(material, shader, 0.0f);
    AddCaster(material, shader, 0.0f);
    EXPECT_EQ(SetPassCallsOfDraw(), 1) << "equal key tops and signs share the pass";

    // The cross-fading caster needs its LOD_FADE variant, which only a new pass applies.
    AddCaster(material, shader, 0.5f);
    EXPECT_EQ(SetPassCallsOfDraw(), 2);
    EXPECT_FALSE(GetDefaultPassContext()->keywords.IsEnabled(25)) << "instancing is cleared afterwards";
}

TEST_F(ShadowCasterDraws, ParticleCastersDrawWithoutTheNormalOffset)
{
    Shader* shader = CasterShader();
    SharedMaterialData* material = MakeMaterial(shader);
    GfxDevice& device = CurrentGfxDevice();
    const int bias = BuiltinVectorIndex("plimo_LightShadowBias");
    ASSERT_GE(bias, 0);
    // The normal offset is the z component, 0.5 here. Drawing the particle caster must bring it to
    // 0 and leave x at 0.1, so zeroing the whole vector would fail the test.
    device.SetBuiltinVector(bias, BuiltinVector{0.1f, 1.0f, 0.5f, 0.0f});
    AddCaster(material, shader, 0.0f, 8);
    // Type 5 is the particle caster. Added second, it gets the greater depth of 0.6 and is drawn
    // last, so its bias is the one still on the device when the draw returns. The change of bias
    // also costs the second pass call.
    AddCaster(material, shader, 0.0f, 5);
    EXPECT_EQ(SetPassCallsOfDraw(), 2);
    EXPECT_EQ(device.GetBuiltinVector(bias).z, 0.0f) << "the last caster drawn is the particle one";
    EXPECT_EQ(device.GetBuiltinVector(bias).x, 0.1f);
}

namespace
{
// Records, with each node drawn, the scissor the device had and the caster bias it was given.
class ScissorRecordingDevice : public DrawRecordingDevice
{
public:
    void SetScissorRect(const RectInt& rect) override
    {
        scissorOn = true;
        scissor = rect;
    }
    void DisableScissor() override { scissorOn = false; }
    bool IsScissorEnabled() override { return scissorOn; }
    RectInt GetScissorRect() override { return scissor; }
    void SetForceCullMode(int mode) override { cullModes.push_back(mode); }
    // The maps' surfaces exist without storage.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat) override { return true; }

    bool scissorOn = false;
    RectInt scissor = RectInt{0, 0, 0, 0};
    std::vector<int> cullModes;
};

struct CasterDraw
{
    int node;
    bool scissorOn;
    RectInt scissor;
    float biasX;
};
std::vector<CasterDraw> s_CasterDraws;

class ShadowMapViews : public ShadowCasterDraws
{
protected:
    // The base fixture comes up first and its device is then replaced. The factory has to be set
    // before CreateGfxDevice, or the draws would not reach the recording device.
    void SetUp() override
    {
        ShadowCasterDraws::SetUp();
        DestroyGfxDevice();
        SetGfxDeviceFactory([](int) -> GfxDevice*
                            { return PLIMO_NEW(ScissorRecordingDevice, kMemGfxDevice)(); });
        CreateGfxDevice(0);
        if (GetTemporaryRenderTexturePool() == nullptr)
        {
            CreateTemporaryRenderTexturePool();
            m_OwnsPool = true;
        }
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        for (uint8_t& supported : caps.supportsRenderTextureFormat)
            supported = 1;
        caps.maxRenderTargetSize = caps.maxCubeMapSize = 1024;
        caps.hasCubeRenderTextures = true;
        s_CasterDraws.clear();
    }
    // The header goes before the light it was built on. m_Light is used unconditionally, so a test
    // of this fixture has to call MakeHeader at least once. The pool is destroyed only if SetUp
    // created it.
    void TearDown() override
    {
        ReleaseShadowMapJob(m_Header);
        m_Light->Release();
        GetGraphicsCaps() = m_SavedCaps;
        if (m_OwnsPool)
            DestroyTemporaryRenderTexturePool();
        ShadowCasterDraws::TearDown();
    }
    static void DrawCaster(const RenderNodeQueue&, int nodeIndex, uint32_t, int)
    {
        GfxDevice& device = CurrentGfxDevice();
        const int bias = BuiltinVectorIndex("plimo_LightShadowBias");
        s_CasterDraws.push_back(
            {nodeIndex, device.IsScissorEnabled(), device.GetScissorRect(), device.GetBuiltinVector(bias).x});
    }
    // A 64 x 64 map of the light type with one caster run per box, each over one entry of a caster shader.
    ShadowMapJobHeader& MakeHeader(int32_t lightType, std::initializer_list<AABB> casters)
    {
        // Both members are overwritten without a release, so a test that calls MakeHeader a second
        // time releases the old header and light first.
        m_Light = SharedLightData::Create(kMemTempJobAlloc);
        m_Header = PLIMO_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*m_Light, MinMaxAABB(), ShadowCullInput());
        ShadowMapJobHeader& header = *m_Header;
        header.lightType = lightType;
        header.isCube = lightType == kShadowLightPoint;
        header.width = header.height = header.tileWidth = header.tileHeight = 64;
        // Cube maps hold depth in a colour format.
        header.format = lightType == kShadowLightPoint ? 14 : 1;
        header.bias = 0.05f;
        header.splitCount = 1;
        header.splits[0].enabled = true;
        // With an identity matrix the z of a box centre is directly the caster's depth: boxes at
        // 0.2, 0.4 and 0.6 sort in that order.
        header.cullInput.shadowWorldToClip.SetIdentity();
        Shader* shader = CasterShader();
        SharedMaterialData* material = MakeMaterial(shader);
        for (const AABB& box : casters)
        {
            RenderNode& node = *header.casterQueue.nodes.emplace_back();
            node.worldBounds = box;
            node.drawCallback = &DrawCaster;
            node.batchKind = 0;
            header.casterEntries.push_back(ShadowCasterEntry{0, 0, shader, material});
            const uint64_t entry = header.casterEntries.size() - 1;
            header.casterRuns.push_back(ShadowCasterRun{&header.casterQueue.nodes.back().worldBounds,
                                                        int32_t(header.casterQueue.nodes.size() - 1), 1u,
                                                        entry, entry + 1});
        }
        header.casterQueue.rendererNodeCount = uint32_t(header.casterQueue.nodes.size());
        return header;
    }
    // The map goes back to the pool at once, so the returned pointer tells only whether a map was
    // made and must not be read through. The checks use what the device and the draw callback
    // recorded.
    RenderTexture* Render(ShadowMapJobHeader& header)
    {
        RenderTexture* map = RenderShadowMap(header, *GetDefaultPassContext(), 0);
        if (map != nullptr)
            GetTemporaryRenderTexturePool()->ReleaseTempBuffer(map);
        return map;
    }

    GraphicsCaps m_SavedCaps;
    SharedLightData* m_Light = nullptr;
    ShadowMapJobHeader* m_Header = nullptr;
    bool m_OwnsPool = false;
};
} // namespace

// One cascade draws inside a scissor one texel in from each edge, so the outer ring keeps the cleared
// depth; afterwards the scissor is off.
TEST_F(ShadowMapViews, ASingleCascadeKeepsItsOuterTexelRingCleared)
{
    ShadowMapJobHeader& header =
        MakeHeader(kShadowLightDirectional, {AABB(Vector3f(0, 0, 0.5f), Vector3f(1, 1, 1))});
    ASSERT_NE(Render(header), nullptr);
    ASSERT_EQ(s_CasterDraws.size(), 1u);
    EXPECT_TRUE(s_CasterDraws[0].scissorOn);
    const RectInt ring = s_CasterDraws[0].scissor;
    EXPECT_EQ(ring.x, 1);
    EXPECT_EQ(ring.y, 1);
    EXPECT_EQ(ring.width, 62);
    EXPECT_EQ(ring.height, 62);
    EXPECT_FALSE(CurrentGfxDevice().IsScissorEnabled());
}

// The spot light's bias is the light's own, negated where depth runs reversed.
TEST_F(ShadowMapViews, TheSpotBiasFlipsOnReversedDepth)
{
    ShadowMapJobHeader& header =
        MakeHeader(kShadowLightSpot, {AABB(Vector3f(0, 0, 0.5f), Vector3f(1, 1, 1))});
    for (bool reversed : {false, true})
    {
        // The depth direction is taken from the capabilities at render time, so one header can be
        // rendered twice and give 0.05, then -0.05.
        GetGraphicsCaps().usesReversedZBuffer = reversed;
        s_CasterDraws.clear();
        ASSERT_NE(Render(header), nullptr);
        ASSERT_EQ(s_CasterDraws.size(), 1u);
        EXPECT_FLOAT_EQ(s_CasterDraws[0].biasX, reversed ? -0.05f : 0.05f);
    }
}

// A point light draws each caster into the faces whose side planes its box touches.
TEST_F(ShadowMapViews, EachCubeFaceDrawsTheCastersItsSidesTouch)
{
    ShadowMapJobHeader& header =
        MakeHeader(kShadowLightPoint, {AABB(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f))});
    // Six faces looking along the axes from the origin: only the +z face sees the box.
    const Vector3f forwards[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                  Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (int face = 0; face < 6; ++face)
    {
        header.faceProjections[face].SetPerspective(90, 1, 0.1f, 20);
        const Vector3f z = forwards[face];
        // The faces along y need another up vector, because the cross product of two parallel
        // vectors is zero and has no direction to normalise.
        const Vector3f up = std::fabs(z.y) > 0.5f ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
        const Vector3f x = Normalize(Cross(up, z));
        const Vector3f y = Cross(z, x);
        Matrix4x4f& view = header.faceViews[face];
        view.SetIdentity();
        for (int c = 0; c < 3; ++c)
        {
            // The rows of the view are the face's axes, with z negated because a view looks down
            // its own -z. For the +z face x = (1, 0, 0) and y = (0, 1, 0), so the box centre at
            // (0, 0, 5) lands at view z -5. The light sits at the origin, so no translation is
            // needed.
            view.Get(0, c) = (&x.x)[c];
            view.Get(1, c) = (&y.x)[c];
            view.Get(2, c) = -(&z.x)[c];
        }
    }
    ASSERT_NE(Render(header), nullptr);
    // The box spans -0.5 to 0.5 in x and y and 4.5 to 5.5 in z. The sides of the +x face ask for
    // |z| <= x, which 4.5 against 0.5 fails; the other faces turn it away in the same manner.
    EXPECT_EQ(s_CasterDraws.size(), 1u) << "one face of six draws the caster";
}

// Two-sided casters sort after the one-sided ones of the view and draw with culling off; the view ends
// with the pass deciding the culling again.
TEST_F(ShadowMapViews, TwoSidedCastersDrawLastWithCullingOff)
{
    ShadowMapJobHeader& header =
        MakeHeader(kShadowLightDirectional, {AABB(Vector3f(0, 0, 0.2f), Vector3f(1, 1, 1)),
                                             AABB(Vector3f(0, 0, 0.4f), Vector3f(1, 1, 1)),
                                             AABB(Vector3f(0, 0, 0.6f), Vector3f(1, 1, 1))});
    // Node 0 has the smallest depth, 0.2, and would be drawn first by depth alone; the two-sided
    // mode is what moves it to the end.
    header.casterQueue.nodes[0].rendererFlags = 2u << BaseRenderer::kCastShadowsShift;
    ScissorRecordingDevice& device = static_cast<ScissorRecordingDevice&>(CurrentGfxDevice());
    device.cullModes.clear();
    ASSERT_NE(Render(header), nullptr);
    ASSERT_EQ(s_CasterDraws.size(), 3u);
    EXPECT_EQ(s_CasterDraws[0].node, 1);
    EXPECT_EQ(s_CasterDraws[1].node, 2);
    EXPECT_EQ(s_CasterDraws[2].node, 0) << "the two-sided caster";
    // Mode 0 comes once, ahead of the two-sided caster, and -1 ends it. The exact list also rules
    // out a change of mode for the two one-sided casters.
    EXPECT_EQ(device.cullModes, (std::vector<int>{0, -1}));
}

namespace
{
std::vector<int> s_LightEventCalls;
void RecordLightEvent(int id)
{
    s_LightEventCalls.push_back(id);
}
} // namespace

// The light's buffers run before and after its map and around every view of it, with the view's bit:
// cube faces 0-5, cascades from bit 6, bit 10 for the single view of a spot light.
TEST_F(ShadowMapViews, TheLightsCommandBuffersRunAroundTheMapAndEachView)
{
    struct Case
    {
        int32_t lightType;
        std::vector<int> expected;
    };
    // Ids: the event, and 40 + n for the pass buffer whose mask is one view's bit.
    const Case cases[] = {
        {kShadowLightDirectional, {0, 4, 40, 5, 1}},
        {kShadowLightSpot, {0, 4, 42, 5, 1}},
        {kShadowLightPoint, {0, 4, 5, 4, 5, 4, 5, 4, 41, 5, 4, 5, 4, 5, 1}},
    };
    for (const Case& c : cases)
    {
        // The fixture releases the last header and light.
        if (m_Header != nullptr)
        {
            ReleaseShadowMapJob(m_Header);
            m_Light->Release();
        }
        ShadowMapJobHeader& header = MakeHeader(c.lightType, {AABB(Vector3f(0, 0, 0.5f), Vector3f(1, 1, 1))});
        CommandBufferEventLists& lists = m_Light->m_CommandBuffers;
        // The local reference is dropped at the end, so the list must hold its own until the
        // render runs the buffer. Buffers on the same event run in the order they were attached,
        // which puts 40 after 4.
        auto attach = [&](int event, int32_t mask, int id)
        {
            RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Light");
            CommandBufferRecorder(*buffer).PluginEvent(&RecordLightEvent, id);
            lists.Add(event, *buffer, mask);
            buffer->Release();
        };
        // A mask of -1 has each bit set, so these buffers run for every view: a point light gives
        // six pairs of 4 and 5 between a single 0 and a single 1.
        for (int event : {0, 1, 4, 5})
            attach(event, -1, event);
        // 64 is bit 6, the first cascade; bit 3 is the fourth cube face and 1024 is bit 10, the
        // spot view. For a point light 41 therefore runs in the fourth pair only.
        attach(4, 64, 40);
        attach(4, 1 << 3, 41);
        attach(4, 1024, 42);
        // This bit belongs to the second cascade. The header has a single split, so 43 appears in
        // none of the expected lists.
        attach(4, 64 << 1, 43);
        s_LightEventCalls.clear();
        ASSERT_NE(Render(header), nullptr);
        EXPECT_EQ(s_LightEventCalls, c.expected) << "light type " << c.lightType;
    }
}
