/*
 * Calls the engine's script bindings for terrain, particles and physics straight from native code,
 * looking each one up by its managed signature and invoking it through a plain function pointer.
 * Objects are built natively and handed over as wrappers, then results are checked both through
 * the bindings and on the native object. Physics casts are diverted to a recording scene, so a
 * test can see the exact arguments that arrived and choose the hits that come back. Wrappers are
 * also used after their native object is destroyed, where the bindings must raise a managed
 * exception. Tests that create objects destroy them before ending.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Terrain/Terrain/Terrain.h"
#include "Runtime/Terrain/Data/TerrainData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Builds an object that needs no GameObject through the engine's own factory, using the type
// record to pick the class, which is what makes the static_cast valid. The reference is not
// owning: the caller ends the object with DestroyImmediate.
template <typename T>
T& NewAsset()
{
    return *static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

// The physics scene as the queries see it: every cast recorded, the hits it is given handed back.
struct RecordingScene : PhysicsSceneQueries
{
    // One recorded query, in the order of the Raycast parameters, because the push_back calls fill
    // it by position. Reordering these fields would silently swap values.
    struct Cast
    {
        PhysicsRay ray;
        float maxDistance;
        uint32_t layerMask;
        bool hitTriggers;
    };
    // Grows by one for each query of either kind. Tests clear it themselves between phases, so a
    // size check covers just the calls since the last clear.
    std::vector<Cast> casts;
    // Filled by the test beforehand. Raycast returns the first entry without comparing distances,
    // so the nearest hit has to be put at the front.
    std::vector<RaycastHit> hits;

    bool Raycast(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                 RaycastHit& hit) override
    {
        casts.push_back({ray, maxDistance, layerMask, hitTriggers});
        // The cast is recorded before this exit, so a miss still counts. The caller's hit is left
        // untouched, which lets a test see what the binding itself writes on a miss.
        if (hits.empty())
            return false;
        hit = hits[0];
        return true;
    }
    void RaycastAll(const PhysicsRay& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                    dynamic_array<RaycastHit>& out) override
    {
        // Appends to out without clearing it, so the caller must pass an empty array to get just
        // these hits.
        casts.push_back({ray, maxDistance, layerMask, hitTriggers});
        for (const RaycastHit& hit : hits)
            out.push_back(hit);
    }
};

// Ties the recording scene to a test's scope, so that a failed ASSERT, which returns early, still
// uninstalls it.
struct SceneInstalled
{
    // The query object holds a pointer to this member, so the scene must outlive the installation.
    // The destructor body runs before members are destroyed, which gives that order.
    RecordingScene scene;
    SceneInstalled() { GetPhysicsQuery().SetScene(&scene); }
    ~SceneInstalled()
    {
        GetPhysicsQuery().SetScene(nullptr);
        // Puts the trigger setting back to true as well, because a test may leave it false and it
        // would carry over to later tests.
        GetPhysicsQuery().SetQueriesHitTriggers(true);
    }
};

// Makes a hit whose fields all follow from the distance, so a test can tell which one came back:
// Hit(2, &box) gives point (0, 2, 0) and distance 2. The face index is the same 7 for every hit.
RaycastHit Hit(float distance, Collider* collider)
{
    // Zeroes the fields not set below, so a hit copied as a block has no indeterminate values.
    RaycastHit hit{};
    hit.point = Vector3f(0, distance, 0);
    hit.normal = Vector3f(0, -1, 0);
    hit.faceID = 7;
    hit.distance = distance;
    hit.collider = collider;
    return hit;
}

// The bindings overwrite the native collider pointer inside the hit with the managed wrapper, in
// the same slot. This reads that slot back as a wrapper; copying the bytes avoids a cast between
// unrelated pointer types. Use it only on hits that have been through a binding, since before that
// the slot holds a Collider pointer.
ScriptingObjectPtr ColliderField(const RaycastHit& hit)
{
    ScriptingObjectPtr wrapper;
    std::memcpy(&wrapper, &hit.collider, sizeof(wrapper));
    return wrapper;
}
} // namespace

// Covers the constant limits, sizes derived from the heightmap, the terrain's link to its data,
// and particle emission, then repeats some of the calls on destroyed and null objects.
TEST(TerrainAndParticleBindings, TerrainLimitsDataAndEmission)
{
    // Each row pairs a static, argumentless binding with the number scripts must receive, so one
    // function type serves the whole table.
    const struct
    {
        const char* signature;
        int32_t value;
    } limits[] = {
        {"PlimoEngine.TerrainData::Internal_GetMaximumResolution()", 34816},
        {"PlimoEngine.TerrainData::Internal_GetMinimumDetailResolutionPerPatch()", 8},
        {"PlimoEngine.TerrainData::Internal_GetMaximumDetailResolutionPerPatch()", 1000},
        {"PlimoEngine.TerrainData::Internal_GetMaximumDetailPatchCount()", 10000},
        {"PlimoEngine.TerrainData::Internal_GetMinimumAlphamapResolution()", 16},
        {"PlimoEngine.TerrainData::Internal_GetMaximumAlphamapResolution()", 2048},
        {"PlimoEngine.TerrainData::Internal_GetMinimumBaseMapResolution()", 16},
        {"PlimoEngine.TerrainData::Internal_GetMaximumBaseMapResolution()", 2048},
    };
    for (const auto& limit : limits)
    {
        auto call = reinterpret_cast<int32_t (*)()>(brenic::ResolveInternalCall(limit.signature));
        // Asserts rather than expects, because the next line calls through the pointer and a null
        // would crash the run.
        ASSERT_NE(call, nullptr) << limit.signature;
        EXPECT_EQ(call(), limit.value) << limit.signature;
    }

    auto size = BINDING("PlimoEngine.TerrainData::INTERNAL_get_size(PlimoEngine.Vector3&)",
                        void (*)(ScriptingObjectPtr, Vector3f*));
    auto alphamap =
        BINDING("PlimoEngine.TerrainData::GetAlphamapResolutionInternal()", float (*)(ScriptingObjectPtr));
    auto terrainData =
        BINDING("PlimoEngine.Terrain::GetTerrainDataInternal()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto emit =
        BINDING("PlimoEngine.ParticleSystem::INTERNAL_CALL_Emit(PlimoEngine.ParticleSystem,System.Int32)",
                void (*)(ScriptingObjectPtr, int32_t));

    TerrainData& data = NewAsset<TerrainData>();
    // The world size counts the intervals between samples, not the samples: (513 - 1) * 2 = 1024
    // along x and (257 - 1) * 4 = 1024 along z. The height of 600 is the y scale unchanged.
    // Unequal counts and scales would expose swapped axes.
    data.GetHeightmap().SetResolution(513, 257);
    data.GetHeightmap().SetScale(Vector3f(2, 600, 4));
    Vector3f out;
    size(Wrapper(&data), &out);
    EXPECT_EQ(out.x, 1024.0f);
    EXPECT_EQ(out.y, 600.0f);
    EXPECT_EQ(out.z, 1024.0f);
    data.SetAlphamapResolution(512);
    // The binding returns a float although the resolution is set as a whole number, so the
    // function type must say float for the result to be read correctly.
    EXPECT_EQ(alphamap(Wrapper(&data)), 512.0f);

    Terrain& terrain = NewComponent<Terrain>("Ground");
    // A terrain without data gives a null wrapper and raises nothing.
    EXPECT_EQ(terrainData(Wrapper(&terrain)), nullptr);
    terrain.SetTerrainData(&data);
    // Comparing wrappers works because asking twice for the wrapper of one living object gives the
    // same managed object.
    EXPECT_EQ(terrainData(Wrapper(&terrain)), Wrapper(&data));

    ParticleSystem& system = NewComponent<ParticleSystem>("Sparks");
    // Zero and negative counts are ignored without an exception, so the later count of 5 comes
    // from the one valid call alone.
    for (int32_t count : {0, -3})
        emit(Wrapper(&system), count);
    EXPECT_EQ(system.GetParticleCount(), 0u);
    emit(Wrapper(&system), 5);
    EXPECT_EQ(system.GetParticleCount(), 5u);

    // The wrapper has to be fetched now: once the GameObject is destroyed, system is a dangling
    // reference and can't be asked for it.
    ScriptingObjectPtr gone = Wrapper(&system);
    DestroyImmediate(system.GetGameObjectPtr());
    DestroyImmediate(&data);
    // A wrapper whose native object is gone and a plain null must fail alike, with an empty
    // message in both cases.
    for (const Raised& raised : {RaisedBy([&] { emit(gone, 1); }), RaisedBy([&] { emit(nullptr, 1); }),
                                 RaisedBy([&] { alphamap(nullptr); })})
    {
        EXPECT_EQ(raised.type, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
    // The terrain was never told that its data was destroyed, yet the getter must give null and
    // not a stale wrapper.
    EXPECT_EQ(terrainData(Wrapper(&terrain)), nullptr) << "the data is gone";
    DestroyImmediate(terrain.GetGameObjectPtr());
}

// Follows rays through all three cast bindings to the recording scene: what is refused beforehand,
// what arrives there, and how the hits are converted on the way back.
TEST(PhysicsBindings, RayCastsNormaliseTheDirectionAndHandBackWrappers)
{
    auto raycastAll =
        BINDING("PlimoEngine.Physics::INTERNAL_CALL_RaycastAll(PlimoEngine.Vector3&,PlimoEngine.Vector3&,"
                "System.Single,System.Int32,PlimoEngine.QueryTriggerInteraction)",
                ScriptingArrayPtr(*)(Vector3f*, Vector3f*, float, int32_t, int32_t));
    auto raycast =
        BINDING("PlimoEngine.Physics::INTERNAL_CALL_Internal_Raycast(PlimoEngine.Vector3&,PlimoEngine."
                "Vector3&,PlimoEngine.RaycastHit&,System.Single,System.Int32,PlimoEngine."
                "QueryTriggerInteraction)",
                bool (*)(Vector3f*, Vector3f*, RaycastHit*, float, int32_t, int32_t));
    auto raycastTest =
        BINDING("PlimoEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(PlimoEngine.Vector3&,"
                "PlimoEngine.Vector3&,System.Single,System.Int32,PlimoEngine.QueryTriggerInteraction)",
                bool (*)(Vector3f*, Vector3f*, float, int32_t, int32_t));

    // Declared before any cast, so every query below lands in the recording scene and not in a
    // real one.
    SceneInstalled installed;
    RecordingScene& scene = installed.scene;
    BoxCollider& box = NewComponent<BoxCollider>("Wall");
    const Vector3f origin(1, 2, 3);

    // Directions too short to have one: nothing is cast.
    for (Vector3f tiny : {Vector3f(0, 0, 0), Vector3f(1e-6f, 0, 0), Vector3f(0, 5e-6f, 5e-6f)})
    {
        // The third direction is about 7.1e-6 long, so it is the length that counts as too short
        // and not just single components. The array form must still return an empty array, because
        // script code would iterate over it.
        ScriptingArrayPtr none = raycastAll(V(&origin), &tiny, 10, -1, 0);
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(GetScriptingArrayLength(none), 0);
        RaycastHit hit{};
        EXPECT_FALSE(raycast(V(&origin), &tiny, &hit, 10, -1, 0));
        EXPECT_FALSE(raycastTest(V(&origin), &tiny, 10, -1, 0));
    }
    // The false results above would also come from a scene without hits; this shows that the scene
    // was never asked.
    EXPECT_TRUE(scene.casts.empty());

    // Every hit, block copied, each collider as its wrapper; null stays null.
    scene.hits = {Hit(2, &box), Hit(4, nullptr)};
    // Has length 2 on purpose: the recorded y of 1 can then come only from normalising, while the
    // distance of 50 must arrive unscaled.
    const Vector3f up(0, 2, 0);
    ScriptingArrayPtr all = raycastAll(V(&origin), V(&up), 50, 0x30, 2);
    ASSERT_EQ(GetScriptingArrayLength(all), 2);
    // The elements lie next to each other at a stride of sizeof(RaycastHit), so the address of the
    // first one serves as a native array of both.
    const RaycastHit* elements =
        static_cast<const RaycastHit*>(ScriptingArrayElementAddress(all, 0, sizeof(RaycastHit)));
    EXPECT_EQ(elements[0].distance, 2.0f);
    EXPECT_EQ(elements[0].faceID, 7u);
    EXPECT_EQ(ColliderField(elements[0]), Wrapper(&box));
    EXPECT_EQ(ColliderField(elements[1]), nullptr);
    // Exactly one entry, since the short directions recorded nothing. It also guards the indexing
    // below.
    ASSERT_EQ(scene.casts.size(), 1u);
    EXPECT_EQ(scene.casts[0].ray.direction.y, 1.0f);
    EXPECT_EQ(scene.casts[0].ray.origin.z, 3.0f);
    EXPECT_EQ(scene.casts[0].maxDistance, 50.0f);
    EXPECT_EQ(scene.casts[0].layerMask, 0x30u);

    // The nearest hit: its collider as a wrapper.
    RaycastHit hit{};
    EXPECT_TRUE(raycast(V(&origin), V(&up), &hit, 50, -1, 0));
    EXPECT_EQ(ColliderField(hit), Wrapper(&box));
    // The point is 2 high, as in the first of the two hits, so the single cast did not return the
    // one at distance 4.
    EXPECT_EQ(hit.point.y, 2.0f);
    // No hit: the collider field, whatever the caller left there, is null.
    scene.hits.clear();
    // Fills the struct with a non-zero pattern, so the null expected below can only have been
    // written by the binding. The scene leaves the hit alone on a miss.
    std::memset(&hit, 0x7B, sizeof(hit));
    EXPECT_FALSE(raycast(V(&origin), V(&up), &hit, 50, -1, 0));
    EXPECT_EQ(ColliderField(hit), nullptr);

    // Triggers: 0 follows the settings, 1 never, 2 always.
    const struct
    {
        // Each row gives the script's argument, the global setting and the flag the scene should
        // receive. Rows 1 and 2 set the global value to the opposite of the result, which proves
        // that the argument wins.
        int32_t interaction;
        bool settings, expected;
    } triggers[] = {{0, true, true}, {0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& t : triggers)
    {
        scene.casts.clear();
        GetPhysicsQuery().SetQueriesHitTriggers(t.settings);
        // False because the hits were cleared earlier; only the recorded flag matters here.
        EXPECT_FALSE(raycastTest(V(&origin), V(&up), 1, -1, t.interaction));
        ASSERT_EQ(scene.casts.size(), 1u);
        EXPECT_EQ(scene.casts[0].hitTriggers, t.expected) << t.interaction << " " << t.settings;
    }
    // An unbounded cast reaches the scene as the largest finite distance, in all three forms.
    scene.casts.clear();
    // Infinity must be replaced by 3.4028235e38 before the scene sees it. The three results are
    // ignored, as the recorded distances are what is tested.
    const float unbounded = std::numeric_limits<float>::infinity();
    raycastTest(V(&origin), V(&up), unbounded, -1, 0);
    raycast(V(&origin), V(&up), &hit, unbounded, -1, 0);
    raycastAll(V(&origin), V(&up), unbounded, -1, 0);
    ASSERT_EQ(scene.casts.size(), 3u);
    for (const RecordingScene::Cast& cast : scene.casts)
        EXPECT_EQ(cast.maxDistance, std::numeric_limits<float>::max());
    DestroyImmediate(box.GetGameObjectPtr());
}

// Works mostly on a mesh collider that has no mesh and therefore no shape, checking which settings
// are still stored, which are refused, and which refusals are logged.
TEST(PhysicsBindings, ColliderSettingsAndTheirReports)
{
    auto getEnabled = BINDING("PlimoEngine.Collider::get_enabled()", bool (*)(ScriptingObjectPtr));
    auto setEnabled =
        BINDING("PlimoEngine.Collider::set_enabled(System.Boolean)", void (*)(ScriptingObjectPtr, bool));
    auto getTrigger = BINDING("PlimoEngine.Collider::get_isTrigger()", bool (*)(ScriptingObjectPtr));
    auto setTrigger =
        BINDING("PlimoEngine.Collider::set_isTrigger(System.Boolean)", void (*)(ScriptingObjectPtr, bool));
    auto getOffset = BINDING("PlimoEngine.Collider::get_contactOffset()", float (*)(ScriptingObjectPtr));
    auto setOffset = BINDING("PlimoEngine.Collider::set_contactOffset(System.Single)",
                             void (*)(ScriptingObjectPtr, float));
    auto body =
        BINDING("PlimoEngine.Collider::get_attachedRigidbody()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto sharedMaterial =
        BINDING("PlimoEngine.Collider::get_sharedMaterial()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto setSharedMaterial = BINDING("PlimoEngine.Collider::set_sharedMaterial(PlimoEngine.PhysicMaterial)",
                                     void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    auto closestOnBounds =
        BINDING("PlimoEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds(PlimoEngine.Collider,"
                "PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
                void (*)(ScriptingObjectPtr, Vector3f*, Vector3f*));
    auto closest =
        BINDING("PlimoEngine.Collider::INTERNAL_CALL_ClosestPoint(PlimoEngine.Collider,PlimoEngine."
                "Vector3&,PlimoEngine.Vector3&)",
                void (*)(ScriptingObjectPtr, Vector3f*, Vector3f*));
    auto bounds = BINDING("PlimoEngine.Collider::INTERNAL_get_bounds(PlimoEngine.Bounds&)",
                          void (*)(ScriptingObjectPtr, AABB*));
    auto colliderRaycast =
        BINDING("PlimoEngine.Collider::INTERNAL_CALL_Internal_Raycast(PlimoEngine.Collider,"
                "PlimoEngine.Ray&,PlimoEngine.RaycastHit&,System.Single)",
                bool (*)(ScriptingObjectPtr, PhysicsRay*, RaycastHit*, float));
    auto setConvex =
        BINDING("PlimoEngine.MeshCollider::set_convex(System.Boolean)", void (*)(ScriptingObjectPtr, bool));
    auto setSkinWidth = BINDING("PlimoEngine.MeshCollider::set_skinWidth(System.Single)",
                                void (*)(ScriptingObjectPtr, float));
    auto getSkinWidth = BINDING("PlimoEngine.MeshCollider::get_skinWidth()", float (*)(ScriptingObjectPtr));
    auto setInflate = BINDING("PlimoEngine.MeshCollider::set_inflateMesh(System.Boolean)",
                              void (*)(ScriptingObjectPtr, bool));
    auto getInflate = BINDING("PlimoEngine.MeshCollider::get_inflateMesh()", bool (*)(ScriptingObjectPtr));
    auto sharedMesh =
        BINDING("PlimoEngine.MeshCollider::get_sharedMesh()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto setSharedMesh = BINDING("PlimoEngine.MeshCollider::set_sharedMesh(PlimoEngine.Mesh)",
                                 void (*)(ScriptingObjectPtr, ScriptingObjectPtr));

    // No mesh is ever assigned, and the expectations on contact offset, bounds and raycast depend
    // on that.
    MeshCollider& mesh = NewComponent<MeshCollider>("Rock");
    const Vector3f placed(3, 4, 5);
    // Three different non-zero coordinates, so that a result taken from the transform can't be
    // confused with the origin or with another axis.
    TransformOf(mesh.GetGameObject()).SetPosition(placed);
    // Kept for the whole test, including the calls made after the collider is destroyed.
    ScriptingObjectPtr self = Wrapper(&mesh);

    EXPECT_TRUE(getEnabled(self));
    setEnabled(self, false);
    EXPECT_FALSE(getEnabled(self));
    EXPECT_EQ(body(self), nullptr);
    EXPECT_EQ(sharedMaterial(self), nullptr);
    setSharedMaterial(self, nullptr);
    // A null material is stored as instance ID 0, which the getter above reports as null.
    EXPECT_EQ(mesh.GetMaterialInstanceID(), 0);
    EXPECT_EQ(sharedMesh(self), nullptr);
    setSharedMesh(self, nullptr);

    {
        // The capture lives for this block only, so its counts don't mix with the messages of the
        // next one.
        LogCapture capture;
        setTrigger(self, true); // concave: refused
        EXPECT_FALSE(getTrigger(self));
        // Convex has to be set first; the same trigger call that was refused a moment ago is then
        // accepted.
        setConvex(self, true);
        setTrigger(self, true);
        EXPECT_TRUE(getTrigger(self));
        setConvex(self, false); // a trigger stays convex
        EXPECT_TRUE(mesh.GetConvex());
        // Two refusals, two messages: one for making a concave mesh a trigger and one for making a
        // trigger concave. The accepted calls between them log nothing.
        EXPECT_EQ(capture.Count("Triggers on concave MeshColliders are not supported"), 2);
        for (const LogCapture::Entry& entry : capture.Entries())
            EXPECT_EQ(entry.mode, kLogModeError);
    }
    {
        LogCapture capture;
        const float before = getOffset(self);
        setOffset(self, 0.0f);
        setOffset(self, -1.0f);
        // A valid value, included to show that the missing shape is the reason for ignoring it and
        // not the range.
        setOffset(self, 0.5f);
        EXPECT_EQ(getOffset(self), before);
        // Without a shape every value is ignored, silently.
        EXPECT_EQ(capture.Count("Contact offset must be greater than zero"), 0);
    }
    // Widths are kept inside an open range. Zero and -3 rise to 1e-20, and the largest float drops
    // to the float just below it, while 0.5 passes unchanged. The comparison is exact, so the
    // stored limits must match to the bit.
    const struct
    {
        float set, stored;
    } widths[] = {{0.5f, 0.5f}, {0.0f, 1e-20f}, {-3.0f, 1e-20f}, {3.4028235e38f, 3.4028233e38f}};
    for (const auto& w : widths)
    {
        setSkinWidth(self, w.set);
        EXPECT_EQ(getSkinWidth(self), w.stored) << w.set;
    }
    setInflate(self, true);
    EXPECT_TRUE(getInflate(self));

    // Shapeless: bounds and their nearest point at the transform, no collider-only hit.
    Vector3f out;
    // Far from the collider along x only, so an answer of 3 means the point was pulled to the
    // transform and 100 means it came back unchanged.
    const Vector3f far(100, 0, 0);
    closestOnBounds(self, V(&far), &out);
    EXPECT_EQ(out.x, 3.0f);
    AABB box;
    bounds(self, &box);
    // The centre is the transform's position and the extent is zero, so the box is a single point.
    // That is why the nearest point above was x = 3.
    EXPECT_EQ(box.m_Center.z, 5.0f);
    EXPECT_EQ(box.m_Extent.x, 0.0f);
    PhysicsRay ray{Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    RaycastHit hit;
    // Same approach as for the scene-wide cast: the non-zero fill shows that the binding itself
    // clears the collider on a miss.
    std::memset(&hit, 0x7B, sizeof(hit));
    EXPECT_FALSE(colliderRaycast(self, &ray, &hit, 10));
    EXPECT_EQ(ColliderField(hit), nullptr);

    // Closest points: supported kinds answer quietly, a concave mesh is reported; the point comes back.
    {
        LogCapture capture;
        // The trigger flag must go first. The collider is still a convex trigger from the earlier
        // block, and a trigger refuses to become concave.
        mesh.SetIsTrigger(false);
        mesh.SetConvex(false);
        closest(self, V(&far), &out);
        EXPECT_EQ(out.x, 100.0f);
        EXPECT_TRUE(
            capture.Contains("Physics.ClosestPoint can only be used with a BoxCollider, SphereCollider, "
                             "CapsuleCollider and a convex MeshCollider.",
                             kLogModeWarning));
        // Drops the warning just checked, so the final emptiness check covers the convex mesh and
        // the sphere alone.
        capture.Clear();
        mesh.SetConvex(true);
        closest(self, V(&far), &out);
        SphereCollider& sphere = NewComponent<SphereCollider>("Ball");
        closest(Wrapper(&sphere), V(&far), &out);
        EXPECT_TRUE(capture.Entries().empty());
        DestroyImmediate(sphere.GetGameObjectPtr());
    }

    DestroyImmediate(mesh.GetGameObjectPtr());
    // The first two calls use a wrapper whose collider is destroyed and the third a plain null.
    // They span getters, calls with out parameters and setters, and each must raise the same
    // exception.
    for (const Raised& raised :
         {RaisedBy([&] { getEnabled(self); }), RaisedBy([&] { closest(self, V(&far), &out); }),
          RaisedBy([&] { setSkinWidth(nullptr, 1); })})
    {
        EXPECT_EQ(raised.type, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
}

// Writes each shape property through its setter binding and reads it back through the getter,
// after checking some of the defaults first.
TEST(PhysicsBindings, PrimitiveShapesStoreTheirValues)
{
    auto boxCenter = BINDING("PlimoEngine.BoxCollider::INTERNAL_set_center(PlimoEngine.Vector3&)",
                             void (*)(ScriptingObjectPtr, Vector3f*));
    auto boxCenterOut = BINDING("PlimoEngine.BoxCollider::INTERNAL_get_center(PlimoEngine.Vector3&)",
                                void (*)(ScriptingObjectPtr, Vector3f*));
    auto boxSize = BINDING("PlimoEngine.BoxCollider::INTERNAL_set_size(PlimoEngine.Vector3&)",
                           void (*)(ScriptingObjectPtr, Vector3f*));
    auto boxSizeOut = BINDING("PlimoEngine.BoxCollider::INTERNAL_get_size(PlimoEngine.Vector3&)",
                              void (*)(ScriptingObjectPtr, Vector3f*));
    auto sphereCenter = BINDING("PlimoEngine.SphereCollider::INTERNAL_set_center(PlimoEngine.Vector3&)",
                                void (*)(ScriptingObjectPtr, Vector3f*));
    auto sphereCenterOut = BINDING("PlimoEngine.SphereCollider::INTERNAL_get_center(PlimoEngine.Vector3&)",
                                   void (*)(ScriptingObjectPtr, Vector3f*));
    auto sphereRadius =
        BINDING("PlimoEngine.SphereCollider::set_radius(System.Single)", void (*)(ScriptingObjectPtr, float));
    auto sphereRadiusOut = BINDING("PlimoEngine.SphereCollider::get_radius()", float (*)(ScriptingObjectPtr));
    auto capsuleCenter = BINDING("PlimoEngine.CapsuleCollider::INTERNAL_set_center(PlimoEngine.Vector3&)",
                                 void (*)(ScriptingObjectPtr, Vector3f*));
    auto capsuleCenterOut = BINDING("PlimoEngine.CapsuleCollider::INTERNAL_get_center(PlimoEngine.Vector3&)",
                                    void (*)(ScriptingObjectPtr, Vector3f*));
    auto capsuleRadius = BINDING("PlimoEngine.CapsuleCollider::set_radius(System.Single)",
                                 void (*)(ScriptingObjectPtr, float));
    auto capsuleRadiusOut =
        BINDING("PlimoEngine.CapsuleCollider::get_radius()", float (*)(ScriptingObjectPtr));
    auto capsuleHeight = BINDING("PlimoEngine.CapsuleCollider::set_height(System.Single)",
                                 void (*)(ScriptingObjectPtr, float));
    auto capsuleHeightOut =
        BINDING("PlimoEngine.CapsuleCollider::get_height()", float (*)(ScriptingObjectPtr));
    auto capsuleDirection = BINDING("PlimoEngine.CapsuleCollider::set_direction(System.Int32)",
                                    void (*)(ScriptingObjectPtr, int32_t));
    auto capsuleDirectionOut =
        BINDING("PlimoEngine.CapsuleCollider::get_direction()", int32_t(*)(ScriptingObjectPtr));

    BoxCollider& box = NewComponent<BoxCollider>("Box");
    SphereCollider& sphere = NewComponent<SphereCollider>("Sphere");
    CapsuleCollider& capsule = NewComponent<CapsuleCollider>("Capsule");
    Vector3f out;
    // Defaults are read before any setter runs: size 1, radius 0.5, height 1 and direction 1. The
    // values set later differ from them, so a setter that did nothing would be noticed.
    boxSizeOut(Wrapper(&box), &out);
    EXPECT_EQ(out.y, 1.0f) << "unit box by default";
    EXPECT_EQ(sphereRadiusOut(Wrapper(&sphere)), 0.5f);
    EXPECT_EQ(capsuleHeightOut(Wrapper(&capsule)), 1.0f);
    EXPECT_EQ(capsuleDirectionOut(Wrapper(&capsule)), 1);

    // All six components differ, so a swapped axis or a centre stored as a size gives a wrong
    // number. V lets these const vectors go to bindings that take mutable pointers.
    const Vector3f center(1, -2, 3), size(4, 5, 6);
    boxCenter(Wrapper(&box), V(&center));
    boxSize(Wrapper(&box), V(&size));
    sphereCenter(Wrapper(&sphere), V(&center));
    sphereRadius(Wrapper(&sphere), 2.5f);
    capsuleCenter(Wrapper(&capsule), V(&center));
    capsuleRadius(Wrapper(&capsule), 0.75f);
    capsuleHeight(Wrapper(&capsule), 3.0f);
    capsuleDirection(Wrapper(&capsule), 2);
    boxCenterOut(Wrapper(&box), &out);
    EXPECT_EQ(out.y, -2.0f);
    boxSizeOut(Wrapper(&box), &out);
    EXPECT_EQ(out.z, 6.0f);
    sphereCenterOut(Wrapper(&sphere), &out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(sphereRadiusOut(Wrapper(&sphere)), 2.5f);
    capsuleCenterOut(Wrapper(&capsule), &out);
    EXPECT_EQ(out.z, 3.0f);
    EXPECT_EQ(capsuleRadiusOut(Wrapper(&capsule)), 0.75f);
    EXPECT_EQ(capsuleHeightOut(Wrapper(&capsule)), 3.0f);
    EXPECT_EQ(capsuleDirectionOut(Wrapper(&capsule)), 2);

    // The shapes have different types, so they go through a common base to share one loop.
    // Destroying the owning GameObject takes the component with it.
    for (Object* object :
         {static_cast<Object*>(&box), static_cast<Object*>(&sphere), static_cast<Object*>(&capsule)})
        DestroyImmediate(static_cast<Component*>(object)->GetGameObjectPtr());
}
