#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <atomic>
#include <chrono>

// Handing an unchanged material to rendering and releasing it, beside one atomic increment and
// decrement; setting a float while a render job holds the material's record (the record is copied),
// beside copy-constructing the record alone.
namespace
{
Material* g_Material = nullptr;
Shader* g_Shader = nullptr;
int32_t g_Gloss = -1;

// The copy-on-write pair times batches of materials with a steady clock around exactly the measured
// operation: the holders' acquire and release and the records' destruction happen outside it.
constexpr int kBatch = 64;
Material* g_Batch[kBatch] = {};

using BatchClock = std::chrono::steady_clock;

double SecondsSince(BatchClock::time_point start)
{
    return std::chrono::duration<double>(BatchClock::now() - start).count();
}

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

// Made off the registry, as loaders make objects: only their fields are used.
Material* MakeMaterial()
{
    Material* material = PLIMO_NEW(Material, kMemMaterial)(kMemMaterial, kCreateObjectFromNonMainThread);
    FillRecord(material->GetSharedMaterialData());
    material->GetSavedProperties().m_Floats[g_Gloss] = 0.5f;
    return material;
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

// Each material's record is held as a render job would hold it; the timed part is SetFloat alone:
// the copy of the held record, the material dropping its reference to it and the value's write.
// The holders' release afterwards frees the old records.
void BM_SetFloatWhileHeld(benchmark::State& state)
{
    SharedMaterialData* held[kBatch];
    float value = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            held[i] = g_Batch[i]->AcquireSharedMaterialData();
        value += 1.0f;
        const BatchClock::time_point start = BatchClock::now();
        for (Material* material : g_Batch)
            material->SetFloat(g_Gloss, value);
        state.SetIterationTime(SecondsSince(start));
        for (SharedMaterialData* data : held)
            data->Release();
    }
}
BENCHMARK(BM_SetFloatWhileHeld)->UseManualTime();

// The baseline: copy-constructing each material's record alone; the copies are destroyed untimed.
void BM_CopyConstructRecord(benchmark::State& state)
{
    SharedMaterialData* copies[kBatch];
    for (auto _ : state)
    {
        const BatchClock::time_point start = BatchClock::now();
        for (int i = 0; i < kBatch; ++i)
            copies[i] = PLIMO_NEW(SharedMaterialData, kMemMaterial)(g_Batch[i]->GetSharedMaterialData());
        benchmark::DoNotOptimize(copies);
        state.SetIterationTime(SecondsSince(start));
        for (SharedMaterialData* copy : copies)
            copy->Release();
    }
}
BENCHMARK(BM_CopyConstructRecord)->UseManualTime();
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // Made off the registry, as loaders make objects: only their fields are used.
    g_Shader = PLIMO_NEW(Shader, kMemShader)(kMemShader, kCreateObjectFromNonMainThread);
    g_Gloss = FastPropertyName::IDFromString("_Glossiness");
    g_Material = MakeMaterial();
    for (Material*& material : g_Batch)
        material = MakeMaterial();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_AcquireAndReleaseSharedMaterialData", "BM_AtomicIncrementAndDecrement"},
                          {"BM_SetFloatWhileHeld/manual_time", "BM_CopyConstructRecord/manual_time"}});
    benchmark::Shutdown();
    for (Material* material : g_Batch)
        PLIMO_DELETE(material, kMemMaterial);
    PLIMO_DELETE(g_Material, kMemMaterial);
    PLIMO_DELETE(g_Shader, kMemShader);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return 0;
}
