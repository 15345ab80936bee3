#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <atomic>

// Handing an unchanged material to rendering and releasing it, beside one atomic increment and
// decrement; setting a float while a render job holds the material's record (the record is copied),
// beside copy-constructing the record alone.
namespace
{
Material* g_Material = nullptr;
Shader* g_Shader = nullptr;
int32_t g_Gloss = -1;

// A record as a built material of a typical shader holds it: a dozen values and two textures.
void FillRecord(SharedMaterialData& data)
{
    ShaderPropertySheet& sheet = data.m_Properties;
    const char* floats[] = {"_Glossiness", "_Metallic", "_Cutoff",
                            "_BumpScale",  "_Parallax", "_OcclusionStrength"};
    for (const char* name : floats)
        sheet.SetFloat(FastPropertyName::IDFromString(name), 0.5f);
    const char* vectors[] = {"_Color", "_EmissionColor", "_SpecColor", "_DetailParams"};
    for (const char* name : vectors)
        sheet.SetVector(FastPropertyName::IDFromString(name), Vector4f(1, 1, 1, 1));
    for (const char* name : {"_MainTex", "_BumpMap"})
    {
        const ShaderPropertySheet::TextureDefault texture{2, 0, -1};
        sheet.AddTexture(ShaderPropertySheet::TexturePropertyNames(FastPropertyName::IDFromString(name)),
                         &texture);
    }
    data.SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    data.m_ResolvedShader = g_Shader;
}

void BM_AcquireAndReleaseSharedMaterialData(benchmark::State& state)
{
    for (auto _ : state)
    {
        SharedMaterialData* data = g_Material->AcquireSharedMaterialData();
        benchmark::DoNotOptimize(data);
        data->Release();
    }
}
BENCHMARK(BM_AcquireAndReleaseSharedMaterialData);

void BM_AtomicIncrementAndDecrement(benchmark::State& state)
{
    std::atomic<int32_t> count{1};
    for (auto _ : state)
    {
        count.fetch_add(1, std::memory_order_relaxed);
        benchmark::DoNotOptimize(count.fetch_sub(1, std::memory_order_acq_rel));
    }
}
BENCHMARK(BM_AtomicIncrementAndDecrement);

// The holder's release frees the record it kept, as a render job's would.
void BM_SetFloatWhileHeld(benchmark::State& state)
{
    float value = 0.0f;
    for (auto _ : state)
    {
        SharedMaterialData* held = g_Material->AcquireSharedMaterialData();
        g_Material->SetFloat(g_Gloss, value += 1.0f);
        held->Release();
    }
}
BENCHMARK(BM_SetFloatWhileHeld);

void BM_CopyConstructRecord(benchmark::State& state)
{
    const SharedMaterialData& source = g_Material->GetSharedMaterialData();
    for (auto _ : state)
    {
        SharedMaterialData* copy = PLIMO_NEW(SharedMaterialData, kMemMaterial)(source);
        benchmark::DoNotOptimize(copy);
        copy->Release();
    }
}
BENCHMARK(BM_CopyConstructRecord);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // Made off the registry, as loaders make objects: only their fields are used.
    g_Shader = PLIMO_NEW(Shader, kMemShader)(kMemShader, kCreateObjectFromNonMainThread);
    g_Material = PLIMO_NEW(Material, kMemMaterial)(kMemMaterial, kCreateObjectFromNonMainThread);
    g_Gloss = FastPropertyName::IDFromString("_Glossiness");
    FillRecord(g_Material->GetSharedMaterialData());
    g_Material->GetSavedProperties().m_Floats[g_Gloss] = 0.5f;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_AcquireAndReleaseSharedMaterialData", "BM_AtomicIncrementAndDecrement"},
                          {"BM_SetFloatWhileHeld", "BM_CopyConstructRecord"}});
    benchmark::Shutdown();
    PLIMO_DELETE(g_Material, kMemMaterial);
    PLIMO_DELETE(g_Shader, kMemShader);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return 0;
}
