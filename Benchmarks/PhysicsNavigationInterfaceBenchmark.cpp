/*
 * Measures what the managed layer adds to two frequent calls: a boolean ray cast and a read of a
 * path's corners. The setup in main starts the engine and the managed image, places crates for the
 * ray to hit, resolves the internal call and computes one path. The benchmarks reach the call and
 * the path through file-level statics, so that setup has to finish before they run. Teardown
 * releases the path and withdraws the scripting manager before the class cleanups.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkManagedImage.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Physics/Physics.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <limits>
#include <vector>

// The managed ray cast and path corners game code calls every frame, beside their floors: a boolean
// ray-cast overload against its internal call called directly with the same arguments, and a cached
// corners read against reading the field it caches in.
namespace
{
// Must agree with the signature string main resolves: two vectors by reference, a float, an
// integer and an enum passed as an integer. The pointer comes from a reinterpret_cast, so the
// compiler cannot catch a mismatch.
typedef bool (*RaycastTestCall)(Vector3f*, Vector3f*, float, int32_t, int32_t);

RaycastTestCall s_RaycastTest = nullptr;
brenic::Ref<PlimoEngine::AI::NavMeshPath> s_Path;

// The ray shares x = 1000 with the crates, which stand at z = 10, 15, 20 and 25, all within its
// reach of 100. Moving either without the other would time a miss.
const PlimoEngine::Vector3 kOrigin{1000, 0, 0};
const PlimoEngine::Vector3 kForward{0, 0, 1};

void BM_RaycastOverload(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PlimoEngine::Physics::Raycast(kOrigin, kForward, 100.0f, -5));
}
BENCHMARK(BM_RaycastOverload);

void BM_RaycastInternalCallDirect(benchmark::State& state)
{
    RaycastTestCall call = s_RaycastTest;
    for (auto _ : state)
    {
        // The call takes its vectors through non-const pointers, so they are built afresh for each
        // iteration.
        Vector3f origin(1000, 0, 0);
        Vector3f direction(0, 0, 1);
        benchmark::DoNotOptimize(call(&origin, &direction, 100.0f, -5, 0));
    }
}
BENCHMARK(BM_RaycastInternalCallDirect);

void BM_CornersCached(benchmark::State& state)
{
    brenic::Ref<PlimoEngine::AI::NavMeshPath> path = s_Path;
    for (auto _ : state)
    {
        // Makes the compiler assume the reference may have changed, so the corners are read again
        // on each pass. Without it the load could be moved out of the loop. The field benchmark
        // does the same to stay comparable.
        benchmark::DoNotOptimize(path);
        benchmark::DoNotOptimize(path->get_corners().GetObject());
    }
}
BENCHMARK(BM_CornersCached);

void BM_CornersField(benchmark::State& state)
{
    brenic::Ref<PlimoEngine::AI::NavMeshPath> path = s_Path;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(path);
        benchmark::DoNotOptimize(path->m_corners.GetObject());
    }
}
BENCHMARK(BM_CornersField);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    ScriptingManager manager(kMemManager);
    StartBenchmarkManagedImage(manager);

    // A few crates along the ray, the nearest hit.
    std::vector<GameObject*> crates;
    for (int i = 0; i < 4; ++i)
    {
        GameObject* crate = NewGameObjectWithComponents("Crate", "Transform", "BoxCollider", nullptr);
        static_cast<Transform*>(crate->GetTransformComponent())
            ->SetPosition(Vector3f(1000, 0, 10.0f + 5.0f * i));
        crates.push_back(crate);
    }
    s_RaycastTest = reinterpret_cast<RaycastTestCall>(brenic::ResolveInternalCall(
        "PlimoEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(PlimoEngine.Vector3&,PlimoEngine.Vector3&,"
        "System.Single,System.Int32,PlimoEngine.QueryTriggerInteraction)"));

    // A walkable floor and a path across it, its corners computed once.
    NavMeshData* floor = static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
    const NavMeshWalkableRect rect{Vector3f(0, 0, 0), 10, 10, 0};
    floor->SetWalkableRects(&rect, 1);
    GetNavMeshManager().AddNavMeshData(floor, Vector3f(0, 0, 0), Quaternionf::Identity());
    s_Path = brenic::New<PlimoEngine::AI::NavMeshPath>();
    std::vector<uint32_t> keep = {brenic::NewStrongHandle(s_Path.GetObject())};
    PlimoEngine::AI::NavMesh::CalculatePath(PlimoEngine::Vector3{-5, 0, 0}, PlimoEngine::Vector3{5, 0, 3}, -1,
                                            s_Path);
    // This first read fills the cache. It has to come before the benchmarks, because one of them
    // reads m_corners directly and the other is meant to time only the cached case.
    s_Path->get_corners();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(
        {{"BM_RaycastOverload", "BM_RaycastInternalCallDirect"}, {"BM_CornersCached", "BM_CornersField"}});
    for (uint32_t handle : keep)
        brenic::FreeHandle(handle);
    // The handle is gone, so the static is cleared rather than left pointing at an object the
    // collector may reclaim.
    s_Path = nullptr;
    // The manager is a local of main, so it is withdrawn here before the cleanups run and before
    // it goes out of scope.
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
