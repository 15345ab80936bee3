/*
 * Checks which build sources NavMeshBuilder::CollectSources returns for colliders, render meshes
 * and terrains, and with which shape, size, transform and area. CollectionScene registers
 * ScriptedPhysics as the physics module and makes GameObjects whose Transforms stand for
 * colliders; ScriptedRenderers and ScriptedTerrains supply candidates through the geometry hooks.
 * These fakes report what they were given without filtering it, so whatever is missing from a
 * result was dropped by CollectSources. The module and the hooks are state the tests share, so the
 * fixtures install themselves on construction, before anything is collected, and take themselves
 * out on destruction.
 */
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Navigation/Building/NavMeshBuilder.h"
#include "Runtime/Navigation/Building/NavMeshSourceGeometry.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

// Build sources gathered from colliders the physics module reports, with markups and filters.

namespace
{
// Stands in for the physics module: each object's Transform plays its collider.
class ScriptedPhysics : public IPhysics
{
public:
    std::vector<Object*> overlapping;
    std::map<Object*, ColliderShapeInfo> shapes;
    Vector3f queriedCenter{-1, -1, -1}, queriedExtents{-1, -1, -1};
    uint32_t queriedMask = 0;
    Object* hierarchyRoot = nullptr;

    // Records the box and the mask without applying them. A collider on a masked-out layer still
    // reaches the collector, so its absence from the sources shows that the caller filtered it.
    void OverlapBoxCollect(const Vector3f& center, const Quaternionf&, const Vector3f& halfExtents,
                           uint32_t layerMask, int32_t, IUserCollect& collector) override
    {
        queriedCenter = center;
        queriedExtents = halfExtents;
        queriedMask = layerMask;
        for (Object* collider : overlapping)
            collector.Collect(collider);
    }
    bool GetColliderShapeInfo(Object* collider, ColliderShapeInfo& info) override
    {
        const auto found = shapes.find(collider);
        // A collider without an entry has an unknown shape: info stays as it was and
        // CollectSources makes no source of it.
        if (found == shapes.end())
            return false;
        info = found->second;
        return true;
    }
    // Reports the same list as the box query, whether or not the colliders lie under gameObject.
    // Tests with a root learn from it which object was asked about, not how a hierarchy is walked.
    void CollectCollidersInHierarchy(Object& gameObject, bool, bool,
                                     dynamic_array<Object*>& colliders) override
    {
        hierarchyRoot = &gameObject;
        for (Object* collider : overlapping)
            colliders.push_back(collider);
    }
};

struct CollectionScene
{
    ScriptedPhysics physics;
    std::vector<GameObject*> objects;

    CollectionScene() { SetIPhysics(&physics); }
    ~CollectionScene()
    {
        // Unregistered first, so that no pointer to the dying fake stays behind;
        // CollidersNeedThePhysicsModule expects to find no module.
        SetIPhysics(nullptr);
        // Newest first: Box needs an existing parent, so a child stands later in the list and is
        // destroyed before its parent. The index is compared before it is decremented, which ends
        // the loop after 0.
        for (size_t i = objects.size(); i-- > 0;)
            DestroyObjectImmediateChecked(objects[i], true);
    }

    // An object under parent (or at the top) whose Transform is a box collider of the given size.
    Transform& Box(Transform* parent, const Vector3f& size = Vector3f(1, 1, 1), uint32_t layer = 0)
    {
        GameObject* object = NewGameObjectWithComponents("Collider", "Transform", nullptr);
        objects.push_back(object);
        object->SetLayer(layer);
        Transform& t = *object->QueryComponent<Transform>();
        if (parent != nullptr)
            t.SetParent(parent);
        ColliderShapeInfo info;
        info.collider = &t;
        // Kind 1 comes out as a box source; tests change it to 0 for a mesh, 2 for a sphere and 3
        // for a capsule.
        info.kind = 1;
        // The count of objects so far gives each box its own x: the first gets 1, the second 2.
        // This position lives in the shape info alone; the Transform is not moved.
        info.position = Vector3f(float(objects.size()), 0, 0);
        info.size = size;
        physics.shapes[&t] = info;
        physics.overlapping.push_back(&t);
        return t;
    }

    // Gathers colliders with 7 as the default area. The box around (5, 6, 7) is passed in even
    // when useBounds is false, so a test can see that it was not used.
    std::vector<NavMeshBuildSource> Collect(const std::vector<NavMeshBuildMarkup>& markups = {},
                                            int32_t mask = -1, Transform* root = nullptr,
                                            bool useBounds = false)
    {
        dynamic_array<NavMeshBuildSource> out(kMemTempAlloc);
        out.push_back(NavMeshBuildSource{}); // cleared first
        EXPECT_TRUE(NavMeshBuilder::CollectSources(mask, AABB(Vector3f(5, 6, 7), Vector3f(1, 2, 3)), root,
                                                   useBounds, kCollectPhysicsColliders, 7, markups.data(),
                                                   markups.size(), out));
        return std::vector<NavMeshBuildSource>(out.begin(), out.end());
    }
};

// Hides root and what lies below it. The third field switches this on; the first, which switches
// on the area in AreaOf, stays 0.
NavMeshBuildMarkup Ignore(const Transform& root)
{
    return NavMeshBuildMarkup{0, 0, 1, root.GetInstanceID()};
}

// Gives an area to root and to the descendants that no nearer markup covers.
NavMeshBuildMarkup AreaOf(const Transform& root, int32_t area)
{
    return NavMeshBuildMarkup{1, area, 0, root.GetInstanceID()};
}
} // namespace

TEST(NavMeshSourceCollectionTest, MarkupsHideOrColourWholeSubHierarchies)
{
    CollectionScene scene;
    Transform& hidden = scene.Box(nullptr);
    Transform& underHidden = scene.Box(&hidden);
    Transform& outer = scene.Box(nullptr);
    Transform& inner = scene.Box(&outer);
    // Carries no markup of its own, so its area shows which ancestor counts: inner is met first on
    // the way up and gives 5, before outer's 3.
    Transform& deepest = scene.Box(&inner);
    Transform& plain = scene.Box(nullptr);

    // An area on a child of an ignored parent does not bring it back; the nearest marked ancestor's area
    // wins; the last markup of a root wins; unmarked objects take the default area.
    const std::vector<NavMeshBuildSource> sources = scene.Collect(
        {Ignore(hidden), AreaOf(underHidden, 4), AreaOf(outer, 2), AreaOf(outer, 3), AreaOf(inner, 5)});
    std::map<int32_t, int32_t> areaOf;
    for (const NavMeshBuildSource& s : sources)
        areaOf[s.componentID] = s.area;
    EXPECT_EQ((std::map<int32_t, int32_t>{{outer.GetInstanceID(), 3},
                                          {inner.GetInstanceID(), 5},
                                          {deepest.GetInstanceID(), 5},
                                          {plain.GetInstanceID(), 7}}),
              areaOf);

    // Answers cached on the way up change nothing on a second walk.
    EXPECT_EQ(sources.size(), scene.Collect({Ignore(hidden), AreaOf(outer, 3), AreaOf(inner, 5)}).size());
}

// The fake reports six colliders. One is on layer 5 and one has no shape entry, which leaves four
// sources for the first call, in the order the colliders were made.
TEST(NavMeshSourceCollectionTest, ShapesBecomeSourcesAndTheQueryFollowsBoundsAndRoot)
{
    CollectionScene scene;
    Transform& box = scene.Box(nullptr, Vector3f(2, 3, 4));
    Transform& mesh = scene.Box(nullptr);
    Transform& sphere = scene.Box(nullptr);
    Transform& capsule = scene.Box(nullptr);
    scene.Box(nullptr, Vector3f(1, 1, 1), 5); // outside the mask below
    Transform& unknown = scene.Box(nullptr);
    scene.physics.shapes.erase(&unknown);

    // A turn of 0.5 radians about y, as a quaternion holds the half angle. With the axes turned,
    // scale has to be read from an axis's length, not from one matrix element.
    const Quaternionf turn(0, std::sin(0.25f), 0, std::cos(0.25f));
    ColliderShapeInfo& meshInfo = scene.physics.shapes[&mesh];
    meshInfo.kind = 0;
    meshInfo.rotation = turn;
    meshInfo.size = Vector3f(2, 2, 2); // the collider's world scale
    meshInfo.mesh = &mesh;
    scene.physics.shapes[&box].rotation = turn;
    scene.physics.shapes[&sphere].kind = 2;
    scene.physics.shapes[&capsule].kind = 3;

    const std::vector<NavMeshBuildSource> sources = scene.Collect({}, ~(1 << 5));
    ASSERT_EQ(4u, sources.size());
    EXPECT_EQ(kBuildSourceBox, sources[0].shape);
    EXPECT_EQ(kBuildSourceMesh, sources[1].shape);
    EXPECT_EQ(kBuildSourceSphere, sources[2].shape);
    EXPECT_EQ(kBuildSourceCapsule, sources[3].shape);

    // A box's transform carries no scale, its size does; a mesh's transform takes the world scale.
    EXPECT_NEAR(1.0f, Magnitude(sources[0].transform.GetAxisX()), 1e-5f);
    EXPECT_EQ(Vector3f(2, 3, 4), sources[0].size);
    // A box refers to no other object, so its ID is 0; a mesh source takes the ID of the object in
    // the shape info's mesh field.
    EXPECT_EQ(0, sources[0].sourceObjectID);
    // The world scale of 2 sits in the matrix, so a mesh source's size stays zero. Its position
    // has x = 2 because mesh was the second box made.
    EXPECT_NEAR(2.0f, Magnitude(sources[1].transform.GetAxisX()), 1e-5f);
    EXPECT_EQ(Vector3f(2, 0, 0), sources[1].transform.GetPosition());
    EXPECT_EQ(Vector3f(0, 0, 0), sources[1].size);
    EXPECT_EQ(mesh.GetInstanceID(), sources[1].sourceObjectID);

    // Without bounds or root the whole world is asked for; with bounds, just them.
    EXPECT_EQ(Vector3f(0, 0, 0), scene.physics.queriedCenter);
    // The box passed in was left aside: without useBounds the query is centred on the origin with
    // half extents of 1e10.
    EXPECT_EQ(Vector3f(1e10f, 1e10f, 1e10f), scene.physics.queriedExtents);
    EXPECT_EQ(uint32_t(~(1 << 5)), scene.physics.queriedMask);
    scene.Collect({}, -1, nullptr, true);
    EXPECT_EQ(Vector3f(5, 6, 7), scene.physics.queriedCenter);
    EXPECT_EQ(Vector3f(1, 2, 3), scene.physics.queriedExtents);

    // A root gathers its hierarchy's colliders and ignores the bounds.
    scene.physics.queriedExtents = Vector3f(-1, -1, -1);
    // Five and not four, because the mask now lets layer 5 in and the fake reports its whole list
    // for a root. The collider without a shape is still left out.
    EXPECT_EQ(5u, scene.Collect({}, -1, &box, true).size());
    EXPECT_EQ(box.GetGameObjectPtr(), scene.physics.hierarchyRoot);
    // Still the value set above, so no box query ran for the root although useBounds was true.
    EXPECT_EQ(Vector3f(-1, -1, -1), scene.physics.queriedExtents);
}

// With no CollectionScene there is no physics module. Gathering colliders then fails but still
// empties the output, so no old source is left in it; gathering render meshes does without the
// module and succeeds.
TEST(NavMeshSourceCollectionTest, CollidersNeedThePhysicsModule)
{
    dynamic_array<NavMeshBuildSource> out(kMemTempAlloc);
    out.push_back(NavMeshBuildSource{});
    const AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(NavMeshBuilder::CollectSources(-1, bounds, nullptr, false, kCollectPhysicsColliders, 0,
                                                nullptr, 0, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(
        NavMeshBuilder::CollectSources(-1, bounds, nullptr, false, kCollectRenderMeshes, 0, nullptr, 0, out));
}

namespace
{
// Stands in for the renderer system: the candidates it reports, and the root it was asked about.
struct ScriptedRenderers
{
    // Static, so that the hook, a lambda without captures, can reach them. They outlive an
    // instance, which is why the constructor has to clear them for the next test.
    static inline std::vector<NavMeshRendererCandidate> candidates;
    static inline Component* askedRoot = nullptr;

    ScriptedRenderers()
    {
        candidates.clear();
        askedRoot = nullptr;
        NavMeshGeometryHooks hooks;
        hooks.collectMeshRenderers = [](Component* root, dynamic_array<NavMeshRendererCandidate>& out)
        {
            askedRoot = root;
            for (const NavMeshRendererCandidate& c : candidates)
                out.push_back(c);
        };
        SetNavMeshGeometryHooks(hooks);
    }
    ~ScriptedRenderers() { SetNavMeshGeometryHooks(NavMeshGeometryHooks()); }
};
} // namespace

// Row 0 is collected, and each later row differs from it in one way that drops it. Candidates are
// added in row order, so index i names both a case and its candidate.
TEST(NavMeshSourceCollectionTest, RenderMeshesAreFilteredByStateLayerMarkupsAndBounds)
{
    CollectionScene scene;
    ScriptedRenderers renderers;
    struct Case
    {
        const char* name;
        bool enabled;
        int32_t meshID;
        uint32_t layer;
        // Centre of the candidate's bounds, which reach 1 to either side: 30 gives 29 to 31, well
        // outside, while 7 gives 6 to 8, which meets the search box at 6 without entering it.
        float x;
        bool ignored;
        bool collected;
    } cases[] = {
        {"collected", true, 5, 0, 0, false, true},
        {"disabled", false, 5, 0, 0, false, false},
        {"without a mesh", true, 0, 0, 0, false, false},
        {"outside the layer mask", true, 5, 3, 0, false, false},
        {"under an ignored markup", true, 5, 0, 0, true, false},
        {"outside the bounds", true, 5, 0, 30, false, false},
        {"touching the bounds is no overlap", true, 5, 0, 7, false, false},
    };
    std::vector<NavMeshBuildMarkup> markups;
    for (const Case& c : cases)
    {
        Transform& t = scene.Box(nullptr, Vector3f(1, 1, 1), c.layer);
        // The height of 2 is given to the Transform but not to worldBounds, so the position
        // checked below shows which of the two the source was built from.
        t.SetPosition(Vector3f(c.x, 2, 0));
        NavMeshRendererCandidate candidate;
        candidate.renderer = &t;
        candidate.enabled = c.enabled;
        candidate.meshID = c.meshID;
        candidate.worldBounds = AABB(Vector3f(c.x, 0, 0), Vector3f(1, 1, 1));
        ScriptedRenderers::candidates.push_back(candidate);
        if (c.ignored)
            markups.push_back(Ignore(t));
    }

    // Bounds reach x from -6 to 6.
    dynamic_array<NavMeshBuildSource> out(kMemTempAlloc);
    ASSERT_TRUE(NavMeshBuilder::CollectSources(~(1 << 3), AABB(Vector3f(0, 0, 0), Vector3f(6, 6, 6)), nullptr,
                                               true, kCollectRenderMeshes, 4, markups.data(), markups.size(),
                                               out));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const int32_t id = ScriptedRenderers::candidates[i].renderer->GetInstanceID();
        const auto found = std::find_if(out.begin(), out.end(),
                                        [&](const NavMeshBuildSource& s) { return s.componentID == id; });
        ASSERT_EQ(cases[i].collected, found != out.end());
        if (found == out.end())
            continue;
        EXPECT_EQ(kBuildSourceMesh, found->shape);
        EXPECT_EQ(5, found->sourceObjectID);
        EXPECT_EQ(4, found->area);
        EXPECT_EQ(Vector3f(0, 2, 0), found->transform.GetPosition())
            << "the transform's local-to-world matrix";
    }

    // Without bounds, mask or markups every enabled renderer with a mesh comes; a root is handed on.
    Transform& root = *scene.Box(nullptr).GetGameObjectPtr()->QueryComponent<Transform>();
    ASSERT_TRUE(
        NavMeshBuilder::CollectSources(-1, AABB(), &root, false, kCollectRenderMeshes, 0, nullptr, 0, out));
    EXPECT_EQ(&root, ScriptedRenderers::askedRoot);
    // Seven candidates less the disabled one and the one without a mesh. The source from the first
    // call was cleared away.
    EXPECT_EQ(5u, out.size());
}

namespace
{
// Stands in for the terrain module's list of active terrains.
struct ScriptedTerrains
{
    static inline std::vector<NavMeshTerrainCandidate> terrains;

    ScriptedTerrains()
    {
        terrains.clear();
        NavMeshGeometryHooks hooks;
        hooks.collectTerrains = [](dynamic_array<NavMeshTerrainCandidate>& out)
        {
            for (const NavMeshTerrainCandidate& t : terrains)
                out.push_back(t);
        };
        SetNavMeshGeometryHooks(hooks);
    }
    ~ScriptedTerrains() { SetNavMeshGeometryHooks(NavMeshGeometryHooks()); }
};
} // namespace

// Runs the same candidates through both kinds of geometry. Terrain data, layer, markup and bounds
// decide in both; the terrain's collider matters for colliders alone, where it has to be among
// those physics reported.
TEST(NavMeshSourceCollectionTest, TerrainsFollowBothKindsFilteredLikeTheirGeometryAndByTheirCollider)
{
    CollectionScene scene;
    ScriptedTerrains terrains;
    enum ColliderState
    {
        kNoCollider,
        kGathered,
        kNotGathered
    };
    struct Case
    {
        const char* name;
        int32_t dataID;
        uint32_t layer;
        float x;
        bool ignored;
        ColliderState collider;
        bool inRenderMode;
        bool inColliderMode;
    } cases[] = {
        {"with a gathered terrain collider", 40, 0, 0, false, kGathered, true, true},
        {"without a terrain collider", 41, 0, 0, false, kNoCollider, true, false},
        {"its collider not among the gathered", 42, 0, 0, false, kNotGathered, true, false},
        {"without terrain data", 0, 0, 0, false, kGathered, false, false},
        {"outside the layer mask", 43, 3, 0, false, kGathered, false, false},
        {"under an ignored markup", 44, 0, 0, true, kGathered, false, false},
        {"outside the bounds", 45, 0, 30, false, kGathered, false, false},
    };
    std::vector<NavMeshBuildMarkup> markups;
    for (const Case& c : cases)
    {
        Transform& t = scene.Box(nullptr, Vector3f(1, 1, 1), c.layer);
        // Box lists the terrain's own Transform as a collider too. It is taken out, so that the
        // separate box made below decides whether the terrain's collider counts as gathered.
        scene.physics.overlapping.erase(
            std::find(scene.physics.overlapping.begin(), scene.physics.overlapping.end(), &t));
        NavMeshTerrainCandidate candidate;
        candidate.terrain = &t;
        candidate.terrainDataID = c.dataID;
        // The low x and z corner of the bounds. With x = 0 they reach from -3 to 3, with x = 30
        // from 27 to 33, beyond the search box's 6.
        candidate.position = Vector3f(c.x - 3, 1, -3);
        candidate.worldBounds = AABB(Vector3f(c.x, 1, 0), Vector3f(3, 1, 3));
        if (c.collider == kGathered)
            candidate.collider = &scene.Box(nullptr);
        else if (c.collider == kNotGathered)
        {
            candidate.collider = &scene.Box(nullptr);
            // Box has just put this collider at the end of the list, so pop_back removes that one;
            // the terrain still points to it.
            scene.physics.overlapping.pop_back();
        }
        ScriptedTerrains::terrains.push_back(candidate);
        if (c.ignored)
            markups.push_back(Ignore(t));
    }

    for (NavMeshCollectGeometry geometry : {kCollectRenderMeshes, kCollectPhysicsColliders})
    {
        dynamic_array<NavMeshBuildSource> out(kMemTempAlloc);
        ASSERT_TRUE(NavMeshBuilder::CollectSources(~(1 << 3), AABB(Vector3f(0, 0, 0), Vector3f(6, 6, 6)),
                                                   nullptr, true, geometry, 4, markups.data(), markups.size(),
                                                   out));
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            SCOPED_TRACE(cases[i].name);
            const NavMeshTerrainCandidate& t = ScriptedTerrains::terrains[i];
            const int32_t id = t.terrain->GetInstanceID();
            const auto found = std::find_if(out.begin(), out.end(),
                                            [&](const NavMeshBuildSource& s) { return s.componentID == id; });
            ASSERT_EQ(geometry == kCollectRenderMeshes ? cases[i].inRenderMode : cases[i].inColliderMode,
                      found != out.end());
            if (found == out.end())
                continue;
            EXPECT_EQ(kBuildSourceTerrain, found->shape);
            EXPECT_EQ(t.terrainDataID, found->sourceObjectID);
            EXPECT_EQ(4, found->area);
            EXPECT_EQ(Vector3f(0, 0, 0), found->size);
            Matrix4x4f expected;
            expected.SetTranslate(t.position);
            EXPECT_EQ(0, std::memcmp(&expected, &found->transform, sizeof(expected)))
                << "a translation to the terrain's position";
        }
    }
}

// Two of the four terrains drop out for different reasons: outside is not under root, and far is,
// but its bounds span x from 39 to 41, beyond the box's 6. The root itself counts as being under
// the root.
TEST(NavMeshSourceCollectionTest, WithARootOnlyTerrainsAtOrBelowItComeAndTheBoundsStillFilterThem)
{
    CollectionScene scene;
    ScriptedTerrains terrains;
    Transform& root = scene.Box(nullptr);
    Transform& outside = scene.Box(nullptr);
    Transform& far = scene.Box(&root);
    Transform& child = scene.Box(&root);
    for (Transform* t : {&root, &outside, &far, &child})
    {
        NavMeshTerrainCandidate candidate;
        candidate.terrain = t;
        candidate.terrainDataID = 9;
        candidate.collider = t;
        candidate.worldBounds = AABB(Vector3f(t == &far ? 40.0f : 0.0f, 0, 0), Vector3f(1, 1, 1));
        ScriptedTerrains::terrains.push_back(candidate);
    }
    dynamic_array<NavMeshBuildSource> out(kMemTempAlloc);
    ASSERT_TRUE(NavMeshBuilder::CollectSources(-1, AABB(Vector3f(0, 0, 0), Vector3f(6, 6, 6)), &root, true,
                                               kCollectPhysicsColliders, 0, nullptr, 0, out));
    std::vector<int32_t> terrainComponents, boxComponents;
    // Each Transform here is a collider and may be a terrain as well, giving two sources with one
    // ID, so the sources are split by shape.
    for (const NavMeshBuildSource& s : out)
        (s.shape == kBuildSourceTerrain ? terrainComponents : boxComponents).push_back(s.componentID);
    EXPECT_EQ((std::vector<int32_t>{root.GetInstanceID(), child.GetInstanceID()}), terrainComponents);
    EXPECT_EQ(4u, boxComponents.size()) << "the bounds filter no collider under a root";
}
