#include "Runtime/Core/Memory/Tlsf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

// Random alloc/free pairs over a working set of live blocks: the pool engine against the C library heap
// on the same sequence of requests.
namespace
{
constexpr size_t kPoolBytes = size_t(64) << 20;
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
        next = (next + 1) & (kSequenceLength - 1);
        release(live[request.slot]);
        live[request.slot] = allocate(request.size);
        benchmark::DoNotOptimize(live[request.slot]);
    }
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

void PairArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Args({64, 256})->Args({4096, 256})->Args({4096, 16384});
}

BENCHMARK(BM_TlsfPairs)->Apply(PairArguments);
BENCHMARK(BM_MallocPairs)->Apply(PairArguments);

// Keeps each run's time so the two allocators can be compared at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        const std::string tlsfPrefix = "BM_TlsfPairs";
        for (const auto& [name, time] : m_Times)
        {
            if (name.compare(0, tlsfPrefix.size(), tlsfPrefix) != 0)
                continue;
            const auto baseline = m_Times.find("BM_MallocPairs" + name.substr(tlsfPrefix.size()));
            if (baseline != m_Times.end() && time > 0)
                std::printf("malloc/tlsf time ratio%s: %.2f\n", name.substr(tlsfPrefix.size()).c_str(),
                            baseline->second / time);
        }
    }

private:
    std::map<std::string, double> m_Times;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
