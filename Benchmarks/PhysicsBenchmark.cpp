/*
 * Compares three physics queries with brute-force loops that answer a similar question: a scene
 * ray cast, a batched particle sweep and a mesh collider ray cast. The setup in main builds the
 * colliders and copies their shapes and poses into plain vectors, so the queries and the loops
 * work on the same geometry. Those vectors and the grid mesh data are file-level state that must
 * be filled before the benchmarks run and left alone while they do. Afterwards the ratios are
 * printed and the scene is taken down, objects before the mesh they use and the physics module
 * after both.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Module/PhysicsModule.h"
#include "Runtime/Physics/Queries/PhysXRaycast.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// A closest-hit ray cast through the scene queries in a scene of 1,000 box, sphere and capsule colliders,
// beside a plain loop that tests the same ray against every collider's shape with the same geometry math.
// 1,024 particles swept as one batch among 50 boxes, beside a loop sweeping every particle against every
// box with the same sphere sweep.
namespace
{
// A snapshot of a collider's geometry and world pose taken during setup. It does not follow the
// collider, so moving an object later would make the loops test a different scene from the
// queries.
struct PlacedShape
{
    physx::PxGeometryHolder geometry;
    physx::PxTransform pose;
};

// Holds the game objects made by main and MakeGridMeshCollider, for main to destroy at the end.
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
        // Cycles through the four rays, so the fifth iteration uses the first ray again. The
        // divisor must stay equal to the number of entries in kRays.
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
            // The current nearest distance is passed as the reach, so it shrinks as hits are
            // found: after a hit at 12, a shape 20 away can no longer match. A ray that starts
            // inside a shape gives distance zero, and the second condition leaves that hit out.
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

std::vector<PlacedShape> s_ParticleBoxes;
// Particles are packed four to a group with one array per coordinate, so the 1,024 particles fill
// 256 groups.
dynamic_array<ParticleSweepGroup> s_Particles(kMemPhysics);
constexpr int kParticleCount = 1024;

void BM_SweepParticleBatch(benchmark::State& state)
{
    PhysXRaycast raycast;
    CollisionQueryFilter filter;
    filter.maxCollisionShapes = 64;
    dynamic_array<CollisionCandidate> hits(kMemTempAlloc);
    dynamic_array<ColliderForceRecord> forces(kMemTempAlloc);
    for (auto _ : state)
    {
        // Empties the list before each pass, so the counter below shows the hits of the last pass
        // and not a sum over all iterations.
        hits.resize_uninitialized(0);
        raycast.SweepParticleBatch(Vector4f(0.02f, 0.02f, 0.02f, 0.02f), s_Particles, kParticleCount, filter, hits,
                                   forces);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = float(hits.size());
}
BENCHMARK(BM_SweepParticleBatch);

void BM_EveryParticleEveryBoxLoop(benchmark::State& state)
{
    // With eMTD a sphere that already overlaps a box at the start reports its penetration as a
    // distance of zero or less, so the best distance below can be negative.
    const physx::PxHitFlags flags =
        physx::PxHitFlags(physx::PxHitFlag::eNORMAL) | physx::PxHitFlag::eDISTANCE | physx::PxHitFlag::eMTD;
    size_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const ParticleSweepGroup& group : s_Particles)
            for (int column = 0; column < 4; ++column)
            {
                const physx::PxVec3 start(group.startX[column], group.startY[column], group.startZ[column]);
                const physx::PxVec3 delta(group.endX[column] - start.x, group.endY[column] - start.y,
                                          group.endZ[column] - start.z);
                const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
                // Needs a start and end that differ, because the length is the divisor. The
                // particles made in main drop from y + 0.25 to y - 0.25, giving length 0.5 and
                // direction (0, -1, 0).
                const physx::PxVec3 direction(delta.x / length, delta.y / length, delta.z / length);
                // The sphere is shrunk by f and swept f further, and f is then taken off the hit
                // distance. For radius 0.1, f is 0.0151, the swept radius 0.0849 and the sweep
                // length 0.5151. Meeting a flat face head-on, the smaller sphere travels f more
                // before touching, so the subtraction gives back the full sphere's distance. The
                // lower bound keeps the radius positive for tiny particles.
                const float f = 0.151f * group.radius[column];
                physx::PxSphereGeometry sphere;
                sphere.radius = std::max(group.radius[column] - f, 1e-6f);
                physx::PxTransform pose;
                pose.p = start;
                float best = FLT_MAX;
                for (const PlacedShape& box : s_ParticleBoxes)
                {
                    physx::PxSweepHit hit;
                    if (physx::PxGeometryQuery::sweep(direction, length + f, sphere, pose, box.geometry, box.pose,
                                                      hit, flags) &&
                        hit.distance - f < best)
                        best = hit.distance - f;
                }
                // FLT_MAX still standing means no box was hit, so each particle counts at most
                // once however many boxes it meets.
                found += best < FLT_MAX ? 1 : 0;
            }
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = float(found);
}
BENCHMARK(BM_EveryParticleEveryBoxLoop);
// A 100 x 50 cell height grid, two triangles a cell, placed far from the other colliders.
const int kGridColumns = 100, kGridRows = 50;
// The sine and cosine product stays within 1, so the surface lies between 499 and 501, well above
// the collider grid, whose centres reach only 36.
const float kGridHeight = 500.0f;
MeshCollider* s_MeshCollider = nullptr;
// True only when this program started the physics module itself; main then has to clean it up as
// well.
bool s_OwnsPhysicsModule = false;
Mesh* s_GridMesh = nullptr;
std::vector<Vector3f> s_GridPoints;
// Sixteen bits are enough: 101 x 51 points make 5,151 vertices, and 5,000 cells of two triangles
// make 30,000 indices. A grid of more than 65,536 points would wrap in the casts below.
std::vector<uint16_t> s_GridIndices;

// The rays start above the surface and point down, because the triangle test accepts front faces
// only. The last one falls as fast as it moves along z, so from 30 above it meets the surface near
// z = 20.
const PhysicsRay kMeshRays[] = {
    {Vector3f(12.3f, kGridHeight + 20, 7.1f), Vector3f(0, -1, 0)},
    {Vector3f(77.7f, kGridHeight + 20, 41.9f), Vector3f(0, -1, 0)},
    {Vector3f(-10, kGridHeight + 10, 25.5f), Vector3f(0.70710677f, -0.70710677f, 0)},
    {Vector3f(50.2f, kGridHeight + 30, -10), Vector3f(0, -0.70710677f, 0.70710677f)},
};

void BM_MeshColliderRaycast(benchmark::State& state)
{
    RaycastHit hit;
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s_MeshCollider->Raycast(kMeshRays[next++ % 4], hit, 1000.0f));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_MeshColliderRaycast);

// The front-face ray-triangle test the kit's mesh queries use.
float RayTriangleDistance(const Vector3f& o, const Vector3f& d, const Vector3f& a, const Vector3f& b,
                          const Vector3f& c, float reach)
{
    const Vector3f e1 = b - a, e2 = c - a;
    const Vector3f p = Cross(d, e2);
    const float det = Dot(e1, p);
    // A zero determinant means the ray runs parallel to the triangle, a negative one that it meets
    // the back. Rejecting both also keeps the division below away from zero.
    if (det <= 0.0f)
        return -1.0f;
    const float inv = 1.0f / det;
    const Vector3f t = o - a;
    const float u = Dot(t, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return -1.0f;
    const Vector3f q = Cross(t, e1);
    const float v = Dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return -1.0f;
    const float distance = Dot(e2, q) * inv;
    // A miss is -1, so callers test for zero or more. Take a = (0,0,0), b = (0,0,1), c = (1,0,1)
    // and a ray straight down from (0.25, 5, 0.5): the determinant is 1, u and v are both 0.25,
    // and the distance is 5.
    return distance >= 0.0f && distance <= reach ? distance : -1.0f;
}

void BM_EveryTriangleLoop(benchmark::State& state)
{
    size_t next = 0;
    for (auto _ : state)
    {
        const PhysicsRay& ray = kMeshRays[next++ % 4];
        float best = 1000.0f;
        int bestTriangle = -1;
        for (size_t i = 0; i + 2 < s_GridIndices.size(); i += 3)
        {
            // Passing the best distance as the reach drops farther triangles. The reach is
            // inclusive, so of two triangles at the same distance, such as neighbours sharing the
            // edge that was hit, the later one wins.
            const float distance = RayTriangleDistance(
                ray.origin, ray.direction, s_GridPoints[s_GridIndices[i]], s_GridPoints[s_GridIndices[i + 1]],
                s_GridPoints[s_GridIndices[i + 2]], best);
            if (distance >= 0.0f)
            {
                best = distance;
                bestTriangle = int(i / 3);
            }
        }
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(bestTriangle);
    }
}
BENCHMARK(BM_EveryTriangleLoop);

void MakeGridMeshCollider()
{
    // Shared cooks reach physics through the module, as at engine start.
    s_OwnsPhysicsModule = GetIPhysics() == nullptr;
    if (s_OwnsPhysicsModule)
        InitializePhysicsModule();
    for (int r = 0; r <= kGridRows; ++r)
        for (int c = 0; c <= kGridColumns; ++c)
            s_GridPoints.push_back(Vector3f(float(c), kGridHeight + std::sin(float(c) * 0.3f) * std::cos(float(r) * 0.2f),
                                            float(r)));
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c)
        {
            // Points were added row by row, 101 to a row. For r = 1 and c = 2 the corners are 103
            // and 104, and 204 and 205 in the next row.
            const uint16_t v00 = uint16_t(r * (kGridColumns + 1) + c), v01 = uint16_t(v00 + 1),
                           v10 = uint16_t(v00 + kGridColumns + 1), v11 = uint16_t(v10 + 1);
            // The winding makes the upper side the front. Reversing it would make the downward
            // rays miss in the triangle loop.
            s_GridIndices.insert(s_GridIndices.end(), {v00, v10, v11, v00, v11, v01});
        }
    s_GridMesh = Mesh::CreateFromCode();
    s_GridMesh->SetPositions(s_GridPoints.data(), uint32_t(s_GridPoints.size()));
    s_GridMesh->SetIndices(s_GridIndices.data(), uint32_t(s_GridIndices.size()), 0, kPrimitiveTriangles, true);
    GameObject* object = NewGameObjectWithComponents("Grid", "Transform", "MeshCollider", nullptr);
    s_MeshCollider = object->QueryComponent<MeshCollider>();
    s_MeshCollider->SetSharedMesh(s_GridMesh->GetInstanceID());
    s_Objects.push_back(object);
}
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
        // The digits of i give the cell: 237 lands at x = 28, y = 12, z = 8.
        static_cast<Transform*>(object->GetTransformComponent())
            ->SetPosition(Vector3f(float(i % 10) * 4.0f, float(i / 10 % 10) * 4.0f, float(i / 100) * 4.0f));
        Collider* collider = object->QueryComponent<Collider>();
        // A collider that has no shape yet is put through PostLoad. One that still has none is
        // left out of the loop's list.
        if (!collider->HasShape())
            collider->PostLoad(kPostLoadDefault);
        if (const physx::PxShape* shape = collider->GetShape())
            s_Shapes.push_back({shape->getGeometry(), physx::PxShapeGlobalPose(*shape)});
        s_Objects.push_back(object);
    }

    // 50 boxes in a 10 x 5 wall away from the grid, and 1,024 particles falling half a unit among them.
    for (int i = 0; i < 50; ++i)
    {
        GameObject* object = NewGameObjectWithComponents("Box", "Transform", "BoxCollider", nullptr);
        static_cast<Transform*>(object->GetTransformComponent())
            ->SetPosition(Vector3f(float(i % 10) * 4.0f, float(i / 10) * 4.0f, -100.0f));
        Collider* collider = object->QueryComponent<Collider>();
        if (!collider->HasShape())
            collider->PostLoad(kPostLoadDefault);
        if (const physx::PxShape* shape = collider->GetShape())
            s_ParticleBoxes.push_back({shape->getGeometry(), physx::PxShapeGlobalPose(*shape)});
        s_Objects.push_back(object);
    }
    for (int group = 0; group < kParticleCount / 4; ++group)
    {
        ParticleSweepGroup pack{};
        for (int column = 0; column < 4; ++column)
        {
            const int index = group * 4 + column;
            // Columns run from x = -1 to 37.75 and rows from y = -1 to 17.6, so the particles
            // cover the wall of box centres, which spans 0 to 36 by 0 to 16. Some fall onto boxes
            // and others pass through the gaps.
            const float x = float(index % 32) * 1.25f - 1.0f;
            const float y = float(index / 32 % 32) * 0.6f - 1.0f;
            pack.index[column] = index;
            pack.startX[column] = pack.endX[column] = x;
            pack.startY[column] = y + 0.25f;
            pack.endY[column] = y - 0.25f;
            pack.startZ[column] = pack.endZ[column] = -100.0f + float(index % 3) * 0.2f;
            pack.radius[column] = 0.1f;
        }
        s_Particles.push_back(pack);
    }

    MakeGridMeshCollider();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_SceneRaycastClosest", "BM_EveryShapeLoop"},
                          {"BM_SweepParticleBatch", "BM_EveryParticleEveryBoxLoop"},
                          {"BM_MeshColliderRaycast", "BM_EveryTriangleLoop"}});
    // The grid object is in this list too, so its collider is gone before the mesh it refers to is
    // destroyed below.
    for (GameObject* object : s_Objects)
        DestroyObjectImmediateChecked(object, true);
    DestroyObjectImmediateChecked(s_GridMesh, true);
    if (s_OwnsPhysicsModule)
        CleanupPhysicsModule();
    // Gives the storage back here instead of leaving it to the destructor of the static, which
    // runs after main returns.
    s_Particles.clear_dealloc();
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
