// Tree rendering for one camera over 10,000 mesh trees, 500 of them near: the spatial split culled far to
// near, with the near trees' shader values written, against a plain loop over every instance doing the
// same distance and frustum tests and writing the same values for the near ones. Far leaves are skipped
// or handed on whole by the split; the loop visits every tree.
#include "BenchmarkEngineStart.h"
#include "BenchmarkRatios.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Trees/NearTreeValues.h"
#include "Runtime/Terrain/Trees/TreeCullNode.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
const Vector3f kTerrainSize(2000, 100, 2000);
const Vector3f kCamera(1000, 2, 1000);
const float kTreeDistance = 2000;
const TreeDrawLimits kLimits = ComputeTreeDrawLimits(kTreeDistance, 40, 10);

struct Scene
{
    dynamic_array<TreeInstance> instances{kMemTerrain};
    dynamic_array<PreparedTreePrototype> prototypes{kMemTerrain};
    TreeCullNode* root = nullptr;
    Vector4f planes[6];
    std::vector<std::unique_ptr<ShaderPropertySheet>> sheets;
    dynamic_array<uint32_t> nearList{kMemTerrain};
    dynamic_array<uint32_t> billboards{kMemTerrain};
    size_t farLeaves = 0;
};
Scene* s_Scene = nullptr;

void BuildScene()
{
    Scene& scene = *(s_Scene = new Scene());
    PreparedTreePrototype prototype;
    prototype.kind = PreparedTreePrototype::kMeshTree;
    prototype.boundsCenter = Vector3f(0, 2, 0);
    prototype.boundsExtents = Vector3f(1, 2, 1);
    prototype.height = 4;
    prototype.top = 4;
    prototype.billboardWidth = 1.9f;
    prototype.bendFactor = 1;
    scene.prototypes.push_back(prototype);

    XorShiftRandom random;
    random.Seed(146);
    const auto place = [&](float radiusMin, float radiusMax)
    {
        const float angle = random.NextFloat01() * 6.2831853f;
        const float r = radiusMin + (radiusMax - radiusMin) * std::sqrt(random.NextFloat01());
        TreeInstance tree;
        tree.position = Vector3f((kCamera.x + r * std::cos(angle)) / kTerrainSize.x, 0,
                                 (kCamera.z + r * std::sin(angle)) / kTerrainSize.z);
        tree.widthScale = tree.heightScale = 1;
        tree.color = tree.lightmapColor = ColorRGBA8(255, 255, 255, 255);
        scene.instances.push_back(tree);
    };
    // 500 inside the cross-fade limit, the rest spread out beyond it.
    for (int i = 0; i < 500; ++i)
        place(1, kLimits.limit - 1);
    for (int i = 500; i < 10000; ++i)
        place(kLimits.limit + 20, 990);
    scene.root =
        BuildTreeCullTree(nullptr, scene.instances, scene.prototypes, kTerrainSize, Vector3f(0, 0, 0), 500);

    // Looking north from the middle of the terrain.
    Matrix4x4f projection;
    projection.SetPerspective(60, 1.5f, 0.3f, 3000);
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(2, 2) = -1;
    view.Get(0, 3) = -kCamera.x;
    view.Get(1, 3) = -kCamera.y;
    view.Get(2, 3) = kCamera.z;
    Matrix4x4f clip = projection;
    clip *= view;
    FrustumPlanesFromMatrix(clip, scene.planes);
    for (size_t i = 0; i < scene.instances.size(); ++i)
        scene.sheets.push_back(std::make_unique<ShaderPropertySheet>(kMemTerrain));
}

void WriteNear(Scene& scene, uint32_t index, float s)
{
    const TreeInstance& tree = scene.instances[index];
    NearTreeInput input;
    input.instance = &tree;
    input.prototype = &scene.prototypes[tree.index];
    input.worldPosition = TreeWorldPosition(tree, kTerrainSize, Vector3f(0, 0, 0));
    input.fade = ComputeTreeFade(kLimits, s);
    NearTreeValues values;
    ComputeNearTreeValues(input, values);
    WriteNearTreeProperties(*scene.sheets[index], values, false);
}

void BM_TreeSplit(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    TreeCullPass pass;
    pass.planes = scene.planes;
    pass.camera = kCamera;
    pass.limit2 = kLimits.limit * kLimits.limit;
    pass.distance2 = kTreeDistance * kTreeDistance;
    pass.terrainSize = kTerrainSize;
    pass.nearList = &scene.nearList;
    pass.billboardList = &scene.billboards;
    pass.user = &scene;
    pass.farLeaf = [](void* user, TreeCullNode&, int32_t) { ++static_cast<Scene*>(user)->farLeaves; };
    for (auto _ : state)
    {
        scene.nearList.clear();
        scene.billboards.clear();
        scene.farLeaves = 0;
        CullTreeNode(*scene.root, scene.instances, scene.prototypes, pass);
        for (uint32_t index : scene.nearList)
        {
            const float s = scene.instances[index].temporaryDistance;
            if (s < pass.limit2)
                WriteNear(scene, index, s);
        }
        benchmark::DoNotOptimize(scene.nearList.data());
    }
    state.counters["listed"] = double(scene.nearList.size());
    state.counters["farLeaves"] = double(scene.farLeaves);
}
BENCHMARK(BM_TreeSplit)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

void BM_TreePlainLoop(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    const float limit2 = kLimits.limit * kLimits.limit;
    const float distance2 = kTreeDistance * kTreeDistance;
    size_t nearCount = 0;
    for (auto _ : state)
    {
        nearCount = 0;
        for (uint32_t i = 0; i < scene.instances.size(); ++i)
        {
            TreeInstance& tree = scene.instances[i];
            const Vector3f p = TreeWorldPosition(tree, kTerrainSize, Vector3f(0, 0, 0));
            const float dx = p.x - kCamera.x, dz = p.z - kCamera.z;
            const float s = dx * dx + dz * dz;
            tree.temporaryDistance = s;
            if (s >= distance2)
                continue;
            const bool visible =
                IntersectAABBFrustumFull(TreeWorldBox(tree, scene.prototypes[tree.index], p), scene.planes);
            if (s < limit2)
            {
                WriteNear(scene, i, s);
                ++nearCount;
            }
            benchmark::DoNotOptimize(visible);
        }
    }
    state.counters["near"] = double(nearCount);
}
BENCHMARK(BM_TreePlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    KeepOnCurrentProcessor();
    BuildScene();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_TreeSplit/repeats:5/real_time", "BM_TreePlainLoop/repeats:5/real_time"}});
    benchmark::Shutdown();
    PLIMO_DELETE(s_Scene->root, kMemTerrain);
    delete s_Scene;
    return 0;
}
