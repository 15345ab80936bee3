/*
 * Times engine geometry code and hand-written equivalents on the same input, then prints how each
 * pair compares. Every benchmark builds its source data and output storage before its timed loop,
 * so the loops measure the work rather than the setup. The dynamic VBO case runs without a real
 * graphics device: a small device subclass hands out pointers into ordinary byte arrays. The entry
 * point starts the engine runtime first, runs all benchmarks through one reporter, and looks the
 * results up by name at the end.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/GfxDevice/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Meshes/DeviceBuffers/DeviceIndexConversion.h"
#include "Runtime/Meshes/VertexData/VertexDataConversion.h"

#include <cstring>
#include <vector>

// Geometry paths against plain code doing the same work: a 64k-index strip turned into a triangle list
// for the device (against a loop written here), 65,535 positions converted from Float x 3 to Half x 4
// (against a loop over the half conversion), and a 1,000-vertex dynamic VBO chunk begun, filled and ended
// on a recording device (against a memcpy of its bytes).

namespace
{
// The largest count for which consecutive indices stay unique in 16 bits, the last one being
// 65535. No triangle of the strip is therefore degenerate, and it yields 65,534 triangles.
const uint32_t kStripIndices = 65536;
const uint32_t kVertices = 65535;
const uint32_t kChunkVertices = 1000;
// At 24 bytes a vertex, a chunk of 1,000 takes 24,000 bytes.
const uint32_t kChunkStride = 24;

std::vector<uint16_t> StripSource()
{
    std::vector<uint16_t> indices(kStripIndices);
    for (uint32_t i = 0; i < kStripIndices; ++i)
        indices[i] = uint16_t(i);
    return indices;
}

void BM_StripToTriangles64k(benchmark::State& state)
{
    const std::vector<uint16_t> source = StripSource();
    dynamic_array<SubMesh> subMeshes(kMemTempAlloc);
    // Only the count and topology are set; the other fields keep their defaults.
    SubMesh strip;
    strip.indexCount = kStripIndices;
    strip.topology = kPrimitiveTriangleStrip;
    subMeshes.push_back(strip);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.reserve(kStripIndices * 4);
    for (auto _ : state)
    {
        // Refilling the indices is part of the timed work, and the plain loop does the same.
        indices.assign(source.data(), source.data() + source.size());
        ConvertStripsAndQuadsForDevice(subMeshes, indices);
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StripToTriangles64k)->Unit(benchmark::kMicrosecond);

void BM_PlainStripLoop64k(benchmark::State& state)
{
    const std::vector<uint16_t> source = StripSource();
    std::vector<uint16_t> indices;
    // Four times the strip length is 262,144 entries, enough for the strip and its list together
    // (65,536 + 196,602 = 262,138), so the resize in the loop never reallocates.
    indices.reserve(kStripIndices * 4);
    for (auto _ : state)
    {
        indices.assign(source.begin(), source.end());
        // Grows the array so that the list can be written behind the strip. The pointers are taken
        // after this call because a resize may move the storage.
        indices.resize(kStripIndices + (kStripIndices - 2) * 3);
        const uint16_t* in = indices.data();
        uint16_t* out = indices.data() + kStripIndices;
        for (uint32_t l = 0; l + 2 < kStripIndices; ++l)
        {
            const uint16_t a = in[l], b = in[l + 1], c = in[l + 2];
            // Skips triangles with a repeated index. The winding below follows the strip position
            // l, not the number of triangles written, so a skip doesn't flip the ones after it.
            if (a == b || b == c || a == c)
                continue;
            // Odd triangles swap their first two indices to keep one winding. The strip 0, 1, 2, 3
            // becomes 0, 1, 2 and then 2, 1, 3.
            out[0] = (l & 1) ? b : a;
            out[1] = (l & 1) ? a : b;
            out[2] = c;
            out += 3;
        }
        // Trims to what was really written. The source strip stays at the front, before the list.
        indices.resize(size_t(out - indices.data()));
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainStripLoop64k)->Unit(benchmark::kMicrosecond);

std::vector<float> Positions()
{
    std::vector<float> positions(kVertices * 3);
    // Values run from -100 to about 261, well inside the range of a half, so no conversion
    // overflows to infinity.
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = float(i % 977) * 0.37f - 100.0f;
    return positions;
}

void BM_Float3ToHalf4(benchmark::State& state)
{
    std::vector<float> positions = Positions();
    std::vector<uint16_t> halves(kVertices * 4);
    VertexData source, destination;
    source.InitExternal(positions.data(), kVertices, kVertexChannelPosition, kComponentFormatFloat, 3);
    destination.InitExternal(halves.data(), kVertices, kVertexChannelPosition, kComponentFormatHalf, 4);
    for (auto _ : state)
    {
        // The mask has just the position bit set, so that is the one channel asked for.
        ConvertChannelsFrom(kVertices, 1u << kVertexChannelPosition, source, destination);
        benchmark::DoNotOptimize(halves.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Float3ToHalf4)->Unit(benchmark::kMicrosecond);

void BM_PlainHalfLoop(benchmark::State& state)
{
    std::vector<float> positions = Positions();
    std::vector<uint16_t> halves(kVertices * 4);
    for (auto _ : state)
    {
        const float* in = positions.data();
        uint16_t* out = halves.data();
        // Input advances by three floats and output by four halves, as the formats differ in
        // component count.
        for (uint32_t v = 0; v < kVertices; ++v, in += 3, out += 4)
        {
            out[0] = FloatToHalf(in[0]);
            out[1] = FloatToHalf(in[1]);
            out[2] = FloatToHalf(in[2]);
            // The source has no fourth component, so it is filled with one.
            out[3] = FloatToHalf(1.0f);
        }
        benchmark::DoNotOptimize(halves.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainHalfLoop)->Unit(benchmark::kMicrosecond);

// Maps buffers straight into their recorded bytes.
class MappingDevice final : public RecordingGfxDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        // The cast is unchecked, so the buffer must be this device's own Buffer type.
        Buffer* b = static_cast<Buffer*>(buffer);
        // A range ending exactly at the end of the buffer is accepted; one reaching past it gives
        // null.
        return offset + size <= b->bytes.size() ? b->bytes.data() + offset : nullptr;
    }
    // Nothing to flush, since the caller has already written into the recorded bytes.
    void EndBufferWrite(GfxBuffer*, size_t) override {}
};

void BM_DynamicVBOChunk1000(benchmark::State& state)
{
    MappingDevice device;
    std::vector<uint8_t> vertices(kChunkVertices * kChunkStride, 0x3C);
    {
        GenericDynamicVBO vbo(device, 2, 1048576, 65536);
        uint32_t chunksThisFrame = 0;
        for (auto _ : state)
        {
            // A frame of 32 chunks fits the first buffer, as a frame's geometry does.
            if (++chunksThisFrame == 32)
            {
                // The counter is tested before the chunk is begun, so the first frame holds 31
                // chunks and each later one 32, or 768,000 bytes.
                vbo.StartFrame(DynamicVBO::AdvanceFrame());
                chunksThisFrame = 0;
            }
            DynamicVBOChunkHandle chunk;
            // The copy is skipped when no chunk could be begun, as there is then no memory to
            // fill.
            if (vbo.BeginChunk(kChunkStride, kChunkVertices, 0, kPrimitiveTriangles, &chunk))
                std::memcpy(chunk.vertexData, vertices.data(), vertices.size());
            vbo.EndChunk(chunk, kChunkVertices, 0);
            benchmark::DoNotOptimize(chunk.vertexData);
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_DynamicVBOChunk1000)->Unit(benchmark::kMicrosecond);

void BM_MemcpyChunk1000(benchmark::State& state)
{
    std::vector<uint8_t> vertices(kChunkVertices * kChunkStride, 0x3C);
    // The bytes go where the chunks go: one after another through a 1 MiB block, 32 to a frame.
    std::vector<uint8_t> destination(1048576);
    uint32_t chunksThisFrame = 0;
    for (auto _ : state)
    {
        if (++chunksThisFrame == 32)
            chunksThisFrame = 0;
        // The slot runs through 1 to 31 and then 0. The highest copy ends at byte 768,000, inside
        // the 1,048,576-byte block.
        std::memcpy(destination.data() + chunksThisFrame * vertices.size(), vertices.data(), vertices.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyChunk1000)->Unit(benchmark::kMicrosecond);
} // namespace

// The runtime has to be up before the benchmarks run, because they use engine containers and
// allocation labels.
int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_StripToTriangles64k", "BM_PlainStripLoop64k"},
                          {"BM_Float3ToHalf4", "BM_PlainHalfLoop"},
                          {"BM_DynamicVBOChunk1000", "BM_MemcpyChunk1000"}});
    benchmark::Shutdown();
    return 0;
}
