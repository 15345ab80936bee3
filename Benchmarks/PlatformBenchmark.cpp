#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/EntryRegistry/CountedObject.h"

#include <benchmark/benchmark.h>

#include <memory>

// Letting go of a counted platform object that two threads hold, against the standard library's
// shared pointer doing the same: each step takes a reference and drops it again, so both counters
// bounce between the two threads' caches.

namespace
{
class Counted : public CountedPlatformObject
{
    void Destroy() override { delete this; }
};

Counted* s_Counted = nullptr;
std::shared_ptr<int> s_Shared;

void BM_ReleaseCountedObject(benchmark::State& state)
{
    if (state.thread_index() == 0)
        s_Counted = new Counted();
    for (auto _ : state)
    {
        s_Counted->Retain();
        ReleaseCountedObject(s_Counted);
    }
    if (state.thread_index() == 0)
    {
        ReleaseCountedObject(s_Counted);
        s_Counted = nullptr;
    }
}
BENCHMARK(BM_ReleaseCountedObject)->Threads(2)->UseRealTime();

void BM_SharedPtrRelease(benchmark::State& state)
{
    if (state.thread_index() == 0)
        s_Shared = std::make_shared<int>(1);
    for (auto _ : state)
    {
        std::shared_ptr<int> copy = s_Shared;
        benchmark::DoNotOptimize(copy);
    }
    if (state.thread_index() == 0)
        s_Shared.reset();
}
BENCHMARK(BM_SharedPtrRelease)->Threads(2)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_ReleaseCountedObject/real_time/threads:2", "BM_SharedPtrRelease/real_time/threads:2"}});
    benchmark::Shutdown();
    return 0;
}
