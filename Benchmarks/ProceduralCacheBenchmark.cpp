#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Compression/Lz4Compressor.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/Textures/Procedural/SubstanceCache.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <lz4.h>

// Reading 64 cached 256 x 256 RGBA outputs of a procedural material, file by file as a cache hit does
// it, beside LZ4_decompress_safe of the same 64 blocks already in memory.
namespace
{
const int kOutputs = 64;
const uint16_t kSide = 256;
const size_t kPixelBytes = size_t{kSide} * kSide * 4;

struct Cache
{
    std::string folder;
    std::vector<std::vector<uint8_t>> blocks;
};

// Pixels that compress the way generated textures do: smooth runs with some noise.
std::vector<uint8_t> MakePixels(int seed)
{
    std::vector<uint8_t> pixels(kPixelBytes);
    uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
    for (size_t i = 0; i < kPixelBytes; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const size_t pixel = i / 4;
        pixels[i] = static_cast<uint8_t>((pixel % kSide) / 2 + (pixel / kSide) / 4 + ((state >> 29) & 3));
    }
    return pixels;
}

Cache& GetCache()
{
    static Cache cache = []
    {
        Cache c;
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/plimocache-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr)
            std::abort();
        c.folder = buffer.data();
        const SubstanceOutputDesc desc = {kSide, kSide, kSubstancePixelRGBA, 0, 1, 0};
        for (int i = 0; i < kOutputs; ++i)
        {
            const std::vector<uint8_t> pixels = MakePixels(i);
            std::vector<uint8_t> block(static_cast<size_t>(LZ4_compressBound(static_cast<int>(kPixelBytes))));
            const int size = LZ4_compress_default(reinterpret_cast<const char*>(pixels.data()),
                                                  reinterpret_cast<char*>(block.data()),
                                                  static_cast<int>(kPixelBytes), static_cast<int>(block.size()));
            block.resize(static_cast<size_t>(size));
            uint8_t header[kSubstanceCacheHeaderSize];
            const uint32_t magic = kSubstanceCacheMagic;
            const uint32_t sizes[2] = {static_cast<uint32_t>(size), static_cast<uint32_t>(kPixelBytes)};
            std::memcpy(header, &magic, 4);
            std::memcpy(header + 4, &desc, 8);
            std::memcpy(header + 12, sizes, 8);
            const std::string path = c.folder + "/" + std::to_string(i + 1) + ".cache";
            FILE* file = std::fopen(path.c_str(), "wb");
            std::fwrite(header, 1, sizeof header, file);
            std::fwrite(block.data(), 1, block.size(), file);
            std::fclose(file);
            c.blocks.push_back(std::move(block));
        }
        return c;
    }();
    return cache;
}

void RemoveCache()
{
    Cache& cache = GetCache();
    for (int i = 0; i < kOutputs; ++i)
        ::unlink((cache.folder + "/" + std::to_string(i + 1) + ".cache").c_str());
    ::rmdir(cache.folder.c_str());
}

// One cache hit of the material: every output read, then its pixels given back as a texture upload does.
bool ReadAllOutputs(const core::string& folder, const std::vector<SubstanceOutputInfo>& outputs)
{
    bool ok = true;
    GeneratedOutputMap results;
    for (const SubstanceOutputInfo& output : outputs)
        ok = ReadCacheFile(folder, output, results) && ok;
    benchmark::DoNotOptimize(results.size());
    for (auto& [texture, result] : results)
        SubstanceSystem::OnFree(result.pixels);
    return ok;
}

void BM_ReadCacheFiles(benchmark::State& state)
{
    const core::string folder(GetCache().folder.c_str());
    std::vector<SubstanceOutputInfo> outputs(kOutputs);
    for (int i = 0; i < kOutputs; ++i)
    {
        outputs[i].texture = i + 1;
        outputs[i].textureUID = uint64_t(i + 1) << 32;
    }
    // The process's first read faults in the 16 MB of output memory that the pixel allocator then keeps
    // for every later read (4,096 page faults, which under virtualisation cost several times the read
    // itself); the baseline's output buffer is likewise made and touched before its timing. One untimed
    // read puts the allocator in that steady state, so a brief run times reads, not the first touch.
    if (!ReadAllOutputs(folder, outputs))
        state.SkipWithError("read failed");
    for (auto _ : state)
        if (!ReadAllOutputs(folder, outputs))
            state.SkipWithError("read failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kOutputs * static_cast<int64_t>(kPixelBytes));
}
BENCHMARK(BM_ReadCacheFiles)->Unit(benchmark::kMillisecond);

void BM_Lz4DecompressBlocks(benchmark::State& state)
{
    const Cache& cache = GetCache();
    std::vector<uint8_t> pixels(kPixelBytes);
    for (auto _ : state)
    {
        for (const std::vector<uint8_t>& block : cache.blocks)
        {
            const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()),
                                                     reinterpret_cast<char*>(pixels.data()),
                                                     static_cast<int>(block.size()), static_cast<int>(kPixelBytes));
            if (produced != static_cast<int>(kPixelBytes))
                state.SkipWithError("decompression failed");
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kOutputs * static_cast<int64_t>(kPixelBytes));
}
BENCHMARK(BM_Lz4DecompressBlocks)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    CreateFileSystem();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_ReadCacheFiles", "BM_Lz4DecompressBlocks"}});
    RemoveCache();
    DestroyFileSystem();
    benchmark::Shutdown();
    return 0;
}
