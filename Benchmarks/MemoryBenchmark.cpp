#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

// Small allocate/free pairs: the engine's labelled paths against the C library heap. Each run keeps
// a population of live blocks beside the measured pairs, as a running engine does; an empty heap
// would instead measure the set-up and release of whole pools and registry tables on every pair.

namespace
{
const int kSizes[] = {16, 64, 256};
constexpr int kLiveBlocks = 1024;

template <typename Allocate, typename Free>
struct LivePopulation
{
    LivePopulation(Allocate allocate, Free free) : free(free)
    {
        for (int i = 0; i < kLiveBlocks; ++i)
            blocks[i] = allocate(16 + (i % 16) * 16);
    }
    ~LivePopulation()
    {
        for (void* p : blocks)
            free(p);
    }
    Free free;
    void* blocks[kLiveBlocks];
};

void MallocFree(benchmark::State& state)
{
    LivePopulation live([](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

void LabelledPair(benchmark::State& state, MemLabelIdentifier label)
{
    LivePopulation live([label](size_t n) { return AllocateWithLabel(n, 16, label); },
                        [label](void* p) { FreeWithLabel(p, label); });
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* p = AllocateWithLabel(size, 16, label);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, label);
    }
}

void LabelledDefault(benchmark::State& state)
{
    LabelledPair(state, kMemDefault);
}

void LabelledNewDelete(benchmark::State& state)
{
    LabelledPair(state, kMemNewDelete);
}

void PooledHeapPair(benchmark::State& state)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(1024 * 1024, 0, true, "benchmark");
    LivePopulation live([&heap](size_t n) { return heap.Allocate(n, 16); },
                        [&heap](void* p) { heap.Deallocate(p); });
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* p = heap.Allocate(size, 16);
        benchmark::DoNotOptimize(p);
        heap.Deallocate(p);
    }
}
} // namespace

BENCHMARK(MallocFree)->ArgName("bytes")->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(LabelledDefault)->ArgName("bytes")->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(LabelledNewDelete)->ArgName("bytes")->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(PooledHeapPair)->ArgName("bytes")->Arg(16)->Arg(64)->Arg(256);

int main(int argc, char** argv)
{
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int size : kSizes)
    {
        const std::string baseline = "MallocFree/bytes:" + std::to_string(size);
        for (const char* engine : {"LabelledDefault", "LabelledNewDelete", "PooledHeapPair"})
            pairs.emplace_back(std::string(engine) + "/bytes:" + std::to_string(size), baseline);
    }
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
