/*
 * Measures how fast packed mesh data is expanded, next to simple code that yields the same amount
 * of output. A generated grid mesh is encoded once, outside the timing, and then either decoded
 * repeatedly or decoded once and copied repeatedly. Both report bytes processed from the decoded
 * sizes, so their throughput can be compared directly. The bit-vector pair shares one packed array
 * builder, and its plain loop reads the packed bytes itself, so it depends on the field width and
 * bit order of that storage.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Meshes/Compression/CompressedMesh.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

#include <cmath>
#include <cstring>
#include <vector>

// Loading packed meshes against plain code: a 10,000-vertex mesh (positions, normals, tangents, colours,
// one texture set, triangles) decoded from its medium-level packed form, against a memcpy of the bytes
// the decode produces; and 1,000,000 packed 10-bit values unpacked, against a bit-extraction loop
// written here.

namespace
{
// Treated as a grid of 100 by 100 vertices by the texture coordinates and the index loop.
const uint32_t kVertices = 10000;
const uint32_t kPackedItems = 1000000;
// The plain extraction loop takes this as the exact stored width. A million values fill 1,250,000
// bytes.
const uint32_t kPackedBits = 10;

// Returns a mesh that the caller owns and must release with DeleteWithLabel under the same
// geometry label.
Mesh* MakeSourceMesh()
{
    Mesh* mesh = new (kMemGeometry, alignof(Mesh), "", 0) Mesh(kMemGeometry, kCreateObjectFromNonMainThread);
    const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                              (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0) |
                              (1u << kVertexChannelTangent);
    // Has to come before the iterators are made, since they point into the vertex storage this
    // call lays out.
    mesh->ReshapeVerticesDefault(kVertices, channels);
    VertexData& data = mesh->GetWritableGeometry().vertexData;
    StrideIterator position = data.MakeStrideIterator(kVertexChannelPosition);
    StrideIterator normal = data.MakeStrideIterator(kVertexChannelNormal);
    StrideIterator tangent = data.MakeStrideIterator(kVertexChannelTangent);
    StrideIterator uv = data.MakeStrideIterator(kVertexChannelTexCoord0);
    StrideIterator color = data.MakeStrideIterator(kVertexChannelColor);
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        // Vertices wind around a cylinder of radius 5, about 16 turns over the whole mesh. The
        // normal points outwards and the tangent is perpendicular to it, so both are unit length
        // and plausible input for packing.
        const float angle = float(v) * 0.01f;
        const float p[3] = {std::cos(angle) * 5, float(v % 100) * 0.1f, std::sin(angle) * 5};
        const float n[3] = {std::cos(angle), 0, std::sin(angle)};
        const float t[4] = {-std::sin(angle), 0, std::cos(angle), 1};
        // Column and row within the grid, scaled to below one: vertex 1234 gets (0.34, 0.12).
        const float u[2] = {float(v % 100) / 100.0f, float(v / 100) / 100.0f};
        // Each channel is addressed by its own base pointer and stride, so this works whether or
        // not the channels are interleaved.
        std::memcpy(position.pointer + size_t(v) * position.stride, p, sizeof(p));
        std::memcpy(normal.pointer + size_t(v) * normal.stride, n, sizeof(n));
        std::memcpy(tangent.pointer + size_t(v) * tangent.stride, t, sizeof(t));
        std::memcpy(uv.pointer + size_t(v) * uv.stride, u, sizeof(u));
        // The cast wraps modulo 256. Vertex 100 gets the bytes 100, 200, 44 and 144.
        for (int c = 0; c < 4; ++c)
            color.pointer[size_t(v) * color.stride + c] = uint8_t(v * (c + 1));
    }
    std::vector<uint16_t> indices;
    // Both loops stop one short, because a quad needs the next row and the next column. That gives
    // 99 by 99 quads and 58,806 indices.
    for (uint32_t q = 0; q + 1 < kVertices / 100; ++q)
        for (uint32_t i = 0; i + 1 < 100; ++i)
        {
            // The first quad has corners 0, 1, 100 and 101 and becomes the triangles 0, 100, 1 and
            // 1, 100, 101. The largest index is 9999, so 16 bits are enough.
            const uint16_t a = uint16_t(q * 100 + i), b = uint16_t(a + 1), c = uint16_t(a + 100), d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    MeshGeometry& geometry = mesh->GetWritableGeometry();
    // The index buffer stores raw bytes, so the 16-bit indices are passed as a byte range of twice
    // their count.
    geometry.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices.data()),
                                reinterpret_cast<const uint8_t*>(indices.data() + indices.size()));
    // Counted in indices, not bytes. Submesh 0 must already exist at this point.
    geometry.subMeshes[0].indexCount = uint32_t(indices.size());
    geometry.subMeshes[0].vertexCount = kVertices;
    return mesh;
}

void BM_DecodeCompressedMesh10k(benchmark::State& state)
{
    Mesh* source = MakeSourceMesh();
    CompressedMesh packed(kMemGeometry);
    packed.Encode(*source, GetMeshCompressionSettings(2));
    // One target serves all iterations, so from the second decode on it already holds a mesh of
    // the same shape.
    Mesh* target = new (kMemGeometry, alignof(Mesh), "", 0) Mesh(kMemGeometry, kCreateObjectFromNonMainThread);
    for (auto _ : state)
    {
        packed.Decode(*target);
        benchmark::DoNotOptimize(target->GetGeometry().vertexData.GetData());
        benchmark::ClobberMemory();
    }
    // The sizes are known only once a decode has filled the target, and they must be read before
    // it is deleted below.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(target->GetGeometry().vertexData.GetDataSize() + target->GetGeometry().indexBuffer.size()));
    DeleteWithLabel(target, kMemGeometry);
    DeleteWithLabel(source, kMemGeometry);
}
BENCHMARK(BM_DecodeCompressedMesh10k)->Unit(benchmark::kMicrosecond);

void BM_MemcpyDecodedMesh10k(benchmark::State& state)
{
    Mesh* source = MakeSourceMesh();
    CompressedMesh packed(kMemGeometry);
    packed.Encode(*source, GetMeshCompressionSettings(2));
    Mesh* decoded = new (kMemGeometry, alignof(Mesh), "", 0) Mesh(kMemGeometry, kCreateObjectFromNonMainThread);
    packed.Decode(*decoded);
    // These references point into the decoded mesh, which therefore has to live until the loop and
    // the byte count are done.
    const VertexData& data = decoded->GetGeometry().vertexData;
    const dynamic_array<uint8_t>& indices = decoded->GetGeometry().indexBuffer;
    std::vector<uint8_t> out(size_t(data.GetDataSize()) + indices.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), data.GetData(), size_t(data.GetDataSize()));
        // Indices go directly behind the vertex bytes, filling the output exactly.
        std::memcpy(out.data() + data.GetDataSize(), indices.data(), indices.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    DeleteWithLabel(decoded, kMemGeometry);
    DeleteWithLabel(source, kMemGeometry);
}
BENCHMARK(BM_MemcpyDecodedMesh10k)->Unit(benchmark::kMicrosecond);

PackedBitVectorInt MakePackedValues()
{
    std::vector<uint32_t> values(kPackedItems);
    // The multiplication wraps at 32 bits and the shift keeps the top ten, which scatters the
    // values over 0 to 1023: index 1 gives 632 and index 2 gives 241.
    for (uint32_t i = 0; i < kPackedItems; ++i)
        values[i] = (i * 2654435761u) >> (32 - kPackedBits);
    // Index 0 would otherwise give 0. Putting 1023 here guarantees a value that needs all ten
    // bits, so a width derived from the largest value can't come out smaller than the plain loop
    // expects.
    values[0] = (1u << kPackedBits) - 1;
    PackedBitVectorInt packed(kMemGeometry);
    packed.Pack32(values.data(), kPackedItems);
    return packed;
}

void BM_UnpackPackedBitVector1M(benchmark::State& state)
{
    const PackedBitVectorInt packed = MakePackedValues();
    std::vector<uint32_t> out(kPackedItems);
    for (auto _ : state)
    {
        packed.Unpack32(out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UnpackPackedBitVector1M)->Unit(benchmark::kMicrosecond);

// Reads each 10-bit field from the two or three bytes it spans.
void BM_PlainBitExtraction1M(benchmark::State& state)
{
    const PackedBitVectorInt packed = MakePackedValues();
    // Points into the packed vector's own storage, which stays alive and unmodified for the whole
    // benchmark.
    const uint8_t* data = packed.m_Data.data();
    std::vector<uint32_t> out(kPackedItems);
    for (auto _ : state)
    {
        uint64_t bit = 0;
        for (uint32_t i = 0; i < kPackedItems; ++i, bit += kPackedBits)
        {
            // Splits the bit position into a byte and a shift. Item 3 starts at bit 30, so it is
            // read from byte 3 with a shift of 6.
            const uint64_t byte = bit >> 3;
            uint32_t window = data[byte] | uint32_t(data[byte + 1]) << 8;
            // Keeps the read inside the array at the end: the last item starts in byte 1,249,998,
            // and two bytes further on would be 1,250,000.
            if (byte + 2 < packed.m_Data.size())
                window |= uint32_t(data[byte + 2]) << 16;
            // Fields are stored lowest bits first, so shifting drops the earlier item's bits and
            // the mask removes those of the next.
            out[i] = (window >> (bit & 7)) & ((1u << kPackedBits) - 1);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainBitExtraction1M)->Unit(benchmark::kMicrosecond);
} // namespace

// The runtime start precedes everything else because the benchmarks create meshes. Ratios come
// last, when both results of each pair have been collected.
int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_DecodeCompressedMesh10k", "BM_MemcpyDecodedMesh10k"},
                          {"BM_UnpackPackedBitVector1M", "BM_PlainBitExtraction1M"}});
    benchmark::Shutdown();
    return 0;
}
