/*
 * Times two ways to supply a frame's render textures and prints them as a pair. main sets up the
 * graphics device, its limits and the shared pool first, since both timed functions rely on that
 * state. Each function fills a local array of pointers, then empties it in a second loop, so 64
 * textures are alive together at the peak.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/RenderTexture/TemporaryRenderTexturePool.h"

// A frame's worth of temporary render textures: 64 taken and given back through the warm pool (one
// expiry step per frame) against making and destroying the same 64 render textures with their surfaces
// on the recording device.

namespace
{
// A multiple of the four sizes: with i % 4 each size gets 16 textures, and texture 5 is 512 by
// 256.
const int kTexturesPerFrame = 64;
// Four sizes, as a frame's image effects and shadows ask for.
const int kSizes[4][2] = {{256, 256}, {512, 256}, {128, 128}, {1024, 512}};

void BM_PoolFrame64(benchmark::State& state)
{
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    RenderTexture* taken[kTexturesPerFrame];
    for (auto _ : state)
    {
        for (int i = 0; i < kTexturesPerFrame; ++i)
            taken[i] = pool.GetTempBuffer(kSizes[i % 4][0], kSizes[i % 4][1], 2, 0, 0, 1, 1);
        // Releasing starts once all 64 are taken, so no request can be met by a texture from the
        // same frame.
        for (int i = 0; i < kTexturesPerFrame; ++i)
            pool.ReleaseTempBuffer(taken[i]);
        pool.Expire(15);
        benchmark::DoNotOptimize(taken[0]);
    }
    // Grows with the iterations when frames fail to reuse what earlier ones gave back.
    state.counters["created"] = pool.GetCreatedCount();
}
BENCHMARK(BM_PoolFrame64)->Unit(benchmark::kMicrosecond);

void BM_CreateAndDestroy64(benchmark::State& state)
{
    RenderTexture* made[kTexturesPerFrame];
    for (auto _ : state)
    {
        for (int i = 0; i < kTexturesPerFrame; ++i)
        {
            auto* texture = static_cast<RenderTexture*>(
                Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemTexture));
            texture->ResetDefaults();
            RenderTextureDesc desc;
            desc.width = kSizes[i % 4][0];
            desc.height = kSizes[i % 4][1];
            // The size has to be in place before Create, which makes the surfaces.
            texture->SetRenderTextureDesc(desc);
            texture->PostLoad(kPostLoadCloned);
            texture->Create();
            made[i] = texture;
        }
        for (int i = 0; i < kTexturesPerFrame; ++i)
            Object::DestroyAndFree(made[i]);
        benchmark::DoNotOptimize(made[0]);
    }
}
BENCHMARK(BM_CreateAndDestroy64)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    Texture::InitializeClass();
    RenderTexture::InitializeClass();
    // Must come before CreateGfxDevice. The lambda ignores its argument, so the selected API
    // number does not change which device is made.
    SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(RecordingGfxDevice, kMemGfxDevice)(); });
    SetSelectedRenderingAPI(3);
    CreateGfxDevice(0);
    GetGraphicsCaps().maxRenderTargetSize = 4096;
    GetGraphicsCaps().npotRTSupport = 2;
    CreateTemporaryRenderTexturePool();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_PoolFrame64", "BM_CreateAndDestroy64"}});
    benchmark::Shutdown();
    // Teardown reverses the setup, so the pool goes while the device still exists.
    DestroyTemporaryRenderTexturePool();
    DestroyGfxDevice();
    RenderTexture::CleanupClass();
    Texture::CleanupClass();
    return 0;
}
