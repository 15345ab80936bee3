// The per-object path of script caches: taking the registered cache of a class and releasing it again,
// against its floor, a std::map find plus an atomic add.

#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"

#include <atomic>
#include <map>

namespace
{
ScriptingClassPtr s_Class = nullptr;

void TakeAndReleaseRegisteredCache(benchmark::State& state)
{
    for (auto _ : state)
    {
        MonoScriptCache* cache = AcquireScriptCache(s_Class, nullptr, 0);
        benchmark::DoNotOptimize(cache);
        cache->Release();
    }
}
BENCHMARK(TakeAndReleaseRegisteredCache);

void MapFindAndAtomicAdd(benchmark::State& state)
{
    std::map<int64_t, std::atomic<int32_t>*> registry;
    std::atomic<int32_t> count{1};
    for (int64_t key = 0; key < 64; ++key)
        registry[key * 977] = &count;
    const int64_t key = ScriptCacheKey(s_Class);
    registry[key] = &count;
    for (auto _ : state)
    {
        auto found = registry.find(key);
        benchmark::DoNotOptimize(found->second->fetch_add(1, std::memory_order_acq_rel));
    }
}
BENCHMARK(MapFindAndAtomicAdd);
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    brenic::Initialize();
    ScriptingManager manager(kMemManager);
    SetScriptingManager(&manager);
    s_Class = brenic::ClassOf<System::String>();
    // A holder keeps the cache registered, as the first object of a class does.
    MonoScriptCache* held = AcquireScriptCache(s_Class, nullptr, 0);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"TakeAndReleaseRegisteredCache", "MapFindAndAtomicAdd"}});
    held->Release();
    SetScriptingManager(nullptr);
    return 0;
}
