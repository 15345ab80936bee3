/*
 * Times short assignment and repeated appending on core::string and std::string with identical
 * bodies, so that the string type is the only difference within a pair. Two further benchmarks,
 * for assigning a common name to a ConstantString and for CRC32 over a block, have no counterpart
 * and report only their own figures. main runs everything through a RatioReporter and then prints
 * the ratios of the pairs.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Strings/ConstantString.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include "Benchmarks/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Engine string against std::string on the operations names and paths use most.

static void CoreStringShortAssign(benchmark::State& state)
{
    // The string outlives the loop, so after the first pass an assign overwrites existing contents
    // and the timing leaves out construction and destruction.
    core::string s;
    for (auto _ : state)
    {
        s.assign("m_GameObject", 12);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(CoreStringShortAssign);

static void StdStringShortAssign(benchmark::State& state)
{
    std::string s;
    for (auto _ : state)
    {
        s.assign("m_GameObject", 12);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(StdStringShortAssign);

static void CoreStringAppendGrowth(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Built anew each iteration without reserving, so every growth step from empty and the
        // final release are timed: 16 appends reach 80 bytes, 1,024 reach 5,120.
        core::string s;
        for (int i = 0; i < state.range(0); ++i)
            s.append("path/", 5);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 5);
}
BENCHMARK(CoreStringAppendGrowth)->Arg(16)->Arg(1024);

static void StdStringAppendGrowth(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (int i = 0; i < state.range(0); ++i)
            s.append("path/", 5);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 5);
}
BENCHMARK(StdStringAppendGrowth)->Arg(16)->Arg(1024);

static void ConstantStringCommonName(benchmark::State& state)
{
    // Has to run before the first assign and stays outside the loop; main does not do it.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations(); // builds the common-string index
    ConstantString s;
    for (auto _ : state)
    {
        s.assign("PPtr<GameObject>", kMemString);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(ConstantStringCommonName);

static void CRC32Throughput(benchmark::State& state)
{
    const std::vector<unsigned char> data(static_cast<size_t>(state.range(0)), 0x5a);
    // Begin, update and end all run each time, so the figure is for a complete checksum of the
    // 4,096 bytes; consuming the result keeps the work from being dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(CRC32End(CRC32Update(CRC32Begin(), data.data(), data.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CRC32Throughput)->Arg(4096);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A name with an Arg carries it after a slash, so each length is compared with the same
    // length.
    reporter.PrintRatios({{"CoreStringShortAssign", "StdStringShortAssign"},
                          {"CoreStringAppendGrowth/16", "StdStringAppendGrowth/16"},
                          {"CoreStringAppendGrowth/1024", "StdStringAppendGrowth/1024"}});
    benchmark::Shutdown();
    return 0;
}
