#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

// A closest-hit ray cast through the scene queries in a scene of 1,000 box, sphere and capsule colliders,
// beside a plain loop that tests the same ray against every collider's shape with the same geometry math.
namespace
{
struct PlacedShape
{
    physx::PxGeometryHolder geometry;
    physx::PxTransform pose;
};

std::vector<GameObject*> s_Objects;
std::vector<PlacedShape> s_Shapes;

// Rays across the grid, each reaching a few colliders deep.
const PhysicsRay kRays[] = {
    {Vector3f(-5, 1, 1), Vector3f(1, 0, 0)},
    {Vector3f(13, 50, 21), Vector3f(0, -1, 0)},
    {Vector3f(17, 9, -5), Vector3f(0, 0, 1)},
    {Vector3f(-5, -5, -5), Vector3f(0.57735026f, 0.57735026f, 0.57735026f)},
};

void BM_SceneRaycastClosest(benchmark::State& state)
{
    PhysicsQuery& query = GetPhysicsQuery();
    RaycastHit hit;
    size_t next = 0;
    for (auto _ : state)
    {
        const PhysicsRay& ray = kRays[next++ % 4];
        benchmark::DoNotOptimize(query.Raycast(ray, 1000.0f, hit, -1, kQueryTriggerIgnore));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_SceneRaycastClosest);

void BM_EveryShapeLoop(benchmark::State& state)
{
    size_t next = 0;
    for (auto _ : state)
    {
        const PhysicsRay& ray = kRays[next++ % 4];
        const physx::PxVec3 origin(ray.origin.x, ray.origin.y, ray.origin.z);
        const physx::PxVec3 direction(ray.direction.x, ray.direction.y, ray.direction.z);
        float nearest = 1000.0f;
        bool found = false;
        for (const PlacedShape& shape : s_Shapes)
        {
            physx::PxGeomRaycastHit hit;
            if (physx::PxGeometryQuery::raycast(origin, direction, shape.geometry, shape.pose, nearest, hit) &&
                hit.distance > 0.0f)
            {
                nearest = hit.distance;
                found = true;
            }
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(nearest);
    }
}
BENCHMARK(BM_EveryShapeLoop);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);

    // A 10 x 10 x 10 grid, 4 apart: boxes, spheres and capsules in turn.
    const char* const kinds[] = {"BoxCollider", "SphereCollider", "CapsuleCollider"};
    for (int i = 0; i < 1000; ++i)
    {
        GameObject* object = NewGameObjectWithComponents("Collider", "Transform", kinds[i % 3], nullptr);
        static_cast<Transform*>(object->GetTransformComponent())
            ->SetPosition(Vector3f(float(i % 10) * 4.0f, float(i / 10 % 10) * 4.0f, float(i / 100) * 4.0f));
        Collider* collider = object->QueryComponent<Collider>();
        if (!collider->HasShape())
            collider->PostLoad(kPostLoadDefault);
        if (const physx::PxShape* shape = collider->GetShape())
            s_Shapes.push_back({shape->getGeometry(), physx::PxShapeGlobalPose(*shape)});
        s_Objects.push_back(object);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_SceneRaycastClosest", "BM_EveryShapeLoop"}});
    for (GameObject* object : s_Objects)
        DestroyObjectImmediateChecked(object, true);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
