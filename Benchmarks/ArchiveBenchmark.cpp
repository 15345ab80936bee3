/*
 * Builds up to three archives of generated, text-like files, one for each codec and layout
 * measured, and times a pair of benchmarks over each. Fixture makes an archive on first use and
 * keeps it both as bytes in memory and as a temporary file with a reader on it, so the two
 * benchmarks of a pair work on the same blocks. ReadThroughArchive asks the reader for each
 * directory entry, while DecodeDirectly walks the reader's block table over the bytes in memory.
 * At the end main prints the ratio of each pair, releases the readers and deletes the temporary
 * files.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/FileSystem/Archive/ArchiveStorageReader.h"
#include "Tools/ArchiveWriter/ArchiveWriter.h"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzma/LzmaDec.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Reading every file of an archive through the archive reader, against decoding the same blocks
// directly with liblz4 and the LZMA SDK from the archive's bytes in memory. The reader's extra work is
// the file read of each block, the block lookup and the copy out of its cache.
namespace
{
const size_t kFileCount = 24;

// One archive in both forms: the direct decoders use bytes, the reader uses the file at path. A
// null reader marks a slot that has not been built yet.
struct ArchiveFixture
{
    std::vector<uint8_t> bytes;
    std::string path;
    ArchiveStorageReader* reader = nullptr;
    uint64_t streamSize = 0;
};

// Picks words with a fixed-seed generator, so every run compresses the same data. Sizes vary with
// the index: file 0 has 40000 bytes, file 1 has 77813, and file 8 has 42504, because 8 * 37813 =
// 302504 wraps to 2504.
std::vector<archivewriter::File> MakeFiles()
{
    static const char* const kWords[] = {
        "transform ", "m_LocalPosition ", "0.25 ",   "gameObject ", "component\n",
        "1.000000 ",  "m_Name: ",         "level0 ", "PPtr ",       "42 "};
    std::vector<archivewriter::File> files;
    uint32_t state = 12345;
    for (size_t i = 0; i < kFileCount; ++i)
    {
        archivewriter::File file;
        file.path = "file" + std::to_string(i);
        const size_t size = 40000 + (i * 37813) % 300000;
        while (file.data.size() < size)
        {
            state = state * 1664525u + 1013904223u;
            // True when the top four bits are zero, about one step in 16. The digits come from the
            // low 24 bits, three bits each, so they run from '0' to '7'.
            if ((state >> 28) == 0)
            {
                // Some numbers that do not repeat, as real data has.
                for (int k = 0; k < 8; ++k)
                    file.data.push_back(static_cast<uint8_t>('0' + ((state >> (k * 3)) & 7)));
                continue;
            }
            for (const char* c = kWords[(state >> 16) % 10]; *c != '\0'; ++c)
                file.data.push_back(static_cast<uint8_t>(*c));
        }
        // The last word or run of digits can pass the target size, so the excess is cut off.
        file.data.resize(size);
        files.push_back(std::move(file));
    }
    return files;
}

ArchiveFixture g_Fixtures[3];

// Runs before the timing loops, so building an archive is never part of a measured time. A failure
// ends the process, since there would be nothing to compare.
ArchiveFixture& Fixture(archivewriter::Codec codec, bool streamed)
{
    // LZ4 takes slot 0 whatever streamed says; plain LZMA takes slot 1 and streamed LZMA slot 2.
    ArchiveFixture& fixture = g_Fixtures[codec == archivewriter::kCodecLZ4 ? 0 : streamed ? 2 : 1];
    if (fixture.reader != nullptr)
        return fixture;
    archivewriter::Options options;
    options.blockCodec = codec;
    options.streamed = streamed;
    // Blocks of 2 MiB when streamed, 128 KiB otherwise. Both sizes fit the 4 MiB output buffer in
    // DecodeDirectly, which has to grow with them.
    options.blockSize = streamed ? 2 << 20 : 128 << 10;
    options.keepIncompressibleBlocks = true;
    std::string error;
    if (!archivewriter::WriteArchive(MakeFiles(), options, fixture.bytes, &error))
    {
        std::fprintf(stderr, "cannot write the benchmark archive: %s\n", error.c_str());
        std::exit(1);
    }
    // mkstemp writes the chosen name over the X characters, so this must be a writable array; the
    // finished name is kept in the fixture for the unlink in main.
    char path[] = "/tmp/plimo-archive-benchmark-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0 || write(descriptor, fixture.bytes.data(), fixture.bytes.size()) !=
                              static_cast<ssize_t>(fixture.bytes.size()))
        std::exit(1);
    close(descriptor);
    fixture.path = path;
    fixture.reader = ArchiveStorageReader::Create();
    if (fixture.reader->ReadHeader(path) != kArchiveHeaderOk)
        std::exit(1);
    fixture.streamSize = fixture.reader->GetStreamSize();
    return fixture;
}

void ReadThroughArchive(benchmark::State& state, archivewriter::Codec codec, bool streamed)
{
    ArchiveFixture& fixture = Fixture(codec, streamed);
    // Holds the largest file MakeFiles can produce, which stays below 340000 bytes. Larger files
    // there need a larger buffer here.
    std::vector<uint8_t> buffer(1 << 20);
    for (auto _ : state)
    {
        for (const ArchiveDirectoryEntry& entry : fixture.reader->GetDirectory())
        {
            uint64_t got = 0;
            if (!fixture.reader->Read(entry.offset, entry.size, buffer.data(), &got) || got != entry.size)
                state.SkipWithError("archive read failed");
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.streamSize));
}

// LzmaDecode takes its working memory through this pair, so an allocation and a free count towards
// the time of each LZMA block.
void* SdkAlloc(void*, size_t size)
{
    return malloc(size);
}
void SdkFree(void*, void* address)
{
    free(address);
}
ISzAlloc g_SdkAllocator = {&SdkAlloc, &SdkFree};

void DecodeDirectly(benchmark::State& state, archivewriter::Codec codec, bool streamed)
{
    ArchiveFixture& fixture = Fixture(codec, streamed);
    const dynamic_array<ArchiveStorageBlock>& blocks = fixture.reader->GetBlocks();
    std::vector<uint8_t> output(4 << 20);
    for (auto _ : state)
    {
        // Blocks lie back to back from the data position, so each iteration starts here again and
        // moves on by the compressed size of each block.
        const uint8_t* stored = fixture.bytes.data() + fixture.reader->GetDataPosition();
        for (const ArchiveStorageBlock& block : blocks)
        {
            bool ok;
            if (codec == archivewriter::kCodecLZ4)
            {
                ok = LZ4_decompress_safe(
                         reinterpret_cast<const char*>(stored), reinterpret_cast<char*>(output.data()),
                         static_cast<int>(block.compressedSize), static_cast<int>(block.uncompressedSize)) ==
                     static_cast<int>(block.uncompressedSize);
            }
            else
            {
                // A stored LZMA block begins with LZMA_PROPS_SIZE bytes of decoder properties,
                // followed by the compressed stream. LzmaDecode overwrites both counts with what
                // it used, so they are set afresh for each block.
                SizeT produced = block.uncompressedSize;
                SizeT consumed = block.compressedSize - LZMA_PROPS_SIZE;
                ELzmaStatus status;
                ok = LzmaDecode(output.data(), &produced, stored + LZMA_PROPS_SIZE, &consumed, stored,
                                LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &g_SdkAllocator) == SZ_OK &&
                     produced == block.uncompressedSize;
            }
            if (!ok)
                state.SkipWithError("direct decode failed");
            benchmark::DoNotOptimize(output.data());
            stored += block.compressedSize;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.streamSize));
}

void BM_Archive_ReadLZ4(benchmark::State& state)
{
    ReadThroughArchive(state, archivewriter::kCodecLZ4, false);
}
void BM_Direct_DecodeLZ4(benchmark::State& state)
{
    DecodeDirectly(state, archivewriter::kCodecLZ4, false);
}
void BM_Archive_ReadLZMA(benchmark::State& state)
{
    ReadThroughArchive(state, archivewriter::kCodecLZMA, false);
}
void BM_Direct_DecodeLZMA(benchmark::State& state)
{
    DecodeDirectly(state, archivewriter::kCodecLZMA, false);
}
void BM_Archive_ReadLZMAStreamed(benchmark::State& state)
{
    ReadThroughArchive(state, archivewriter::kCodecLZMA, true);
}
void BM_Direct_DecodeLZMAStreamed(benchmark::State& state)
{
    DecodeDirectly(state, archivewriter::kCodecLZMA, true);
}

// These registered names are repeated as strings in main's ratio list, so a rename has to be made
// in both places.
BENCHMARK(BM_Archive_ReadLZ4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct_DecodeLZ4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Archive_ReadLZMA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct_DecodeLZMA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Archive_ReadLZMAStreamed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct_DecodeLZMAStreamed)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Sees the full argument list, because benchmark::Initialize removes the flags it recognises.
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Time per iteration: below 1.25 means at least 0.8 of the direct decoders' throughput.
    reporter.PrintRatios({{"BM_Archive_ReadLZ4", "BM_Direct_DecodeLZ4"},
                          {"BM_Archive_ReadLZMA", "BM_Direct_DecodeLZMA"},
                          {"BM_Archive_ReadLZMAStreamed", "BM_Direct_DecodeLZMAStreamed"}});
    // A run filtered to some benchmarks leaves the other slots unbuilt, with a null reader and an
    // empty path.
    for (ArchiveFixture& fixture : g_Fixtures)
    {
        if (fixture.reader != nullptr)
            fixture.reader->Release();
        if (!fixture.path.empty())
            unlink(fixture.path.c_str());
    }
    benchmark::Shutdown();
    return 0;
}
