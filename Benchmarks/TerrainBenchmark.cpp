// Tree rendering for one camera over 10,000 mesh trees, 500 of them near: the spatial split culled far to
// near, with the near trees' shader values written, against a plain loop over every instance doing the
// same distance and frustum tests and writing the same values for the near ones. Far leaves are skipped
// or handed on whole by the split; the loop visits every tree.
// Patch culling for one camera over a 1025 x 1025 terrain (4,096 finest patches): CullTerrains, whose cut,
// neighbour restriction, edge masks and one renderer per drawn patch are real extra work, against a plain
// walk of the same nodes by distance and error writing one record per drawn patch; the renderers alone
// are the floor under the first.
#include "BenchmarkEngineStart.h"
#include "BenchmarkRatios.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/IntermediateRendererList.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Manager/TerrainManager.h"
#include "Runtime/Terrain/Patches/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/Patches/TerrainPatchTree.h"
#include "Runtime/Terrain/Terrain/Terrain.h"
#include "Runtime/Terrain/Trees/NearTreeValues.h"
#include "Runtime/Terrain/Trees/TreeCullNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// The tree camera stands at the middle of this 2,000 x 2,000 area, so trees can be placed up to
// 990 away in every direction and still lie on the terrain.
const Vector3f kTerrainSize(2000, 100, 2000);
const Vector3f kCamera(1000, 2, 1000);
const float kTreeDistance = 2000;
const TreeDrawLimits kLimits = ComputeTreeDrawLimits(kTreeDistance, 40, 10);

// State shared by both tree benchmarks, built once before they run. Instances, sheets and the
// indexes in nearList go together: sheet i takes the shader values of instance i. The two lists
// and farLeaves are results of one cull and are reset for each iteration. The root is a raw
// pointer that main deletes before the scene itself.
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
    // A fixed seed gives the same trees on each run, so figures from separate runs are for the
    // same scene.
    random.Seed(146);
    const auto place = [&](float radiusMin, float radiusMax)
    {
        const float angle = random.NextFloat01() * 6.2831853f;
        // The square root evens out the density over the area, as a ring's area grows with its
        // radius. A random value of 0.25 already lands halfway between the two radii, leaving
        // three quarters of the trees in the outer half.
        const float r = radiusMin + (radiusMax - radiusMin) * std::sqrt(random.NextFloat01());
        TreeInstance tree;
        // Positions are stored as fractions of the terrain size: a tree 500 to the east of the
        // camera gets x = (1000 + 500) / 2000 = 0.75. TreeWorldPosition is given the same size to
        // turn them back.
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
    // View space looks down its negative z axis, so z is negated and the camera's own z added
    // back. A point at world z 1100 becomes -1100 + 1000 = -100, which is 100 in front of the
    // camera.
    view.Get(2, 2) = -1;
    view.Get(0, 3) = -kCamera.x;
    view.Get(1, 3) = -kCamera.y;
    view.Get(2, 3) = kCamera.z;
    Matrix4x4f clip = projection;
    // Gives projection times view, so the planes taken from it are in world space, like the tree
    // boxes tested against them.
    clip *= view;
    FrustumPlanesFromMatrix(clip, scene.planes);
    for (size_t i = 0; i < scene.instances.size(); ++i)
        scene.sheets.push_back(std::make_unique<ShaderPropertySheet>(kMemTerrain));
}

// The work done for one near tree, shared by both benchmarks so that its cost is the same on each
// side. The s passed in is a squared distance, and ComputeTreeFade receives it as such.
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
    // Limits are squared because distances are compared without taking a root; pass.distance2
    // follows the same rule.
    pass.limit2 = kLimits.limit * kLimits.limit;
    pass.distance2 = kTreeDistance * kTreeDistance;
    pass.terrainSize = kTerrainSize;
    pass.nearList = &scene.nearList;
    pass.billboardList = &scene.billboards;
    pass.user = &scene;
    // The callback captures nothing and reaches the scene through the user pointer set above. It
    // only counts, so a far leaf costs the split one call however many trees it holds.
    pass.farLeaf = [](void* user, TreeCullNode&, int32_t) { ++static_cast<Scene*>(user)->farLeaves; };
    for (auto _ : state)
    {
        // The lists belong to the scene and outlive the iteration; without clearing, each pass
        // would add to the results of the one before.
        scene.nearList.clear();
        scene.billboards.clear();
        scene.farLeaves = 0;
        CullTreeNode(*scene.root, scene.instances, scene.prototypes, pass);
        for (uint32_t index : scene.nearList)
        {
            const float s = scene.instances[index].temporaryDistance;
            // Being listed does not make a tree near: its squared distance has to pass the limit
            // before any shader values are written.
            if (s < pass.limit2)
                WriteNear(scene, index, s);
        }
        benchmark::DoNotOptimize(scene.nearList.data());
    }
    // Read after the loop, so the counters describe the last iteration; camera and trees do not
    // change between iterations.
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
            // Height is left out, so this is the squared distance over the ground. A tree 30 east
            // and 40 north gives 900 + 1600 = 2500, for a distance of 50.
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
            // No branch depends on the result, so this keeps the frustum test from being optimised
            // away and its cost in the figure.
            benchmark::DoNotOptimize(visible);
        }
    }
    state.counters["near"] = double(nearCount);
}
BENCHMARK(BM_TreePlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

// 6 levels: 64 x 64 finest patches of 16 samples, 2 m apart, rolling hills up to 100 m.
const int32_t kPatchLevels = 6;
// The map spans 1,024 steps of 2 m, or 2,048 m, which puts this camera halfway across in x and
// about a third of the way along z. CullTerrainsAt and the plain walk are both given this point,
// so they choose patches for the same view.
const Vector3f kPatchCamera(1024, 40, 700);
const float kNearClip = 0.3f, kFieldOfView = 60, kPixelHeight = 768;

struct PatchScene
{
    TerrainData* data = nullptr;
    GameObject* ground = nullptr;
    Camera* camera = nullptr;
    Terrain* terrain = nullptr;
};
PatchScene* s_Patches = nullptr;

void BuildPatchScene()
{
    PatchScene& scene = *(s_Patches = new PatchScene());
    scene.data = static_cast<TerrainData*>(
        Object::CreateObjectOfType(TerrainData::GetClassTypeRecord(), 0, kMemBaseObject));
    Heightmap& map = scene.data->GetHeightmap();
    map.Reset(kPatchLevels, Vector3f(2, 100, 2));
    for (int32_t z = 0; z < map.GetHeight(); ++z)
        for (int32_t x = 0; x < map.GetWidth(); ++x)
        {
            // The waves add at most 0.37 to either side of 0.5, so h stays between 0.13 and 0.87
            // and the raw value between about 4,260 and 28,506, within int16_t. Larger amplitudes
            // have to keep h under 1. The product x * z peaks at 1,048,576, which int32_t and
            // float both hold exactly.
            const float h = 0.5f + 0.25f * std::sin(float(x) * 0.013f) * std::cos(float(z) * 0.021f) +
                            0.1f * std::sin(float(x + 2 * z) * 0.07f) + 0.02f * std::sin(float(x * z) * 0.001f);
            map.SetRawHeight(x, z, int16_t(h * 32766));
        }
    // Runs once over the whole map after the last height is written, because the patch bounds and
    // errors read later must belong to the finished heights.
    map.RecomputeLODData(0, 0, map.GetWidth(), map.GetHeight(), false);

    scene.ground = NewGameObjectWithComponents("Ground", "Transform", "Terrain", nullptr);
    scene.terrain = scene.ground->QueryComponent<Terrain>();
    scene.terrain->SetTerrainData(scene.data);
    scene.camera =
        static_cast<Camera*>(Object::CreateObjectOfType(Camera::GetClassTypeRecord(), 0, kMemBaseObject));
}

// The order matters: the renderers are ended while the camera that holds their list still exists,
// and the ground with its Terrain goes before the TerrainData it was given. The benchmarks use
// s_Patches, so this has to wait until they have all run.
void DestroyPatchScene()
{
    ClearIntermediateRendererList(s_Patches->camera->GetIntermediateRenderers());
    DestroyGameObjectHierarchy(*s_Patches->ground);
    Object::DestroyAndFree(s_Patches->camera);
    Object::DestroyAndFree(s_Patches->data);
    delete s_Patches;
}

void BM_CullTerrains(benchmark::State& state)
{
    PatchScene& scene = *s_Patches;
    TerrainManager& manager = *GetTerrainManager();
    IntermediateRendererList& renderers = scene.camera->GetIntermediateRenderers();
    size_t drawn = 0;
    for (auto _ : state)
    {
        // The camera empties its list every frame; the patch renderers end there.
        ClearIntermediateRendererList(renderers);
        manager.CullTerrainsAt(*scene.camera, ~0u, ~0ull, kPatchCamera, kNearClip, kFieldOfView, kPixelHeight);
        // Counted before the next iteration empties the list. The last iteration's renderers stay
        // in it until another benchmark or DestroyPatchScene clears them.
        drawn = renderers.nodes.size();
        benchmark::DoNotOptimize(renderers.nodes.data());
    }
    state.counters["renderers"] = double(drawn);
}
BENCHMARK(BM_CullTerrains)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

// The floor under that figure: the renderers alone, one per patch of the same cut, made and ended.
void BM_PatchRenderersFloor(benchmark::State& state)
{
    PatchScene& scene = *s_Patches;
    TerrainManager& manager = *GetTerrainManager();
    // Collects the patches of one cull through the visitor, before timing starts. There is one
    // terrain and one camera, so a single tree pointer serves all the nodes, and the timed loop
    // can make renderers without choosing patches again.
    struct Drawn
    {
        dynamic_array<TerrainPatchNode*> nodes{kMemTerrain};
        TerrainPatchTree* tree = nullptr;
    } drawn;
    IntermediateRendererList& renderers = scene.camera->GetIntermediateRenderers();
    ClearIntermediateRendererList(renderers);
    manager.SetPatchVisitor(
        [](void* context, Terrain& terrain, Camera& camera, TerrainPatchNode& node)
        {
            Drawn& d = *static_cast<Drawn*>(context);
            d.nodes.push_back(&node);
            d.tree = terrain.GetCameraRenderers(&camera, false)->patchTree;
        },
        &drawn);
    manager.CullTerrainsAt(*scene.camera, ~0u, ~0ull, kPatchCamera, kNearClip, kFieldOfView, kPixelHeight);
    // The visitor's context is the address of a local, so it has to be taken out before this
    // function returns; a later cull would otherwise write through a dead pointer.
    manager.SetPatchVisitor(nullptr, nullptr);
    TerrainPatchRendererSettings settings;
    settings.camera = scene.camera;
    for (auto _ : state)
    {
        // Ends the renderers of the previous iteration, so making and ending are both timed and
        // the list does not grow from one iteration to the next.
        ClearIntermediateRendererList(renderers);
        for (TerrainPatchNode* node : drawn.nodes)
            QuadTreeNodeRenderer::Create(*drawn.tree, *node, nullptr, settings);
        benchmark::DoNotOptimize(renderers.nodes.data());
    }
    state.counters["renderers"] = double(renderers.nodes.size());
}
BENCHMARK(BM_PatchRenderersFloor)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

// What the loop writes per drawn patch: the renderer's box, material, layer, lighting and place.
struct PatchRecord
{
    AABB localBounds;
    int32_t material;
    int32_t layer;
    uint16_t lightmapIndex;
    uint8_t nearPatch;
    int32_t x, y, level;
};

struct PlainPatch
{
    AABB bounds;
    float error;
};

// Squared distance from a point to the nearest part of a box, and zero inside it. On each axis
// only the part beyond the extent counts: 8 from the centre with an extent of 5 leaves 3 and adds
// 9, while 3 from the centre gives -2, clamped to 0.
float PlainSqrDistance(const Vector3f& p, const AABB& box)
{
    const Vector3f d = p - box.m_Center;
    const float ox = std::max(std::fabs(d.x) - box.m_Extent.x, 0.0f);
    const float oy = std::max(std::fabs(d.y) - box.m_Extent.y, 0.0f);
    const float oz = std::max(std::fabs(d.z) - box.m_Extent.z, 0.0f);
    return ox * ox + oy * oy + oz * oz;
}

void BM_PatchPlainLoop(benchmark::State& state)
{
    const Heightmap& map = s_Patches->data->GetHeightmap();
    const Terrain& terrain = *s_Patches->terrain;
    dynamic_array<PlainPatch> patches(kMemTerrain);
    // Start of each level in the flat patch array, which is filled level by level and row by row.
    // With 64 x 64 patches at level 0 and 32 x 32 at level 1, level 1 starts at 4096 and level 2
    // at 5120. The lookup in the walk relies on this same order.
    int32_t offsets[kPatchLevels + 1];
    for (int32_t level = 0; level <= kPatchLevels; ++level)
    {
        offsets[level] = int32_t(patches.size());
        const int32_t side = map.GetPatchesPerSide(level);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                patches.push_back(PlainPatch{map.GetPatchBounds(x, y, level), map.GetPatchError(x, y, level)});
    }
    dynamic_array<PatchRecord> records(kMemTerrain);
    // The finest possible cut draws every level 0 patch: 1 << 12 is 4,096 records, so the timed
    // loop never needs more room than this.
    records.reserve(size_t(1) << (2 * kPatchLevels));
    const float factor = TerrainPatchTree::ComputeLODFactor(kNearClip, kFieldOfView, kPixelHeight,
                                                            terrain.GetHeightmapPixelError());
    const float nearSqr = terrain.GetSplatMapDistance() * terrain.GetSplatMapDistance();
    struct Pending
    {
        int32_t x, y, level;
    };
    // Each split pops one entry and pushes four, a net gain of three. Six levels of splitting
    // therefore need at most 1 + 6 * 3 = 19 places of the 28.
    Pending stack[4 * kPatchLevels + 4];
    for (auto _ : state)
    {
        records.clear();
        int32_t top = 0;
        stack[top++] = Pending{0, 0, kPatchLevels};
        while (top > 0)
        {
            const Pending at = stack[--top];
            const int32_t side = map.GetPatchesPerSide(at.level);
            const PlainPatch& patch = patches[size_t(offsets[at.level] + at.y * side + at.x)];
            const float distanceSqr = PlainSqrDistance(kPatchCamera, patch.bounds);
            const float projected = factor * patch.error;
            // A patch is drawn once it is farther away than its error scaled by factor; both sides
            // are squared to avoid a root. With a scaled error of 50, a patch at 60 is drawn (3600
            // > 2500) and one at 40 is split. A camera inside the box has distance 0 and always
            // splits, until level 0, which has no children and is always drawn.
            if (distanceSqr > projected * projected || at.level == 0)
            {
                records.push_back(PatchRecord{patch.bounds, 0, 0, 0xFFFF, uint8_t(distanceSqr < nearSqr ? 1 : 0),
                                              at.x, at.y, at.level});
                continue;
            }
            // The low bit of child selects the x half and the high bit the y half, so child 3 of
            // patch (2, 5) is (5, 11) one level finer. Pushing from 3 down to 0 makes child 0 the
            // first one popped.
            for (int32_t child = 3; child >= 0; --child)
                stack[top++] = Pending{at.x * 2 + (child & 1), at.y * 2 + (child >> 1), at.level - 1};
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["records"] = double(records.size());
}
BENCHMARK(BM_PatchPlainLoop)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
} // namespace

int main(int argc, char** argv)
{
    // The runtime and the terrain module have to be up before the scenes create engine objects,
    // and both scenes have to exist before the benchmarks run, because those read them through the
    // static pointers.
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    StartBenchmarkMessages(registry);
    registry.CallClassPostInitializers();
    InitializeTerrainModule();
    KeepOnCurrentProcessor();
    BuildScene();
    BuildPatchScene();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Repetitions(5) and UseRealTime() append "/repeats:5/real_time" to the registered names,
    // while Unit() appends nothing. Changing either call at a registration means changing these
    // strings too.
    reporter.PrintRatios({{"BM_TreeSplit/repeats:5/real_time", "BM_TreePlainLoop/repeats:5/real_time"},
                          {"BM_CullTerrains/repeats:5/real_time", "BM_PatchPlainLoop/repeats:5/real_time"},
                          {"BM_PatchRenderersFloor/repeats:5/real_time", "BM_PatchPlainLoop/repeats:5/real_time"}});
    benchmark::Shutdown();
    DestroyPatchScene();
    CleanupTerrainModule();
    // Scene has no destructor of its own to free the tree, so the root is deleted first, while
    // s_Scene can still be read.
    PLIMO_DELETE(s_Scene->root, kMemTerrain);
    delete s_Scene;
    return 0;
}
