/*
 * Times one shuffled list of ids through TextureIdMap::Query and through BareQuery, once with ids
 * that are present and once with absent ones. The shared Lookups fixture fills both maps with
 * equal contents when a benchmark first asks for it, ahead of that benchmark's timing loop. main
 * sets up the memory manager first, runs the benchmarks, then has the reporter compare the timings
 * in pairs.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <vector>

// Texture-id look-ups through the registry, with its reader lock, beside the same look-ups on a bare
// dense_hash_map: the lock's cost on the render paths that resolve a texture per binding.
namespace
{
// Must stay a power of two: the loops wrap with a mask, so (4095 + 1) & 4095 gives 0.
const uint32_t kTextureCount = 4096;
// Ids the way the device hands them out: sequential from 11.
const uint32_t kFirstId = 11;

struct Lookups
{
    std::vector<TextureID> hits;
    std::vector<TextureID> misses;
    dense_hash_map<TextureID, intptr_t> bare{0xFFFFFFFFu, 0xFFFFFFFEu};

    Lookups()
    {
        TextureIdMap::Create();
        for (uint32_t i = 0; i < kTextureCount; ++i)
        {
            const TextureID id = kFirstId + i;
            TextureIdMap::Register(id, intptr_t(id) * 16);
            bare[id] = intptr_t(id) * 16;
            hits.push_back(id);
            // Starts just past the last registered id, 4106, and steps by 3 up to 16392, so none
            // of these is registered here.
            misses.push_back(kFirstId + kTextureCount + i * 3);
        }
        // A scattered order, so neither map is walked in insertion order.
        for (size_t i = 0; i < hits.size(); ++i)
        {
            // Swapping only reorders, so each id still appears once; i = 1 trades places with 7919
            // % 4096 = 3823.
            std::swap(hits[i], hits[(i * 7919) % hits.size()]);
            std::swap(misses[i], misses[(i * 7919) % misses.size()]);
        }
    }
};

// Built on the first call and kept until exit, so repeated runs neither call Create nor register
// the ids again.
Lookups& GetLookups()
{
    static Lookups lookups;
    return lookups;
}

intptr_t BareQuery(const dense_hash_map<TextureID, intptr_t>& map, TextureID id)
{
    // find on the const map adds nothing for a missing id, where operator[] would insert an entry.
    const auto it = map.find(id);
    return it != map.end() ? it->second : 0;
}

void BM_RegistryLookupHit(benchmark::State& state)
{
    const std::vector<TextureID>& ids = GetLookups().hits;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TextureIdMap::Query(ids[i]));
        i = (i + 1) & (kTextureCount - 1);
    }
}
BENCHMARK(BM_RegistryLookupHit);

void BM_BareMapLookupHit(benchmark::State& state)
{
    Lookups& lookups = GetLookups();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(BareQuery(lookups.bare, lookups.hits[i]));
        i = (i + 1) & (kTextureCount - 1);
    }
}
BENCHMARK(BM_BareMapLookupHit);

void BM_RegistryLookupMiss(benchmark::State& state)
{
    const std::vector<TextureID>& ids = GetLookups().misses;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TextureIdMap::Query(ids[i]));
        i = (i + 1) & (kTextureCount - 1);
    }
}
BENCHMARK(BM_RegistryLookupMiss);

void BM_BareMapLookupMiss(benchmark::State& state)
{
    Lookups& lookups = GetLookups();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(BareQuery(lookups.bare, lookups.misses[i]));
        i = (i + 1) & (kTextureCount - 1);
    }
}
BENCHMARK(BM_BareMapLookupMiss);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_RegistryLookupHit", "BM_BareMapLookupHit"}, {"BM_RegistryLookupMiss", "BM_BareMapLookupMiss"}});
    benchmark::Shutdown();
    return 0;
}
