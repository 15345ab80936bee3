/*
 * Times taking, touching and giving back up to eight scratch buffers, once through malloc and once
 * through each of four engine allocators. RunScratch holds the only timed loop, and each benchmark
 * passes it an allocate and a release lambda, so the results differ by those two calls. The
 * allocators are built before the loop starts, which keeps their setup out of the figures. After
 * the run, main pairs each engine result with the malloc result for the same buffer count.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Short-lived scratch memory as engine code uses it: a few buffers of mixed sizes taken, written,
// and given back in reverse order. The temporary allocators against the C library heap.

namespace
{
const size_t kScratchSizes[] = {48, 320, 96, 1024, 24, 640, 160, 2048};
constexpr size_t kMaxBuffers = sizeof(kScratchSizes) / sizeof(kScratchSizes[0]);

template <typename Allocate, typename Free>
void RunScratch(benchmark::State& state, Allocate allocate, Free release)
{
    // Must not exceed kMaxBuffers, since it bounds the indexes into both arrays; the registered
    // arguments are 1 and 8.
    const size_t count = static_cast<size_t>(state.range(0));
    void* buffers[kMaxBuffers];
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            buffers[i] = allocate(kScratchSizes[i]);
            static_cast<char*>(buffers[i])[0] = static_cast<char>(i);
        }
        benchmark::ClobberMemory();
        // Last taken goes back first, the order a stack allocator is built for. Testing before
        // decrementing lets the unsigned index reach 0 without wrapping: a count of 8 visits 7
        // down to 0.
        for (size_t i = count; i-- > 0;)
            release(buffers[i]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void MallocScratch(benchmark::State& state)
{
    RunScratch(
        state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

void StackScratch(benchmark::State& state)
{
    // All eight sizes add up to 4,360 bytes, a small part of the 65,536 here.
    StackAllocator stack(64 * 1024, kMemTempOverflow, "ALLOC_TEMP_THREAD");
    RunScratch(
        state, [&](size_t n) { return stack.Allocate(n, 16); }, [&](void* p) { stack.Deallocate(p); });
}

void ThreadFrontScratch(benchmark::State& state)
{
    TLSAllocator<StackAllocator> front("ALLOC_TEMP_THREAD");
    void* record = AllocateWithLabel(sizeof(StackAllocator), 16, kMemManager);
    // The front needs a stack for the calling thread before its first Allocate, and
    // ReleaseForThread ends that arrangement before the front leaves scope.
    front.PrepareForThread(new (record) StackAllocator(64 * 1024, kMemTempOverflow, "ALLOC_TEMP_THREAD"));
    BaseAllocator& allocator = front;
    RunScratch(
        state, [&](size_t n) { return allocator.Allocate(n, 16); },
        [&](void* p) { allocator.DeallocateIfOwned(p); });
    front.ReleaseForThread();
}

void TempLabelScratch(benchmark::State& state)
{
    RunScratch(
        state, [](size_t n) { return AllocateWithLabel(n, 16, kMemTempAlloc); },
        [](void* p) { FreeWithLabel(p, kMemTempAlloc); });
}

void JobTempScratch(benchmark::State& state)
{
    ThreadsafeLinearAllocator allocator(256 * 1024, 64, "ALLOC_TEMP_JOB");
    RunScratch(
        state, [&](size_t n) { return allocator.Allocate(n, 16); },
        [&](void* p) { allocator.Deallocate(p); });
}
} // namespace

BENCHMARK(MallocScratch)->ArgName("buffers")->Arg(1)->Arg(8);
BENCHMARK(StackScratch)->ArgName("buffers")->Arg(1)->Arg(8);
BENCHMARK(ThreadFrontScratch)->ArgName("buffers")->Arg(1)->Arg(8);
BENCHMARK(TempLabelScratch)->ArgName("buffers")->Arg(1)->Arg(8);
BENCHMARK(JobTempScratch)->ArgName("buffers")->Arg(1)->Arg(8);

int main(int argc, char** argv)
{
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int buffers : {1, 8})
    {
        // ArgName and Arg build the registered names, such as "StackScratch/buffers:8", and the
        // pairs must spell them the same way.
        const std::string suffix = "/buffers:" + std::to_string(buffers);
        for (const char* engine :
             {"StackScratch", "ThreadFrontScratch", "TempLabelScratch", "JobTempScratch"})
            pairs.emplace_back(engine + suffix, "MallocScratch" + suffix);
    }
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
