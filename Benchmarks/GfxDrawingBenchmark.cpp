/*
 * Measures dynamic batching and immediate-mode drawing on a device derived from NullGfxDevice,
 * each beside a hand-written loop or copy. BenchDevice supplies a BlockDynamicVBO, which gives out
 * plain memory for chunks and ignores the submitted ranges, so CPU work is what gets timed.
 * BatchScene holds one shared mesh and a node for each placement; the batching benchmark hands
 * these to DrawBatchedNodes, while the plain loop reads the same matrices and mesh itself. The job
 * queue is created before the benchmarks run and destroyed after them.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"
#include "Runtime/RenderLoops/Batching/BatchedNodes.h"

#include <cstring>
#include <vector>

// The device's drawing services against plain code doing the same work: 1,000 meshes of 24 vertices
// dynamically batched through the jobs (against transforming the same positions and normals and moving
// their indices in one loop on the calling thread), and 100,000 immediate-mode vertices (against a memcpy
// of the same 88-byte vertices).

namespace
{
const int kMeshes = 1000;
const uint32_t kMeshVertices = 24;
const uint32_t kMeshIndices = 36;
const uint32_t kImmediateVertices = 100000;
const size_t kImmediateVertexBytes = 88;

// Chunks from two fixed blocks, rewritten by every chunk: the bytes are written as a real buffer's would be.
class BlockDynamicVBO final : public DynamicVBO
{
public:
    // 8 MiB for vertices and 1 MiB for indices, allocated once so that chunk requests cost no
    // allocation.
    BlockDynamicVBO() : m_Vertices(8u << 20), m_Indices(1u << 20) {}
    // The handle is ignored: all chunks share one record, so it cannot hold separate state for two
    // chunks at once.
    DynamicVBOChunkRecord* LookupChunkRecord(const DynamicVBOChunkHandle&, bool) override
    {
        return &m_Record;
    }

protected:
    void* ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle&) override
    {
        // Growing the vector here could move memory already handed out, so a request beyond its
        // size yields null.
        return bytes <= m_Vertices.size() ? m_Vertices.data() : nullptr;
    }
    void* ReserveIndexMemory(size_t bytes, const DynamicVBOChunkHandle&) override
    {
        return bytes <= m_Indices.size() ? m_Indices.data() : nullptr;
    }
    void SubmitChunkRanges(const DynamicVBOChunkHandle&, uint32_t, uint32_t, VertexDeclaration*,
                           DrawBuffersRange*, int, uint32_t) override
    {
    }
    void FinishChunkWrite(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    std::vector<uint8_t> m_Vertices;
    std::vector<uint8_t> m_Indices;
    DynamicVBOChunkRecord m_Record;
};

class BenchDevice final : public NullGfxDevice
{
public:
    // Released here because the base destructor runs after this class is gone, when virtual calls
    // no longer reach these overrides.
    ~BenchDevice() override { ReleaseDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override { return PLIMO_NEW(BlockDynamicVBO, kMemGfxDevice)(); }
    bool IsShaderActive(ShaderType) override { return true; }
};

// A box-like mesh: 24 vertices with positions and normals, 36 indices.
MeshGeometry* MakeMesh()
{
    MeshGeometry* geometry = MeshGeometry::Create(kMemVertexData);
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    // Bits 0 and 1 both go to stream 0, so position and normal share one vertex; the plain loop
    // relies on this when it copies six floats at a time.
    const uint32_t streamMasks[kMaxVertexStreams] = {0x3, 0, 0, 0};
    geometry->vertexData.Resize(kMeshVertices, 0x3, 0, streamMasks, formats);
    StrideIterator position = geometry->vertexData.MakeStrideIterator(kVertexChannelPosition);
    StrideIterator normal = geometry->vertexData.MakeStrideIterator(kVertexChannelNormal);
    for (uint32_t i = 0; i < kMeshVertices; ++i)
    {
        // Vertices come in fours, one quad for each z from 0 to 5: vertex 13 becomes (1, 0, 3).
        const float p[3] = {float(i % 2), float(i / 2 % 2), float(i / 4)};
        const float n[3] = {0.0f, 0.0f, 1.0f};
        std::memcpy(position.pointer + i * position.stride, p, sizeof(p));
        std::memcpy(normal.pointer + i * normal.stride, n, sizeof(n));
    }
    std::vector<uint16_t> indices;
    for (uint32_t face = 0; face < 6; ++face)
    {
        const uint16_t b = uint16_t(face * 4);
        // The two triangles share the edge between corners 1 and 2; face 2 starts at 8 and gives
        // 8, 9, 10, 10, 9, 11.
        for (uint16_t k : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(b + k));
    }
    // The index buffer takes raw bytes, so the 36 16-bit indices go in as 72 bytes.
    geometry->indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices.data()),
                                 reinterpret_cast<const uint8_t*>(indices.data() + indices.size()));
    SubMesh sub;
    sub.indexCount = kMeshIndices;
    sub.vertexCount = kMeshVertices;
    geometry->subMeshes.push_back(sub);
    return geometry;
}

// Nodes keep the address of data, and a run points into items, so a scene must stay in place and
// alive while a batch uses it. It owns the mesh reference from MakeMesh and gives it back in its
// destructor.
struct BatchScene
{
    BatchScene() : mesh(MakeMesh())
    {
        data.sharedData = mesh;
        // The buffer handles are made-up values, non-null and distinct from each other; nothing
        // may dereference them.
        data.indexBuffer = reinterpret_cast<GfxBuffer*>(1);
        data.streams[0] =
            VertexStreamSource{reinterpret_cast<GfxBuffer*>(2), mesh->vertexData.GetStream(0).stride};
        data.streamCount = 1;
        for (int i = 0; i < kMeshes; ++i)
        {
            RenderNode node;
            // Node 9 lands at (9, 2, 0): the matrices differ while the mesh data is shared.
            node.worldMatrix.SetTranslate(Vector3f(float(i), float(i % 7), 0.0f));
            node.meshData = &data;
            queue.nodes.push_back(node);
            items.push_back(BatchItem{i, 0});
        }
    }
    ~BatchScene() { mesh->Release(); }

    MeshGeometry* mesh;
    MeshRenderingData data;
    RenderNodeQueue queue;
    std::vector<BatchItem> items;
};

void BM_DynamicBatch1000Meshes(benchmark::State& state)
{
    BenchDevice device;
    BatchScene scene;
    BatchRun run;
    run.items = scene.items.data();
    run.count = scene.items.size();
    run.allowDynamicBatching = true;
    for (auto _ : state)
    {
        DrawBatchedNodes(device, scene.queue, run, 0x3);
        // Waiting inside the timed loop charges the jobs' work to this iteration, and comes before
        // the frame advances and the next pass reuses the blocks.
        device.SyncPendingDynamicVBOJob();
        DynamicVBO::AdvanceFrame();
    }
}
// Wall time is needed because the calling thread's CPU time would leave out work done on job
// threads. It also adds /real_time to the reported name, which main has to include.
BENCHMARK(BM_DynamicBatch1000Meshes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainTransformLoop1000Meshes(benchmark::State& state)
{
    BatchScene scene;
    const VertexData& source = scene.mesh->vertexData;
    const uint32_t stride = source.GetStream(0).stride;
    // Sized before timing starts, 144,000 floats and 36,000 indices, so the loop writes without
    // allocating.
    std::vector<float> vertices(size_t(kMeshes) * kMeshVertices * 6);
    std::vector<uint16_t> indices(size_t(kMeshes) * kMeshIndices);
    const uint16_t* meshIndices = scene.mesh->GetIndices();
    for (auto _ : state)
    {
        float* out = vertices.data();
        uint16_t* outIndices = indices.data();
        for (int m = 0; m < kMeshes; ++m)
        {
            const Matrix4x4f& world = scene.queue.nodes[size_t(m)].worldMatrix;
            // Index offsets restart where a 16-bit chunk would.
            const uint16_t base = uint16_t((m % 800) * kMeshVertices);
            // Mesh 799 has base 19176 and top index 19199, well inside 16 bits; mesh 800 starts
            // again at 0.
            for (uint32_t k = 0; k < kMeshIndices; ++k)
                *outIndices++ = uint16_t(meshIndices[k] + base);
            const uint8_t* in = source.GetData();
            for (uint32_t v = 0; v < kMeshVertices; ++v, in += stride, out += 6)
            {
                float p[6];
                std::memcpy(p, in, sizeof(p));
                const Vector3f position = world.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
                const Vector3f normal = Normalize(world.MultiplyVector3(Vector3f(p[3], p[4], p[5])));
                out[0] = position.x;
                out[1] = position.y;
                out[2] = position.z;
                out[3] = normal.x;
                out[4] = normal.y;
                out[5] = normal.z;
            }
        }
        // Nothing reads the results, so these calls keep the compiler from dropping the stores.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainTransformLoop1000Meshes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Immediate100kVertices(benchmark::State& state)
{
    BenchDevice device;
    for (auto _ : state)
    {
        // Vertices go between Begin and End; the colour is set once ahead of them, so the loop
        // times the vertex call alone.
        device.ImmediateBegin(kPrimitiveTriangles, -1);
        device.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
        for (uint32_t i = 0; i < kImmediateVertices; ++i)
            device.ImmediateVertex(float(i), 0.0f, 1.0f);
        device.ImmediateEnd();
        DynamicVBO::AdvanceFrame();
    }
}
BENCHMARK(BM_Immediate100kVertices)->Unit(benchmark::kMicrosecond);

void BM_MemcpyImmediateVertices100k(benchmark::State& state)
{
    // 8,800,000 bytes; both buffers are allocated and filled before timing, which leaves only the
    // copy in the loop.
    std::vector<uint8_t> source(kImmediateVertices * kImmediateVertexBytes, 0x3C);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyImmediateVertices100k)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    CreateJobSystemQueue();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These strings must match the reported names; only the first pair was registered with
    // UseRealTime, so only it carries the suffix.
    reporter.PrintRatios(
        {{"BM_DynamicBatch1000Meshes/real_time", "BM_PlainTransformLoop1000Meshes/real_time"},
         {"BM_Immediate100kVertices", "BM_MemcpyImmediateVertices100k"}});
    benchmark::Shutdown();
    DestroyJobSystemQueue();
    return 0;
}
