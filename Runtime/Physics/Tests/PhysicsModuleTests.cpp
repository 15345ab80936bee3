/*
 * These tests drive PhysicsModule through its public calls and compare the answers with colliders
 * built on real game objects. The fixture installs a fresh physics manager for each test, Make
 * builds a placed collider and remembers its object, and TearDown destroys the objects before the
 * manager they were made under. One test reads back shape descriptions, one gathers colliders
 * through a transform hierarchy, and one overlaps a box and checks the small per-collider
 * accessors. Gathered lists are sorted before they are compared, so the tests fix which colliders
 * are found and not their order.
 */
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Module/PhysicsModule.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The physics module as other subsystems see it: colliders described, gathered and found by a box.

namespace
{
// Compares axis by axis with a strict tolerance of 1e-4. A NaN component makes its comparison
// false, so it counts as a difference and the failure text shows both vectors.
testing::AssertionResult ModuleNear(const Vector3f& a, const Vector3f& b)
{
    if (std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

class PhysicsModuleFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The kit switches and the set of already logged messages are not fixture members, so they
        // would carry over from one test to the next if they were not reset here.
        physx::PxResetKitTestSwitches();
        ClearLogMessageOnceSet();
        manager = &InstallPhysicsManager();
    }
    // The order matters: game objects go first, then the mesh a collider may refer to, then the
    // manager. Destroying A in the hierarchy test also destroys B, C and Hidden, so their IDs no
    // longer resolve when the loop reaches them and are skipped.
    void TearDown() override
    {
        // Children go with their parents.
        for (int32_t id : objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediateChecked(object, true);
        // Most tests make no mesh and leave the pointer null.
        if (mesh != nullptr)
            Object::DestroyAndFree(mesh);
        UninstallPhysicsManager(*manager);
        physx::PxResetKitTestSwitches();
    }
    // Builds a game object with a Transform and one collider of type T, records it for TearDown
    // and returns the collider. The reference is good until the object or one of its ancestors is
    // destroyed.
    template <class T>
    T& Make(const char* name, const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        // The component names form a variable argument list that ends at nullptr; without the
        // terminator the call would read past its arguments.
        GameObject* object =
            NewGameObjectWithComponents(name, "Transform", T::GetClassTypeRecord()->className, nullptr);
        objects.push_back(object->GetInstanceID());
        Transform& transform = TransformOf(*object);
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        T& collider = *object->QueryComponent<T>();
        // PostLoad is called by hand, and only after position and scale are set, so the collider
        // meets its final placement when it runs.
        collider.PostLoad(kPostLoadDefault);
        return collider;
    }
    // The static cast relies on each object here being created with the "Transform" component.
    static Transform& TransformOf(GameObject& object)
    {
        return *static_cast<Transform*>(object.GetTransformComponent());
    }

    PhysicsManager* manager = nullptr;
    PhysicsModule module;
    // Instance IDs are kept in place of pointers because an object may already be gone, together
    // with its parent, when TearDown reaches it.
    std::vector<int32_t> objects;
    Mesh* mesh = nullptr;
};

// One info struct is reused for each collider, so every successful call has to overwrite what the
// previous one left. The kinds expected are 0 for a mesh, 1 for a box, 2 for a sphere and 3 for a
// capsule.
TEST_F(PhysicsModuleFixture, ShapeInfoGivesEachKindsWorldPlacementAndSize)
{
    ColliderShapeInfo info;
    BoxCollider& box = Make<BoxCollider>("Box", Vector3f(10, 0, 0), Vector3f(1, 2, 1));
    box.SetSize(Vector3f(2, 4, 6));
    box.SetCenter(Vector3f(0, 1, 0));
    ASSERT_TRUE(module.GetColliderShapeInfo(&box, info));
    EXPECT_EQ(info.collider, static_cast<Object*>(&box));
    EXPECT_EQ(info.kind, 1);
    // The centre is scaled before it is added: (0, 1, 0) times (1, 2, 1) is (0, 2, 0), plus the
    // position (10, 0, 0) gives (10, 2, 0).
    EXPECT_TRUE(ModuleNear(info.position, Vector3f(10, 2, 0)));
    // Full size, not half: (2, 4, 6) times (1, 2, 1).
    EXPECT_TRUE(ModuleNear(info.size, Vector3f(2, 8, 6)));

    SphereCollider& sphere = Make<SphereCollider>("Sphere", Vector3f(0, 0, 0), Vector3f(1, 3, 2));
    ASSERT_TRUE(module.GetColliderShapeInfo(&sphere, info));
    EXPECT_EQ(info.kind, 2);
    // A sphere stays round under an uneven scale. Of (1, 3, 2) the largest axis counts, and the
    // same 3 is reported on all three axes.
    EXPECT_TRUE(ModuleNear(info.size, Vector3f(3, 3, 3)));

    // Along z: the upright capsule turned a quarter about x; 3 of height leaves 2 of straight part.
    CapsuleCollider& capsule = Make<CapsuleCollider>("Capsule", Vector3f(0, 5, 0));
    capsule.SetHeight(3.0f);
    capsule.SetDirection(2);
    ASSERT_TRUE(module.GetColliderShapeInfo(&capsule, info));
    EXPECT_EQ(info.kind, 3);
    EXPECT_TRUE(ModuleNear(info.position, Vector3f(0, 5, 0)));
    // The size is given in the capsule's own frame, with the full height on y whichever direction
    // it points. The rotation carries the direction: it turns local y to z here and to x after
    // SetDirection(0).
    EXPECT_TRUE(ModuleNear(info.size, Vector3f(1, 3, 1)));
    EXPECT_TRUE(ModuleNear(TransformMath::Rotate(info.rotation, Vector3f(0, 1, 0)), Vector3f(0, 0, 1)));
    capsule.SetDirection(0);
    ASSERT_TRUE(module.GetColliderShapeInfo(&capsule, info));
    EXPECT_TRUE(ModuleNear(TransformMath::Rotate(info.rotation, Vector3f(0, 1, 0)), Vector3f(1, 0, 0)));

    MeshCollider& meshCollider = Make<MeshCollider>("Mesh", Vector3f(0, 0, 0), Vector3f(2, 3, 4));
    EXPECT_FALSE(module.GetColliderShapeInfo(&meshCollider, info)) << "no mesh";
    mesh = Mesh::CreateFromCode();
    meshCollider.SetSharedMesh(mesh->GetInstanceID());
    ASSERT_TRUE(module.GetColliderShapeInfo(&meshCollider, info));
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.mesh, static_cast<Object*>(mesh));
    // For a mesh the size is the transform's scale, to be applied to the mesh's own vertices.
    EXPECT_TRUE(ModuleNear(info.size, Vector3f(2, 3, 4)));
    EXPECT_EQ(module.GetMeshColliderMeshID(&meshCollider), mesh->GetInstanceID());
    // A collider of another kind answers 0 instead of failing.
    EXPECT_EQ(module.GetMeshColliderMeshID(&box), 0);

    EXPECT_FALSE(module.GetColliderShapeInfo(nullptr, info));
    // A live component that is not a collider is refused just like null.
    EXPECT_FALSE(module.GetColliderShapeInfo(&TransformOf(box.GetGameObject()), info));
}

// The tree is A with children B and Hidden, and C under B. B has its collider disabled, while
// Hidden has its whole game object inactive, so each flag can be seen working by itself.
TEST_F(PhysicsModuleFixture, HierarchiesGiveTheirCollidersWithoutTheDisabledOrInactiveUnlessAsked)
{
    BoxCollider& a = Make<BoxCollider>("A", Vector3f(0, 0, 0));
    SphereCollider& b = Make<SphereCollider>("B", Vector3f(0, 0, 0));
    CapsuleCollider& c = Make<CapsuleCollider>("C", Vector3f(0, 0, 0));
    BoxCollider& hidden = Make<BoxCollider>("Hidden", Vector3f(0, 0, 0));
    b.SetEnabled(false);
    TransformOf(b.GetGameObject()).SetParent(&TransformOf(a.GetGameObject()));
    TransformOf(c.GetGameObject()).SetParent(&TransformOf(b.GetGameObject()));
    TransformOf(hidden.GetGameObject()).SetParent(&TransformOf(a.GetGameObject()));
    hidden.GetGameObject().Deactivate(0);

    // Sorts by address, since the order of the walk is not part of what is tested.
    auto collect = [&](bool inactive, bool disabled)
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        module.CollectCollidersInHierarchy(a.GetGameObject(), inactive, disabled, found);
        std::vector<Object*> sorted(found.begin(), found.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    auto sorted = [](std::vector<Object*> list)
    {
        std::sort(list.begin(), list.end());
        return list;
    };
    // C is found although its parent B is disabled: a disabled collider is left out itself but
    // does not cut off the objects below it.
    EXPECT_EQ(collect(false, false), sorted({&a, &c}));
    EXPECT_EQ(collect(false, true), sorted({&a, &b, &c}));
    // Asking for inactive objects brings in Hidden but still not B, so neither flag implies the
    // other.
    EXPECT_EQ(collect(true, false), sorted({&a, &c, &hidden}));
}

TEST_F(PhysicsModuleFixture, BoxOverlapsFindEveryLayerAndTriggersAndTheSettingsReachOthers)
{
    BoxCollider& plain = Make<BoxCollider>("Plain", Vector3f(100, 0, 0));
    SphereCollider& trigger = Make<SphereCollider>("Trigger", Vector3f(101, 0, 0));
    trigger.SetIsTrigger(true);
    CapsuleCollider& layered = Make<CapsuleCollider>("Layered", Vector3f(99, 0, 0));
    layered.GetGameObject().SetLayer(8);
    Make<BoxCollider>("Far", Vector3f(200, 0, 0));
    // Keeps each reported collider, repeats included, so a collider reported twice would make the
    // lists differ.
    struct Recorder : IPhysics::IUserCollect
    {
        void Collect(Object* collider) override { found.push_back(collider); }
        std::vector<Object*> found;
    } recorder;
    // The box is centred on Plain. Trigger and Layered stand one unit to either side and are
    // reached, while Far, a hundred units away, is not.
    module.OverlapBoxCollect(Vector3f(100, 0, 0), Quaternionf::Identity(), Vector3f(1, 1, 1), 0, 1, recorder);
    std::sort(recorder.found.begin(), recorder.found.end());
    std::vector<Object*> expected{&plain, &trigger, &layered};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(recorder.found, expected);

    EXPECT_EQ(module.GetGravity(), manager->GetGravity());
    module.SetCapsuleHeight(&layered, 4.0f);
    EXPECT_EQ(layered.GetHeight(), 4.0f);
    module.SetCapsuleHeight(&plain, 4.0f); // not a capsule: nothing
    EXPECT_EQ(module.GetColliderMaterialID(&plain), plain.GetMaterialInstanceID());
    // Null gives 0, the same answer GetMeshColliderMeshID gives for a collider without a mesh of
    // its own kind.
    EXPECT_EQ(module.GetColliderMaterialID(nullptr), 0);
}
} // namespace
