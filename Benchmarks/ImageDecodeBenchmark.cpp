/*
 * Times the engine's image decoders and direct use of third-party codecs, both working from
 * memory. GetFiles() builds the encoded inputs once, on its first call, and the benchmarks share
 * them read-only. Each benchmark allocates its output pixels before the timed loop and decodes the
 * whole image again in each iteration, overwriting the previous result. At the end main() passes
 * the reporter the pairs to compare, with the direct ASTC codec run serving as baseline for two of
 * them.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Images/Decompression/TextureDecompression.h"
#include "Runtime/Images/Testing/ASTCEncoder.h"
#include "Runtime/Textures/ImageDecoding/JpegDecoder.h"
#include "Runtime/Textures/ImageDecoding/PngDecoder.h"
#include "Runtime/Textures/Testing/EncodedImageWriter.h"

#include <astcenc.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

// The PNG and JPEG decoders beside libpng's simplified reader and a plain libjpeg scanline loop on the
// same files; the ETC2 decoder beside the ASTC codec decoding an image of the same size; and the ASTC
// wrapper beside calling the codec directly.
namespace
{
const int32_t kSide = 1024;

struct Files
{
    std::vector<uint8_t> png;
    std::vector<uint8_t> jpeg;
    std::vector<uint8_t> etc2;
    std::vector<uint8_t> astc;
};

const Files& GetFiles()
{
    static const Files files = []
    {
        Files f;
        const std::vector<uint8_t> picture = MakeTestPicture(kSide, kSide);
        f.png = WritePng(kSide, kSide, PngWriteOptions{}, picture.data());
        f.jpeg = WriteJpeg(kSide, kSide, 3, picture.data(), 90);
        // ETC2 with alpha takes 16 bytes for each 4x4 block, so 256 * 256 blocks make 1,048,576
        // bytes. The side must be a multiple of 4, since the division would drop a partial block.
        f.etc2.resize(static_cast<size_t>(kSide / 4) * (kSide / 4) * 16);
        uint32_t seed = 99;
        // The blocks are repeatable pseudo-random bytes, not an encoding of the picture, so this
        // decoder is timed on noise.
        for (uint8_t& b : f.etc2)
        {
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(seed >> 24);
        }
        std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
        // Widens RGB to RGBA with opaque alpha: i = 6 is channel 2 of pixel 1 and takes
        // picture[5], while i = 7 is its alpha and becomes 255.
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = i % 4 == 3 ? 255 : picture[i / 4 * 3 + i % 4];
        // Both ASTC benchmarks decode this data as 4x4 blocks, so a different block size has to be
        // changed in all three places.
        f.astc = EncodeASTC(rgba.data(), kSide, kSide, 4);
        return f;
    }();
    return files;
}

void BM_PngDecoder(benchmark::State& state)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        // A new decoder for each iteration keeps opening the file inside the measured time, as the
        // libpng loop does with its begin call.
        PngDecoder decoder;
        decoder.OpenMemory(GetFiles().png.data(), GetFiles().png.size());
        decoder.Decode(pixels.data(), kSide * 4, true, kTexFormatARGB32);
        if (decoder.IsFailed())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PngDecoder)->Unit(benchmark::kMillisecond);

void BM_LibpngSimplified(benchmark::State& state)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, GetFiles().png.data(), GetFiles().png.size());
        // Set after the begin call, which fills in the file's own format; the new value asks the
        // finish call to convert to ARGB.
        image.format = PNG_FORMAT_ARGB;
        // A negative stride makes libpng store the rows bottom up, though the buffer is still
        // passed by its lowest address: the top row lands at byte 1023 * 4096 = 4,190,208. This
        // call also frees what the begin call allocated, so no separate cleanup follows.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), -kSide * 4, nullptr))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngSimplified)->Unit(benchmark::kMillisecond);

void BM_JpegDecoder(benchmark::State& state)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state)
    {
        JpegDecoder decoder;
        decoder.OpenMemory(GetFiles().jpeg.data(), GetFiles().jpeg.size());
        decoder.Decode(pixels.data(), kSide * 3, true, kTexFormatRGB24);
        if (decoder.IsFailed())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_JpegDecoder)->Unit(benchmark::kMillisecond);

void BM_LibjpegScanlines(benchmark::State& state)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        // The error manager has to be in place before the decompressor is created, because
        // creation can already report errors. The standard one exits the process on a fatal error,
        // which is why this loop has no failure branch.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, GetFiles().jpeg.data(), GetFiles().jpeg.size());
        jpeg_read_header(&info, TRUE);
        // Reading the header sets a default output colour space and starting the decompression
        // fixes it, so the choice belongs between the two.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            // Fills the buffer bottom up: scanline 0 goes to row 1023 and scanline 1023 to row 0.
            // The library advances output_scanline as it reads, so the address is worked out anew
            // for each row.
            JSAMPROW row = pixels.data() + static_cast<size_t>(kSide - 1 - info.output_scanline) * kSide * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibjpegScanlines)->Unit(benchmark::kMillisecond);

void BM_ETC2RGBA8Decode(benchmark::State& state)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA32, kSide, kSide,
                                      GetFiles().etc2.data(), GetFiles().etc2.size(), kSide, kSide,
                                      pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_ETC2RGBA8Decode)->Unit(benchmark::kMillisecond);

void BM_ASTCWrapperDecode(benchmark::State& state)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state)
    {
        if (!DecompressNativeTextureFormat(kTexFormatASTC_RGBA_4x4, kTexFormatRGBA32, kSide, kSide,
                                           GetFiles().astc.data(), GetFiles().astc.size(), kSide, kSide,
                                           pixels.data()))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_ASTCWrapperDecode)->Unit(benchmark::kMillisecond);

void BM_AstcencDirect(benchmark::State& state)
{
    astcenc_config config;
    astcenc_context* context = nullptr;
    // The context is set up once, outside the timed loop, so the baseline measures decoding alone.
    // The preset steers the compressor's search and matters little here, as the context only
    // decompresses.
    astcenc_config_init(ASTCENC_PRF_LDR, 4, 4, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context_alloc(&config, 1, &context);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
    // The codec takes one pointer per depth slice, and this one points into pixels, which must not
    // be resized while the image is in use.
    void* slices[1] = {pixels.data()};
    astcenc_image image{kSide, kSide, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state)
    {
        if (astcenc_decompress_image(context, GetFiles().astc.data(), GetFiles().astc.size(), &image,
                                     &identity, 0) != ASTCENC_SUCCESS)
            state.SkipWithError("decode failed");
        // Readies the one context for the next iteration's image.
        astcenc_decompress_reset(context);
        benchmark::DoNotOptimize(pixels.data());
    }
    astcenc_context_free(context);
}
BENCHMARK(BM_AstcencDirect)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    // Made before any timing: built on first use, the encoded files would land in the first timed iteration.
    GetFiles();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ETC2 pair compares two different codecs on different data, so its ratio shows relative
    // cost; only the wrapper pair decodes the same ASTC bytes on both sides.
    reporter.PrintRatios({{"BM_PngDecoder", "BM_LibpngSimplified"},
                          {"BM_JpegDecoder", "BM_LibjpegScanlines"},
                          {"BM_ETC2RGBA8Decode", "BM_AstcencDirect"},
                          {"BM_ASTCWrapperDecode", "BM_AstcencDirect"}});
    benchmark::Shutdown();
    return 0;
}
