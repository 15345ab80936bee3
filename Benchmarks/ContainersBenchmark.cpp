/*
 * Times filling an array, hashing blocks of bytes and filling then searching an integer map, once
 * with the engine's type and once with the standard library's. Both sides do the same work on the
 * same input: the hashes share Message and the maps share InsertAndFind. main starts the memory
 * manager, runs the registered benchmarks through a RatioReporter and then gives it pairs of names
 * to divide, so those names have to agree with the registrations.
 */
#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/CityHash.h"
#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include "Benchmarks/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Each engine container or hash runs beside a standard-library baseline; the ratios are printed at
// the end (engine time / baseline time, below 1 is faster).

namespace
{
void DynamicArrayPushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Built empty in each iteration with no reserve call, so allocation, growth and
        // destruction are timed along with the writes.
        dynamic_array<int> array;
        for (int i = 0; i < state.range(0); ++i)
            array.push_back(i);
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdVectorPushBack(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int> array;
        for (int i = 0; i < state.range(0); ++i)
            array.push_back(i);
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::vector<uint8_t> Message(size_t length)
{
    std::vector<uint8_t> bytes(length);
    // The cast keeps the low eight bits: i = 7 gives 270, stored as 14. As 37 is odd, the pattern
    // runs through all 256 byte values before it repeats.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

void SpookyHash128(benchmark::State& state)
{
    const std::vector<uint8_t> message = Message(state.range(0));
    for (auto _ : state)
    {
        // Hash128 takes its seeds from these two words and overwrites them with the result, so
        // without zeroing them each pass would be seeded by the one before.
        uint64_t hash1 = 0;
        uint64_t hash2 = 0;
        SpookyHash::Hash128(message.data(), message.size(), &hash1, &hash2);
        benchmark::DoNotOptimize(hash1);
        benchmark::DoNotOptimize(hash2);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void CityHash64Bytes(benchmark::State& state)
{
    const std::vector<uint8_t> message = Message(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CityHash64(message.data(), message.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void StdHashBytes(benchmark::State& state)
{
    const std::vector<uint8_t> message = Message(state.range(0));
    const std::string_view view(reinterpret_cast<const char*>(message.data()), message.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(std::hash<std::string_view>()(view));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Instance-ID pattern: even negative IDs inserted, then every one looked up.
template <typename Map>
void InsertAndFind(benchmark::State& state, Map& map)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        // Clearing one map instead of building a new one keeps its construction out of the timed
        // loop.
        map.clear();
        for (int i = 0; i < count; ++i)
            map[-12 - 2 * i] = i;
        int64_t sum = 0;
        // find is dereferenced without an end check, which relies on this loop forming exactly the
        // keys inserted above: for a count of 1024, -12 down to -2058.
        for (int i = 0; i < count; ++i)
            sum += map.find(-12 - 2 * i)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void DenseHashMapInstanceIds(benchmark::State& state)
{
    // Neither constructor value, -1 or -2, is ever inserted as a key, since the keys start at -12
    // and go down.
    dense_hash_map<int, int> map(-1, -2);
    InsertAndFind(state, map);
}

void StdUnorderedMapInstanceIds(benchmark::State& state)
{
    std::unordered_map<int, int> map;
    InsertAndFind(state, map);
}

} // namespace

BENCHMARK(DynamicArrayPushBack)->Arg(16)->Arg(4096)->Arg(1 << 20);
BENCHMARK(StdVectorPushBack)->Arg(16)->Arg(4096)->Arg(1 << 20);
BENCHMARK(SpookyHash128)->Arg(24)->Arg(191)->Arg(4096);
BENCHMARK(CityHash64Bytes)->Arg(24)->Arg(191)->Arg(4096);
BENCHMARK(StdHashBytes)->Arg(24)->Arg(191)->Arg(4096);
BENCHMARK(DenseHashMapInstanceIds)->Arg(1024)->Arg(1 << 16);
BENCHMARK(StdUnorderedMapInstanceIds)->Arg(1024)->Arg(1 << 16);

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::pair<std::string, std::string>> pairs;
    // Google Benchmark names a run by function and argument, as in DynamicArrayPushBack/16, so the
    // arguments are spelled out in decimal below: 1 << 20 is 1048576 and 1 << 16 is 65536.
    auto pair = [&](const char* engine, const char* baseline, const char* arg)
    { pairs.emplace_back(std::string(engine) + "/" + arg, std::string(baseline) + "/" + arg); };
    for (const char* arg : {"16", "4096", "1048576"})
        pair("DynamicArrayPushBack", "StdVectorPushBack", arg);
    for (const char* arg : {"24", "191", "4096"})
    {
        pair("SpookyHash128", "StdHashBytes", arg);
        pair("CityHash64Bytes", "StdHashBytes", arg);
    }
    for (const char* arg : {"1024", "65536"})
        pair("DenseHashMapInstanceIds", "StdUnorderedMapInstanceIds", arg);
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
