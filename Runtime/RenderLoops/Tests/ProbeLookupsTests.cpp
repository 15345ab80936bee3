// Light-probe and proxy-volume lookups of render-node filling, over lighting services the cases fake.
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/RenderLoops/Lighting/ProbeLookups.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class ProbeTestRenderer : public BaseRenderer
{
public:
    explicit ProbeTestRenderer(uint32_t type) : BaseRenderer(type) {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterial(int) const override { return 0; }
    int32_t GetGameObjectInstanceID() const override { return gameObject; }
    int32_t gameObject = 0;
};

// Volumes by game object, the game objects asked about, and one tetrahedron found for any position.
struct FakeLighting
{
    static inline std::vector<std::pair<int32_t, int32_t>> volumes;
    static inline std::vector<int32_t> asked;
    static inline bool available = true;
    static inline LightProbeData probes;
    static inline int32_t lastHint = -2;

    static int32_t VolumeOn(int32_t gameObject)
    {
        asked.push_back(gameObject);
        for (const auto& volume : volumes)
            if (volume.first == gameObject)
                return volume.second;
        return -1;
    }
    static bool Available() { return available; }
    static const LightProbeData* Probes() { return &probes; }
    static int32_t Find(const LightProbeData&, const Vector3f&, int32_t hint, float weights[4], float* fifth)
    {
        lastHint = hint;
        const float found[4] = {0.5f, 0.25f, 0.125f, 0.125f};
        std::copy(found, found + 4, weights);
        *fifth = 0;
        return 1;
    }
};

class ProbeLookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetLightingServices();
        LightingServices services = m_Saved;
        services.lightProbeData = &FakeLighting::Probes;
        services.findTetrahedron = &FakeLighting::Find;
        services.proxyVolumesAvailable = &FakeLighting::Available;
        services.proxyVolumeOnGameObject = &FakeLighting::VolumeOn;
        SetLightingServices(services);
        FakeLighting::volumes.clear();
        FakeLighting::asked.clear();
        FakeLighting::available = true;
        LightProbeData& probes = FakeLighting::probes;
        probes.bakedCoefficients.resize_initialized(27 * 5, 0.0f);
        probes.tetrahedra.clear();
        probes.tetrahedra.push_back(LightProbeTetrahedron{{0, 1, 2, 3}});
        probes.tetrahedra.push_back(LightProbeTetrahedron{{1, 2, 3, 4}});
        probes.occlusion.clear();
        for (int32_t p = 0; p < 5; ++p)
            probes.occlusion.push_back(LightProbeOcclusion{{7, p == 4 ? 8 : -1, -1, -1}, {0.5f, 0.25f, 1, 1}, {0, 1, -1, -1}});
        UpdateProxyVolumesEnabled();
    }
    void TearDown() override
    {
        SetLightingServices(m_Saved);
        ResetProbeLookupServices();
    }
    LightingServices m_Saved;
};
} // namespace

// Usage 2 finds the volume on the renderer's own game object, else on its override once that is in
// memory; nothing is loaded to find out, and with volumes off (by the tier, or with no probes) every
// renderer gets -1.
TEST_F(ProbeLookups, ProxyVolumesComeFromTheRenderersObjectOrALoadedOverride)
{
    GameObject* loaded = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    const int32_t loadedID = loaded->GetInstanceID();
    // An ID nothing in memory has, far from the renderers' game objects (11 and 12), whatever the objects
    // made before this case.
    int32_t notLoaded = 0x3ffffff0;
    while (Object::FindInstanceIDInMap(notLoaded) != nullptr)
        notLoaded += 2;
    FakeLighting::volumes = {{11, 3}, {loadedID, 5}, {notLoaded, 6}};
    ASSERT_TRUE(GetProbeLookupServices().volumesEnabled);
    struct Case
    {
        uint32_t type;
        int usage;
        int32_t gameObject;
        int32_t overrideID;
        int32_t expected;
    };
    const Case cases[] = {
        {1, 2, 11, 0, 3},             // its own volume
        {1, 1, 11, 0, -1},            // blend probes ask for none
        {1, 2, 12, 0, -1},            // no volume and no override
        {1, 2, 12, loadedID, 5},      // the override's
        {1, 2, 12, notLoaded, -1},    // an override not in memory
        {10, 2, 11, loadedID, 5},     // not a component: only the override
    };
    for (const Case& c : cases)
    {
        ProbeTestRenderer renderer(c.type);
        renderer.SetLightProbeUsage(c.usage);
        renderer.gameObject = c.gameObject;
        renderer.SetLightProbeVolumeOverride(c.overrideID);
        FakeLighting::asked.clear();
        EXPECT_EQ(ProxyVolumeIndexForRenderer(GetProbeLookupServices(), renderer), c.expected)
            << c.type << " " << c.gameObject << " " << c.overrideID;
        for (int32_t id : FakeLighting::asked)
            EXPECT_NE(id, notLoaded) << "an object not in memory is not asked about";
    }

    // A renderer asking for a volume it does not find blends probes: its node gets the tetrahedron,
    // searched from the renderer's last one, which the renderer keeps as its next hint.
    ProbeTestRenderer fallsBack(1);
    fallsBack.SetLightProbeUsage(2);
    fallsBack.gameObject = 12;
    fallsBack.SetLightProbeIndex(0);
    RenderNode node;
    FillNodeBasicData(fallsBack, node, 0);
    FillNodeLightingData(fallsBack, node);
    EXPECT_EQ(node.lightProbeProxyVolumeIndex, -1);
    EXPECT_EQ(node.rendererFlags >> BaseRenderer::kLightProbeShift & 3u, 1u);
    EXPECT_EQ(FakeLighting::lastHint, 0);
    EXPECT_EQ(node.probeInterpolation.tetrahedronIndex, 1);
    EXPECT_EQ(fallsBack.GetLightProbeIndex(), 1);

    for (int off = 0; off < 2; ++off)
    {
        FakeLighting::available = off != 0;
        if (off != 0)
            FakeLighting::probes.bakedCoefficients.clear();
        UpdateProxyVolumesEnabled();
        EXPECT_FALSE(GetProbeLookupServices().volumesEnabled);
        ProbeTestRenderer renderer(1);
        renderer.SetLightProbeUsage(2);
        renderer.gameObject = 11;
        EXPECT_EQ(ProxyVolumeIndexForRenderer(GetProbeLookupServices(), renderer), -1);
    }
    Object::DestroyAndFree(loaded);
}

// Occlusion of a baked light: the weighted stored values, 1 for a probe that does not name the light
// (so a light no probe names gives the sum of the weights), and 1 wherever nothing is known.
TEST_F(ProbeLookups, OcclusionIsWeightedOverTheCellAndOneWhereNothingIsKnown)
{
    const LightProbeData* probes = &FakeLighting::probes;
    RenderNodeProbeInterpolation inCell;
    ASSERT_TRUE(FindProbeInterpolation(probes, Vector3f(0, 0, 0), -1, inCell));
    EXPECT_FLOAT_EQ(ProbeOcclusionAt(probes, inCell, 7), 0.5f);
    EXPECT_FLOAT_EQ(ProbeOcclusionAt(probes, inCell, 8), 0.875f + 0.125f * 0.25f);
    EXPECT_FLOAT_EQ(ProbeOcclusionAt(probes, inCell, 9), 1.0f);
    EXPECT_FLOAT_EQ(ProbeOcclusionAt(probes, inCell, -1), 1.0f);
    RenderNodeProbeInterpolation outside;
    outside.tetrahedronIndex = 2;
    EXPECT_FLOAT_EQ(ProbeOcclusionAt(probes, outside, 7), 1.0f);
    EXPECT_FLOAT_EQ(ProbeOcclusionOfProbe(probes, 4, 8), 0.25f);
    EXPECT_FLOAT_EQ(ProbeOcclusionOfProbe(probes, 3, 8), 1.0f);
    EXPECT_FLOAT_EQ(ProbeOcclusionOfProbe(probes, 5, 7), 1.0f);
    EXPECT_FLOAT_EQ(ProbeOcclusionOfProbe(nullptr, 0, 7), 1.0f);

    RenderNodeProbeInterpolation fixed;
    FixedProbeInterpolation(3, fixed);
    EXPECT_EQ(fixed.tetrahedronIndex, 3);
    EXPECT_EQ(fixed.weights[0], 0.0f);
    LightProbeData empty;
    RenderNodeProbeInterpolation none;
    EXPECT_FALSE(FindProbeInterpolation(&empty, Vector3f(0, 0, 0), 0, none));
    EXPECT_EQ(none.tetrahedronIndex, -1);
}
