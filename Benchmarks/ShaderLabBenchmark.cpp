/*
 * Compares two hot paths of a shader pass with hand-written baselines on the device from
 * ShaderBenchmarkDevice.h. A single Fixture, built in main once the device exists, holds the pass,
 * the keyword context and six maps filled with the programs the pass itself selected. Building it
 * also performs the first selection, so the timed loops start warm. All four benchmarks read this
 * shared fixture and leave its setup unchanged.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ShaderBenchmarkDevice.h"
#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/Program.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

// Selecting the six programs of a pass with a warm variant cache, beside six std::unordered_map look-ups
// of the same keyword set; ApplyPass with a cached state entry, beside issuing its device calls directly.
namespace
{
ShaderKeywordSet Keywords(std::initializer_list<int> indices)
{
    ShaderKeywordSet set;
    for (int index : indices)
        set.Enable(index);
    return set;
}

// Hashes the raw words of the set, so sets with equal words get equal hashes, as
// std::unordered_map requires. It uses the engine's own shader-lab seed.
struct KeywordSetHash
{
    size_t operator()(const ShaderKeywordSet& set) const
    {
        return ComputeXXHash32(set.words, sizeof(set.words), ShaderLab::kShaderLabHashSeed);
    }
};

struct Fixture
{
    ShaderLab::Pass* pass;
    ShaderPassContext context;
    std::unordered_map<ShaderKeywordSet, ShaderLab::SubProgram*, KeywordSetHash> maps[6];

    Fixture()
    {
        pass = PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassNormal);
        for (int stage = 0; stage < 6; ++stage)
        {
            ShaderLab::Program* program = PLIMO_NEW(ShaderLab::Program, kMemShader)(kMemShader, 8, stage);
            for (int variant = 0; variant < 8; ++variant)
            {
                // The eight variants are {40,60}, {41,61}, {42,62}, {43,60} and so on up to
                // {47,61}. The first keyword alone tells them apart, while the second is shared
                // between several.
                const ShaderKeywordSet keywords = Keywords({40 + variant, 60 + variant % 3});
                program->AddSubProgram(PLIMO_NEW(ShaderLab::SubProgram, kMemShader)(
                    core::string("Bench"), 2, core::string("code"), nullptr, keywords));
            }
            pass->GetState().SetProgram(stage, program);
            // Gives up the reference from creation. The pass goes on using the program, so it
            // depends on the one SetProgram keeps.
            program->Release();
        }
        // Creates the state entry for 0 ahead of timing; BM_SameDeviceCallsDirectly dereferences
        // the result of FindStateObjects(0) without a null check.
        pass->GetState().PrepareStateObjects(0, nullptr, nullptr);
        // Variant 3, {43,60}, is the only one with both keywords enabled here. Keyword 100 belongs
        // to no variant, so the context is not an exact copy of a variant's set.
        context.keywords = Keywords({43, 60, 100});
        ShaderLab::SubProgram* out[6];
        // This first call warms the variant cache and also supplies the answers stored in the
        // maps, so both sides of the comparison yield the same programs.
        pass->GetState().SelectSubPrograms(nullptr, out, context);
        for (int stage = 0; stage < 6; ++stage)
        {
            // A failed selection would time the error path instead of the warm cache.
            if (out[stage] == nullptr)
            {
                std::fprintf(stderr, "stage %d selected no program\n", stage);
                std::abort();
            }
            maps[stage].emplace(context.keywords, out[stage]);
        }
        // Enough other keys that the maps are not trivially small.
        for (int i = 0; i < 24; ++i)
            for (int stage = 0; stage < 6; ++stage)
                maps[stage].emplace(Keywords({i, 200}), out[stage]);
    }
};

// Null until main builds it. The benchmarks are registered during static initialization but run
// from RunSpecifiedBenchmarks, by which time it is set.
Fixture* g_Fixture = nullptr;

void BM_SelectSixSubPrograms(benchmark::State& state)
{
    ShaderLab::SubProgram* out[6];
    for (auto _ : state)
    {
        g_Fixture->pass->GetState().SelectSubPrograms(nullptr, out, g_Fixture->context);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SelectSixSubPrograms);

void BM_SixUnorderedMapLookups(benchmark::State& state)
{
    ShaderLab::SubProgram* out[6];
    for (auto _ : state)
    {
        for (int stage = 0; stage < 6; ++stage)
        {
            const auto found = g_Fixture->maps[stage].find(g_Fixture->context.keywords);
            out[stage] = found != g_Fixture->maps[stage].end() ? found->second : nullptr;
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SixUnorderedMapLookups);

void BM_ApplyPassCachedState(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            g_Fixture->pass->ApplyPass(0, nullptr, g_Fixture->context, nullptr, 0, nullptr, nullptr));
}
BENCHMARK(BM_ApplyPassCachedState);

// GCC would compare each vtable entry with the recording device's own functions, seen in this file, and
// inline their bodies into the loop: the baseline would time stores, not device calls. The engine's
// device lives behind the interface, so the baseline calls through it too.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-devirtualize-speculatively")))
#endif
void BM_SameDeviceCallsDirectly(benchmark::State& state)
{
    // The device, state entry and programs are all fetched before the loop, so that only the calls
    // themselves are timed. The entry is a reference into the pass state, which must not change
    // while the loop runs.
    GfxDevice& device = CurrentGfxDevice();
    const ShaderLab::PassStateObjects& entry = *g_Fixture->pass->GetState().FindStateObjects(0);
    ShaderLab::SubProgram* programs[6];
    g_Fixture->pass->GetState().SelectSubPrograms(nullptr, programs, g_Fixture->context);
    for (auto _ : state)
    {
        device.AddSetPassCallStat();
        device.SetShadersMainThread(programs, nullptr, &g_Fixture->context.properties);
        device.ClearMatrixChangeFlags();
        device.SetBlendState(entry.blend);
        device.SetDepthState(entry.depth);
        device.SetRasterState(entry.raster);
        device.SetStencilState(entry.stencil, 0);
        benchmark::DoNotOptimize(programs[1]->GetChannelSourceMap());
    }
}
BENCHMARK(BM_SameDeviceCallsDirectly);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // The factory has to be in place before CreateGfxDevice, which is what obtains the device from
    // it.
    SetGfxDeviceFactory(&MakeShaderBenchmarkDevice);
    SetSelectedRenderingAPI(3);
    CreateGfxDevice(0);
    // Built after the device, because preparing state objects and selecting programs need one.
    g_Fixture = PLIMO_NEW(Fixture, kMemShader)();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The strings must equal the registered function names, as the ratios are looked up by name.
    reporter.PrintRatios({{"BM_SelectSixSubPrograms", "BM_SixUnorderedMapLookups"},
                          {"BM_ApplyPassCachedState", "BM_SameDeviceCallsDirectly"}});
    benchmark::Shutdown();
    // Fixture has no destructor and holds a raw pointer, so the pass is released by hand, before
    // the fixture that stores the pointer is deleted and while the device still exists.
    g_Fixture->pass->Release();
    PLIMO_DELETE(g_Fixture, kMemShader);
    DestroyGfxDevice();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return 0;
}
