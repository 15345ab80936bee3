// Tiled sprite geometry for many renderers: the engine's slicing, sizing and job-filled geometry against a
// plain loop writing the same quads into arrays allocated once.
#include "BenchmarkEngineStart.h"
#include "BenchmarkRatios.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Sprites/SpriteMeshOperations.h"
#include "Runtime/Sprites/Sprite/SlicedSpriteMesh.h"
#include "Runtime/Sprites/Sprite/Sprite.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kRenderers = 1000;
// 20 × 20 tiles of a 1-unit sprite.
constexpr float kTilesPerSide = 20;
// Must equal kTilesPerSide squared. It sizes the vertex and index arrays and the item counts, and
// the plain loop writes its 20 by 20 quads into arrays sized from it.
constexpr int kTiles = 400;

// Output of one renderer together with the fence of the job filling it. The data sits on the heap,
// so its address stays the same if the Renderer is moved.
struct Renderer
{
    std::unique_ptr<SpriteRenderData> data = std::make_unique<SpriteRenderData>();
    JobDoneFence fence;
};

void BM_EngineTiledGeometry(benchmark::State& state)
{
    Sprite* sprite = static_cast<Sprite*>(Object::CreateObjectOfType(Sprite::GetClassTypeRecord(), 0, kMemBaseObject));
    sprite->SetRect(Rectf(0, 0, 100, 100));
    sprite->SetPivot(Vector2f(0.5f, 0.5f));
    std::vector<Renderer> renderers(kRenderers);
    for (auto _ : state)
    {
        // All jobs are scheduled before any is waited for, so they can overlap; waiting inside
        // this loop would run them one at a time.
        for (Renderer& renderer : renderers)
            GenerateSlicedSpriteMesh(renderer.fence, renderer.data->AcquireWritableSharedMeshData(),
                                     Vector2f(kTilesPerSide, kTilesPerSide), kSpriteDrawModeTiled, false, *sprite, 0);
        for (Renderer& renderer : renderers)
            WaitForJobFence(renderer.fence);
        benchmark::ClobberMemory();
    }
    // Counts tiles: 1,000 renderers of 400 give 400,000 items per iteration, the same in all three
    // benchmarks, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kRenderers * kTiles);
    // Every fence was waited for in the loop, so no job still uses the mesh data or the sprite
    // when they are freed here.
    renderers.clear();
    Object::DestroyAndFree(sprite);
}
BENCHMARK(BM_EngineTiledGeometry)->Unit(benchmark::kMillisecond)->UseRealTime();

// The job's worker alone, on this thread, over targets sized once: the per-vertex work without the
// slicing, sizing and scheduling around it.
void BM_EngineTilingWorker(benchmark::State& state)
{
    Sprite* sprite = static_cast<Sprite*>(Object::CreateObjectOfType(Sprite::GetClassTypeRecord(), 0, kMemBaseObject));
    sprite->SetRect(Rectf(0, 0, 100, 100));
    sprite->SetPivot(Vector2f(0.5f, 0.5f));
    std::vector<Renderer> renderers(kRenderers);
    std::vector<SpriteSliceJobData> jobs(kRenderers);
    for (int r = 0; r < kRenderers; ++r)
    {
        // Everything in the job is set before timing. It holds a raw pointer into the renderer's
        // data, so renderers must live until the last iteration has run.
        SpriteSliceJobData& job = jobs[r];
        job = SpriteSliceJobData();
        job.uvRect[2] = job.uvRect[3] = 1;
        job.spriteSize = Vector2f(1, 1);
        job.drawMode = kSpriteDrawModeTiled;
        // With no border, the area starts at -10, -10 and is 20 units wide and high, the same
        // ground the plain loop covers.
        job.sliceCount = ComputeSpriteSlices(job.slices, Vector4f(0, 0, 0, 0), Vector2f(-10, -10),
                                             Vector2f(kTilesPerSide, kTilesPerSide), job.spriteSize);
        job.target = &renderers[r].data->GetWritableMeshData();
        // Four vertices and six indices per tile, so 1,600 and 2,400. The worker is called without
        // any sizing of its own in the loop, so the target must already be this large.
        ResizeSpriteVertexData(*job.target, kTiles * 4);
        ResizeSpriteIndices(*job.target, kTiles * 6);
    }
    for (auto _ : state)
    {
        for (const SpriteSliceJobData& job : jobs)
            GenerateSlicedGeometry(job);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers * kTiles);
    renderers.clear();
    Object::DestroyAndFree(sprite);
}
BENCHMARK(BM_EngineTilingWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

struct PlainVertex
{
    float x, y, z, u, v;
};

void BM_PlainTiledQuads(benchmark::State& state)
{
    // Allocated once outside the loop, so the baseline times only the writing.
    std::vector<std::vector<PlainVertex>> vertices(kRenderers, std::vector<PlainVertex>(kTiles * 4));
    std::vector<std::vector<uint16_t>> indices(kRenderers, std::vector<uint16_t>(kTiles * 6));
    for (auto _ : state)
    {
        for (int r = 0; r < kRenderers; ++r)
        {
            PlainVertex* out = vertices[r].data();
            uint16_t* index = indices[r].data();
            // First vertex of the current quad. It steps by 4 in the inner loop and carries on
            // across rows, ending at 1600, well inside 16 bits.
            uint16_t k = 0;
            for (int j = 0; j < 20; ++j)
                for (int c = 0; c < 20; ++c, k += 4)
                {
                    const float x0 = -10.0f + float(c), y0 = -10.0f + float(j);
                    // Corners run lower left, lower right, upper right, upper left, with texture
                    // coordinates covering 0 to 1 on every tile.
                    out[k] = {x0, y0, 0, 0, 0};
                    out[k + 1] = {x0 + 1, y0, 0, 1, 0};
                    out[k + 2] = {x0 + 1, y0 + 1, 0, 1, 1};
                    out[k + 3] = {x0, y0 + 1, 0, 0, 1};
                    // Two triangles, 0-2-1 and 0-3-2, sharing the diagonal. The casts are needed
                    // because k + 2 is an int, which braces won't narrow to uint16_t.
                    const uint16_t quad[6] = {k, uint16_t(k + 2), uint16_t(k + 1), k, uint16_t(k + 3), uint16_t(k + 2)};
                    // Four vertices correspond to six indices: k = 8 is the third quad and writes
                    // from index 12, and the last, k = 1596, fills 2394 to 2399.
                    std::memcpy(index + (k / 4) * 6, quad, sizeof(quad));
                }
            benchmark::DoNotOptimize(out);
            benchmark::DoNotOptimize(index);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers * kTiles);
}
BENCHMARK(BM_PlainTiledQuads)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    // The engine benchmark schedules jobs, so the queue must exist before the runs and is
    // destroyed only after them.
    CreateJobSystemQueue();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The plain loop is the baseline for both engine runs; the gap between the two ratios shows
    // what slicing, sizing and scheduling add or parallel jobs win back.
    reporter.PrintRatios({{"BM_EngineTiledGeometry/real_time", "BM_PlainTiledQuads/real_time"},
                          {"BM_EngineTilingWorker/real_time", "BM_PlainTiledQuads/real_time"}});
    benchmark::Shutdown();
    DestroyJobSystemQueue();
    return 0;
}
