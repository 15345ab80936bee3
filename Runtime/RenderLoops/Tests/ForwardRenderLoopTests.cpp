// The forward loop: which passes each object draws, the lights that shadow it, and the device jobs that
// draw the sorted passes with the callback nodes at their queue positions, on the recording device.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"
#include "Runtime/RenderLoops/Lighting/CulledLight.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/RenderLoops/Loops/ForwardLoopJobs.h"
#include "Runtime/RenderLoops/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/RenderLoops/Loops/RenderObjectLists.h"
#include "Runtime/RenderLoops/Shadows/ShadowRequests.h"
#include "Runtime/Cameras/Camera/CameraTargets.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/RenderLoops/GrabPass/GrabPasses.h"
#include "Runtime/RenderLoops/Loops/CameraDepthTextures.h"
#include "Runtime/RenderLoops/Loops/RenderPathDispatch.h"
#include "Runtime/RenderLoops/Tests/ForwardLoopTestScene.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
using namespace shaderlabtest;
using namespace ShaderLab;

// What the installed lighting was asked and did.
struct ForwardLightingRecord
{
    std::vector<int32_t> requestedPixelLights;
    std::vector<float> additiveIntensities;
    int baseLightSetups = 0;
    // The set every object gets: these lights as pixel lights with these occlusion factors.
    std::vector<const CulledLight*> pixelLights;
    std::vector<float> occlusion;
    float lastPixelLightFade = 1.0f;
    const CulledLight* mainLight = nullptr;
    std::vector<float> shadowFades;
};
ForwardLightingRecord s_ForwardLighting;

uint32_t AssignRecordedLights(const ForwardLightAssignmentInput& input, ForwardLightSetBuffer& lightSets)
{
    s_ForwardLighting.requestedPixelLights.push_back(input.request->pixelLightCount);
    s_ForwardLighting.shadowFades.push_back(input.shadowFade);
    const int32_t count = int32_t(s_ForwardLighting.pixelLights.size());
    const uint32_t offset = uint32_t(lightSets.size());
    lightSets.resize_initialized(offset + ForwardObjectLightsSize(count), 0);
    ForwardObjectLights& lights = *reinterpret_cast<ForwardObjectLights*>(lightSets.data() + offset);
    lights.mainLight = s_ForwardLighting.mainLight;
    lights.mainLightOcclusion = 1.0f;
    lights.pixelLightCount = count;
    lights.vertexLightCount = 0;
    lights.lastPixelLightFade = s_ForwardLighting.lastPixelLightFade;
    lights.vertexLightFade = 1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const_cast<const CulledLight**>(lights.Lights())[i] = s_ForwardLighting.pixelLights[size_t(i)];
        const_cast<float*>(lights.Occlusion())[i] = s_ForwardLighting.occlusion[size_t(i)];
    }
    return offset;
}

void RecordAdditiveLight(const CulledLight&, float intensity, ShaderPassContext&)
{
    s_ForwardLighting.additiveIntensities.push_back(intensity);
}

void RecordBaseLight(const ForwardObjectLights&, ShaderPassContext&)
{
    ++s_ForwardLighting.baseLightSetups;
}

ShadowQualityValues s_Quality;
bool s_UseShadowmask = true;
ShadowQualityValues TestQuality()
{
    return s_Quality;
}
bool TestUseShadowmask()
{
    return s_UseShadowmask;
}

class ForwardLoop : public ForwardLoopTestScene
{
protected:
    void SetUp() override
    {
        ForwardLoopTestScene::SetUp();
        s_ForwardLighting = ForwardLightingRecord();
        LightingServices lighting;
        lighting.forwardLightAssignment = &AssignRecordedLights;
        lighting.setupForwardAddLight = &RecordAdditiveLight;
        lighting.setupForwardBaseLight = &RecordBaseLight;
        lighting.currentShadowQuality = &TestQuality;
        lighting.lightmapsUseShadowmask = &TestUseShadowmask;
        s_Quality = ShadowQualityValues();
        s_UseShadowmask = true;
        SetLightingServices(lighting);
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        ForwardLoopTestScene::TearDown();
    }

    static SubShader* Passes(std::initializer_list<const char*> lightModes)
    {
        SubShader* subShader = MakeSubShader({});
        for (const char* mode : lightModes)
        {
            Pass* pass = LightModePass(mode);
            pass->ComputeLightModeAndFlags();
            subShader->AddPass(pass);
        }
        return subShader;
    }

    // The prepared loop's passes in sorted order as (object, pass index, light mode, flag bits 24-27).
    struct Prepared
    {
        uint32_t object;
        int passIndex;
        int lightMode;
        uint32_t flags;
    };
    std::vector<Prepared> Prepare(const dynamic_array<RenderListEntry>& objects, int32_t path,
                                  bool opaque = true)
    {
        JobDoneFence sortFence;
        const CulledLight* mainShadowLight = reinterpret_cast<const CulledLight*>(this);
        ForwardShaderRenderLoop* loop =
            PrepareForwardLoop(state, objects, cullResults, path, opaque, sortFence, mainShadowLight);
        WaitForJobFence(sortFence);
        EXPECT_EQ(mainShadowLight, nullptr) << "no light is shadowed";
        std::vector<Prepared> prepared;
        for (const ForwardPassEntry& entry : loop->entries)
            prepared.push_back(
                {entry.objectIndex, entry.PassIndex(), entry.LightMode(), entry.passInfo >> 24});
        CurrentGfxDevice().ReleaseAsyncCommandArg(loop);
        return prepared;
    }

    // The prepared loop, its sort done; the caller releases it.
    ForwardShaderRenderLoop* PrepareLoop(int32_t path, bool opaque, const CulledLight*& mainShadowLight)
    {
        BuildRenderObjectLists(state, cullResults);
        JobDoneFence sortFence;
        ForwardShaderRenderLoop* loop =
            PrepareForwardLoop(state, opaque ? state.opaqueObjects : state.transparentObjects, cullResults, path,
                               opaque, sortFence, mainShadowLight);
        WaitForJobFence(sortFence);
        return loop;
    }

    void DrawBothLists(int32_t path = Camera::kRenderingPathForward)
    {
        BuildRenderObjectLists(state, cullResults);
        RenderForwardLoop(state, state.opaqueObjects, cullResults, path, true, false, true, 0);
        Log().push_back("|");
        RenderForwardLoop(state, state.transparentObjects, cullResults, path, false, false, false, 0);
    }

    GraphicsCaps m_SavedCaps;
};
} // namespace

TEST_F(ForwardLoop, PassesUsableByLightModeAndObject)
{
    struct Case
    {
        int lightMode;
        uint8_t objectFlags;
        bool useRGBM;
        bool pixelLights;
        bool expected;
    };
    const uint8_t vertexLit = ForwardLightRequest::kVertexLitSubShader;
    const uint8_t lightmapped = ForwardLightRequest::kLightmapped;
    const Case cases[] = {
        {kLightModeAlways, 0, false, false, true},
        {kLightModeForwardBase, 0, false, false, true},
        {kLightModeForwardAdd, 0, false, false, false},
        {kLightModeForwardAdd, 0, false, true, true},
        {kLightModeVertex, 0, false, false, false},
        {kLightModeForwardBase, vertexLit, false, false, false},
        {kLightModeAlways, vertexLit, false, false, true},
        {kLightModeVertex, vertexLit, false, false, true},
        {kLightModeVertex, uint8_t(vertexLit | lightmapped), false, false, false},
        {kLightModeVertexLM, uint8_t(vertexLit | lightmapped), false, false, true},
        {kLightModeVertexLM, uint8_t(vertexLit | lightmapped), true, false, false},
        {kLightModeVertexLMRGBM, uint8_t(vertexLit | lightmapped), true, false, true},
        {kLightModeVertexLMRGBM, uint8_t(vertexLit | lightmapped), false, false, false},
        {kLightModeVertexLMRGBM, vertexLit, true, false, false},
    };
    SharedMaterialData* material = MakeMaterial(MakeShader({Passes({"ForwardBase"})}));
    Pass* pass = MakePass();
    for (const Case& c : cases)
        EXPECT_EQ(PassIsUsable(true, *pass, c.lightMode, c.objectFlags, c.useRGBM, c.pixelLights, *material),
                  c.expected)
            << "mode " << c.lightMode << " flags " << int(c.objectFlags) << " rgbm " << c.useRGBM;

    Pass* soft = MakePass({{"REQUIREOPTIONS", "SOFTVEGETATION"}});
    soft->ComputeLightModeAndFlags();
    EXPECT_FALSE(PassIsUsable(false, *soft, kLightModeAlways, 0, false, false, *material));
    EXPECT_TRUE(PassIsUsable(true, *soft, kLightModeAlways, 0, false, false, *material));
    material->AppendDisabledPass(ShaderTagRegistry::GetLightModeTag(kLightModeForwardAdd));
    EXPECT_FALSE(PassIsUsable(true, *pass, kLightModeForwardAdd, 0, false, true, *material))
        << "the material disables the mode";
    pass->Release();
    soft->Release();
}

// Shadow records per light: a local light whose reach ends before the shadow distance gets none.
TEST_F(ForwardLoop, ShadowReceiversByLight)
{
    Matrix4x4f worldToCamera;
    worldToCamera.SetIdentity();
    CulledLight nearPoint;
    nearPoint.type = CulledLight::kPoint;
    nearPoint.position = Vector3f(0, 0, -20);
    nearPoint.range = 12.0f;
    CulledLight farPoint = nearPoint;
    farPoint.range = 5.0f;
    CulledLight sun;
    sun.position = Vector3f(0, 0, -1000);
    dynamic_array<ForwardShadowLight> records(kMemTempAlloc);
    const AABB first(Vector3f(0, 0, -5), Vector3f(1, 1, 1));
    const AABB second(Vector3f(3, 0, -5), Vector3f(1, 1, 1));
    AddShadowReceiver(first, farPoint, worldToCamera, records, 10.0f);
    EXPECT_TRUE(records.empty()) << "20 - 5 lies beyond the shadow distance 10";
    AddShadowReceiver(first, nearPoint, worldToCamera, records, 10.0f);
    AddShadowReceiver(first, sun, worldToCamera, records, 10.0f);
    AddShadowReceiver(second, nearPoint, worldToCamera, records, 10.0f);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].light, &nearPoint);
    EXPECT_EQ(records[0].receiverMin.x, -1.0f);
    EXPECT_EQ(records[0].receiverMax.x, 4.0f) << "the second receiver grew the record";
    EXPECT_EQ(records[1].light, &sun);
}

namespace
{
// A build without the switch the case turns off; the manager slot is emptied again when it goes.
class ScopedBuildSettings
{
public:
    explicit ScopedBuildSettings(bool BuildSettings::*flag)
        : m_Settings(static_cast<BuildSettings*>(
              Object::CreateObjectOfType(BuildSettings::GetClassTypeRecord(), 0, kMemBaseObject)))
    {
        m_Settings->*flag = false;
        SetGameManager(kBuildSettings, m_Settings);
    }
    ~ScopedBuildSettings()
    {
        SetGameManager(kBuildSettings, nullptr);
        Object::DestroyAndFree(m_Settings);
    }

private:
    BuildSettings* m_Settings;
};
} // namespace

// The lights a loop asks shadows of: the main light over its receivers and the pixel lights whose
// additive pass reads shadows; only for the opaque list with shadows on, never on the vertex-lit path,
// and pixel lights only in a build that keeps local-light shadows.
TEST_F(ForwardLoop, ShadowedLightsOfTheDrawnObjects)
{
    struct Case
    {
        const char* what;
        int32_t path;
        bool opaque;
        int32_t shadows;
        bool localLightShadows;
        bool mainReceivers;
        size_t extraRecords;
    };
    const int32_t forward = Camera::kRenderingPathForward;
    const Case cases[] = {
        {"forward", forward, true, 2, true, true, 1},
        {"quality shadows 0", forward, true, 0, true, false, 0},
        {"the transparent list", forward, false, 2, true, false, 0},
        {"the vertex-lit path", Camera::kRenderingPathVertexLit, true, 2, true, false, 0},
        {"no local-light shadows in the build", forward, true, 2, false, true, 0},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasShadowDepthTargets = caps.hasShadowDepthSampling = caps.hasShadowCasterDrawing = true;
    state.hasShadowCull = true;
    for (Vector4f& plane : state.shadowCull.shadowDistancePlanes)
        plane = Vector4f(0, 0, 0, 0);
    CulledLight sun;
    sun.shadowType = 1;
    CulledLight lamp;
    lamp.type = CulledLight::kPoint;
    lamp.shadowType = 1;
    lamp.shadowUsed = true;
    lamp.position = Vector3f(0, 0, -5);
    lamp.range = 10.0f;
    s_ForwardLighting.mainLight = &sun;
    s_ForwardLighting.pixelLights = {&lamp};
    s_ForwardLighting.occlusion = {1.0f};
    SubShader* subShader = Passes({"ForwardBase"});
    Pass* add = MakePass({{"LIGHTMODE", "ForwardAdd"}, {"SHADOWSUPPORT", "on"}});
    add->ComputeLightModeAndFlags();
    subShader->AddPass(add);
    SharedMaterialData* material = MakeMaterial(MakeShader({subShader}));
    RenderNode& node = AddNode({material});
    node.rendererFlags |= 1u << 8;
    for (const Case& c : cases)
    {
        s_Quality.shadows = c.shadows;
        s_Quality.shadowDistance = 50.0f;
        node.materials[0].customRenderQueue = c.opaque ? -1 : 3000;
        std::unique_ptr<ScopedBuildSettings> build;
        if (!c.localLightShadows)
            build = std::make_unique<ScopedBuildSettings>(&BuildSettings::hasLocalLightShadows);
        const CulledLight* mainShadowLight = &lamp;
        ForwardShaderRenderLoop* loop = PrepareLoop(c.path, c.opaque, mainShadowLight);
        EXPECT_EQ(mainShadowLight, nullptr) << c.what << ": the sun's map has no casters to start";
        EXPECT_EQ(loop->receiverMin.z == -5.5f && loop->receiverMax.z == -4.5f, c.mainReceivers) << c.what;
        ASSERT_EQ(loop->extraShadows.size(), c.extraRecords) << c.what;
        if (c.extraRecords != 0)
            EXPECT_EQ(loop->extraShadows[0].light, &lamp);
        CurrentGfxDevice().ReleaseAsyncCommandArg(loop);
    }
}

// With distance shadowmask each light set hears how far its node is along the shadow fade: the last
// fifth of the 50-unit shadow distance, from 40 to 50. Nodes with a proxy volume, other modes and
// lightmaps without a shadowmask get no fade.
TEST_F(ForwardLoop, DistanceShadowmaskFadesByTheNodesDistance)
{
    struct Case
    {
        const char* what;
        int32_t shadowmaskMode;
        bool useShadowmask;
        float distance;
        int16_t proxyVolume;
        float expected;
    };
    const Case cases[] = {
        {"halfway through the fade", 1, true, 45.0f, -1, 0.5f},
        {"before the fade", 1, true, 30.0f, -1, 1.0f},
        {"past the shadow distance", 1, true, 60.0f, -1, 0.0f},
        {"a proxy-volume node", 1, true, 45.0f, 0, 1.0f},
        {"plain shadowmask", 0, true, 45.0f, -1, 1.0f},
        {"lightmaps without shadowmask", 1, false, 45.0f, -1, 1.0f},
    };
    state.hasShadowCull = true;
    state.shadowCull.shadowDistance = 50.0f;
    SharedMaterialData* material = MakeMaterial(MakeShader({Passes({"ForwardBase"})}));
    for (const Case& c : cases)
    {
        ReleaseRenderNodes(data->nodeQueue);
        AddNode({material}, c.distance).lightProbeProxyVolumeIndex = c.proxyVolume;
        s_Quality.shadowmaskMode = c.shadowmaskMode;
        s_UseShadowmask = c.useShadowmask;
        s_ForwardLighting.shadowFades.clear();
        const CulledLight* mainShadowLight = nullptr;
        CurrentGfxDevice().ReleaseAsyncCommandArg(PrepareLoop(Camera::kRenderingPathForward, true, mainShadowLight));
        ASSERT_EQ(s_ForwardLighting.shadowFades.size(), 1u) << c.what;
        EXPECT_NEAR(s_ForwardLighting.shadowFades[0], c.expected, 1e-5f) << c.what;
    }
}

// The frame's published probe volumes reach the forward jobs' volume setter: a node using volume 0 is
// drawn with that volume's texture and values; without usable volumes the loop binds none.
TEST_F(ForwardLoop, TheFramesProbeVolumesReachTheVolumeSetter)
{
    static LightProbeData s_Probes;
    static ProbeVolumeValues s_Volume;
    s_Probes = LightProbeData();
    s_Probes.bakedCoefficients.resize_initialized(27, 0.0f);
    s_Volume = ProbeVolumeValues();
    s_Volume.texture = 77;
    s_Volume.centre = Vector3f(1, 0, 0);
    s_Volume.extent = Vector3f(2, 2, 2);
    LightingServices lighting = GetLightingServices();
    lighting.lightProbeData = [] { return static_cast<const LightProbeData*>(&s_Probes); };
    lighting.proxyVolumesAvailable = [] { return true; };
    lighting.frameProbeVolumes = [](uint32_t& count)
    {
        count = 1;
        return static_cast<const ProbeVolumeValues*>(&s_Volume);
    };
    SetLightingServices(lighting);
    SharedMaterialData* material = MakeMaterial(MakeShader({Passes({"ForwardBase"})}));
    AddNode({material}).lightProbeProxyVolumeIndex = 0;

    // The built-in slots of the volume's texture, parameters and box minimum.
    const int kVolumeTexture = 22, kVolumeParams = 110, kVolumeMin = 108;
    // The opaque list alone: the next loop's jobs start again from the no-volume values.
    const auto drawOpaque = [this]
    {
        BuildRenderObjectLists(state, cullResults);
        RenderForwardLoop(state, state.opaqueObjects, cullResults, Camera::kRenderingPathForward, true, false,
                          true, 0);
    };
    UpdateProxyVolumesEnabled();
    drawOpaque();
    GfxDevice& device = CurrentGfxDevice();
    EXPECT_EQ(device.GetBuiltinTexture(kVolumeTexture).textureID, 77u);
    EXPECT_EQ(device.GetBuiltinVector(kVolumeParams).x, 1.0f) << "a volume is used";
    EXPECT_EQ(device.GetBuiltinVector(kVolumeMin).x, -1.0f);

    // No volumes this frame (the device cannot sample them): the no-volume values stay.
    lighting.proxyVolumesAvailable = [] { return false; };
    SetLightingServices(lighting);
    UpdateProxyVolumesEnabled();
    drawOpaque();
    EXPECT_NE(device.GetBuiltinTexture(kVolumeTexture).textureID, 77u);
    EXPECT_EQ(device.GetBuiltinVector(kVolumeParams).x, 0.0f);
    ResetProbeLookupServices();
}

// Instancing always; dynamic batching unless the build turns it off, the caller asks for none (the
// deferred paths' leftovers) or graphics jobs draw.
TEST_F(ForwardLoop, DynamicBatchingOfTheLoop)
{
    const uint8_t both = ForwardShaderRenderLoop::kInstancing | ForwardShaderRenderLoop::kDynamicBatching;
    const uint8_t instancing = ForwardShaderRenderLoop::kInstancing;
    EXPECT_EQ(ForwardBatchingFlags(false, false), both);
    EXPECT_EQ(ForwardBatchingFlags(true, false), instancing);
    EXPECT_EQ(ForwardBatchingFlags(false, true), instancing);
    const ScopedBuildSettings build(&BuildSettings::enableDynamicBatching);
    EXPECT_EQ(ForwardBatchingFlags(false, false), instancing);
}

// Soft shadows are collected in screen space only when the build has shadows and soft shadows.
TEST_F(ForwardLoop, SoftShadowsNeedTheBuildsShadowSwitches)
{
    s_Quality.shadows = 2;
    s_Quality.shadowDistance = 50.0f;
    const auto softAllowed = [this]
    {
        ForwardShaderRenderLoop* loop = PLIMO_NEW(ForwardShaderRenderLoop, kMemTempJobAlloc)();
        loop->context = &state;
        RenderForwardShadows(*loop, nullptr, false, 0, *GetDefaultPassContext());
        const bool soft = (loop->flags & ForwardShaderRenderLoop::kSoftShadows) != 0;
        CurrentGfxDevice().ReleaseAsyncCommandArg(loop);
        return soft;
    };
    EXPECT_TRUE(softAllowed());
    for (bool BuildSettings::*flag : {&BuildSettings::hasShadows, &BuildSettings::hasSoftShadows})
    {
        const ScopedBuildSettings build(flag);
        EXPECT_FALSE(softAllowed());
    }
}

// One entry per usable pass: bit 24 on the object's first, bit 25 on all of them once two are drawn.
TEST_F(ForwardLoop, PassesOfAForwardObject)
{
    SharedMaterialData* material = MakeMaterial(MakeShader({Passes({"ForwardBase", "ForwardAdd"})}));
    AddNode({material});
    BuildRenderObjectLists(state, cullResults);
    std::vector<Prepared> unlit = Prepare(state.opaqueObjects, Camera::kRenderingPathForward);
    ASSERT_EQ(unlit.size(), 1u) << "no additive light: the additive pass is not drawn";
    EXPECT_EQ(unlit[0].lightMode, kLightModeForwardBase);
    EXPECT_EQ(unlit[0].flags, 1u);
    EXPECT_EQ(s_ForwardLighting.requestedPixelLights, (std::vector<int32_t>{4}));

    CulledLight light;
    s_ForwardLighting.pixelLights = {&light};
    s_ForwardLighting.occlusion = {1.0f};
    std::vector<Prepared> lit = Prepare(state.opaqueObjects, Camera::kRenderingPathForward);
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0].lightMode, kLightModeForwardBase);
    EXPECT_EQ(lit[0].flags, 1u | 2u);
    EXPECT_EQ(lit[1].lightMode, kLightModeForwardAdd);
    EXPECT_EQ(lit[1].passIndex, 1);
    EXPECT_EQ(lit[1].flags, 2u);
}

// The vertex-lit path draws the vertex-lit sub-shader with no pixel lights; a lightmapped object on an
// RGBM device takes the RGBM pass; an object whose shader has no vertex-lit sub-shader is skipped.
TEST_F(ForwardLoop, TheVertexLitPath)
{
    GetGraphicsCaps().hasRGBMLightmaps = true;
    SharedMaterialData* forwardOnly = MakeMaterial(MakeShader({Passes({"ForwardBase"})}));
    SharedMaterialData* vertexLit =
        MakeMaterial(MakeShader({Passes({"ForwardBase"}), Passes({"Vertex", "VertexLM", "VertexLMRGBM"})}));
    AddNode({forwardOnly});
    AddNode({vertexLit}).lightmapIndex = 0;
    BuildRenderObjectLists(state, cullResults);
    const LogCapture messages;
    std::vector<Prepared> prepared = Prepare(state.opaqueObjects, Camera::kRenderingPathVertexLit);
    EXPECT_TRUE(messages.Entries().empty()) << "skipped silently";
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].object, 1u) << "the skipped object still counts";
    EXPECT_EQ(prepared[0].lightMode, kLightModeVertexLMRGBM);
    EXPECT_EQ(prepared[0].flags, 1u | 8u) << "first pass, lightmapped";
    EXPECT_EQ(s_ForwardLighting.requestedPixelLights, (std::vector<int32_t>{0}));

    GetGraphicsCaps().hasRGBMLightmaps = false;
    prepared = Prepare(state.opaqueObjects, Camera::kRenderingPathVertexLit);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].lightMode, kLightModeVertexLM);
}

// Callback nodes run once per camera render at their queue position: 2000 in the opaque loop before the
// first object at or past it, 3000 in the transparent loop, 5000 never.
TEST_F(ForwardLoop, CallbackNodesRunAtTheirQueuePositions)
{
    SharedMaterialData* material = MakeMaterial(MakeShader({Passes({"ForwardBase"})}));
    AddCallbackNode(2000);
    AddCallbackNode(3000);
    AddCallbackNode(5000);
    DrawBothLists();
    EXPECT_EQ(Log(), (std::vector<std::string>{"callback:2000", "|", "callback:3000"})) << "empty lists";

    Log().clear();
    ReleaseRenderNodes(data->nodeQueue);
    AddNode({material}, 5.0f, 1000);
    AddNode({material}, 5.0f, 2400);
    AddCallbackNode(2000);
    AddCallbackNode(3000);
    AddCallbackNode(5000);
    DrawBothLists();
    const std::vector<std::string> expected = {"one:0", "callback:2000", "one:1", "|", "callback:3000"};
    EXPECT_EQ(Log(), expected);

    Log().clear();
    state.callerForbidsCallbackNodes = true;
    DrawBothLists();
    EXPECT_EQ(Log(), (std::vector<std::string>{"one:0", "one:1", "|"})) << "a caller that forbids them";
    state.callerForbidsCallbackNodes = false;
}

// Each device job holds the camera render's state while it runs and lets it go after.
TEST_F(ForwardLoop, TheJobsHoldTheLoopStateWhileTheyRun)
{
    static const CameraLoopState* s_State;
    static std::vector<int32_t> s_Counts;
    s_State = &state;
    s_Counts.clear();
    AddCallbackNode(2000);
    data->nodeQueue.nodes[0].queueDrawCallback = [](const RenderNodeQueue&, int, ShaderPassContext&)
    { s_Counts.push_back(s_State->refCount.load()); };
    DrawBothLists();
    EXPECT_EQ(s_Counts, std::vector<int32_t>{2});
    EXPECT_EQ(state.refCount.load(), 1);
}

// Two objects of one material lit alike share the applied pass.
TEST_F(ForwardLoop, IdenticalStateAppliesThePassOnce)
{
    SharedMaterialData* material = MakeMaterial(MakeShader({Passes({"ForwardBase"})}));
    AddNode({material}, 5.0f);
    AddNode({material}, 6.0f);
    DrawBothLists();
    EXPECT_EQ(s_ForwardLighting.baseLightSetups, 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"one:0", "one:1", "|"}));

    // Another material, sorted after both (farther), needs the pass again.
    Log().clear();
    s_ForwardLighting = ForwardLightingRecord();
    AddNode({MakeMaterial(MakeShader({Passes({"ForwardBase"})}))}, 20.0f);
    DrawBothLists();
    EXPECT_EQ(s_ForwardLighting.baseLightSetups, 2);
}

// Every pixel light of the set draws the additive pass once; the last one fades.
TEST_F(ForwardLoop, EachAdditiveLightDrawsTheAdditivePass)
{
    SharedMaterialData* material = MakeMaterial(MakeShader({Passes({"ForwardBase", "ForwardAdd"})}));
    AddNode({material});
    CulledLight lights[3];
    s_ForwardLighting.pixelLights = {&lights[0], &lights[1], &lights[2]};
    s_ForwardLighting.occlusion = {1.0f, 0.5f, 0.8f};
    s_ForwardLighting.lastPixelLightFade = 0.25f;
    DrawBothLists();
    ASSERT_EQ(s_ForwardLighting.additiveIntensities.size(), 3u);
    EXPECT_FLOAT_EQ(s_ForwardLighting.additiveIntensities[0], 1.0f);
    EXPECT_FLOAT_EQ(s_ForwardLighting.additiveIntensities[1], 0.5f);
    EXPECT_FLOAT_EQ(s_ForwardLighting.additiveIntensities[2], 0.2f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"one:0", "one:0", "one:0", "one:0", "|"}))
        << "the base pass, then one draw per light";
}

// With graphics jobs the passes split over the workers, but a list that grabs is drawn by one job.
TEST_F(ForwardLoop, JobCountFollowsGraphicsJobsAndGrabPasses)
{
    ForwardShaderRenderLoop* loop = PLIMO_NEW(ForwardShaderRenderLoop, kMemTempJobAlloc)();
    ShaderPassContext& context = *GetDefaultPassContext();
    EXPECT_EQ(ForwardJobCount(*loop, context), 1);
    context.jobifiedRendering = true;
    EXPECT_EQ(ForwardJobCount(*loop, context), std::max(1, int(GetJobWorkerCount())));
    loop->flags |= ForwardShaderRenderLoop::kGrabPass;
    EXPECT_EQ(ForwardJobCount(*loop, context), 1);
    context.jobifiedRendering = false;
    CurrentGfxDevice().ReleaseAsyncCommandArg(loop);
}

namespace
{
// The recording device keeping how many jobs each asynchronous command ran; its render surfaces exist
// without storage, enough for grab textures.
class JobCountingDevice : public DrawRecordingDevice
{
public:
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, GraphicsFormat) override { return true; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, DepthBufferFormat) override { return true; }
    void ExecuteAsync(int count, GfxDeviceAsyncCommand::Func func, GfxDeviceAsyncCommand::Arg** args,
                      void* userData, const JobDoneFence& dependsOn) override
    {
        jobCounts.push_back(count);
        DrawRecordingDevice::ExecuteAsync(count, func, args, userData, dependsOn);
    }
    void BeginForwardLoop() override { ++forwardLoopsBegun; }
    std::vector<int> jobCounts;
    int forwardLoopsBegun = 0;
};

// The forward loop on the counting device, with a camera drawing into a 64 x 64 target and the pool
// that grab passes take their textures from.
class ForwardLoopOnTargets : public ForwardLoop
{
protected:
    void SetUp() override
    {
        ForwardLoop::SetUp();
        DestroyGfxDevice();
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(JobCountingDevice, kMemGfxDevice)(); });
        CreateGfxDevice(0);
        Texture::InitializeClass();
        RenderTexture::InitializeClass();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotRTSupport = 2;
        caps.maxRenderTargetSize = 4096;
        caps.maxTextureSize = 16384;
        for (int format = 0; format < kRenderTextureFormatCount; ++format)
            caps.supportsRenderTextureFormat[format] = 1;
        caps.hasNativeDepthTexture = true;
        CreateTemporaryRenderTexturePool();
        RenderTextureCameraHooks hooks;
        hooks.getCurrentCameraPixelSize = &GetCurrentCameraPixelSize;
        hooks.getRenderingCameraPixelRect = &GetRenderingCameraPixelRect;
        SetRenderTextureCameraHooks(hooks);
        m_Camera = static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Camera->ResetDefaults();
        GetCameraRenderList().SetCurrentCamera(m_Camera);
        state.camera = m_Camera;
        m_Target = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemTexture));
        m_Target->ResetDefaults();
        RenderTextureDesc desc;
        desc.width = desc.height = 64;
        m_Target->SetRenderTextureDesc(desc);
        m_Target->PostLoad(kPostLoadDefault);
        // Camera set-up binds the camera's target, which is what the grabs copy.
        m_Camera->SetTargetTexture(m_Target);
        ASSERT_TRUE(RenderTexture::SetActive(m_Target, 0, -1, 0, 0));
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        m_Camera->SetTargetTexture(nullptr);
        ReleaseDepthTextures(*m_Camera);
        GetCameraRenderList().SetCurrentCamera(nullptr);
        SetRenderTextureCameraHooks(RenderTextureCameraHooks());
        ShaderLab::ReleaseGrabTextures();
        state.camera = nullptr;
        Object::DestroyAndFree(m_Target);
        Object::DestroyAndFree(m_Camera);
        DestroyTemporaryRenderTexturePool();
        RenderTexture::CleanupClass();
        Texture::CleanupClass();
        ForwardLoop::TearDown();
    }

    Camera& GetCamera() { return *m_Camera; }
    JobCountingDevice& Device() { return static_cast<JobCountingDevice&>(CurrentGfxDevice()); }
    const std::vector<int>& JobCounts() { return Device().jobCounts; }

private:
    Camera* m_Camera = nullptr;
    RenderTexture* m_Target = nullptr;
};
} // namespace

// With graphics jobs on, many passes split over several jobs; once one object grabs the screen, the whole
// list is drawn by one job, and the grab pass is marked.
TEST_F(ForwardLoopOnTargets, AListThatGrabsIsDrawnByOneJob)
{
    SharedMaterialData* plain = MakeMaterial(MakeShader({Passes({"ForwardBase"})}));
    Pass* grab = PLIMO_NEW(Pass, kMemShader)(kPassGrab);
    grab->ComputeLightModeAndFlags();
    Pass* base = LightModePass("ForwardBase");
    base->ComputeLightModeAndFlags();
    SubShader* grabbing = MakeSubShader({grab, base});
    SharedMaterialData* grabbingMaterial = MakeMaterial(MakeShader({grabbing}));
    for (int i = 0; i < 400; ++i)
        AddNode({plain}, 5.0f + float(i)).batchKind = 0;
    CreateJobSystemQueue();
    if (GetJobWorkerCount() < 2)
    {
        DestroyJobSystemQueue();
        GTEST_SKIP() << "the split needs two workers";
    }
    GetDefaultPassContext()->jobifiedRendering = true;
    DrawBothLists();
    ASSERT_EQ(JobCounts().size(), 2u);
    EXPECT_GT(JobCounts()[0], 1) << "the opaque list over several jobs";

    AddNode({grabbingMaterial}, 4.0f).batchKind = 0;
    const CulledLight* mainShadowLight = nullptr;
    ForwardShaderRenderLoop* loop = PrepareLoop(Camera::kRenderingPathForward, true, mainShadowLight);
    EXPECT_NE(loop->flags & ForwardShaderRenderLoop::kGrabPass, 0);
    const auto grabEntry = std::find_if(loop->entries.begin(), loop->entries.end(),
                                        [grab](const ForwardPassEntry& entry) { return entry.pass == grab; });
    ASSERT_NE(grabEntry, loop->entries.end());
    EXPECT_NE(grabEntry->passInfo & ForwardPassEntry::kGrabPass, 0u);
    CurrentGfxDevice().ReleaseAsyncCommandArg(loop);
    DrawBothLists();
    GetDefaultPassContext()->jobifiedRendering = false;
    DestroyJobSystemQueue();
    ASSERT_EQ(JobCounts().size(), 4u);
    EXPECT_EQ(JobCounts()[2], 1);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "one:400"), 1) << "the grab copies, the base pass draws";
}

// The opaque loop sets the camera up and clears its target; the transparent one draws on and tells the
// device it begins.
TEST_F(ForwardLoopOnTargets, OnlyTheLoopThatDoesNotSetUpTheCameraTellsTheDevice)
{
    DrawBothLists();
    EXPECT_EQ(Device().forwardLoopsBegun, 1);
    RenderForwardLoop(state, state.opaqueObjects, cullResults, Camera::kRenderingPathForward, true, false, true, 0);
    EXPECT_EQ(Device().forwardLoopsBegun, 1);
}

// The forward path reports no depth textures, so nothing is added to them after the transparent list:
// with the camera's depth texture asked for, the opaque caster is drawn into it and forward, the
// transparent caster only forward.
TEST_F(ForwardLoopOnTargets, TheForwardPathAddsNoLateObjectsToTheDepthTexture)
{
    Pass* caster = MakePass({{"LIGHTMODE", "SHADOWCASTER"}});
    caster->ComputeLightModeAndFlags();
    Pass* base = LightModePass("ForwardBase");
    base->ComputeLightModeAndFlags();
    SharedMaterialData* material = MakeMaterial(MakeShader({MakeSubShader({base, caster})}));
    AddNode({material}, 5.0f, 2000).batchKind = 0;
    AddNode({material}, 6.0f, 3000).batchKind = 0;
    GetCamera().SetDepthTextureMode(kCameraDepthTextureBit);
    data->AddRef();
    cullResults.sharedRenderData = data;
    Camera::DefaultPerformRenderFunction::Get()(&GetCamera(), Camera::kRenderingPathForward, &cullResults);
    cullResults.sharedRenderData = nullptr;
    data->Release();
    ASSERT_NE(GetCamera().GetDepthTexture(), nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"one:0", "one:0", "one:1"}));
}

// Many objects with graphics jobs on: every object is drawn once and the callback node between their
// queues runs once, whichever job reaches it.
TEST_F(ForwardLoop, GraphicsJobsDrawEveryObjectOnce)
{
    SharedMaterialData* material = MakeMaterial(MakeShader({Passes({"ForwardBase"})}));
    const int count = 600;
    for (int i = 0; i < count; ++i)
        AddNode({material}, 5.0f + float(i), i < count / 2 ? 1000 : 2400).batchKind = 0;
    AddCallbackNode(2000);
    CreateJobSystemQueue();
    GetDefaultPassContext()->jobifiedRendering = true;
    DrawBothLists();
    GetDefaultPassContext()->jobifiedRendering = false;
    DestroyJobSystemQueue();
    std::vector<int> drawn(count, 0);
    int callbackAt = -1;
    int position = 0;
    for (const std::string& line : Log())
    {
        if (line.rfind("one:", 0) == 0)
        {
            const int node = std::stoi(line.substr(4));
            ++drawn[size_t(node)];
            EXPECT_EQ(node < count / 2, callbackAt < 0) << "the callback comes between the two queues";
        }
        else if (line == "callback:2000")
        {
            EXPECT_EQ(callbackAt, -1) << "once";
            callbackAt = position;
        }
        ++position;
    }
    EXPECT_GE(callbackAt, 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 1), count);
}

// Each job starts at the callback cursor and queue the passes before its range reached: the callback node
// at 2000 belongs to the job that first meets a queue past it.
TEST_F(ForwardLoop, CallbackCursorsOfEachJob)
{
    struct Case
    {
        uint32_t firstQueueCount;
        uint32_t secondCursor;
        int32_t secondQueue;
    };
    const Case cases[] = {{200, 0, 1000}, {100, 1, 2400}};
    for (const Case& c : cases)
    {
        ForwardShaderRenderLoop* loop = PLIMO_NEW(ForwardShaderRenderLoop, kMemTempJobAlloc)();
        loop->context = &state;
        data->nodeQueue.rendererNodeCount = 400;
        data->nodeQueue.callbackNodeCount = 1;
        data->nodeQueue.nodes.resize_initialized(401);
        data->nodeQueue.nodes[400].nodeKind = 1;
        data->nodeQueue.nodes[400].layer = 2000;
        for (uint32_t i = 0; i < 400; ++i)
        {
            RenderListEntry object;
            object.queue = int16_t(i < c.firstQueueCount ? 1000 : 2400);
            loop->objects.push_back(object);
            loop->entries.push_back(ForwardPassEntry{i, ForwardPassEntry::kFirstPass, nullptr});
        }
        ForwardShaderRenderLoopScratch scratches[2];
        ForwardShaderRenderLoopScratch* pointers[2] = {&scratches[0], &scratches[1]};
        for (ForwardShaderRenderLoopScratch& scratch : scratches)
            scratch.callbackCursor = 99;
        CallbackCursorJob job{loop, pointers, 2, 200};
        AssignCallbackCursors(&job);
        EXPECT_EQ(scratches[0].callbackCursor, 400u);
        EXPECT_EQ(scratches[0].currentQueue, 0);
        EXPECT_EQ(scratches[1].callbackCursor, 400u + c.secondCursor) << c.firstQueueCount;
        EXPECT_EQ(scratches[1].currentQueue, c.secondQueue) << c.firstQueueCount;
        CurrentGfxDevice().ReleaseAsyncCommandArg(loop);
        data->nodeQueue.nodes.clear();
        data->nodeQueue.rendererNodeCount = data->nodeQueue.callbackNodeCount = 0;
    }
}

// Shadow work needs the quality level's shadows and a positive distance; screen-space collection needs
// soft shadows (quality 2) and both build flags.
TEST(ShadowRequests, QualityDecidesWhetherShadowsAreDrawn)
{
    struct Case
    {
        int32_t shadows;
        float distance;
        bool enabled;
        bool screenSpace;
    };
    const Case cases[] = {{0, 150.0f, false, false},
                          {1, 150.0f, true, false},
                          {2, 150.0f, true, true},
                          {2, 0.0f, false, false}};
    for (const Case& c : cases)
    {
        ShadowQualityValues quality;
        quality.shadows = c.shadows;
        quality.shadowDistance = c.distance;
        EXPECT_EQ(AreShadowsEnabled(quality), c.enabled) << c.shadows << " " << c.distance;
        EXPECT_EQ(UseScreenSpaceShadows(true, true, c.shadows, c.distance), c.screenSpace);
    }
    EXPECT_FALSE(UseScreenSpaceShadows(true, false, 2, 150.0f));
    EXPECT_FALSE(UseScreenSpaceShadows(false, true, 2, 150.0f));
}
