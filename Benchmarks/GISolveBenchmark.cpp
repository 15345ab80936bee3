// One bounce of the GI kit's solve per update, as the player's frame runs it: a system of 1,024 clusters
// (one point each) with 64 form factors per cluster, under a sky and four lights, writing 64 x 64 output
// texels; and a probe set of 256 probes gathering it. No library solves radiosity to compare with, so
// the figures stand alone.
#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Platform/Enlighten/GeoCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <vector>

namespace
{
using namespace Enlighten;

constexpr uint32_t kSide = 32;
constexpr uint32_t kClusters = kSide * kSide;
constexpr uint32_t kSendersPerCluster = 64;
// Twice kSide, because the texel mapping in the constructor divides by a fixed 2. Changing one
// without the other makes that mapping wrong.
constexpr int32_t kOutput = 64;
constexpr uint32_t kProbes = 256;

// Holds the arrays that the workspace, system core and probe core point into, so they must stay
// alive and unresized while the manager uses them. A copy of this struct would still point into
// the original's arrays.
struct SolveScene
{
    std::vector<InputPoint> points;
    std::vector<InputCluster> clusters;
    std::vector<InputChart> charts{{0, 0, kOutput, kOutput}};
    std::vector<InputPointTexel> texels;
    InputWorkspace workspace = {};
    std::vector<int32_t> texelClusters;
    std::vector<FormFactor> formFactors;
    RadSystemCore core = {};
    std::vector<SystemIdentifier> probeSystems{1};
    std::vector<ProbeWeightRange> ranges;
    std::vector<ProbeWeight> weights;
    std::vector<float> ones = std::vector<float>(kProbes, 1.0f);
    std::vector<float> positions;
    // 27 floats are 108 bytes, the per-probe size used in the byte count given to
    // AllocateProbeSet; change both together.
    std::vector<float> probeOutput = std::vector<float>(kProbes * 27);
    RadProbeSetCore probeCore = {};
    std::vector<uint8_t> albedoBlock, emissionBlock;
    // Six faces of 8 x 8 texels with four floats each, so the 8 must match the resolution passed
    // to UpdateEnvironment.
    std::vector<float> sky = std::vector<float>(6 * 8 * 8 * 4, 0.3f);

    MultithreadCpuUpdateManager* manager = nullptr;
    BaseSystem* system = nullptr;
    SolutionSpace* space = nullptr;

    SolveScene()
    {
        // A floor of clusters, each sending to the next 64 along the rows.
        for (uint32_t c = 0; c < kClusters; ++c)
        {
            // Clusters run row by row: cluster 33 lies at x = 1, z = 1.
            const float x = float(c % kSide), z = float(c / kSide);
            points.push_back({{x, 0, z}, {0, 1, 0}, int32_t(c), 1.0f});
            clusters.push_back({{x, 0, z}, 1.0f, c, 1, 0, 0});
            texels.push_back({(x + 0.5f) / kSide, (z + 0.5f) / kSide, 0, 0});
            // Starting at 1 keeps a cluster from pairing with itself, and the modulo wraps the end
            // of the floor to its start: cluster 1023 pairs with 0 to 63. The 64 factors of 0.01
            // sum to 0.64.
            for (uint32_t s = 1; s <= kSendersPerCluster; ++s)
                formFactors.push_back({c, (c + s) % kClusters, 0.01f, 0});
        }
        // Taken only after the loop, since push_back may move the arrays.
        workspace = {{kClusters, kClusters, 1, 0}, points.data(), clusters.data(), charts.data(), texels.data()};
        // Each 2 x 2 block of texels shares a cluster: texel 130 is column 2, row 2, which gives 1
        // + 1 * 32 = cluster 33.
        for (int32_t t = 0; t < kOutput * kOutput; ++t)
            texelClusters.push_back((t % kOutput) / 2 + (t / kOutput / 2) * int32_t(kSide));
        core.header.systemId[0] = 1;
        core.header.outputWidth = core.header.outputHeight = kOutput;
        core.header.clusterCount = kClusters;
        core.header.formFactorCount = uint32_t(formFactors.size());
        core.header.texelCount = uint32_t(texelClusters.size());
        core.texelClusters = texelClusters.data();
        core.formFactors = formFactors.data();

        // Each probe takes 16 clusters.
        probeSystems[0].bytes[0] = 1;
        for (uint32_t p = 0; p < kProbes; ++p)
        {
            // The offset is read before this probe's weights are appended, so probe 3 starts at
            // 48.
            ranges.push_back({uint32_t(weights.size()), 16});
            // The sixteen weights sum to one. Probe 5 takes clusters 20 to 35, sharing twelve with
            // probe 6; probe 255 wraps past 1023 to cluster 0.
            for (uint32_t w = 0; w < 16; ++w)
                weights.push_back({0, (p * 4 + w) % kClusters, 1.0f / 16, 0});
            positions.insert(positions.end(), {float(p % 16) * 2, 1.0f, float(p / 16) * 2, 1.0f});
        }
        probeCore.header.probeSetId[0] = 2;
        probeCore.header.probeCount = kProbes;
        probeCore.header.systemCount = 1;
        probeCore.header.weightCount = uint32_t(weights.size());
        probeCore.systems = probeSystems.data();
        probeCore.weightRanges = ranges.data();
        probeCore.weights = weights.data();
        // Validity and visibility share one array, so changing a value for one changes it for the
        // other.
        probeCore.validity = ones.data();
        probeCore.environmentVisibility = ones.data();

        UpdateManagerProperties properties = {};
        properties.m_IrradianceOutputFormat = kIrradianceOutputRGB9E5;
        // The manager is constructed in place in this allocation, which is why the destructor
        // calls Release() and not delete.
        void* room = GEO_ALLOC(sizeof(MultithreadCpuUpdateManager), 16, "benchmark manager");
        manager = new (room) MultithreadCpuUpdateManager(properties);
        const Geo::GeoGuid id = Geo::GeoGuid::FromBytes(core.header.systemId);
        system = manager->AllocateSystem(id, &workspace, nullptr, 0);
        IGpuTexture* textures[kSolutionSpaceTextureSlots] = {};
        space = manager->AllocateSystemSolutionSpace(&core, textures, kIrradianceOutputRGB9E5);
        system->SetSolutionSpaces(&space, 1);
        manager->AddSystem(system);
        manager->AddProbeSet(
            manager->AllocateProbeSet(&probeCore, 0, positions.data(), 9, probeOutput.data(), kProbes * 108));

        // The 16 spare bytes cover the at most 15 that Aligned skips.
        albedoBlock.resize(CalcAlbedoBufferSize(&workspace) + 16);
        emissionBlock.resize(CalcEmissiveBufferSize(&workspace) + 16);
        AlbedoBuffer* albedo = CreateAlbedoBuffer(&workspace, Aligned(albedoBlock));
        EmissiveBuffer* emission = CreateEmissiveBuffer(&workspace, Aligned(emissionBlock));
        for (uint32_t c = 0; c < kClusters; ++c)
            albedo->values[c] = {{0.6f, 0.5f, 0.4f}, 1.0f};
        system->SetAlbedoData({nullptr, nullptr, albedo, emission, nullptr, 1});

        UpdateManagerWorkerProperties worker = {};
        worker.m_BounceScale = 1.0f;
        worker.m_IndirectOutputScale = 1.0f;
        manager->SetWorkerProperties(&worker);
        manager->UpdateEnvironment({0, 8}, 8, sky.data());
        system->SetEnvironmentId({0, 8});
        // The lights stand along the floor's diagonal about 11.3 apart, so with a range of 12 each
        // reaches past its neighbour's position.
        for (uint64_t l = 0; l < 4; ++l)
        {
            PointLight light = {};
            light.type = kLightPoint;
            const float at[4] = {float(l * 8), 2.0f, float(l * 8), 1.0f};
            const float white[4] = {1, 1, 1, 1};
            std::memcpy(light.position, at, sizeof(at));
            std::memcpy(light.colour, white, sizeof(white));
            light.range = 12.0f;
            manager->GetWorker().UpdateLight({{l, 1}, &light, 0, 1, 0, 1, kLightPoint});
        }
        // One update runs here, so the first one after setup stays out of the timed loop.
        manager->Update();
    }
    ~SolveScene()
    {
        manager->ReleaseSystemSolutionSpaces(&space, 1);
        manager->RemoveSystem(system->GetId(), 0);
        manager->Release();
    }
    static void* Aligned(std::vector<uint8_t>& block)
    {
        // Rounds up to a multiple of 16: 0x1008 becomes 0x1010, and an aligned address stays as it
        // is.
        return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15));
    }
};

void BM_OneBounceOfASystemAndItsProbes(benchmark::State& state)
{
    // Built before the loop, so setup is not timed.
    SolveScene scene;
    for (auto _ : state)
    {
        // Every update a light changed: the system solves and its probes follow.
        scene.system->MarkForResolve();
        scene.manager->Update();
        benchmark::DoNotOptimize(scene.probeOutput.data());
    }
    // Counts clusters, not probes, so the reported rate is clusters solved per second, with the
    // probes' time included.
    state.SetItemsProcessed(int64_t(state.iterations()) * kClusters);
}
BENCHMARK(BM_OneBounceOfASystemAndItsProbes)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
