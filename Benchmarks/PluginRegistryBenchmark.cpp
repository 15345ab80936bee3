#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Plugins/PluginInterfaceRegistry.h"

#include <cstdint>
#include <map>

// A plug-in looking up the interfaces it uses through the engine's table, against a standard ordered
// map holding the same 64 GUIDs. The table's lookup should cost little more than the map's.
namespace
{
const int kInterfaceCount = 64;
PluginInterfaceGUID s_Guids[kInterfaceCount];
int s_Interfaces[kInterfaceCount];
std::map<PluginInterfaceGUID, void*> s_Baseline;

// Spread over both halves, as identifiers made at random are.
uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

void BM_PluginTableLookupInterface(benchmark::State& state)
{
    PluginInterfaceTable* table = GetPluginInterfaceTable();
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(table->LookupInterface(&s_Guids[i]));
        i = (i + 1) & (kInterfaceCount - 1);
    }
}
BENCHMARK(BM_PluginTableLookupInterface);

void BM_StdMapLookup(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        const auto found = s_Baseline.find(s_Guids[i]);
        benchmark::DoNotOptimize(found != s_Baseline.end() ? found->second : nullptr);
        i = (i + 1) & (kInterfaceCount - 1);
    }
}
BENCHMARK(BM_StdMapLookup);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    PluginInterfaceTable* table = GetPluginInterfaceTable();
    for (int i = 0; i < kInterfaceCount; ++i)
    {
        s_Guids[i] = {Mix(uint64_t(2 * i)), Mix(uint64_t(2 * i + 1))};
        table->AddInterface(&s_Guids[i], &s_Interfaces[i]);
        s_Baseline.emplace(s_Guids[i], &s_Interfaces[i]);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_PluginTableLookupInterface", "BM_StdMapLookup"}});
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
