#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"
#include "Runtime/Lighting/Services/LightingRenderServices.h"
#include "Runtime/Lighting/Tests/LightProbeTestCells.h"
#include "Runtime/Lighting/Tests/LightmapTestFixture.h"
#include "Runtime/RenderLoops/Lighting/ForwardLights.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/Volume/Texture3D.h"

#include <gtest/gtest.h>

#include <cmath>

// Probe volumes: the frame's list without volumes, the grid size of automatic volumes, and the refresh of
// a registered volume's grid and coefficient texture.
TEST(ProbeVolumeManager, WithoutVolumesTheFramesListStaysAsTheLoopsLeftIt)
{
    const bool owned = GetProbeVolumeManager() == nullptr;
    InitializeProbeVolumeManager();
    ProbeVolumeManager* manager = GetProbeVolumeManager();
    ASSERT_NE(manager, nullptr);
    ProbeVolumeValues left;
    left.texture = 42;
    manager->GetFrameRenderData().push_back(left);
    manager->Update(true, nullptr);
    ASSERT_EQ(manager->GetFrameRenderData().size(), 1u);
    EXPECT_EQ(manager->GetFrameRenderData()[0].texture, 42u);
    // A light-probe change with no volume to mark is harmless.
    EngineCallbackHub::Get().lightProbesChanged.Invoke();
    manager->GetFrameRenderData().clear();
    if (owned)
        CleanupProbeVolumeManager();
}

TEST(ProbeVolumeManager, AutomaticResolutionsAreNearPowersOfTwo)
{
    const struct
    {
        float size, density;
        int32_t cells;
    } cases[] = {
        {0.3f, 1.0f, 1}, {5.2f, 1.0f, 4}, {6.0f, 1.0f, 8}, {3.0f, 1.0f, 4}, {40.0f, 1.0f, 32}, {1000.0f, 1.0f, 32},
        // A density of 5 counts as 1, one of 0.001 as 0.01.
        {6.0f, 5.0f, 8}, {600.0f, 0.001f, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeVolumeAutomaticResolution(c.size, c.density), c.cells) << c.size << " at " << c.density;
}

namespace
{
// A registered volume on a game object, one probe cell around it and the job queue the fill runs on.
class ProbeVolumeRefresh : public LightmapFixture
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }

    void SetUp() override
    {
        LightmapFixture::SetUp();
        m_OwnsManager = GetProbeVolumeManager() == nullptr;
        InitializeProbeVolumeManager();
        m_Host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*m_Host, Transform::GetClassTypeRecord());
        m_Host->Activate();
        m_Volume.gameObject = m_Host;
        GetProbeVolumeManager()->Register(m_Volume);

        // One cell far around the volume. Red's first linear term is the probe's x, green's second its y;
        // blue's constant term is 3 and its third second-order term 1, so blue's fourth value is 2.
        for (const Vector3f& p : {Vector3f(80, -20, -20), Vector3f(-20, 80, -20), Vector3f(-20, -20, 80),
                                  Vector3f(-20, -20, -20)})
        {
            m_Probes.positions.push_back(p);
            float sh[27] = {};
            sh[3] = p.x;
            sh[9 + 1] = p.y;
            sh[18 + 0] = 3.0f;
            sh[18 + 6] = 1.0f;
            m_Probes.bakedCoefficients.insert(m_Probes.bakedCoefficients.end(), sh, sh + 27);
            LightProbeOcclusion occlusion;
            occlusion.lightIndices[0] = 7;
            occlusion.channels[0] = 2;
            occlusion.occlusion[0] = 0.25f;
            m_Probes.occlusion.push_back(occlusion);
        }
        LightProbeTetrahedron cell = MakeInnerProbeCell(m_Probes, 0, 1, 2, 3);
        for (int32_t& neighbor : cell.neighbors)
            neighbor = -1;
        m_Probes.tetrahedra.push_back(cell);
    }
    void TearDown() override
    {
        GetProbeVolumeManager()->Unregister(m_Volume);
        ReleaseProbeVolumeTextures(m_Volume);
        GetProbeVolumeManager()->GetFrameRenderData().clear();
        if (m_OwnsManager)
            CleanupProbeVolumeManager();
        DestroyObjectImmediateChecked(m_Host, true);
        LightmapFixture::TearDown();
    }
    Transform& HostTransform() { return *m_Host->QueryComponent<Transform>(); }
    const ProbeVolumeValues& Published()
    {
        EXPECT_EQ(GetProbeVolumeManager()->GetFrameRenderData().size(), 1u);
        return GetProbeVolumeManager()->GetFrameRenderData()[0];
    }
    // Texel (x, y, z) of the current texture, in the order the shaders read it.
    Vector4f Texel(int x, int y, int z)
    {
        Texture3D* texture = m_Volume.textures[m_Volume.currentTexture];
        const float* data = reinterpret_cast<const float*>(texture->GetPixelData());
        const float* t = data + ((size_t(z) * size_t(texture->GetDataHeight()) + size_t(y)) *
                                     size_t(texture->GetDataWidth()) +
                                 size_t(x)) *
                                    4;
        const bool rotated = !IsFormatSampleable(
            GetGraphicsCaps(), GetGraphicsFormatFromTextureFormat(kTexFormatARGBFloat, false),
            kFormatQueryExact);
        return rotated ? Vector4f(t[1], t[2], t[3], t[0]) : Vector4f(t[0], t[1], t[2], t[3]);
    }

    GameObject* m_Host = nullptr;
    ProbeVolume m_Volume;
    LightProbeData m_Probes;
    bool m_OwnsManager = false;
};

testing::AssertionResult NearTexel(const Vector4f& a, const Vector4f& b)
{
    const bool near = std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
                      std::fabs(a.z - b.z) < 1e-3f && std::fabs(a.w - b.w) < 1e-3f;
    if (near)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ")";
}
} // namespace

// A custom box of 2 units moved to x = 1 with two cells along x and y: the samples span the box faces
// ((n / (n - 1)) of the half size), so they land at x = 0 and 2, y = -1 and 1; each cell's three
// colour texels and its shadow-mask texel sit side by side along x.
TEST_F(ProbeVolumeRefresh, ACustomBoxSamplesItsGridIntoTheCoefficientTexture)
{
    HostTransform().SetPosition(Vector3f(1, 0, 0));
    m_Volume.boundingMode = ProbeVolume::kBoundingCustom;
    m_Volume.customSize = Vector3f(2, 2, 2);
    m_Volume.resolutionMode = 1;
    m_Volume.customResolution[0] = 2;
    m_Volume.customResolution[1] = 2;
    m_Volume.customResolution[2] = 1;
    GetProbeVolumeManager()->Update(true, &m_Probes);

    Texture3D* texture = m_Volume.textures[m_Volume.currentTexture];
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 2);
    EXPECT_EQ(texture->GetSliceCount(), 1);
    EXPECT_STREQ(texture->GetName(), "LPPV_SHCoefficients");
    EXPECT_FALSE(m_Volume.dirty);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            const float worldX = x == 0 ? 0.0f : 2.0f, worldY = y == 0 ? -1.0f : 1.0f;
            EXPECT_TRUE(NearTexel(Texel(x, y, 0), Vector4f(worldX, 0, 0, 0))) << "red " << x << "," << y;
            EXPECT_TRUE(NearTexel(Texel(2 + x, y, 0), Vector4f(0, worldY, 0, 0))) << "green " << x << "," << y;
            EXPECT_TRUE(NearTexel(Texel(4 + x, y, 0), Vector4f(0, 0, 0, 2))) << "blue " << x << "," << y;
            EXPECT_TRUE(NearTexel(Texel(6 + x, y, 0), Vector4f(1, 1, 0.25f, 1))) << "occlusion " << x << "," << y;
        }

    const ProbeVolumeValues& values = Published();
    EXPECT_EQ(values.texture, uint32_t(texture->GetTextureID()));
    EXPECT_FLOAT_EQ(values.textureParam, 1.0f / 8.0f);
    EXPECT_EQ(values.extent, Vector3f(2, 2, 1));
    EXPECT_TRUE(values.modeFlag);
    EXPECT_EQ(values.worldToObject.MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(0, 0, 0));
}

// An automatic volume refreshes only when something changed: its box, its resolution or the probes.
TEST_F(ProbeVolumeRefresh, AnAutomaticVolumeRefreshesOnlyOnChange)
{
    m_Volume.boundingMode = ProbeVolume::kBoundingAutomaticWorld;
    ProbeVolumeManager& manager = *GetProbeVolumeManager();
    manager.Update(true, &m_Probes);
    // No renderer below it: the unit box around its position, one cell.
    EXPECT_EQ(m_Volume.resolution[0], 1);
    EXPECT_EQ(m_Volume.worldBounds.m_Max, Vector3f(0.5f, 0.5f, 0.5f));
    const int32_t filled = m_Volume.currentTexture;

    manager.Update(true, &m_Probes);
    EXPECT_EQ(m_Volume.currentTexture, filled) << "nothing changed";

    HostTransform().SetPosition(Vector3f(3, 0, 0));
    manager.Update(true, &m_Probes);
    EXPECT_NE(m_Volume.currentTexture, filled) << "moved";
    EXPECT_FALSE(Published().modeFlag) << "a world-space box";

    EngineCallbackHub::Get().lightProbesChanged.Invoke();
    EXPECT_TRUE(m_Volume.dirty);
    // Unsupported volumes keep their grid but are not filled.
    manager.Update(false, &m_Probes);
    EXPECT_TRUE(m_Volume.dirty);
    manager.Update(true, &m_Probes);
    EXPECT_EQ(m_Volume.currentTexture, filled);
    EXPECT_FALSE(m_Volume.dirty);
}

// The first camera queue of a frame (not a shadow queue) refreshes the volumes, a second camera's reuses
// them; the loops get the published record, and the host's renderers find the volume's index.
TEST_F(ProbeVolumeRefresh, TheFirstCameraQueueOfAFrameRefreshesAndPublishesTheVolumes)
{
    const LightingServices saved = GetLightingServices();
    InstallLightingServices();
    static const LightProbeData* s_FrameProbes = nullptr;
    static int32_t s_Frame = 0;
    s_FrameProbes = &m_Probes;
    s_Frame = 1;
    LightingServices services = GetLightingServices();
    services.lightProbeData = [] { return s_FrameProbes; };
    // What the device and tier allow is ProbeVolumesSupported's own case.
    services.proxyVolumesAvailable = [] { return true; };
    SetLightingServices(services);
    GameTimeSource clock;
    clock.frameCount = [] { return s_Frame; };
    SetGameTimeSource(clock);
    m_Volume.refreshMode = 1;
    UpdateProxyVolumesEnabled();

    VisibleIndexList nothingVisible[kRendererSourceCount];
    RenderNodeSourceSet sources;
    sources.visible = nothingVisible;
    RenderNodeQueue queue;
    const auto prepare = [&](uint32_t flags)
    { EndPrepareRenderNodeQueue(BeginPrepareRenderNodeQueue(queue, sources, flags)); };
    prepare(RenderNodeFillContext::kFillLightingData);
    ASSERT_EQ(GetProbeVolumeManager()->GetFrameRenderData().size(), 1u);
    ASSERT_NE(m_Volume.textures[m_Volume.currentTexture], nullptr);
    const int32_t filled = m_Volume.currentTexture;
    prepare(RenderNodeFillContext::kFillLightingData);
    EXPECT_EQ(m_Volume.currentTexture, filled) << "a second camera in the same frame";
    s_Frame = 2;
    prepare(0);
    EXPECT_EQ(m_Volume.currentTexture, filled) << "a shadow queue";
    prepare(RenderNodeFillContext::kFillLightingData);
    EXPECT_NE(m_Volume.currentTexture, filled) << "the next frame";

    ProbeLightingInput input;
    FillProbeLightingInput(input);
    EXPECT_NE(input.flags & ProbeLightingInput::kProxyVolumes, 0);
    ASSERT_EQ(input.volumeCount, 1u);
    EXPECT_EQ(input.volumes[0].texture,
              uint32_t(m_Volume.textures[m_Volume.currentTexture]->GetTextureID()));
    ASSERT_NE(GetLightingServices().proxyVolumeOnGameObject, nullptr);
    EXPECT_EQ(GetLightingServices().proxyVolumeOnGameObject(m_Host->GetInstanceID()), 0);
    EXPECT_EQ(GetLightingServices().proxyVolumeOnGameObject(m_Host->GetInstanceID() + 2), -1);

    SetGameTimeSource(GameTimeSource());
    SetLightingServices(saved);
    ResetProbeLookupServices();
}

namespace
{
// The device's renderer kind as a device of another kind would report it.
struct RendererKindAccess : GfxDevice
{
    static GfxDeviceRenderer GfxDevice::*Member() { return &RendererKindAccess::m_RendererId; }
};
// The recording device of the lightmap cases.
class ProbeVolumeSupport : public LightmapFixture
{
};
} // namespace

// Volumes need a device kind that has them, 3-D textures and a float RGBA format it samples.
TEST_F(ProbeVolumeSupport, ADeviceKindWithFloatVolumeTexturesIsNeeded)
{
    const GraphicsCaps saved = GetGraphicsCaps();
    GfxDevice& device = CurrentGfxDevice();
    const GfxDeviceRenderer savedKind = device.*RendererKindAccess::Member();
    const GraphicsFormat argbFloat = GetGraphicsFormatFromTextureFormat(kTexFormatARGBFloat, false);
    const GraphicsFormat rgbaFloat = GetGraphicsFormatFromTextureFormat(kTexFormatRGBAFloat, false);
    struct Case
    {
        int kind;
        bool volumes, argb, rgba, supported;
    };
    const Case cases[] = {
        {17, true, true, false, true},  {17, true, false, true, true},  {0, true, true, true, true},
        {21, true, false, true, true},  {17, false, true, true, false}, {17, true, false, false, false},
        {11, true, true, true, false},  {8, true, true, true, false},   {4, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        device.*RendererKindAccess::Member() = GfxDeviceRenderer(c.kind);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.has3DTextures = c.volumes;
        caps.formatCaps[argbFloat] = c.argb ? ~0u : 0u;
        caps.formatCaps[rgbaFloat] = c.rgba ? ~0u : 0u;
        EXPECT_EQ(ProbeVolumesSupported(), c.supported) << c.kind << " " << c.volumes << c.argb << c.rgba;
    }
    device.*RendererKindAccess::Member() = savedKind;
    GetGraphicsCaps() = saved;
}
