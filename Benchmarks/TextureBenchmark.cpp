/*
 * Times Texture2D uploads against the bare memory work they are compared with: a memcpy for a size
 * the device takes as it is, and a bilinear blit for one that has to be scaled. PointerDevice
 * stands in for the graphics device and only notes what it is handed, so the figures hold the
 * engine's own share of an upload. main installs it through the device factory before any
 * benchmark runs. The npotSupport capability is shared by both upload benchmarks, and each sets it
 * before making its texture.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cstring>
#include <vector>

// Texture uploads on a recording device: an image that needs no padding goes to the device without a
// copy (against a memcpy of its bytes), and an image a device without non-power-of-two support needs
// scaled (against the bare bilinear blit of the same sizes).

namespace
{
// Keeps the pointer of each upload, as a device that reads the bytes later would.
class PointerDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, int dataSize, int, int,
                         GraphicsFormat, int, uint32_t, TextureUsageMode, TextureColorSpace) override
    {
        // Only the address is kept and the bytes stay with the caller. The benchmarks pass the
        // pointer on without reading through it, so it need not outlive the upload.
        lastData = data;
        lastSize = dataSize;
    }
    const uint8_t* lastData = nullptr;
    int lastSize = 0;
};

PointerDevice* s_Device = nullptr;

Texture2D* MakeTexture(int32_t width, int32_t height, TextureFormat format)
{
    auto* texture =
        static_cast<Texture2D*>(Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemTexture));
    texture->ResetDefaults();
    texture->InitTexture(width, height, format, 0);
    // InitTexture has to come first, as it sets up the data filled here. The caller destroys the
    // returned texture.
    std::memset(texture->GetTextureData()->GetData(), 0x5A, texture->GetTextureData()->GetDataSize());
    return texture;
}

void BM_UploadUnpadded2048(benchmark::State& state)
{
    GetGraphicsCaps().npotSupport = 2;
    Texture2D* texture = MakeTexture(2048, 2048, kTexFormatRGBA32);
    for (auto _ : state)
    {
        texture->UploadTexture(false);
        benchmark::DoNotOptimize(s_Device->lastData);
    }
    Object::DestroyAndFree(texture);
}
BENCHMARK(BM_UploadUnpadded2048)->Unit(benchmark::kMicrosecond);

void BM_Memcpy16MB(benchmark::State& state)
{
    // 2048 * 2048 * 4 is 16,777,216 bytes, the size of the RGBA32 image in the upload benchmark.
    std::vector<uint8_t> source(2048 * 2048 * 4, 0x5A);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy16MB)->Unit(benchmark::kMicrosecond);

void BM_PrepareNPOT1000ForPOTDevice(benchmark::State& state)
{
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* texture = MakeTexture(1000, 1000, kTexFormatRGB24);
    for (auto _ : state)
    {
        texture->UploadTexture(false);
        benchmark::DoNotOptimize(s_Device->lastData);
    }
    Object::DestroyAndFree(texture);
    // Puts back the value the unpadded benchmark uses, so the scaling setting does not outlast
    // this function.
    GetGraphicsCaps().npotSupport = 2;
}
BENCHMARK(BM_PrepareNPOT1000ForPOTDevice)->Unit(benchmark::kMicrosecond);

void BM_BareBilinear1000To1024(benchmark::State& state)
{
    Image source(1000, 1000, kTexFormatRGB24);
    // 1,024 is the next power of two above 1,000.
    Image destination(1024, 1024, kTexFormatRGB24);
    // Filling by rowBytes rather than width times three also covers any padding at the row ends.
    std::memset(source.data, 0x5A, static_cast<size_t>(source.rowBytes) * source.height);
    for (auto _ : state)
    {
        ImageReference::BlitImage(source, destination, kBlitModeBilinear);
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareBilinear1000To1024)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    Texture::InitializeClass();
    SetGfxDeviceFactory(
        [](int) -> GfxDevice*
        {
            // Keeps the concrete type as well, because the benchmarks read lastData, which
            // GfxDevice does not offer. CreateGfxDevice has to run before s_Device is used.
            s_Device = PLIMO_NEW(PointerDevice, kMemGfxDevice)();
            return s_Device;
        });
    SetSelectedRenderingAPI(3);
    CreateGfxDevice(0);
    GetGraphicsCaps().maxTextureSize = 16384;
    GetGraphicsCaps().gles.hasTextureStorage = true;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_UploadUnpadded2048", "BM_Memcpy16MB"},
                          {"BM_PrepareNPOT1000ForPOTDevice", "BM_BareBilinear1000To1024"}});
    benchmark::Shutdown();
    DestroyGfxDevice();
    Texture::CleanupClass();
    return 0;
}
