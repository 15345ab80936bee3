/*
 * Times block transfers of an in-memory Scene and prints each engine time as a ratio to Memcpy.
 * MakeScene builds the data for a part count, and outside the timed loops Write turns it into the
 * bytes that the read and copy benchmarks consume. The swapped read first passes those bytes
 * through SwapByTree, so its reader has real swapping to do. main matches results by benchmark
 * name, so the names and arguments registered with BENCHMARK must agree with the pairs it builds.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Streamed write and read of typical object data (many small fields, names, vertex-like arrays)
// against a plain memcpy of the same bytes.

namespace
{
struct Part
{
    DECLARE_SERIALIZE_TYPE("Part")
    core::string m_Name;
    Vector3f m_Position{0, 0, 0};
    Quaternionf m_Rotation{0, 0, 0, 1};
    ColorRGBA m_Color{1, 1, 1, 1};
    int32_t m_Layer = 0;
    bool m_Enabled = true;
    // One template serves the write, the read and the type tree, so the order of these calls fixes
    // the byte layout for all three.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Position);
        TRANSFER(m_Rotation);
        TRANSFER(m_Color);
        TRANSFER(m_Layer);
        TRANSFER(m_Enabled);
        // The bool before this takes a single byte, so the stream is padded here to let the next
        // part start on a four-byte boundary.
        transfer.Align();
    }
};

struct Scene
{
    DECLARE_SERIALIZE_TYPE("Scene")
    dynamic_array<Part> m_Parts{kMemDefault};
    dynamic_array<Vector3f> m_Vertices{kMemDefault};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Parts);
        TRANSFER(m_Vertices);
    }
};

// Values depend on the index alone, so equal counts give equal scenes. Sixteen vertices go with
// each part: 16 parts give 256 vertices, 1024 parts give 16384.
Scene MakeScene(int parts)
{
    Scene scene;
    for (int i = 0; i < parts; ++i)
    {
        Part part;
        part.m_Name = ("part" + std::to_string(i)).c_str();
        part.m_Position = Vector3f(float(i), 1, 2);
        part.m_Layer = i;
        scene.m_Parts.push_back(part);
    }
    for (int i = 0; i < parts * 16; ++i)
        scene.m_Vertices.push_back(Vector3f(float(i), float(i) * 0.5f, 1));
    return scene;
}

dynamic_array<uint8_t> Write(Scene& scene, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer;
    transfer.SetCacheWriter(cacher);
    transfer.Transfer(scene, "Base");
    transfer.CompleteWriting();
    return bytes;
}

void StreamedWrite(benchmark::State& state)
{
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    dynamic_array<uint8_t> bytes(kMemDefault);
    size_t size = 0;
    for (auto _ : state)
    {
        bytes.clear();
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer;
        transfer.SetCacheWriter(cacher);
        transfer.Transfer(scene, "Base");
        transfer.CompleteWriting();
        // Each pass writes the same scene into a cleared buffer, so the size of the last pass can
        // stand for every iteration in the byte rate.
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void StreamedRead(benchmark::State& state)
{
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    dynamic_array<uint8_t> bytes(kMemDefault);
    Write(scene, bytes);
    // The target outlives the loop, so building and destroying a Scene is not part of the measured
    // time.
    Scene target;
    for (auto _ : state)
    {
        MemoryCacheReader cacher(bytes);
        BlockReadTransfer<false> transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        transfer.Transfer(target, "Base");
        benchmark::DoNotOptimize(transfer.EndReading());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Lays native data out in the other byte order by walking its type tree.
uint64_t SwapByTree(const TypeTreeIterator& node, uint8_t* data, uint64_t position)
{
    // Returns the position just past the node, which the caller hands to the next sibling or
    // element. Offsets count from the start of data, so alignment is relative to the buffer start.
    const TypeTreeNode& n = node.GetNode();
    if (n.m_IsArray)
    {
        // The count has to be read before its bytes are reversed, because afterwards it no longer
        // holds a native number. With a count of 3 at position 8, the elements start at 12; a
        // count of 0 swaps just these four bytes.
        int32_t count;
        std::memcpy(&count, data + position, 4);
        std::reverse(data + position, data + position + 4);
        position += 4;
        // The second child describes one element; the first is the size that was handled above.
        // The same node is walked again for each element.
        for (int32_t i = 0; i < count; ++i)
            position = SwapByTree(node.Children().Next(), data, position);
    }
    else if (node.Children().IsNull())
    {
        if (n.m_ByteSize > 1)
            std::reverse(data + position, data + position + n.m_ByteSize);
        // A leaf with a negative size moves the position by nothing, and a one-byte leaf moves it
        // without a swap.
        position += static_cast<uint64_t>(std::max(n.m_ByteSize, 0));
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            position = SwapByTree(child, data, position);
    }
    // Padding is skipped, not swapped: position 13 becomes 16, and 16 stays 16. Missing this step
    // would shift all later fields.
    if (n.m_MetaFlag & kMetaAlignAfter)
        position = (position + 3) & ~uint64_t(3);
    return position;
}

void StreamedReadSwapped(benchmark::State& state)
{
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    dynamic_array<uint8_t> bytes(kMemDefault);
    Write(scene, bytes);
    TypeTree tree;
    GenerateTypeTree(scene, tree, 0);
    // Swapped once, in place and before timing. A second call would misread the array counts, as
    // they are already reversed.
    SwapByTree(tree.Root(), bytes.data(), 0);
    Scene target;
    for (auto _ : state)
    {
        MemoryCacheReader cacher(bytes);
        BlockReadTransfer<true> transfer;
        transfer.SetCacheReader(cacher, 0, bytes.size());
        transfer.Transfer(target, "Base");
        benchmark::DoNotOptimize(transfer.EndReading());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Memcpy(benchmark::State& state)
{
    Scene scene = MakeScene(static_cast<int>(state.range(0)));
    dynamic_array<uint8_t> bytes(kMemDefault);
    Write(scene, bytes);
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as observed, so the copy cannot be dropped as
        // a dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// These counts must match the Arg values below, because main rebuilds the result names from them,
// such as "StreamedRead/parts:16".
const int kPartCounts[] = {16, 1024};
} // namespace

BENCHMARK(StreamedWrite)->ArgName("parts")->Arg(16)->Arg(1024);
BENCHMARK(StreamedRead)->ArgName("parts")->Arg(16)->Arg(1024);
BENCHMARK(StreamedReadSwapped)->ArgName("parts")->Arg(16)->Arg(1024);
BENCHMARK(Memcpy)->ArgName("parts")->Arg(16)->Arg(1024);

int main(int argc, char** argv)
{
    // Runs ahead of benchmark::Initialize, which removes the flags it recognizes from argv.
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Two part counts times three engine benchmarks give six pairs, each set against the Memcpy
    // run of the same size.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int parts : kPartCounts)
    {
        const std::string suffix = "/parts:" + std::to_string(parts);
        for (const char* engine : {"StreamedWrite", "StreamedRead", "StreamedReadSwapped"})
            pairs.emplace_back(engine + suffix, "Memcpy" + suffix);
    }
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
