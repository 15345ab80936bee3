/*
 * RunPairs is the one timed loop, and each benchmark hands it a pair of lambdas to allocate and
 * release with. The requests are generated before timing starts, from a fixed seed, so both heaps
 * replay the same slots and sizes. kPairArguments feeds both the registrations and the names main
 * looks up for the ratios, so a new row there is picked up in both places.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/Tlsf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// Random alloc/free pairs over a working set of live blocks: the pool engine against the C library heap
// on the same sequence of requests.
namespace
{
// With 4096 slots and sizes up to 16384 the average request is about 1.1 KB, so the live set stays
// near 5 MB of this 64 MiB.
constexpr size_t kPoolBytes = size_t(64) << 20;
// Must stay a power of two, because RunPairs wraps its index with a mask.
constexpr size_t kSequenceLength = 1 << 16;

struct Request
{
    uint32_t slot;
    uint32_t size;
};

// Mostly small blocks with a tail of large ones, the shape the fallback heap sees.
std::vector<Request> MakeSequence(uint32_t slots, uint32_t maxSize)
{
    std::mt19937 random(12345);
    std::vector<Request> sequence(kSequenceLength);
    for (Request& request : sequence)
    {
        request.slot = random() % slots;
        // About one request in eight may reach maxSize and the rest stop at 256. For a limit of
        // 256 the size is 16 + random % 241, which gives 16 to 256. maxSize must be at least 16,
        // or the divisor is no longer positive.
        const uint32_t limit = random() % 8 == 0 ? maxSize : std::min<uint32_t>(maxSize, 256);
        request.size = 16 + random() % (limit - 15);
    }
    return sequence;
}

template <typename Allocate, typename Free>
void RunPairs(benchmark::State& state, Allocate allocate, Free release)
{
    const uint32_t slots = uint32_t(state.range(0));
    const std::vector<Request> sequence = MakeSequence(slots, uint32_t(state.range(1)));
    std::vector<void*> live(slots, nullptr);
    size_t next = 0;
    for (auto _ : state)
    {
        const Request& request = sequence[next];
        // After entry 65535 the mask brings the index back to 0.
        next = (next + 1) & (kSequenceLength - 1);
        // Releasing first keeps at most one live block per slot. Slots start out null, so the
        // release function must accept null.
        release(live[request.slot]);
        live[request.slot] = allocate(request.size);
        benchmark::DoNotOptimize(live[request.slot]);
    }
    // Frees what is still live, outside the timing and before the caller checks or destroys its
    // pool.
    for (void* p : live)
        release(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_TlsfPairs(benchmark::State& state)
{
    void* region = std::malloc(kPoolBytes);
    tlsf::Control* control = tlsf::Create(region, kPoolBytes);
    RunPairs(
        state, [control](size_t size) { return tlsf::AllocateAligned(control, 16, size); },
        [control](void* p) { tlsf::Free(control, p); });
    if (!tlsf::CheckIntegrity(control))
        state.SkipWithError("pool damaged");
    tlsf::Destroy(control);
    std::free(region);
}

void BM_MallocPairs(benchmark::State& state)
{
    RunPairs(
        state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}

// Live slots and the largest request.
const int kPairArguments[][2] = {{64, 256}, {4096, 256}, {4096, 16384}};

void PairArguments(benchmark::internal::Benchmark* benchmark)
{
    for (const auto& arguments : kPairArguments)
        benchmark->Args({arguments[0], arguments[1]});
}

BENCHMARK(BM_TlsfPairs)->Apply(PairArguments);
BENCHMARK(BM_MallocPairs)->Apply(PairArguments);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& arguments : kPairArguments)
    {
        char suffix[32];
        std::snprintf(suffix, sizeof(suffix), "/%d/%d", arguments[0], arguments[1]);
        pairs.emplace_back(std::string("BM_TlsfPairs") + suffix, std::string("BM_MallocPairs") + suffix);
    }
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
