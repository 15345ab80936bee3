// One camera's lighting of 1,000 render nodes under 16 point and spot lights: light culling, the nodes'
// sorted light lists and their light sets, against a plain loop that computes each node's same sorted
// light list from the same (already culled) light array with the same tests. The worker count follows the processors the program may use:
// run it under `taskset -c 2,3` for one worker.
#include "BenchmarkEngineStart.h"
#include "BenchmarkRatios.h"

#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Lighting/Culling/LightCulling.h"
#include "Runtime/Lighting/LightSets/ObjectLightSet.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/RenderLoops/Lighting/ForwardLightsPerObject.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// BuildScene lays the nodes in rows of 40, so 1,000 of them fill rows 0 to 24 exactly. The same
// count sizes the plain loop's offsets and both reserved buffers, so change it here only.
constexpr int kNodes = 1000;
constexpr int kLights = 16;

// BuildScene fills this once before the benchmarks run. Both lighting benchmarks then work on the
// same queue and camera set-up, which is what makes their times and pair counts comparable.
struct Scene
{
    RenderNodeQueue queue;
    LightCullingCamera camera;
    // The plain loop's lights: the camera's culled lights, made once.
    CulledLightList culled;
};

// The camera's lights as the culling leaves them.
void CullLights(Scene& scene, CulledLightList& lights)
{
    // The scheduling call below takes these locals by name, so the wait at the end also keeps them
    // alive until the culling job has finished. Returning the fence to the caller instead would
    // end their lifetime too early.
    CulledLightList extra;
    GatheredLights gathered;
    GatherLightsForCulling(*GetLightRegistry(), scene.camera, gathered);
    AddDirectionalCulledLights(gathered.directional.data(), gathered.directional.size(), lights);
    LightCullingViewParams view;
    FillLightCullingViewParams(scene.camera, view);
    JobDoneFence culled;
    ScheduleLocalLightCulling(view, scene.camera, gathered, extra, lights, culled);
    WaitForJobFence(culled);
}

Scene& TheScene()
{
    // Built on the first call, which comes from BuildScene after main has started the runtime. A
    // namespace-scope object would construct its queue and lists before main.
    static Scene scene;
    return scene;
}

void BuildScene()
{
    Scene& scene = TheScene();
    uint32_t state = 777;
    auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never reaches 1. A
        // state of 2^31 gives 2^23 / 2^24 = 0.5. The generator itself relies on unsigned
        // wrap-around.
        return float(state >> 8) / float(1u << 24);
    };
    // Nodes on a 40 x 25 grid in front of the camera.
    for (int i = 0; i < kNodes; ++i)
    {
        RenderNode node;
        // Node 57 is in column 17 of row 1, so x = 17 - 20 = -3 and z = 5 + 1 = 6. Over the whole
        // grid x runs from -20 to 19 and z from 5 to 29, with y below 2.
        const Vector3f centre(float(i % 40) - 20.0f, next() * 2.0f, 5.0f + float(i / 40));
        node.worldMatrix.SetTranslate(centre);
        node.worldBounds = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        // The world matrix only translates, so this box moved by it is exactly worldBounds. The
        // light tests use both boxes, and they have to describe the same volume.
        node.localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        scene.queue.nodes.push_back(node);
    }
    for (int i = 0; i < kLights; ++i)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*host, Transform::GetClassTypeRecord());
        Light* light = static_cast<Light*>(AddComponent(*host, Light::GetClassTypeRecord()));
        // Activated once the Light is attached, because its activation message is what registers
        // it. Without this the culling below would gather no lights.
        host->Activate();
        SharedLightData& data = light->GetWritableLightData();
        // Even indices become spots and odd ones points: eight of each.
        data.m_Type = (i & 1) ? kLightPoint : kLightSpot;
        data.m_Range = 4.0f + next() * 6.0f;
        data.m_SpotAngle = 60.0f;
        data.m_Intensity = 0.5f + next();
        // The fields were written straight into the light's data, so the recalculation has to
        // follow the last of them.
        light->RecalculateLightData();
        // Every light hangs at y = 3, above the node centres, within the grid's x and z extent.
        // The rotation set below holds the sine and cosine of 45 degrees, a 90 degree turn about x
        // that takes +z to -y.
        const Vector3f position(next() * 40.0f - 20.0f, 3.0f, 5.0f + next() * 25.0f);
        // Spots look down at the nodes.
        host->QueryComponent<Transform>()->SetPositionAndRotation(position, Quaternionf(0.7071068f, 0, 0, 0.7071068f));
    }
    // The camera sits unrotated at the origin, so the view part is only a flip of z, folded into
    // the projection by the scale. The nodes lie at positive z.
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    projection.Scale(Vector3f(1, 1, -1));
    scene.camera.viewProjection[0] = scene.camera.viewProjection[1] = projection;
    FrustumPlanesFromMatrix(projection, scene.camera.planes);
    scene.camera.planeCount = 6;
    scene.camera.forward = Vector3f(0, 0, 1);
    scene.camera.farDistance = 100.0f;
    scene.camera.shadowDistance = 40.0f;
    // Comes last: it needs the camera filled in, the lights registered and the job queue already
    // created by main.
    CullLights(scene, scene.culled);
}

void BM_CameraLighting(benchmark::State& state)
{
    Scene& scene = TheScene();
    ForwardLightRequest request;
    request.pixelLightCount = 2;
    ForwardLightSetBuffer sets(kMemTempJobAlloc);
    sets.reserve(size_t(kNodes) * 160);
    size_t listed = 0;
    for (auto _ : state)
    {
        // A fresh list each round, so the culling is part of the measured time. The plain loop
        // reads the list prepared in BuildScene instead.
        CulledLightList lights;
        CullLights(scene, lights);
        ForwardLightsPerObject lists;
        ScheduleForwardLightsPerObject(1, scene.queue, lights, lists);
        // The lists may be read only after this wait; NodeLights below reads what the jobs wrote.
        WaitForJobFence(lists.fence);
        sets.clear();
        for (uint32_t k = 0; k < uint32_t(kNodes); ++k)
        {
            uint32_t count = 0;
            const LightImportance* list = lists.NodeLights(k, count);
            BuildObjectLightSet(sets, list, count, lights, scene.queue.nodes[k], false, request, 1.0f);
        }
        listed = lists.lights.size();
        benchmark::DoNotOptimize(sets.data());
    }
    state.counters["pairs"] = double(listed);
}
// Wall-clock time is used because part of the work runs on worker threads, which the calling
// thread's CPU time would miss. UseRealTime and Repetitions also add the suffixes that main's
// ratio names spell out.
BENCHMARK(BM_CameraLighting)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

void BM_PlainLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    const CulledLightList& culled = scene.culled;
    std::vector<LightImportance> lights;
    // Node k's lights occupy offsets[k] up to offsets[k + 1], hence one entry more than there are
    // nodes. If the first two nodes keep 3 and 2 lights, the offsets begin 0, 3, 5.
    std::vector<uint32_t> offsets(kNodes + 1);
    lights.reserve(size_t(kNodes) * 5);
    for (auto _ : state)
    {
        lights.clear();
        for (int k = 0; k < kNodes; ++k)
        {
            const RenderNode& node = scene.queue.nodes[size_t(k)];
            const size_t start = lights.size();
            offsets[size_t(k)] = uint32_t(start);
            for (size_t i = 0; i < culled.size(); ++i)
            {
                const CulledLight& light = culled.entries[i];
                // Spots have a test of their own. Any other light must first reach the world box,
                // then pass the test against the local box under the node's matrix. Reaching it
                // exactly does not count: with range 5 and a box 5 away, 25 < 25 is false and the
                // light is skipped.
                if (light.type == CulledLight::kSpot)
                {
                    if (IsSpotLightCulledForNode(light, 1u, false, node))
                        continue;
                }
                else if (!(SqrDistancePointAABB(light.position, node.worldBounds) < light.range * light.range) ||
                         !IntersectSphereTransformedAABB(node.localBounds, node.worldMatrix, node.transformType,
                                                         light.sphere))
                    continue;
                const Vector3f d = node.worldBounds.m_Center - light.position;
                lights.push_back(LightImportance{int32_t(i), ForwardLightImportance(light, Dot(d, d))});
            }
            // Sorts only the entries this node appended, strongest first; earlier nodes' segments
            // stay put. Lights of equal importance may come out in either order.
            std::sort(lights.begin() + long(start), lights.end(),
                      [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
        }
        offsets[kNodes] = uint32_t(lights.size());
        benchmark::DoNotOptimize(lights.data());
        benchmark::ClobberMemory();
    }
    state.counters["pairs"] = double(lights.size());
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

void EmptyRange(void*, unsigned)
{
}
void EmptyCombine(void*)
{
}
void EmptyJob(void*)
{
}

// The floor of the job path on this machine: the light culling's range jobs and its entry job, then the
// light lists' range jobs, each scheduled and waited for, with nothing to do.
void BM_JobRoundTripFloor(benchmark::State& state)
{
    for (auto _ : state)
    {
        JobDoneFence culled, entries, lists;
        EnqueueJobForEach(&culled, &EmptyRange, nullptr, 1, &EmptyCombine, 1);
        // The entry job depends on the range job, so waiting for entries covers both.
        ScheduleJobDepends(&entries, &EmptyJob, nullptr, culled);
        WaitForJobFence(entries);
        JobRange ranges[kMaxParallelForRanges];
        // Splits the work for the same light and node counts as the real lists, so the number of
        // empty jobs follows the worker count in the same way.
        const unsigned jobs = PrepareForwardLightRanges(ranges, kLights, kNodes, GetJobWorkerCount());
        EnqueueJobForEach(&lists, &EmptyRange, nullptr, jobs, &EmptyCombine, 1);
        WaitForJobFence(lists);
    }
}
BENCHMARK(BM_JobRoundTripFloor)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    // Lights register themselves through their activation messages; the registry comes with the
    // render settings' class initialisation.
    StartBenchmarkMessages(registry);
    InitializeLightRegistry();
    // Has to precede BuildScene, whose last step schedules a culling job and waits for it.
    CreateJobSystemQueue();
    std::printf("job workers: %u\n", GetJobWorkerCount());
    BuildScene();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered ones in full, including the parts added by
    // Repetitions(5) and UseRealTime.
    reporter.PrintRatios({{"BM_CameraLighting/repeats:5/real_time", "BM_PlainLoop/repeats:5/real_time"},
                          {"BM_JobRoundTripFloor/repeats:5/real_time", "BM_PlainLoop/repeats:5/real_time"}});
    benchmark::Shutdown();
    DestroyJobSystemQueue();
    return 0;
}
