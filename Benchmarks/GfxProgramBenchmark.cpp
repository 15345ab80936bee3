/*
 * Times how long PrepareValues takes to write a buffer from program parameters, a material sheet
 * and built-in arrays, and how long a declaration cache takes to find a layout it already knows.
 * ProgramFixture declares the parameters and sets the material entries; WrittenBytes runs it once
 * to size the memcpy baseline. Layouts builds the keys that both the cache and the std::map are
 * filled with before their loops start. main brings up the memory manager before the fixtures
 * allocate.
 */
#include "BenchmarkRatios.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuPrograms/VertexDeclarationCache.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

// A draw's values buffer (24 values and 4 textures from a material sheet) against a memcpy of the same
// byte count, and a published vertex-declaration look-up against std::map::find on the same keys.

namespace
{
// Static storage, so these arrays start as zeros; Builtins passes them on without filling them.
float g_BuiltinVectors[114 * 4];
float g_BuiltinMatrices[19 * 16];
int32_t g_BuiltinTextures[23 * 5];

BuiltinShaderValues Builtins()
{
    return {g_BuiltinVectors, g_BuiltinMatrices, g_BuiltinTextures};
}

// 8 scalars, 12 vectors (two of them built-ins), 4 matrices and 4 textures, as a lit material's pass has.
struct ProgramFixture
{
    // The second arguments below run from 0 to 23 without a gap: scalars 0 to 7, vectors 8 to 19,
    // matrices 20 to 23. That is 8 + 48 + 64 = 120 floats, or 480 bytes of plain values.
    GpuProgramParameters params;
    ShaderPropertySheet material;

    ProgramFixture()
    {
        // Reused for each name, so a name must be consumed before the next snprintf overwrites it.
        char name[32];
        for (int i = 0; i < 8; ++i)
        {
            std::snprintf(name, sizeof(name), "_Scalar%d", i);
            params.AddValueParam(name, i, 0, 0, 1, -1, nullptr);
            material.SetFloat(FastPropertyName::IDFromString(name), static_cast<float>(i));
        }
        for (int i = 0; i < 10; ++i)
        {
            std::snprintf(name, sizeof(name), "_Vector%d", i);
            params.AddValueParam(name, 8 + i, 0, 0, 4, -1, nullptr);
            const float v[4] = {1, 2, 3, static_cast<float>(i)};
            material.SetVector(FastPropertyName::IDFromString(name), v);
        }
        params.AddValueParam("_Time", 18, 0, 0, 4, -1, nullptr);
        params.AddValueParam("_WorldSpaceCameraPos", 19, 0, 0, 4, -1, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            std::snprintf(name, sizeof(name), "_Matrix%d", i);
            params.AddMatrixParamDefault(name, 20 + i, 0, 0, 4, 4, -1, nullptr);
            Matrix4x4f m;
            m.SetIdentity();
            material.SetMatrix(FastPropertyName::IDFromString(name), m);
        }
        // Like _Time and _WorldSpaceCameraPos, this is declared but not set in the material, so
        // the sheet has no value to offer for it.
        params.AddMatrixParamDefault("plimo_MatrixVP", 23, 0, 0, 4, 4, -1, nullptr);
        for (int i = 0; i < 4; ++i)
        {
            std::snprintf(name, sizeof(name), "_Texture%d", i);
            params.AddTextureParam(name, i, i, 2, nullptr);
            material.SetTextureByID(FastPropertyName::IDFromString(name), 11 + i, 2, 0);
        }
        // Comes after the last Add call, so the parameter set is complete before PrepareValues
        // reads it.
        params.Finalize();
    }
};

// Makes a real pass instead of computing a size, so the memcpy baseline follows when the fixture's
// parameters change.
size_t WrittenBytes(const ProgramFixture& fixture)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    fixture.params.PrepareValues(Builtins(), &fixture.material, nullptr, out, 0, nullptr, nullptr);
    return out.size();
}

void PrepareValues24Values4Textures(benchmark::State& state)
{
    const ProgramFixture fixture;
    dynamic_array<uint8_t> out(kMemGfxDevice);
    // Reserving the upper bound up front keeps buffer growth out of the timed loop.
    out.reserve(fixture.params.GetValuesSizeBound());
    for (auto _ : state)
    {
        // Each pass starts empty, so the size read after the loop is that of one pass, not a
        // running total.
        out.clear();
        fixture.params.PrepareValues(Builtins(), &fixture.material, nullptr, out, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

void MemcpySameBytes(benchmark::State& state)
{
    const size_t bytes = WrittenBytes(ProgramFixture());
    std::vector<uint8_t> source(bytes, 7);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

class PlaceholderDeclaration : public VertexDeclaration
{
};

class BenchmarkDeclarationCache : public VertexDeclarationCache
{
public:
    // Clear has to run here, while the ReleaseVertexDeclaration override can still be reached; by
    // the time the base destructor runs it cannot.
    ~BenchmarkDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo&) override
    {
        return PLIMO_NEW(PlaceholderDeclaration, kMemVertexData)();
    }
    void ReleaseVertexDeclaration(VertexDeclaration* declaration) override
    {
        // Uses the same memory label as the allocation above; the two must change together.
        PLIMO_DELETE(declaration, kMemVertexData);
    }
};

// Layouts as meshes make them: the channels a mesh has, packed one after the other.
std::vector<VertexChannelsInfo> Layouts(int count)
{
    std::vector<VertexChannelsInfo> layouts;
    // Each mask is one set of channels, starting at 1 to leave out the empty layout. With 64
    // layouts the last mask uses bit 6, so the keys stay distinct only if there are at least 7
    // channels.
    for (int mask = 1; static_cast<int>(layouts.size()) < count; ++mask)
    {
        VertexChannelsInfo layout = {};
        uint8_t offset = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if ((mask >> c) & 1)
            {
                // Mask 5 gives channel 0 at offset 0 with 3 components and channel 2 at offset 12
                // with format 2 and 4 components; the step is 12 whatever the channel.
                layout.channels[c] = {0, offset, static_cast<uint8_t>(c == 2 ? 2 : 0), static_cast<uint8_t>(c == 2 ? 4 : 3)};
                offset = static_cast<uint8_t>(offset + 12);
            }
        layouts.push_back(layout);
    }
    return layouts;
}

// Orders keys by their raw bytes, which has no meaning beyond being consistent. Equal layouts must
// therefore be equal byte for byte, so channels outside the mask are left zeroed.
struct LayoutLess
{
    bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
    {
        return std::memcmp(&a, &b, sizeof(VertexChannelsInfo)) < 0;
    }
};

void PublishedVertexDeclarationLookup(benchmark::State& state)
{
    const std::vector<VertexChannelsInfo> layouts = Layouts(static_cast<int>(state.range(0)));
    BenchmarkDeclarationCache cache;
    for (const VertexChannelsInfo& layout : layouts)
        cache.GetVertexDeclaration(layout);
    // The first requests create the declarations; merging them before the loop means the timed
    // calls find published entries.
    cache.MergePending();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache.GetVertexDeclaration(layouts[i]));
        // Wraps by comparison, so the layout count need not be a power of two.
        i = i + 1 == layouts.size() ? 0 : i + 1;
    }
}

void StdMapFindSameKeys(benchmark::State& state)
{
    const std::vector<VertexChannelsInfo> layouts = Layouts(static_cast<int>(state.range(0)));
    std::map<VertexChannelsInfo, void*, LayoutLess> map;
    for (const VertexChannelsInfo& layout : layouts)
        map.emplace(layout, nullptr);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(layouts[i]));
        i = i + 1 == layouts.size() ? 0 : i + 1;
    }
}
} // namespace

BENCHMARK(PrepareValues24Values4Textures);
BENCHMARK(MemcpySameBytes);
// Each Arg becomes range(0) and is appended to the name, giving the /8 and /64 that main pairs up.
BENCHMARK(PublishedVertexDeclarationLookup)->Arg(8)->Arg(64);
BENCHMARK(StdMapFindSameKeys)->Arg(8)->Arg(64);

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"PrepareValues24Values4Textures", "MemcpySameBytes"},
                          {"PublishedVertexDeclarationLookup/8", "StdMapFindSameKeys/8"},
                          {"PublishedVertexDeclarationLookup/64", "StdMapFindSameKeys/64"}});
    benchmark::Shutdown();
    return 0;
}
