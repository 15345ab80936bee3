// One camera culling 10,000 renderers with random boxes over 32 layers through the culling jobs, against a
// plain loop over the same box array doing the same layer and six-plane test and writing the same
// indices. The worker count follows the processors the program may use: run it under
// `taskset -c 2,3` for one worker and `taskset -c 2-4` for two.
#include "BenchmarkEngineStart.h"
#include "BenchmarkRatios.h"

#include "Runtime/Cameras/Culling/CullingJobs.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/RenderLoops/Culling/CameraCulling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kRenderers = 10000;
// Layers 8 to 11 are not drawn by the camera.
constexpr uint32_t kCullingMask = ~0xF00u;

struct Scene
{
    std::vector<AABB> boxes;
    std::vector<RendererCullNode> nodes;
    std::vector<int32_t> visible;
    CullingParameters parameters;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BuildScene()
{
    Scene& scene = TheScene();
    static int renderer;
    uint32_t state = 12345;
    auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    scene.boxes.resize(kRenderers);
    scene.nodes.resize(kRenderers);
    scene.visible.resize(kRenderers);
    for (int i = 0; i < kRenderers; ++i)
    {
        const Vector3f centre(next() * 400 - 200, next() * 400 - 200, next() * 400 - 200);
        const Vector3f extent(0.5f + next() * 4, 0.5f + next() * 4, 0.5f + next() * 4);
        scene.boxes[i] = AABB(centre, extent);
        RendererCullNode& node = scene.nodes[i];
        node.renderer = reinterpret_cast<BaseRenderer*>(&renderer);
        node.layer = uint32_t(next() * 32) & 31;
        node.sceneCullingMask = ~0ull;
        node.flags = 1u << 30;
    }
    // A 60 degree camera at the origin looking along -z, clipping at 0.3 and 250: about a tenth of the
    // boxes are in view.
    Matrix4x4f projection;
    projection.SetPerspective(60, 1.5f, 0.3f, 250);
    Vector4f planes[6];
    FrustumPlanesFromMatrix(projection, planes);
    LODParameters lod;
    PrepareCullingParametersFromLOD(scene.parameters, lod, kCullingMask, planes, 6);
    scene.parameters.rendererSources[kDynamicSceneSource] = {scene.boxes.data(), scene.nodes.data(),
                                                             scene.nodes.size()};
}

void BM_CullingJobs(benchmark::State& state)
{
    Scene& scene = TheScene();
    VisibleIndexList lists[kRendererSourceCount];
    int32_t count = 0;
    for (auto _ : state)
    {
        lists[kDynamicSceneSource] = VisibleIndexList{scene.visible.data(), 0, kRenderers};
        JobDoneFence fence;
        ScheduleSceneCullingJobs(fence, JobDoneFence(), scene.parameters, lists);
        WaitForJobFence(fence);
        count = lists[kDynamicSceneSource].size;
        benchmark::DoNotOptimize(count);
    }
    state.counters["visible"] = double(count);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_CullingJobs)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

void EmptyRange(void*, unsigned)
{
}
void EmptyCombine(void*)
{
}

// The floor of any job path on this machine: as many empty range jobs as the culling splits into, with
// a combine step, scheduled and waited for.
void BM_JobRoundTripFloor(benchmark::State& state)
{
    const unsigned jobs = std::min(2 * GetJobWorkerCount() + 2, unsigned((kRenderers + 255) / 256));
    for (auto _ : state)
    {
        JobDoneFence fence;
        EnqueueJobForEach(&fence, &EmptyRange, nullptr, jobs, &EmptyCombine, 1);
        WaitForJobFence(fence);
    }
    state.counters["jobs"] = double(jobs);
}
BENCHMARK(BM_JobRoundTripFloor)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

// The jobs' own per-renderer test over the whole scene on this thread alone: against the jobs, what the
// job split costs; against the plain loop, what the engine's flag and box tests cost.
void BM_CullingTestsOnOneThread(benchmark::State& state)
{
    Scene& scene = TheScene();
    int32_t count = 0;
    for (auto _ : state)
    {
        VisibleIndexList list{scene.visible.data(), 0, kRenderers};
        CullNodeRangeByFlagsAndFrustum(scene.parameters, scene.nodes.data(), scene.boxes.data(), 0, kRenderers,
                                       list);
        count = list.size;
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.counters["visible"] = double(count);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_CullingTestsOnOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

bool InsidePlanes(const AABB& box, const Vector4f* planes)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int p = 0; p < 6; ++p)
    {
        const Vector4f& plane = planes[p];
        const float distance = plane.x * c.x + plane.y * c.y + plane.z * c.z + plane.w;
        const float reach = std::fabs(plane.x) * e.x + std::fabs(plane.y) * e.y + std::fabs(plane.z) * e.z;
        if (distance + reach < 0)
            return false;
    }
    return true;
}

void BM_PlainLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    const Vector4f* planes = scene.parameters.cullingPlanes;
    int32_t count = 0;
    for (auto _ : state)
    {
        count = 0;
        for (int i = 0; i < kRenderers; ++i)
            if ((kCullingMask >> scene.nodes[i].layer & 1) != 0 && InsidePlanes(scene.boxes[i], planes))
                scene.visible[count++] = i;
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.counters["visible"] = double(count);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    CreateJobSystemQueue();
    std::printf("job workers: %u\n", GetJobWorkerCount());
    BuildScene();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_CullingJobs/repeats:5/real_time", "BM_PlainLoop/repeats:5/real_time"},
                          {"BM_JobRoundTripFloor/repeats:5/real_time", "BM_PlainLoop/repeats:5/real_time"},
                          {"BM_CullingJobs/repeats:5/real_time", "BM_CullingTestsOnOneThread/repeats:5/real_time"},
                          {"BM_CullingTestsOnOneThread/repeats:5/real_time", "BM_PlainLoop/repeats:5/real_time"}});
    benchmark::Shutdown();
    DestroyJobSystemQueue();
    return 0;
}
