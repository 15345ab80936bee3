#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

// Property names resolved from several threads through the registry's spin word, beside a std::map
// under a std::shared_mutex; a sheet's hash beside one XXH32 over the same bytes; a float found in a
// sheet beside a linear search of a plain vector.
namespace
{
const int kNameCount = 1000;

// Shared by all four threads of both name benchmarks. The constructor does all the writing, so the
// loops only read texts and baseline.
struct Names
{
    std::vector<std::string> texts;
    // The transparent std::less<> lets find take a const char* directly; with the default
    // comparator each lookup would first build a std::string, and the comparison would time that
    // as well.
    std::map<std::string, int32_t, std::less<>> baseline;
    std::shared_mutex baselineLock;

    Names()
    {
        for (int i = 0; i < kNameCount; ++i)
        {
            // 7919 and 100003 share no factor, so the 1,000 suffixes are all different and appear
            // in scattered order: i = 13 gives 102947 % 100003 = 2944.
            texts.push_back("_BenchProperty" + std::to_string(i * 7919 % 100003));
            const int32_t id = FastPropertyName::IDFromString(texts.back().c_str());
            baseline.emplace(texts.back(), id);
        }
    }
};

Names& GetNames()
{
    static Names names;
    return names;
}

void BM_RegistryResolveKnown(benchmark::State& state)
{
    Names& names = GetNames();
    // Threads start 97 names apart, at 0, 97, 194 and 291, so they don't walk the same names in
    // step. The start is not wrapped, so it must stay below kNameCount: thread index 10 gives 970,
    // while 11 would give 1067.
    size_t i = static_cast<size_t>(state.thread_index()) * 97;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FastPropertyName::IDFromString(names.texts[i].c_str()));
        i = i + 1 == kNameCount ? 0 : i + 1;
    }
}
BENCHMARK(BM_RegistryResolveKnown)->Threads(4)->UseRealTime();

void BM_SharedMutexMapResolveKnown(benchmark::State& state)
{
    Names& names = GetNames();
    size_t i = static_cast<size_t>(state.thread_index()) * 97;
    for (auto _ : state)
    {
        int32_t id = -1;
        {
            // The shared lock covers the find and the copy of the id, and is released before the
            // result is consumed, so readers hold it no longer than a real lookup would.
            std::shared_lock<std::shared_mutex> lock(names.baselineLock);
            const auto found = names.baseline.find(names.texts[i].c_str());
            if (found != names.baseline.end())
                id = found->second;
        }
        benchmark::DoNotOptimize(id);
        i = i + 1 == kNameCount ? 0 : i + 1;
    }
}
BENCHMARK(BM_SharedMutexMapResolveKnown)->Threads(4)->UseRealTime();

// A material-sized sheet: floats, colours, matrices and textures with their side vectors.
void FillSheet(ShaderPropertySheet& sheet, int properties)
{
    // The bound is the sheet's property count, not i, because one pass may add more than one
    // property; i only numbers the names and picks the kind.
    for (int i = 0; sheet.GetPropertyCount() < properties; ++i)
    {
        const std::string name = "_HashProperty" + std::to_string(i);
        const int32_t id = FastPropertyName::IDFromString(name.c_str());
        switch (i % 4)
        {
        case 0:
            sheet.SetFloat(id, 0.5f * i);
            break;
        case 1:
            sheet.SetVector(id, Vector4f(1, 0.5f, 0.25f, float(i)));
            break;
        case 2:
            sheet.SetArray(id, ShaderPropertySheet::kMatrix, nullptr, 1);
            break;
        default:
            // A texture brings side vectors, so it is set only while four more entries fit, for 64
            // while the count is at most 60. Otherwise a single float is added, which lets the
            // count land on the target.
            if (sheet.GetPropertyCount() + 4 <= properties)
                sheet.SetTextureByIDWithSize(id, 10 + i, 256, 256, 1.0f / 256, 1.0f / 256);
            else
                sheet.SetFloat(id, 1.0f);
            break;
        }
    }
}

struct HashInput
{
    ShaderPropertySheet sheet;
    std::vector<uint8_t> contiguous;

    HashInput()
    {
        FillSheet(sheet, 64);
        // The same three arrays back to back: the flat form without boundaries and hashes.
        std::vector<uint8_t> flat(sheet.GetFlatSize());
        sheet.WriteFlat(flat.data());
        // Drops 24 bytes at the front and 8 at the end, leaving the flat size minus 32. These
        // numbers follow the layout WriteFlat produces and must change with it.
        contiguous.assign(flat.begin() + 24, flat.end() - 8);
    }
};

HashInput& GetHashInput()
{
    static HashInput input;
    return input;
}

void BM_SheetComputeHash(benchmark::State& state)
{
    ShaderPropertySheet& sheet = GetHashInput().sheet;
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet.ComputeHash());
}
BENCHMARK(BM_SheetComputeHash);

void BM_OneXXHash32OverTheArrays(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = GetHashInput().contiguous;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeXXHash32(bytes.data(), bytes.size(), 0x8F37154Bu));
}
BENCHMARK(BM_OneXXHash32OverTheArrays);

struct FindInput
{
    ShaderPropertySheet sheet;
    // Name id and the offset the sheet reported for it, so both searches look for the same 32
    // floats.
    std::vector<std::pair<int32_t, int>> plain;
    std::vector<int32_t> queries;

    FindInput()
    {
        for (int i = 0; i < 32; ++i)
        {
            const std::string name = "_FindFloat" + std::to_string(i);
            const int32_t id = FastPropertyName::IDFromString(name.c_str());
            sheet.SetFloat(id, float(i));
            plain.emplace_back(id, sheet.FindFloatValueOffset(id));
            queries.push_back(id);
        }
        // Some vectors after the floats, as materials have.
        for (int i = 0; i < 8; ++i)
            sheet.SetVector(FastPropertyName::IDFromString(("_FindVector" + std::to_string(i)).c_str()),
                            Vector4f(1, 1, 1, 1));
        // A fixed shuffle by swaps: 1 trades with 13, 2 with 26. Every id stays in the list once,
        // but the queries no longer follow insertion order.
        for (size_t i = 0; i < queries.size(); ++i)
            std::swap(queries[i], queries[(i * 13) % queries.size()]);
    }
};

FindInput& GetFindInput()
{
    static FindInput input;
    return input;
}

void BM_SheetFindFloat(benchmark::State& state)
{
    FindInput& input = GetFindInput();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(input.sheet.FindFloatValueOffset(input.queries[i]));
        // The mask wraps 31 to 0 and works only because there are exactly 32 queries; another
        // count needs another wrap.
        i = (i + 1) & 31;
    }
}
BENCHMARK(BM_SheetFindFloat);

int PlainFind(const std::vector<std::pair<int32_t, int>>& plain, int32_t name)
{
    // Returns at the first match, or -1 after a full pass. Each query is present, so a cycle of 32
    // costs 16.5 comparisons per lookup on average.
    for (const auto& [id, offset] : plain)
        if (id == name)
            return offset;
    return -1;
}

void BM_PlainVectorFindFloat(benchmark::State& state)
{
    FindInput& input = GetFindInput();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(PlainFind(input.plain, input.queries[i]));
        i = (i + 1) & 31;
    }
}
BENCHMARK(BM_PlainVectorFindFloat);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    FastPropertyName::InitializeRegistry();
    // Built before any timed loop, on this thread.
    GetNames();
    GetHashInput();
    GetFindInput();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names must match the reported ones exactly, including the suffixes that UseRealTime and
    // Threads add. The engine's benchmark comes first in each pair, its baseline second.
    reporter.PrintRatios(
        {{"BM_RegistryResolveKnown/real_time/threads:4", "BM_SharedMutexMapResolveKnown/real_time/threads:4"},
         {"BM_SheetComputeHash", "BM_OneXXHash32OverTheArrays"},
         {"BM_SheetFindFloat", "BM_PlainVectorFindFloat"}});
    benchmark::Shutdown();
    FastPropertyName::CleanupRegistry();
    return 0;
}
