#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeManager.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeServices.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/Lighting/Settings/RenderSettings.h"
#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Lighting/Services/LightingRenderServices.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/RenderLoops/Camera/CameraRendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// The reflection-probe manager: the default reflection, probe data, the blend of a renderer's two probes,
// refresh requests and their steps spread over frames.
namespace
{
int32_t s_Frame = 0;

class ReflectionProbeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)(); });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        if (GetDefaultPassContext() == nullptr)
        {
            ShaderPassContext::Create();
            m_OwnsPassContext = true;
        }
        GenerateBuiltinTextures();
        // The capture renders take their face textures from the pool, as in the player.
        if (GetTemporaryRenderTexturePool() == nullptr)
        {
            CreateTemporaryRenderTexturePool();
            m_OwnsPool = true;
        }
        m_Quality = static_cast<QualitySettings*>(
            Object::CreateObjectOfType(QualitySettings::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Quality->ResetDefaults();
        SetRealtimeProbes(true);
        SetGameManager(kQualitySettings, m_Quality);
        m_Render = static_cast<RenderSettings*>(
            Object::CreateObjectOfType(RenderSettings::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kRenderSettings, m_Render);
        s_Frame = 0;
        SetReflectionProbeFrameCountQuery([] { return s_Frame; });
        m_Manager = PLIMO_NEW(ReflectionProbeManager, kMemRenderer)();
    }
    void TearDown() override
    {
        for (ReflectionProbe* probe : m_Owned)
        {
            m_Manager->UnregisterProbe(*probe);
            if (probe->realtimeTexture != nullptr)
                Object::DestroyAndFree(probe->realtimeTexture);
            delete probe;
        }
        m_Manager->ReleaseFreeRenderData(true);
        if (Camera* camera = m_Manager->GetProbeCameraIfMade())
            DestroyGameObjectHierarchy(camera->GetGameObject());
        PLIMO_DELETE(m_Manager, kMemRenderer);
        SetReflectionProbeFrameCountQuery(nullptr);
        SetGameManager(kRenderSettings, nullptr);
        SetGameManager(kQualitySettings, nullptr);
        DestroyObjectImmediateChecked(m_Render, true);
        DestroyObjectImmediateChecked(m_Quality, true);
        CleanupBuiltinTextures();
        if (m_OwnsPool)
            DestroyTemporaryRenderTexturePool();
        if (m_OwnsPassContext)
            ShaderPassContext::Destroy();
        DestroyGfxDevice();
    }

    void SetRealtimeProbes(bool on)
    {
        m_Quality->GetLevel(m_Quality->GetCurrentIndex()).realtimeReflectionProbes = on;
    }

    // A registered cube probe with its box around the position.
    ReflectionProbe& AddProbe(const Vector3f& position, const Vector3f& size, int16_t importance = 1)
    {
        ReflectionProbe* probe = new ReflectionProbe();
        probe->instanceID = 9000 + int32_t(m_Owned.size());
        probe->name = ("Probe " + std::to_string(m_Owned.size())).c_str();
        probe->position = position;
        probe->localToWorld.SetTranslate(position);
        probe->boxSize = size;
        probe->importance = importance;
        probe->hdr = false;
        m_Owned.push_back(probe);
        m_Manager->RegisterProbe(*probe);
        return *probe;
    }

    // A realtime probe that refreshes every frame, at a small size.
    ReflectionProbe& AddRealtimeProbe(int32_t timeSlicing)
    {
        ReflectionProbe& probe = AddProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
        probe.mode = 1;
        probe.refreshMode = 1;
        probe.timeSlicingMode = timeSlicing;
        probe.resolution = 16;
        return probe;
    }

    void Frame()
    {
        ++s_Frame;
        m_Manager->Update();
    }

    QualitySettings* m_Quality = nullptr;
    RenderSettings* m_Render = nullptr;
    ReflectionProbeManager* m_Manager = nullptr;
    std::vector<ReflectionProbe*> m_Owned;
    bool m_OwnsPassContext = false;
    bool m_OwnsPool = false;
};

AABB Box(const Vector3f& centre, const Vector3f& extent)
{
    return AABB(centre, extent);
}

class FakeGI : public IEnlighten
{
public:
    bool SetRendererEmission(int32_t, const ColorRGBA&) override { return false; }
    bool RequestMaterialUpdate(int32_t) override { return false; }
    void LoadSceneGIData(int32_t) override {}
    void UpdateSceneGIData(const core::string&) override {}
    void RequestAllMaterialUpdates() override {}
    bool AreGIOutputTexturesReady() override { return ready; }
    bool ready = false;
};
} // namespace

TEST_F(ReflectionProbeManagerTest, WithoutProbesEveryUsageGetsTheDefaultReflection)
{
    m_Manager->SetDefaultReflection(0, 0.5f);
    m_Manager->RebuildProbeData();
    EXPECT_TRUE(m_Manager->GetProbeBounds().empty());
    EXPECT_TRUE(m_Manager->GetProbeData().empty());
    const ReflectionProbeBlendData& fallback = m_Manager->GetDefaultBlendData();
    const float inf = std::numeric_limits<float>::infinity();
    for (const ReflectionProbeBlendData::Entry& entry : fallback.entries)
    {
        // No default cube map resolves: the black cube stands in, at the default intensity.
        EXPECT_EQ(entry.textureID, GetBlackCubeTextureID());
        EXPECT_EQ(entry.bounds.m_Extent.x, inf);
        EXPECT_EQ(entry.decodeValues.x, 0.5f);
        EXPECT_EQ(entry.boxProjection, 0.0f);
    }
    EXPECT_EQ(fallback.weight, 0.0f);
    for (int usage = 0; usage < 4; ++usage)
    {
        const ReflectionProbeBlendData blend =
            m_Manager->ComputeBlendData(-1, -1, usage, Box(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
        EXPECT_EQ(0, std::memcmp(&blend, &fallback, sizeof(blend))) << usage;
    }
}

// The render settings hand their generated or custom cube map over by mode: both default entries follow.
TEST_F(ReflectionProbeManagerTest, TheDefaultModeChoosesTheCubeMapOfBothEntries)
{
    Cubemap* generated = Cubemap::CreateFromCode();
    Cubemap* custom = Cubemap::CreateFromCode();
    ReflectionProbeManager* manager = GetReflectionProbeManager();
    ASSERT_NE(manager, nullptr);
    m_Render->m_GeneratedSkyboxReflection = PPtr<Cubemap>(generated->GetInstanceID());
    m_Render->m_CustomReflection = PPtr<Cubemap>(custom->GetInstanceID());
    for (const auto& [mode, cube] : {std::pair{0, generated}, std::pair{1, custom}, std::pair{0, generated}})
    {
        m_Render->m_DefaultReflectionMode = mode;
        m_Render->UploadGlobals();
        for (const ReflectionProbeBlendData::Entry& entry : manager->GetDefaultBlendData().entries)
            EXPECT_EQ(entry.textureID, cube->GetTextureID()) << mode;
    }
    EXPECT_NE(generated->GetTextureID(), custom->GetTextureID());
    DestroyObjectImmediateChecked(generated, true);
    DestroyObjectImmediateChecked(custom, true);
}

// Probes in list order get data indices; the probe's box is its offset position and half its size.
TEST_F(ReflectionProbeManagerTest, CubeProbesGetDataAndFlatCapturesDoNot)
{
    ReflectionProbe& a = AddProbe(Vector3f(1, 0, 0), Vector3f(-2, 4, 6), 3);
    a.boxOffset = Vector3f(0, 1, 0);
    a.boxProjection = true;
    ReflectionProbe& flat = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    flat.type = 1;
    ReflectionProbe& b = AddProbe(Vector3f(5, 0, 0), Vector3f(2, 2, 2));
    m_Manager->RebuildProbeData();
    ASSERT_EQ(m_Manager->GetProbeData().size(), 2u);
    EXPECT_EQ(a.dataIndex, 0);
    EXPECT_EQ(flat.dataIndex, -1);
    EXPECT_EQ(b.dataIndex, 1);
    const AABB& box = m_Manager->GetProbeBounds()[0];
    EXPECT_EQ(box.m_Center.y, 1.0f);
    EXPECT_EQ(box.m_Extent.x, 1.0f);
    EXPECT_EQ(box.m_Extent.z, 3.0f);
    const ReflectionProbeData& data = m_Manager->GetProbeData()[0];
    EXPECT_EQ(data.importance, 3);
    EXPECT_TRUE(data.boxProjection);
    EXPECT_EQ(data.probeInstanceID, a.instanceID);
    // No baked texture: the black cube and no cube map instance.
    EXPECT_EQ(data.textureID, GetBlackCubeTextureID());
    EXPECT_EQ(data.cubemapInstanceID, 0);
}

// The weight of the first probe by the candidates' boxes, importances and the renderer's usage.
TEST_F(ReflectionProbeManagerTest, TheBlendWeightFollowsTheCandidates)
{
    struct Case
    {
        const char* name;
        Vector3f centre0, size0;
        int16_t importance0;
        Vector3f centre1, size1;
        int16_t importance1;
        int32_t usage;
        AABB bounds;
        float weight;
        // The probe that must come first: 0 or 1.
        int first;
    };
    // Renderer box from -1 to 1 (volume 8).
    const AABB unit = Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const Case cases[] = {
        // Side by side, equal importance: w0 = 4 (x from -1 to 0), w1 = 2 (x from 0.5 to 1).
        {"equal importance, apart", Vector3f(-1, 0, 0), Vector3f(2, 4, 4), 1, Vector3f(1.5f, 0, 0),
         Vector3f(2, 4, 4), 1, 1, unit, 4.0f / 6.0f, 0},
        // The less overlapping one is more important: it comes first with w0 / V.
        {"more important first", Vector3f(-1, 0, 0), Vector3f(2, 4, 4), 1, Vector3f(1.5f, 0, 0),
         Vector3f(2, 4, 4), 2, 1, unit, 2.0f / 8.0f, 1},
        // Probe 0 covers the renderer wholly and lies inside probe 1, which covers it too.
        {"first inside second", Vector3f(0, 0, 0), Vector3f(3, 3, 3), 1, Vector3f(0, 0, 0), Vector3f(5, 5, 5), 1,
         1, unit, 1.0f, 0},
        // Probe 1 (bigger weight) lies inside probe 0: 1 - w1 / V.
        {"second inside first", Vector3f(0, 0, 0), Vector3f(1, 1, 1), 1, Vector3f(0, 0, 0), Vector3f(8, 8, 8),
         1, 1, unit, 1.0f - 1.0f / 8.0f, 1},
        // One candidate: usage 2 blends with the default by its share of the renderer's box, usage 1 not.
        {"one candidate, usage 2", Vector3f(-1, 0, 0), Vector3f(2, 4, 4), 1, Vector3f(50, 0, 0),
         Vector3f(1, 1, 1), 1, 2, unit, 0.5f, 0},
        {"one candidate, usage 1", Vector3f(-1, 0, 0), Vector3f(2, 4, 4), 1, Vector3f(50, 0, 0),
         Vector3f(1, 1, 1), 1, 1, unit, 1.0f, 0},
        {"usage 3", Vector3f(-1, 0, 0), Vector3f(2, 4, 4), 1, Vector3f(1.5f, 0, 0), Vector3f(2, 4, 4), 1, 3, unit,
         1.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReflectionProbe& p0 = AddProbe(c.centre0, c.size0, c.importance0);
        ReflectionProbe& p1 = AddProbe(c.centre1, c.size1, c.importance1);
        m_Manager->RebuildProbeData();
        const ReflectionProbeBlendData blend = m_Manager->ComputeBlendData(-1, -1, c.usage, c.bounds);
        EXPECT_NEAR(blend.weight, c.weight, 1e-5f);
        const ReflectionProbe& first = c.first == 0 ? p0 : p1;
        EXPECT_EQ(blend.entries[0].position.x, first.position.x);
        m_Manager->UnregisterProbe(p0);
        m_Manager->UnregisterProbe(p1);
    }
}

// An anchored renderer uses its probe alone; a box-projected entry's box grows to hold the renderer, and
// the pair the shaders get carries the projection flag in the position's w.
TEST_F(ReflectionProbeManagerTest, AnAnchorWinsAndBoxProjectionGrowsTheBox)
{
    AddProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 5);
    ReflectionProbe& anchor = AddProbe(Vector3f(20, 0, 0), Vector3f(2, 2, 2), 1);
    anchor.boxProjection = true;
    m_Manager->RebuildProbeData();
    const AABB renderer = Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const ReflectionProbeBlendData blend = m_Manager->ComputeBlendData(anchor.dataIndex, 1, 1, renderer);
    EXPECT_EQ(blend.weight, 1.0f);
    EXPECT_EQ(blend.entries[0].position.x, 20.0f);
    // The union of 19..21 and -1..1 on x.
    EXPECT_EQ(blend.entries[0].bounds.m_Center.x, 10.0f);
    EXPECT_EQ(blend.entries[0].bounds.m_Extent.x, 11.0f);
    // No second candidate: the default reflection.
    EXPECT_EQ(blend.entries[1].bounds.m_Extent.x, std::numeric_limits<float>::infinity());

    ReflectionProbePairValues pair;
    ToReflectionProbePair(blend, pair);
    EXPECT_EQ(pair.probes[0].position.w, 1.0f);
    EXPECT_EQ(pair.probes[0].boxExtent.x, 11.0f);
    EXPECT_EQ(pair.probes[1].position.w, 0.0f);
    EXPECT_EQ(pair.blend, 1.0f);
}

// A game object with only a transform, at the position.
Transform& MakeAnchor(const Vector3f& position)
{
    GameObject* host =
        static_cast<GameObject*>(Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
    transform->SetPosition(position);
    return *transform;
}

// A renderer's anchor decides where it looks for probes: nowhere else than its own bounds without one,
// only the anchor's cube probe when it has one with data, else the renderer's box moved onto the anchor.
TEST_F(ReflectionProbeManagerTest, TheAnchorDecidesTheBoundsAndTheProbe)
{
    Transform& withCube = MakeAnchor(Vector3f(20, 0, 0));
    Transform& withFlat = MakeAnchor(Vector3f(30, 0, 0));
    Transform& withUnbuilt = MakeAnchor(Vector3f(40, 0, 0));
    Transform& bare = MakeAnchor(Vector3f(50, 0, 0));
    AddProbe(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 5).gameObjectInstanceID = bare.GetInstanceID();
    AddProbe(Vector3f(20, 0, 0), Vector3f(2, 2, 2), 3).gameObjectInstanceID =
        withCube.GetGameObject().GetInstanceID();
    ReflectionProbe& flat = AddProbe(Vector3f(30, 0, 0), Vector3f(2, 2, 2), 4);
    flat.type = 1;
    flat.gameObjectInstanceID = withFlat.GetGameObject().GetInstanceID();
    m_Manager->RebuildProbeData();
    // Registered after the rebuild: no data index yet.
    AddProbe(Vector3f(40, 0, 0), Vector3f(2, 2, 2), 6).gameObjectInstanceID =
        withUnbuilt.GetGameObject().GetInstanceID();

    struct Case
    {
        const char* name;
        const Transform* anchor;
        Vector3f centre;
        int32_t index;
        int32_t importance;
    };
    const Case cases[] = {
        {"no anchor", nullptr, Vector3f(1, 2, 3), -1, -1},
        {"cube probe", &withCube, Vector3f(1, 2, 3), 1, 3},
        {"flat capture", &withFlat, Vector3f(30, 0, 0), -1, -1},
        {"probe without data", &withUnbuilt, Vector3f(40, 0, 0), -1, -1},
        // A probe naming the transform, not its game object, is not on the anchor.
        {"no probe", &bare, Vector3f(50, 0, 0), -1, -1},
    };
    const AABB renderer = Box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    for (const Case& c : cases)
    {
        const ReflectionProbeAnchorBounds result = GetReflectionProbeAnchorBounds(c.anchor, renderer, m_Manager);
        EXPECT_EQ(result.bounds.m_Center, c.centre) << c.name;
        EXPECT_EQ(result.bounds.m_Extent, renderer.m_Extent) << c.name;
        EXPECT_EQ(result.anchorIndex, c.index) << c.name;
        EXPECT_EQ(result.anchorImportance, c.importance) << c.name;
    }
    // Without a manager no probe is known.
    EXPECT_EQ(GetReflectionProbeAnchorBounds(&withCube, renderer, nullptr).anchorIndex, -1);
    for (Transform* t : {&withCube, &withFlat, &withUnbuilt, &bare})
        DestroyGameObjectHierarchy(t->GetGameObject());
}

class AnchoredRenderer : public BaseRenderer
{
public:
    AnchoredRenderer() : BaseRenderer(1) {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterial(int) const override { return 0; }
};

// Filling a node's lighting data asks the manager: an anchored renderer's node blends its anchor's probe
// alone, at full weight, whatever probe is nearer.
TEST_F(ReflectionProbeManagerTest, AnAnchoredNodeUsesItsAnchorsProbe)
{
    // The render settings' class set-up makes the global manager; the case cleans up only one it made.
    const bool hadManager = GetReflectionProbeManager() != nullptr;
    InitializeReflectionProbeManager();
    ReflectionProbeManager& manager = *GetReflectionProbeManager();
    InstallLightingServices();
    Transform& anchor = MakeAnchor(Vector3f(20, 0, 0));
    ReflectionProbe near;
    near.instanceID = 9100;
    near.boxSize = Vector3f(10, 10, 10);
    near.importance = 9;
    ReflectionProbe anchored;
    anchored.instanceID = 9101;
    anchored.position = Vector3f(20, 0, 0);
    anchored.localToWorld.SetTranslate(anchored.position);
    anchored.boxSize = Vector3f(2, 2, 2);
    anchored.gameObjectInstanceID = anchor.GetGameObject().GetInstanceID();
    manager.RegisterProbe(near);
    manager.RegisterProbe(anchored);
    manager.RebuildProbeData();

    for (bool withAnchor : {false, true})
    {
        AnchoredRenderer renderer;
        renderer.SetProbeAnchor(withAnchor ? anchor.GetInstanceID() : 0);
        renderer.SetReflectionProbeUsage(1);
        RenderNode node;
        FillNodeBasicData(renderer, node, 0);
        node.worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        FillNodeLightingData(renderer, node);
        EXPECT_EQ(node.probeSampleBounds.m_Center, Vector3f(0, 0, 0)) << withAnchor;
        EXPECT_EQ(node.probeAnchorIndex0, withAnchor ? 1 : -1);
        // The blend the draw takes for the node: the anchor's probe though the other matters more.
        const ReflectionProbeBlendData blend = manager.ComputeBlendData(
            node.probeAnchorIndex0, node.probeAnchorIndex1, 1, node.probeSampleBounds);
        EXPECT_EQ(blend.entries[0].position.x, withAnchor ? 20.0f : 0.0f) << withAnchor;
        EXPECT_EQ(blend.weight, 1.0f) << withAnchor;
    }
    manager.UnregisterProbe(near);
    manager.UnregisterProbe(anchored);
    SetLightingServices(LightingServices());
    DestroyGameObjectHierarchy(anchor.GetGameObject());
    if (!hadManager)
        CleanupReflectionProbeManager();
}

TEST_F(ReflectionProbeManagerTest, WrongRequestsAreReportedAndRefused)
{
    LogCapture log;
    ReflectionProbe& probe = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    probe.mode = 7;
    EXPECT_EQ(m_Manager->GetProbeTexture(probe), nullptr);
    EXPECT_TRUE(log.Contains("Unknown probe mode: 7", kLogModeError));

    ReflectionProbe stray;
    stray.instanceID = 4242;
    m_Manager->RequestProbeRefresh(stray, 2, PPtr<Texture>(), true);
    EXPECT_TRUE(log.Contains("Attempting to update a disabled Reflection Probe. Action will be ignored.",
                             kLogModeWarning));
    EXPECT_TRUE(m_Manager->GetImmediateUpdates().empty());
    EXPECT_EQ(m_Manager->GetTimeSlicedUpdateCount(), 0u);
}

// A probe of resolution 8 renders at 16 and one of 4096 at 2048, one warning per texture made.
TEST_F(ReflectionProbeManagerTest, ProbeCubesAreClampedToTheirResolutionRange)
{
    struct Case
    {
        int32_t resolution;
        int32_t made;
        const char* warning;
    };
    const Case cases[] = {
        {8, 16, "The minimum cubemap resolution is 16. The reflection probe 'Probe 0' will use this resolution "
                "instead when baking the cubemap."},
        {4096, 2048, "The maximum cubemap resolution is 2048. The reflection probe 'Probe 0' will use this "
                     "resolution instead when baking the cubemap."},
        {64, 64, nullptr},
    };
    ReflectionProbe& probe = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The recording device's own limit would halve the largest cube further.
    const int32_t maxSize = GetGraphicsCaps().maxRenderTargetSize;
    GetGraphicsCaps().maxRenderTargetSize = 4096;
    for (const Case& c : cases)
    {
        LogCapture log;
        probe.resolution = c.resolution;
        RenderTexture* texture = m_Manager->CreateProbeCubeTexture(probe, false);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDataWidth(), c.made);
        EXPECT_EQ(texture->GetDataHeight(), c.made);
        EXPECT_EQ(texture->GetDimension(), kTexDimCUBE);
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        int clampWarnings = 0;
        for (const LogCapture::Entry& entry : log.Entries())
            clampWarnings += entry.message.find("cubemap resolution") != std::string::npos ? 1 : 0;
        EXPECT_EQ(clampWarnings, c.warning != nullptr ? 1 : 0) << c.resolution;
        if (c.warning != nullptr)
            EXPECT_TRUE(log.Contains(c.warning, kLogModeWarning)) << c.resolution;
        Object::DestroyAndFree(texture);
    }
    GetGraphicsCaps().maxRenderTargetSize = maxSize;
}

// A whole refresh asked for twice before the queue runs is one step; it runs at once and finishes the
// probe in that frame, with its own realtime cube texture.
TEST_F(ReflectionProbeManagerTest, AWholeRefreshAskedTwiceIsScheduledOnce)
{
    ReflectionProbe& probe = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    probe.mode = 1;
    probe.resolution = 16;
    s_Frame = 3;
    EXPECT_EQ(m_Manager->RequestProbeRefresh(probe, 2, PPtr<Texture>(), false), 3);
    EXPECT_EQ(m_Manager->RequestProbeRefresh(probe, 2, PPtr<Texture>(), true), 3);
    ASSERT_EQ(m_Manager->GetImmediateUpdates().size(), 1u);
    EXPECT_EQ(m_Manager->GetImmediateUpdates()[0].kind, uint32_t(kProbeUpdateWhole));
    EXPECT_EQ(m_Manager->GetImmediateUpdates()[0].faceMask, 63u);
    EXPECT_TRUE(probe.refreshInProgress);

    m_Manager->ProcessUpdates();
    EXPECT_TRUE(m_Manager->GetImmediateUpdates().empty());
    EXPECT_FALSE(probe.refreshInProgress);
    EXPECT_EQ(probe.lastFinishedFrame, 3);
    EXPECT_EQ(probe.updatePending, 0);
    ASSERT_NE(probe.realtimeTexture, nullptr);
    EXPECT_TRUE(probe.hasRealtimeTexture);
    EXPECT_EQ(m_Manager->GetProbeTexture(probe), probe.realtimeTexture);
    // The work cubes went back to the cache, free for the next probe of the same kind.
    ASSERT_EQ(m_Manager->GetRenderDataCache().size(), 1u);
    EXPECT_TRUE(m_Manager->GetRenderDataCache()[0]->free);
    // The capture camera was made hidden and disabled.
    Camera* camera = m_Manager->GetProbeCameraIfMade();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetGameObject().GetName(), "Reflection Probes Camera");
    EXPECT_EQ(camera->GetGameObject().GetHideFlags(), 61u);
    EXPECT_FALSE(camera->GetEnabled());
}

// A realtime probe that refreshes every frame takes its steps one per frame: all faces then the two
// convolution passes, or one face per frame first; the next refresh starts only after the last finished.
TEST_F(ReflectionProbeManagerTest, TimeSlicedRefreshesSpreadOverFrames)
{
    struct Case
    {
        int32_t timeSlicing;
        int framesToFinish;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 8}})
    {
        SCOPED_TRACE(c.timeSlicing);
        s_Frame = 0;
        ReflectionProbe& probe = AddRealtimeProbe(c.timeSlicing);
        for (int frame = 1; frame < c.framesToFinish; ++frame)
        {
            Frame();
            EXPECT_TRUE(probe.refreshInProgress) << frame;
            EXPECT_EQ(probe.lastRequestFrame, 1) << frame;
            EXPECT_EQ(m_Manager->GetTimeSlicedUpdateCount(), size_t(c.framesToFinish - frame)) << frame;
        }
        Frame();
        EXPECT_FALSE(probe.refreshInProgress);
        EXPECT_EQ(probe.lastFinishedFrame, c.framesToFinish);
        EXPECT_EQ(m_Manager->GetTimeSlicedUpdateCount(), 0u);
        // The next frame asks again.
        Frame();
        EXPECT_EQ(probe.lastRequestFrame, c.framesToFinish + 1);
        m_Manager->UnregisterProbe(probe);
        EXPECT_EQ(m_Manager->GetTimeSlicedUpdateCount(), 0u);
    }
}

// With realtime probes switched off in the quality level, queued steps wait and run once it is back on.
TEST_F(ReflectionProbeManagerTest, QueuedStepsWaitWhileTheQualityLevelTurnsRealtimeProbesOff)
{
    ReflectionProbe& probe = AddRealtimeProbe(0);
    Frame();
    ASSERT_EQ(m_Manager->GetTimeSlicedUpdateCount(), 2u);
    SetRealtimeProbes(false);
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(m_Manager->GetTimeSlicedUpdateCount(), 2u);
    EXPECT_TRUE(probe.refreshInProgress);
    SetRealtimeProbes(true);
    Frame();
    Frame();
    EXPECT_FALSE(probe.refreshInProgress);
    EXPECT_EQ(probe.lastFinishedFrame, 7);
}

// A whole refresh of a probe that waits for realtime GI stays queued until the GI runtime reports its
// textures ready; with no GI runtime there is nothing to wait for.
TEST_F(ReflectionProbeManagerTest, ProbesWaitingForGIRunOnceItsTexturesAreReady)
{
    ReflectionProbe& probe = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    probe.mode = 1;
    probe.refreshMode = 0;
    probe.resolution = 16;
    FakeGI gi;
    SetIEnlighten(&gi);
    m_Manager->RequestProbeRefresh(probe, 2, PPtr<Texture>(), false);
    m_Manager->ProcessUpdates();
    m_Manager->ProcessUpdates();
    EXPECT_EQ(m_Manager->GetImmediateUpdates().size(), 1u);
    gi.ready = true;
    m_Manager->ProcessUpdates();
    EXPECT_TRUE(m_Manager->GetImmediateUpdates().empty());
    EXPECT_TRUE(probe.hasRealtimeTexture);

    SetIEnlighten(nullptr);
    m_Manager->RequestProbeRefresh(probe, 2, PPtr<Texture>(), true);
    m_Manager->ProcessUpdates();
    EXPECT_TRUE(m_Manager->GetImmediateUpdates().empty());
}

// Rendering done while the queue runs may not schedule more: a script's "OnPreRender" on the capture
// camera that asks for another probe's refresh is refused with a warning.
TEST_F(ReflectionProbeManagerTest, SchedulingFromInsideTheQueueIsRefused)
{
    ReflectionProbe& flat = AddProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    flat.type = 1;
    flat.mode = 1;
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemTexture));
    target->ResetDefaults();
    target->SetWidth(16);
    target->SetHeight(16);
    ReflectionProbe& other = AddProbe(Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    other.name = "Other";
    static ReflectionProbeManager* s_Manager;
    static ReflectionProbe* s_Other;
    static int s_Asked;
    s_Manager = m_Manager;
    s_Other = &other;
    s_Asked = 0;
    SetCameraRenderEventSenders(
        [](Camera&)
        {
            ++s_Asked;
            s_Manager->RequestProbeRefresh(*s_Other, 2, PPtr<Texture>(), true);
        },
        nullptr);
    LogCapture log;
    m_Manager->RequestProbeRefresh(flat, 0, PPtr<Texture>(target->GetInstanceID()), false);
    m_Manager->ProcessUpdates();
    SetCameraRenderEventSenders(nullptr, nullptr);
    EXPECT_EQ(s_Asked, 1);
    EXPECT_TRUE(log.Contains("Reflection Probe 'Other' cannot schedule a refresh at this point. Recursive "
                             "rendering has been detected.",
                             kLogModeWarning));
    EXPECT_TRUE(m_Manager->GetImmediateUpdates().empty());
    EXPECT_TRUE(m_Manager->IsSchedulingOpen());
    m_Manager->UnregisterProbe(flat);
    Object::DestroyAndFree(target);
}
