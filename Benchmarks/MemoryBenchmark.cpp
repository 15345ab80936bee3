#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// A default-heap block that starts near a page start, where its ownership mark would lie on the page
// before it, is recorded apart from the marks. Freed and allocated again it comes back from the
// thread's block cache at the same place, so every pair records and forgets it once.
void LabelledDefaultAtPageStart(benchmark::State& state)
{
    LivePopulation live([](size_t n) { return AllocateWithLabel(n, 16, kMemDefault); },
                        [](void* p) { FreeWithLabel(p, kMemDefault); });
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<void*> others;
    void* pageStart = nullptr;
    for (int i = 0; i < 4096 && pageStart == nullptr; ++i)
    {
        void* p = AllocateWithLabel(size, 16, kMemDefault);
        if ((reinterpret_cast<uintptr_t>(p) & 4095) < 24)
            pageStart = p;
        else
            others.push_back(p);
    }
    // The blocks passed over stay live until the end, so the cache's bin has room for the one kept.
    if (pageStart != nullptr)
    {
        FreeWithLabel(pageStart, kMemDefault);
        void* again = AllocateWithLabel(size, 16, kMemDefault);
        FreeWithLabel(again, kMemDefault);
        if (again != pageStart)
            state.SkipWithError("the block cache did not hand the page-start block back");
    }
    else
        state.SkipWithError("no block started near a page start");
    for (auto _ : state)
    {
        void* p = AllocateWithLabel(size, 16, kMemDefault);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, kMemDefault);
    }
    for (void* p : others)
        FreeWithLabel(p, kMemDefault);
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
BENCHMARK(LabelledDefaultAtPageStart)->ArgName("bytes")->Arg(64);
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
    pairs.emplace_back("LabelledDefaultAtPageStart/bytes:64", "MallocFree/bytes:64");
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
