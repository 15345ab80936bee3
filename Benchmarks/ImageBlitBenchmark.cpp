/*
 * Times engine image code and simpler equivalents on the same input, then hands pairs of benchmark
 * names to the reporter for comparison. The shared input is one 1024 by 1024 RGBA32 image that
 * Source() builds once. The blit benchmarks read it in place and write to a destination allocated
 * before the timed loop. The mip benchmarks work in a copy from MipChainBuffer(), which has room
 * for the smaller levels behind the full-size one.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/MipMaps.h"

#include <stb/stb_image_resize.h>

#include <algorithm>
#include <cstring>
#include <vector>

// The blitter's conversion and bilinear halving beside plain per-pixel loops of the same arithmetic,
// and the software mip chain beside the resampling library's box-filter halving of the same image.
namespace
{
const int32_t kSide = 1024;

// The fixed seed gives the same bytes on each run. The product wraps modulo 2^32, and the top byte
// is taken because the low bits of such a generator repeat after short periods.
void FillPattern(uint8_t* bytes, size_t count)
{
    uint32_t seed = 12345;
    for (size_t i = 0; i < count; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(seed >> 24);
    }
}

Image& Source()
{
    static Image image(kSide, kSide, kTexFormatRGBA32);
    // The comma operator lets a static initialiser run the fill once. It must stay below the
    // image, whose pixels it writes.
    static const bool filled = (FillPattern(image.data, static_cast<size_t>(image.rowBytes) * kSide), true);
    (void)filled;
    return image;
}

void BM_BlitRGBA32ToARGB32(benchmark::State& state)
{
    Image destination(kSide, kSide, kTexFormatARGB32);
    for (auto _ : state)
    {
        ImageReference::BlitImage(Source(), destination, kBlitModeCopy);
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitRGBA32ToARGB32)->Unit(benchmark::kMicrosecond);

void BM_PlainRGBA32ToARGB32(benchmark::State& state)
{
    Image destination(kSide, kSide, kTexFormatARGB32);
    const int32_t width = destination.width;
    const int32_t height = destination.height;
    for (auto _ : state)
    {
        for (int32_t y = 0; y < height; ++y)
        {
            const uint8_t* in = Source().GetRowPtr(y);
            uint8_t* out = destination.GetRowPtr(y);
            for (int32_t x = 0; x < width; ++x, in += 4, out += 4)
            {
                uint32_t v;
                std::memcpy(&v, in, 4);
                // On a little-endian machine, rotating left by 8 brings alpha from the last byte
                // to the first: bytes 11 22 33 44 load as 0x44332211, become 0x33221144 and are
                // stored as 44 11 22 33.
                const uint32_t moved = v << 8 | v >> 24;
                std::memcpy(out, &moved, 4);
            }
        }
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainRGBA32ToARGB32)->Unit(benchmark::kMicrosecond);

void BM_BlitBilinearHalve(benchmark::State& state)
{
    Image destination(kSide / 2, kSide / 2, kTexFormatRGBA32);
    for (auto _ : state)
    {
        ImageReference::BlitImage(Source(), destination, kBlitModeBilinear);
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitBilinearHalve)->Unit(benchmark::kMicrosecond);

// The blitter's 16.16 steps and 8-bit weights, written out per pixel and per byte.
void BM_PlainBilinearHalve(benchmark::State& state)
{
    Image destination(kSide / 2, kSide / 2, kTexFormatRGBA32);
    // Sizes read at run time, as the blitter gets them.
    const int32_t in = Source().width;
    const int32_t out = destination.width;
    const uint32_t step = static_cast<uint32_t>((in << 16) / out);
    // Half a step less half a pixel centres the first sample on its source area. For 1024 to 512
    // the step is 0x20000 and the start 0x8000, so output i samples midway between source pixels
    // 2i and 2i + 1.
    const uint32_t start = (step >> 1) - 0x8000u;
    for (auto _ : state)
    {
        uint32_t y = start;
        for (int32_t j = 0; j < out; ++j, y += step)
        {
            const int32_t hi = static_cast<int32_t>(y >> 16);
            const uint8_t* upper = Source().GetRowPtr(hi);
            const uint8_t* lower = Source().GetRowPtr(std::min(hi + 1, Source().height - 1));
            const uint32_t fy = (y & 0xFFFF) >> 8;
            uint8_t* row = destination.GetRowPtr(j);
            uint32_t x = start;
            for (int32_t i = 0; i < out; ++i, x += step, row += 4)
            {
                // The right-hand neighbour is read without a clamp, which relies on the halving:
                // the last output column starts at pixel 1022 and reads up to 1023.
                const size_t c = static_cast<size_t>(x >> 16) * 4;
                const uint32_t fx = (x >> 8) & 0xFF;
                for (int k = 0; k < 4; ++k)
                {
                    // The weights add up to 256 and the shift truncates: with fx at 128, values 10
                    // and 21 give (1280 + 2688) >> 8 = 15.
                    const uint32_t h0 = (upper[c + k] * (256 - fx) + upper[c + k + 4] * fx) >> 8;
                    const uint32_t h1 = (lower[c + k] * (256 - fx) + lower[c + k + 4] * fx) >> 8;
                    row[k] = static_cast<uint8_t>((h0 * (256 - fy) + h1 * fy) >> 8);
                }
            }
        }
        benchmark::DoNotOptimize(destination.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainBilinearHalve)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t> MipChainBuffer()
{
    const size_t chain = static_cast<size_t>(ComputeTextureSizeWithMips(kSide, kSide, kTexFormatRGBA32));
    std::vector<uint8_t> buffer(chain + 4);
    // Copying in one piece relies on the source rows being exactly kSide * 4 bytes apart.
    std::memcpy(buffer.data(), Source().data, static_cast<size_t>(kSide) * kSide * 4);
    return buffer;
}

void BM_BuildMipMaps(benchmark::State& state)
{
    std::vector<uint8_t> buffer = MipChainBuffer();
    for (auto _ : state)
    {
        BuildMipMaps(buffer.data(), kSide, kSide, 1, kTexFormatRGBA32);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildMipMaps)->Unit(benchmark::kMicrosecond);

void BM_StbBoxMipChain(benchmark::State& state)
{
    std::vector<uint8_t> buffer = MipChainBuffer();
    for (auto _ : state)
    {
        uint8_t* level = buffer.data();
        for (int32_t side = kSide; side > 1; side /= 2)
        {
            // Levels are packed without gaps: the 512 level starts at byte 4,194,304 and the 256
            // level 1,048,576 bytes later. The last pass turns 2x2 into 1x1.
            uint8_t* next = level + static_cast<size_t>(side) * side * 4;
            // Channel 3 is alpha; the premultiplied flag stops the library from weighting colours
            // by it, so each channel is averaged on its own.
            stbir_resize_uint8_generic(level, side, side, side * 4, next, side / 2, side / 2, side * 2, 4, 3,
                                       STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_FILTER_BOX,
                                       STBIR_COLORSPACE_LINEAR, nullptr);
            level = next;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StbBoxMipChain)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    // Made before any timing: built on first use, the source image would land in the first timed iteration.
    Source();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each pair names the engine's benchmark first. The strings must match the registered function
    // names, so rename both together.
    reporter.PrintRatios({{"BM_BlitRGBA32ToARGB32", "BM_PlainRGBA32ToARGB32"},
                          {"BM_BlitBilinearHalve", "BM_PlainBilinearHalve"},
                          {"BM_BuildMipMaps", "BM_StbBoxMipChain"}});
    benchmark::Shutdown();
    return 0;
}
