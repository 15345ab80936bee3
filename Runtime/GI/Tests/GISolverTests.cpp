#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/EnlightenReaders.h"
#include "Platform/Enlighten/GeoCore.h"
#include "Platform/Enlighten/GeoStream.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Tools/DataWriter/GIDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The kit's solve on the data writer's floor and wall: two unit squares at right angles that share an
// edge, one cluster each, lit by a lamp above the shared edge. The wall gathers what the floor sends by
// their form factor, one bounce further each update, and settles on the radiosity solution.

namespace
{
const char kSystemId[] = "5a5b5c5d5e5f60616263646566676869";
const char kFloorAndWall[] = R"({"giData": {"systems": [
    {"identifier": "5a5b5c5d5e5f60616263646566676869", "output": [2, 1],
     "charts": [{"x": 0, "y": 0, "width": 1, "height": 1}, {"x": 1, "y": 0, "width": 1, "height": 1}],
     "clusters": [{"chart": 0, "albedo": [0.8, 0.8, 0.8]}, {"chart": 1, "albedo": [0.5, 0.5, 0.5]}],
     "points": [{"position": [0.5, 0, 0.5], "normal": [0, 1, 0], "cluster": 0, "area": 1, "uv": [0.5, 0.5]},
                {"position": [0.5, 0.5, 0], "normal": [0, 0, 1], "cluster": 1, "area": 1, "uv": [0.5, 0.5]}]}],
  "probeSets": [{"identifier": "a5a6a7a8a9aaabacadaeafb0b1b2b3b4", "systems": ["5a5b5c5d5e5f60616263646566676869"],
                 "positions": [[0.5, 0.5, 0.5]]}]}})";
constexpr uint32_t kFloor = 0;
constexpr uint32_t kWall = 1;

template <class T, class Read>
T* ReadBack(const GIDataFiles& files, const char* hex, const char* extension, Read read)
{
    uint8_t id[16];
    for (int i = 0; i < 16; ++i)
        id[i] = uint8_t(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
    const auto found = files.find(MakeGIDataFileName(id, extension).c_str());
    if (found == files.end())
        return nullptr;
    Geo::GeoMemoryStream stream(found->second.data(), found->second.size());
    return read(stream);
}

void* Block(size_t size)
{
    return GEO_ALLOC(size, 16, "test block");
}

// The data writer's floor and wall in a kit of its own, with the lamp and the scales of a case.
class FloorAndWall
{
public:
    FloorAndWall(float floorAlbedo, float bounceScale, bool threaded = false)
    {
        std::string error;
        EXPECT_TRUE(BuildGIDataFiles(kFloorAndWall, m_Files, error)) << error;
        m_Workspace =
            ReadBack<Enlighten::InputWorkspace>(m_Files, kSystemId, "iws.neo", Enlighten::ReadInputWorkspace);
        m_Core = ReadBack<Enlighten::RadSystemCore>(
            m_Files, kSystemId, "rsc.neo",
            [](Geo::IGeoInputStream& s)
            { return Enlighten::ReadRadSystemCore(s, Enlighten::kCoreSectionsAll); });
        m_Materials = ReadBack<Enlighten::ClusterAlbedoWorkspaceMaterialData>(
            m_Files, kSystemId, "caw", Enlighten::ReadClusterAlbedoWorkspaceMaterialData);
        m_ProbeCore = ReadBack<Enlighten::RadProbeSetCore>(m_Files, "a5a6a7a8a9aaabacadaeafb0b1b2b3b4",
                                                           "rpc.neo", Enlighten::ReadRadProbeSetCore);
        if (m_Workspace == nullptr || m_Core == nullptr || m_Materials == nullptr || m_ProbeCore == nullptr)
            return;

        m_Manager = threaded ? HLRTManager::Create(2, 22, 1) : nullptr;
        if (m_Manager == nullptr)
        {
            void* room = GEO_ALLOC(sizeof(Enlighten::MultithreadCpuUpdateManager), 8, "test manager");
            m_Manager = new (room)
                Enlighten::MultithreadCpuUpdateManager(HLRTManager::MakeProperties(nullptr, 22, 1));
        }
        m_Id = Geo::GeoGuid::FromBytes(m_Core->header.systemId);
        m_System = m_Manager->AllocateSystem(m_Id, m_Workspace, nullptr, 0);
        Enlighten::IGpuTexture* textures[Enlighten::kSolutionSpaceTextureSlots] = {};
        m_Space =
            m_Manager->AllocateSystemSolutionSpace(m_Core, textures, Enlighten::kIrradianceOutputRGB9E5);
        m_System->SetSolutionSpaces(&m_Space, 1);
        EXPECT_TRUE(m_Manager->AddSystem(m_System));

        m_Probes = m_Manager->AllocateProbeSet(m_ProbeCore, 0, m_ProbePosition, 9, m_ProbeOutput, sizeof(m_ProbeOutput));
        EXPECT_TRUE(m_Manager->AddProbeSet(m_Probes));

        // The precomputed materials, with the floor's albedo of the case.
        m_Dynamic = Enlighten::CreateDynamicMaterialWorkspace(
            m_Materials, Block(Enlighten::CalcDynamicMaterialWorkspaceSize(m_Materials)));
        m_Albedo =
            Enlighten::CreateAlbedoBuffer(m_Workspace, Block(Enlighten::CalcAlbedoBufferSize(m_Workspace)));
        m_Emission = Enlighten::CreateEmissiveBuffer(m_Workspace,
                                                     Block(Enlighten::CalcEmissiveBufferSize(m_Workspace)));
        Enlighten::UpdateAlbedoBuffer(m_Dynamic, m_Materials, m_Albedo);
        Enlighten::UpdateEmissiveBuffer(m_Dynamic, m_Materials, m_Emission);
        for (float& channel : m_Albedo->values[kFloor].rgb)
            channel = floorAlbedo;
        EnqueueSetParameter<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
            *m_Manager, m_Id, &Enlighten::BaseSystem::SetAlbedoData,
            Enlighten::SystemAlbedoData{nullptr, nullptr, m_Albedo, m_Emission, nullptr, 1});

        Enlighten::UpdateManagerWorkerProperties properties = {};
        properties.m_BounceScale = bounceScale;
        properties.m_IndirectOutputScale = 1.0f;
        m_Manager->SetWorkerProperties(&properties);

        // A white lamp over the middle of the shared edge faces both squares' points head on.
        Enlighten::PointLight lamp = {};
        lamp.type = Enlighten::kLightPoint;
        const float at[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        const float white[4] = {1, 1, 1, 1};
        std::memcpy(lamp.position, at, sizeof(at));
        std::memcpy(lamp.colour, white, sizeof(white));
        lamp.range = 10.0f;
        SubmitGICommand(*m_Manager, Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(
                                        lamp, Geo::GeoGuid{1, 2}, 0, 1, 0, 1));
    }

    ~FloorAndWall()
    {
        if (m_Manager != nullptr)
        {
            m_Manager->RemoveProbeSet(m_Probes->GetId(), 0);
            m_Manager->ReleaseSystemSolutionSpaces(&m_Space, 1);
            m_Manager->RemoveSystem(m_Id, 0);
            m_Manager->FlushAndWait();
            m_Manager->StopWorker();
            m_Manager->Release();
        }
        GEO_FREE(m_Dynamic, "test block");
        GEO_FREE(m_Albedo, "test block");
        GEO_FREE(m_Emission, "test block");
        Enlighten::DeleteInputWorkspace(m_Workspace);
        Enlighten::DeleteRadSystemCore(m_Core);
        Enlighten::DeleteClusterAlbedoWorkspaceMaterialData(m_Materials);
        Enlighten::DeleteRadProbeSetCore(m_ProbeCore);
    }

    bool IsReady() const { return m_Manager != nullptr; }
    // The kit reads the albedo buffer where it is: a change shows at the next solve that happens.
    void SetAlbedo(uint32_t cluster, float albedo)
    {
        for (float& channel : m_Albedo->values[cluster].rgb)
            channel = albedo;
    }
    void Update(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            m_Manager->Update();
    }
    Enlighten::MultithreadCpuUpdateManager& Manager() { return *m_Manager; }
    const Enlighten::BaseSystem& System() const { return *m_System; }
    // Red of the output texel of the cluster (the clusters' charts are texels 0 and 1).
    float Output(uint32_t cluster) const { return m_Space->GetIrradiance()[cluster * 4]; }
    float Exitant(uint32_t cluster) const { return m_System->GetInputLightingBuffer()[cluster * 4]; }
    const float* Probe() const { return m_ProbeOutput; }
    const Enlighten::BaseProbeSet& Probes() const { return *m_Probes; }
    const Enlighten::RadProbeSetCore& ProbeCore() const { return *m_ProbeCore; }
    const Geo::GeoGuid& Id() const { return m_Id; }
    // The share of the light leaving the receiver that reaches the sender, from the written core.
    float FormFactor(uint32_t receiver, uint32_t sender) const
    {
        for (uint32_t i = 0; i < m_Core->header.formFactorCount; ++i)
            if (m_Core->formFactors[i].receiver == receiver && m_Core->formFactors[i].sender == sender)
                return m_Core->formFactors[i].weight;
        return 0.0f;
    }

private:
    GIDataFiles m_Files;
    Enlighten::InputWorkspace* m_Workspace = nullptr;
    Enlighten::RadSystemCore* m_Core = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* m_Materials = nullptr;
    Enlighten::RadProbeSetCore* m_ProbeCore = nullptr;
    Enlighten::MultithreadCpuUpdateManager* m_Manager = nullptr;
    Geo::GeoGuid m_Id = {};
    Enlighten::BaseSystem* m_System = nullptr;
    Enlighten::SolutionSpace* m_Space = nullptr;
    Enlighten::BaseProbeSet* m_Probes = nullptr;
    float m_ProbeOutput[27] = {};
    // The kit keeps the probes' places by pointer.
    const float m_ProbePosition[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    Enlighten::DynamicMaterialWorkspace* m_Dynamic = nullptr;
    Enlighten::AlbedoBuffer* m_Albedo = nullptr;
    Enlighten::EmissiveBuffer* m_Emission = nullptr;
};

constexpr float kWallAlbedo = 0.5f;

TEST(GISolver, TheWallGathersTheFloorsLightAndSettlesOnTheRadiositySolution)
{
    FloorAndWall scene(0.8f, 1.0f);
    ASSERT_TRUE(scene.IsReady());
    const float f = scene.FormFactor(kWall, kFloor);
    EXPECT_NEAR(0.2f, f, 0.002f);
    EXPECT_NEAR(f, scene.FormFactor(kFloor, kWall), 1e-6f) << "equal areas see each other alike";

    // First update: the lamp's light off the floor only.
    scene.Update();
    EXPECT_NEAR(f * 0.8f, scene.Output(kWall), 1e-6f);
    EXPECT_NEAR(f * kWallAlbedo, scene.Output(kFloor), 1e-6f);

    // Each update adds a bounce until the light settles: B = albedo (direct + F B_other).
    scene.Update(40);
    const float floorExitant = 0.8f * (1 + f * kWallAlbedo) / (1 - 0.8f * kWallAlbedo * f * f);
    const float wallExitant = kWallAlbedo * (1 + f * floorExitant);
    EXPECT_NEAR(floorExitant, scene.Exitant(kFloor), 1e-4f);
    EXPECT_NEAR(f * floorExitant, scene.Output(kWall), 1e-4f);
    EXPECT_NEAR(f * wallExitant, scene.Output(kFloor), 1e-4f);
    const uint32_t solves = scene.System().GetSolveCount();
    EXPECT_LT(solves, 20u) << "settled light stops solving";
    scene.Update(3);
    EXPECT_EQ(solves, scene.System().GetSolveCount());

    // The probe between them takes both squares' light by its weights, from where they lie.
    const Enlighten::RadProbeSetCore& probes = scene.ProbeCore();
    ASSERT_EQ(2u, probes.weightRanges[0].count);
    float expected = 0.0f;
    for (uint32_t w = 0; w < 2; ++w)
        expected += probes.weights[w].weight * (probes.weights[w].cluster == kFloor ? floorExitant : wallExitant);
    EXPECT_NEAR(expected, scene.Probe()[0], 1e-4f) << "the constant term is the weighted light";
    EXPECT_LT(scene.Probe()[1], 0.0f) << "the floor below is brighter than the sky above";
    EXPECT_LT(scene.Probe()[2], 0.0f) << "and the wall behind";

    // The lamp goes: the squares darken over the next updates, until what is left no longer shows.
    scene.Manager().RemoveLight(Geo::GeoGuid{1, 2});
    scene.Update();
    EXPECT_LT(scene.Output(kWall), 0.5f * f * floorExitant);
    scene.Update(40);
    EXPECT_NEAR(0.0f, scene.Output(kWall), 1e-4f);
    EXPECT_NEAR(0.0f, scene.Probe()[0], 1e-4f);
}

TEST(GISolver, TheWallsLightIsLinearInTheFloorsAlbedoAndTheBounceScale)
{
    // After two updates the wall holds the floor's direct light and the floor's first bounce off the wall:
    // F a (1 + k F a_wall).
    struct Case
    {
        float albedo;
        float bounce;
    };
    const Case cases[] = {{0.0f, 1.0f}, {0.4f, 1.0f}, {0.8f, 1.0f}, {0.8f, 0.0f}, {0.8f, 2.0f}};
    float wall[5];
    float f = 0.0f;
    for (int i = 0; i < 5; ++i)
    {
        FloorAndWall scene(cases[i].albedo, cases[i].bounce);
        ASSERT_TRUE(scene.IsReady());
        f = scene.FormFactor(kWall, kFloor);
        scene.Update(2);
        wall[i] = scene.Output(kWall);
        EXPECT_NEAR(f * cases[i].albedo * (1 + cases[i].bounce * f * kWallAlbedo), wall[i], 1e-6f)
            << cases[i].albedo << " x " << cases[i].bounce;
        if (cases[i].albedo == 0.0f)
        {
            // A black floor sends nothing however long the wall waits, though the lamp lights the wall.
            scene.Update(20);
            EXPECT_EQ(0.0f, scene.Output(kWall));
            EXPECT_GT(scene.Exitant(kWall), 0.0f);
        }
    }
    EXPECT_EQ(0.0f, wall[0]);
    EXPECT_NEAR(2.0f * wall[1], wall[2], 1e-6f) << "twice the albedo, twice the light";
    EXPECT_NEAR(wall[2] - wall[3], wall[4] - wall[2], 1e-6f) << "each step of bounce scale adds alike";
    EXPECT_GT(wall[4], wall[2]);
}

TEST(GISolver, TheSkyReachesWhatTheOtherSquareDoesNotHide)
{
    // Black squares under a uniform sky: each sees the sky over all of its hemisphere but the other.
    FloorAndWall scene(0.0f, 1.0f);
    ASSERT_TRUE(scene.IsReady());
    scene.SetAlbedo(kWall, 0.0f);
    scene.Manager().RemoveLight(Geo::GeoGuid{1, 2});
    const Geo::GeoGuid sky = {0, 8};
    std::vector<float> values;
    for (int t = 0; t < 6 * 64; ++t)
        values.insert(values.end(), {0.5f, 0.25f, 1.0f, 1.0f});
    scene.Manager().UpdateEnvironment(sky, 8, values.data());
    EnqueueSetParameter<Enlighten::BaseSystem, Geo::GeoGuid>(scene.Manager(), scene.Id(),
                                                             &Enlighten::BaseSystem::SetEnvironmentId, sky);
    EnqueueSetParameter<Enlighten::BaseProbeSet, Geo::GeoGuid>(
        scene.Manager(), scene.Probes().GetId(), &Enlighten::BaseProbeSet::SetEnvironmentId, sky);
    scene.Update(2);
    const float f = scene.FormFactor(kWall, kFloor);
    EXPECT_NEAR(0.5f * (1 - f), scene.Output(kWall), 1e-4f);
    EXPECT_NEAR(0.5f * (1 - f), scene.Output(kFloor), 1e-4f);
    // The probe sees all the sky (its visibility is 1) and nothing off the black squares.
    EXPECT_NEAR(0.5f, scene.Probe()[0], 1e-4f);
    EXPECT_NEAR(0.25f, scene.Probe()[9], 1e-4f);
    EXPECT_NEAR(1.0f, scene.Probe()[18], 1e-4f);

    // The sky leaves: what saw it solves again, dark.
    scene.Manager().RemoveEnvironment(sky);
    scene.Update();
    EXPECT_EQ(0.0f, scene.Output(kWall));
    EXPECT_NEAR(0.0f, scene.Probe()[0], 1e-6f);
}

// The probes read what the systems wrote in the same update, on the worker's threads.
TEST(GISolverThreads, ProbesGatherTheSystemsOfTheSameUpdate)
{
    FloorAndWall threaded(0.8f, 1.0f, true);
    FloorAndWall alone(0.8f, 1.0f, false);
    ASSERT_TRUE(threaded.IsReady());
    ASSERT_TRUE(alone.IsReady());
    ASSERT_TRUE(threaded.Manager().GetWorker().IsThreaded());
    for (int i = 0; i < 5; ++i)
    {
        threaded.Update();
        alone.Update();
        EXPECT_EQ(alone.Output(kWall), threaded.Output(kWall)) << i;
        EXPECT_EQ(alone.Probe()[0], threaded.Probe()[0]) << i;
    }
}
} // namespace
