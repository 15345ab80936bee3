/*
 * Each benchmark builds its own TrailScene, which installs a device that draws nothing, then
 * creates the camera and the trails on it. The first benchmark takes the engine's route: a
 * per-camera callback, render nodes, then one batched draw. The second reads the same trail points
 * back and calls the line builder itself. main has to start the type registry, the messages and
 * the job queue first, since the scene creates game objects and the engine's route builds in jobs.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Lighting/Lines/LineGeometry.h"
#include "Runtime/Lighting/Lines/LineParameters.h"
#include "Runtime/RenderLoops/RenderNodes/DynamicChunkNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Sprites/Trails/TrailRenderer.h"

#include <cmath>
#include <vector>

// A frame of 100 trails of 50 points each seen by one camera: the engine's per-view step (ribbons built
// in jobs straight into the dynamic buffer), the render nodes made from them and drawn in one run, against
// the same ribbons made by the line builder directly into one buffer on the calling thread, each drawn
// with one raw device call.

namespace
{
constexpr int kTrails = 100;
constexpr int kPoints = 50;

// Chunks from one fixed block, rewritten by every chunk, as a real buffer's bytes would be.
class TrailBlockVBO final : public DynamicVBO
{
public:
    // The block of 8 MiB is allocated once here, so no frame pays for growing it.
    TrailBlockVBO() : m_Vertices(8u << 20) {}
    // Every handle maps to the same record, so a new chunk takes over the state of the one before
    // it.
    DynamicVBOChunkRecord* LookupChunkRecord(const DynamicVBOChunkHandle&, bool) override
    {
        return &m_Record;
    }

protected:
    // Each reservation starts at the front of the block. A request larger than the block gets
    // null.
    void* ReserveVertexMemory(size_t bytes, const DynamicVBOChunkHandle&) override
    {
        return bytes <= m_Vertices.size() ? m_Vertices.data() : nullptr;
    }
    // No index memory is ever given out, so only geometry drawn without indices can go through
    // this buffer.
    void* ReserveIndexMemory(size_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void SubmitChunkRanges(const DynamicVBOChunkHandle&, uint32_t, uint32_t, VertexDeclaration*,
                           DrawBuffersRange*, int, uint32_t) override
    {
    }
    void FinishChunkWrite(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    std::vector<uint8_t> m_Vertices;
    DynamicVBOChunkRecord m_Record;
};

class TrailBenchDevice final : public NullGfxDevice
{
public:
    // The buffer is released here, while this class's overrides still apply; once a base
    // destructor runs, virtual calls no longer reach them.
    ~TrailBenchDevice() override { ReleaseDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override { return PLIMO_NEW(TrailBlockVBO, kMemGfxDevice)(); }
    // The benchmark binds no shader, so every type is reported as active to keep draws from being
    // dropped for lack of one.
    bool IsShaderActive(ShaderType) override { return true; }
};

// The camera and the trails, each a wave of points in its own row.
struct TrailScene
{
    TrailScene()
    {
        // The factory has to be in place before CreateGfxDevice, and the device before the camera
        // and the renderers.
        SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(TrailBenchDevice, kMemGfxDevice)(); });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        eye = NewGameObjectWithComponents("Eye", "Transform", "Camera", nullptr);
        eye->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -30));
        camera = eye->QueryComponent<Camera>();
        for (int t = 0; t < kTrails; ++t)
        {
            GameObject* host = NewGameObjectWithComponents("Trail", "Transform", "TrailRenderer", nullptr);
            TrailRenderer* trail = host->QueryComponent<TrailRenderer>();
            // No minimum distance and a long lifetime, so that all 50 points stay in the trail;
            // the direct benchmark reads every one of them back.
            trail->SetMinVertexDistance(0.0f);
            trail->SetTime(1000.0f);
            // Each trail runs from x = 0 to 9.8 in steps of 0.2, as a sine of height 0.3 around
            // its row at y = 0.1 * t.
            for (int p = 0; p < kPoints; ++p)
                trail->AddPoint(
                    Vector3f(0.2f * float(p), float(t) * 0.1f + 0.3f * std::sin(0.4f * float(p)), 0), 0.0f);
            hosts.push_back(host);
            trails.push_back(trail);
            renderers.push_back(trail);
            RendererCullNode entry;
            entry.renderer = trail;
            entries.push_back(entry);
            // Trail t sits at index t in entries, so the visible list names every entry in order.
            visible.push_back(t);
        }
    }
    ~TrailScene()
    {
        // Geometry jobs may still be reading the trails, so they have to finish before the objects
        // are destroyed.
        CurrentGfxDevice().SyncAllGeometryJobs();
        for (GameObject* host : hosts)
            DestroyObjectImmediateChecked(host, true);
        DestroyObjectImmediateChecked(eye, true);
        // The device goes after the objects that use it. The factory and the selected API are then
        // reset, and the next TrailScene sets both again.
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
    }

    GameObject* eye = nullptr;
    Camera* camera = nullptr;
    std::vector<GameObject*> hosts;
    std::vector<TrailRenderer*> trails;
    std::vector<BaseRenderer*> renderers;
    std::vector<RendererCullNode> entries;
    std::vector<int32_t> visible;
};

void BM_TrailFrame100x50(benchmark::State& state)
{
    TrailScene scene;
    std::vector<BatchItem> items(kTrails);
    // Item t refers to render node t, which fits because the visible list is in trail order.
    for (int t = 0; t < kTrails; ++t)
        items[size_t(t)] = BatchItem{t, 0};
    const Matrix4x4f view = scene.camera->GetWorldToCameraMatrix();
    uint32_t nodes = 0;
    for (auto _ : state)
    {
        DynamicVBO::AdvanceFrame();
        // The callback comes before PrepareRenderNodes because the nodes are made from the ribbons
        // it sets going, and the draw needs both.
        EngineCallbackHub::Get().prepareRenderersForCamera[Renderer::kRendererTrail].Invoke(
            scene.renderers.data(), kTrails, scene.camera, view);
        RenderNodeQueue queue;
        PrepareRenderNodes(queue, scene.entries.data(), scene.visible.data(), kTrails, 0);
        BatchRun run;
        run.items = items.data();
        // The count comes from the queue and not from kTrails, so a trail that yields no node does
        // not make the run reach past the end.
        run.count = queue.rendererNodeCount;
        // Submission waits for the chunk's jobs.
        DrawDynamicChunkNodes(queue, run, 0xD);
        benchmark::DoNotOptimize(queue.nodes.data());
        nodes = queue.rendererNodeCount;
    }
    // Every trail drawn from its own built range.
    state.counters["nodes"] = double(nodes);
    state.counters["built"] = double(scene.trails.back()->GetBuiltVertexCount());
}
// Ribbons are built on job workers, whose work the calling thread's CPU time would miss, so wall
// time is measured. This also adds "/real_time" to the name, which main has to use.
BENCHMARK(BM_TrailFrame100x50)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TrailRibbonsDirect100x50(benchmark::State& state)
{
    TrailScene scene;
    GfxDevice& device = CurrentGfxDevice();
    const Matrix4x4f view = scene.camera->GetWorldToCameraMatrix();
    Matrix4x4f inverse;
    InvertAffineMatrix4x4(view, inverse);
    // 51 positions per ribbon: the 50 stored points and one more for the trail's current position.
    const int32_t vertices = TrailVertexCount(kPoints + 1, 0, 0);
    // 24 is the size of a vertex in bytes. It has to match what BuildLineGeometry writes and the
    // division that gives firstVertex.
    std::vector<uint8_t> buffer(size_t(kTrails) * size_t(vertices) * 24u);
    std::vector<Vector3f> positions(kPoints + 1);
    for (auto _ : state)
    {
        uint8_t* out = buffer.data();
        for (int t = 0; t < kTrails; ++t)
        {
            const TrailRenderer& trail = *scene.trails[size_t(t)];
            // The hosts are never moved, so the head of each ribbon is taken as the origin.
            positions[0] = Vector3f(0, 0, 0);
            // Fills the rest in reverse: point 0 goes to positions[50] and point 49 to
            // positions[1], next to the head.
            for (int k = 0; k < kPoints; ++k)
                positions[size_t(kPoints - k)] = trail.GetPointPosition(k);
            // The ribbons are packed one after another, which relies on the builder moving out
            // past what it wrote; start keeps the beginning of this one. When each writes its full
            // vertex count, trail 3 starts at vertex 3 * vertices.
            const uint8_t* start = out;
            BuildLineGeometry(out, trail.GetParameters(), view, inverse, positions.data(), positions.size(),
                              false);
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangleStrip;
            range.firstVertex = uint32_t((start - buffer.data()) / 24);
            range.vertexCount = uint32_t(vertices);
            device.DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, 0xD);
        }
        benchmark::DoNotOptimize(buffer.data());
        // Makes the compiler treat the buffer as read, so the vertex writes cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TrailRibbonsDirect100x50)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    StartBenchmarkMessages(registry);
    CreateJobSystemQueue();
    KeepOnCurrentProcessor();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_TrailFrame100x50/real_time", "BM_TrailRibbonsDirect100x50/real_time"}});
    benchmark::Shutdown();
    DestroyJobSystemQueue();
    return 0;
}
