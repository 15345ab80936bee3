/*
 * Exercises colliders against a real kit scene, from shape creation to the queries that find those
 * shapes. The base fixture installs a physics manager for each test and builds game objects whose
 * collider is placed, scaled and then woken, which is when its shape is made. Tests change the
 * collider or its transform and read the result back from the kit's shape, actor or filter data,
 * or from the logged messages. A second fixture adds a mesh renderer and the managers its bounds
 * need, for colliders that fit themselves to it. Test switches of the kit, the log-once set and
 * the trigger setting are shared state, so setup puts them back to a known start.
 */
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/Queries/PhysicsQueryBuffers.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Colliders in the kit scene: their shapes, filter words and flags, how they follow their transforms, and
// the scene queries over them.

namespace
{
// Advertises the messages a test asks for, as a script handling them would.
class MessageMaskComponent : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(MessageMaskComponent, Component)
public:
    MessageMaskComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    uint32_t GetSupportedMessagesMask() const override { return mask; }
    // Read through GetSupportedMessagesMask; a test that changes it calls UpdateSupportedMessages
    // so that the game object takes in the new value.
    uint32_t mask = 0;
};
} // namespace

PLIMO_REGISTER_CLASS(MessageMaskComponent, 900602);

namespace
{
// The index wraps at 32, so indices 5 and 37 would both give 1 << 5.
uint32_t Bit(const MessageDef& message)
{
    return 1u << (message.messageIndex % 32);
}

// Compares each axis on its own with a strict limit. A NaN on either side makes its comparison
// false and so fails, and the failure prints both vectors.
testing::AssertionResult Close(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
        std::fabs(a.z - b.z) < tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

Vector3f ToVector(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Owns the setting of a collider test: one physics manager and the game objects made through it.
class ColliderFixture : public testing::Test
{
protected:
    // Switches and the log-once set are cleared before the manager is installed, so neither a
    // raised shape count nor a warning already logged by an earlier test can change the outcome.
    void SetUp() override
    {
        physx::PxResetKitTestSwitches();
        ClearLogMessageOnceSet();
        manager = &InstallPhysicsManager();
        GetPhysicsQuery().SetQueriesHitTriggers(true);
    }
    void TearDown() override
    {
        // The objects go while the manager is still installed, because their colliders have shapes
        // in its scene. A test that destroys an object itself must take it out of the list first,
        // or it would be destroyed twice.
        for (GameObject* object : objects)
            DestroyObjectImmediateChecked(object, true);
        UninstallPhysicsManager(*manager);
        physx::PxResetKitTestSwitches();
        GetPhysicsQuery().SetQueriesHitTriggers(true);
    }
    // A game object with a collider of the kind, placed and scaled, awake unless told otherwise.
    template <class T>
    T& Make(const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1), bool awake = true)
    {
        GameObject* object = NewGameObjectWithComponents(
            "Thing", "Transform", T::GetClassTypeRecord()->className, "MessageMaskComponent", nullptr);
        objects.push_back(object);
        Transform& transform = *static_cast<Transform*>(object->GetTransformComponent());
        // Position and scale are set before PostLoad, so the first shape is already built with
        // them. Setting them later would need a transform message as well.
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        T& collider = *object->QueryComponent<T>();
        if (awake)
            collider.PostLoad(kPostLoadDefault);
        return collider;
    }
    static Transform& TransformOf(Collider& collider)
    {
        return *static_cast<Transform*>(collider.GetGameObject().GetTransformComponent());
    }
    // The collider must have a shape. The geometry comes back as a copy, so changing it does
    // nothing until it is handed to setGeometry.
    static physx::PxGeometryHolder Geometry(const Collider& collider)
    {
        return collider.GetShape()->getGeometry();
    }

    // Set in SetUp and handed back to UninstallPhysicsManager in TearDown.
    PhysicsManager* manager = nullptr;
    // Destroyed in TearDown; tests that build a game object by hand add it here as well.
    std::vector<GameObject*> objects;
};

TEST_F(ColliderFixture, ShapesExistOnlyWhileEnabledOnAnActiveGameObject)
{
    BoxCollider& box = Make<BoxCollider>(Vector3f(0, 0, 0));
    ASSERT_TRUE(box.HasShape());
    physx::PxShape& shape = *box.GetShape();
    // The shape's user data is the way back from a kit hit to the collider. The actor's stays
    // null, as the collider has no rigidbody.
    EXPECT_EQ(shape.userData, &box);
    ASSERT_NE(shape.getActor(), nullptr);
    EXPECT_EQ(shape.getActor()->userData, nullptr);
    // Without a rigidbody the collider sits alone on a static actor of its own.
    EXPECT_EQ(shape.getActor()->getNbShapes(), 1u);
    EXPECT_EQ(shape.getActor()->getScene(), GetPhysicsScene());
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    EXPECT_EQ(shape.getRestOffset(), 0.0f);
    EXPECT_FLOAT_EQ(shape.getContactOffset(), manager->GetDefaultContactOffset());

    // Counted while the box is enabled, so the drop by one shows that disabling releases the
    // static actor along with the shape and leaves no empty actor in the scene.
    const physx::PxU32 actors = GetPhysicsScene()->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC);
    box.SetEnabled(false);
    EXPECT_FALSE(box.HasShape());
    EXPECT_EQ(GetPhysicsScene()->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC), actors - 1);
    box.SetEnabled(true);
    EXPECT_TRUE(box.HasShape());

    // A disabled collider, or one on an inactive game object, gets no shape when it wakes.
    SphereCollider& sleeper = Make<SphereCollider>(Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    sleeper.SetEnabled(false);
    sleeper.PostLoad(kPostLoadDefault);
    EXPECT_FALSE(sleeper.HasShape());
    CapsuleCollider& hidden = Make<CapsuleCollider>(Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
    hidden.GetGameObject().SetActive(false);
    hidden.PostLoad(kPostLoadDefault);
    EXPECT_FALSE(hidden.HasShape());
    hidden.GetGameObject().SetActive(true);
    hidden.PostLoad(kPostLoadDefault);
    EXPECT_TRUE(hidden.HasShape());
    hidden.GetGameObject().SetActive(false);
    EXPECT_FALSE(hidden.HasShape()) << "deactivation releases the shape";

    // "ForceRecreateCollider" replaces the shape.
    MessageData data;
    // Sent straight to the components; the box must come out of it with a shape again and not
    // merely lose the old one.
    box.GetGameObject().SendMessageToComponents(kForceRecreateCollider, data);
    EXPECT_TRUE(box.HasShape());
}

TEST_F(ColliderFixture, AtTheKitsShapeLimitCreationIsRefusedUntilAShapeGoes)
{
    physx::PxPhysics& physics = *GetPhysicsSDK();
    // Tops the count up to the limit without making real shapes: with 3 shapes present it adds
    // 262140, giving 262143.
    physx::PxGetKitTestSwitches().extraShapes = 262143 - physics.getNbShapes();
    LogCapture capture;
    BoxCollider& box = Make<BoxCollider>(Vector3f(0, 0, 0));
    EXPECT_FALSE(box.HasShape());
    // Every attempt while waking is refused alike.
    ASSERT_GE(capture.Count(
                  "Could not create Collider. You cannot have more than 262143 Colliders enabled in total, "
                  "including Tree Colliders. Try to disable some Colliders or merge adjacent Colliders "
                  "together."),
              1);
    // The message names the refused collider, so a user can find it from the log.
    EXPECT_EQ(capture.Entries().back().instanceID, box.GetInstanceID());
    // One shape fewer leaves room for just one more, and waking the box again is enough to use it.
    // The earlier refusal leaves nothing behind that blocks a later attempt.
    --physx::PxGetKitTestSwitches().extraShapes;
    box.PostLoad(kPostLoadDefault);
    EXPECT_TRUE(box.HasShape());
}

TEST_F(ColliderFixture, FilterWordsCarryLayerContactReportsAndTheColliderAddress)
{
    struct Case
    {
        uint32_t messages;
        uint32_t bits;
    };
    // Stay alone gives 0x800 more than enter or exit alone, and adding enter to stay changes
    // nothing further. A game object that listens to none of them gets no bits besides its layer.
    const Case cases[] = {
        {Bit(kOnCollisionStay), 0x21C00},
        {Bit(kOnCollisionEnter), 0x21400},
        {Bit(kOnCollisionExit), 0x21400},
        {Bit(kOnCollisionStay) | Bit(kOnCollisionEnter), 0x21C00},
        {0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        GameObject* object =
            NewGameObjectWithComponents("Listener", "Transform", "MessageMaskComponent", nullptr);
        objects.push_back(object);
        // Mask and layer are in place before the collider is added, so the words are checked as
        // the shape is first made and not after an update.
        object->QueryComponent<MessageMaskComponent>()->mask = c.messages;
        object->UpdateSupportedMessages();
        object->SetLayer(5);
        BoxCollider& box =
            *static_cast<BoxCollider*>(AddComponent(*object, BoxCollider::GetClassTypeRecord()));
        box.PostLoad(kPostLoadDefault);
        ASSERT_TRUE(box.HasShape());
        // Widened to 64 bits so that the shift by 32 below is defined even where pointers have 32.
        const uint64_t address = reinterpret_cast<uintptr_t>(&box);
        const physx::PxFilterData simulation = box.GetShape()->getSimulationFilterData();
        // The layer sits in the low byte: 0x21C00 with layer 5 gives 0x21C05.
        EXPECT_EQ(simulation.word0, c.bits | 5);
        // The address is split over two words, the low half in word1 and the high half in word3,
        // because a filter word holds 32 bits.
        EXPECT_EQ(simulation.word1, uint32_t(address));
        EXPECT_EQ(simulation.word2, 1u);
        EXPECT_EQ(simulation.word3, uint32_t(address >> 32));
        const physx::PxFilterData query = box.GetShape()->getQueryFilterData();
        EXPECT_EQ(query.word0, c.bits | 5);
        // Word 2 tells the two sets apart: 1 for simulation, 0 for queries. The first word is the
        // same in both.
        EXPECT_EQ(query.word2, 0u);

        // A layer change replaces bits 0-7 only.
        object->SetLayer(9);
        // 0x21C05 becomes 0x21C09 on the living shape, in both sets of words and without waking
        // the collider again.
        EXPECT_EQ(box.GetShape()->getSimulationFilterData().word0, c.bits | 9);
        EXPECT_EQ(box.GetShape()->getQueryFilterData().word0, c.bits | 9);
    }
}

TEST_F(ColliderFixture, TriggerFlagsContactOffsetsAndMaterials)
{
    BoxCollider& box = Make<BoxCollider>(Vector3f(0, 0, 0));
    box.SetIsTrigger(true);
    // The low three PhysX shape flags are simulation 1, scene query 2 and trigger 4. A trigger has
    // 4 + 2 and a solid collider 2 + 1: the kit does not allow simulation and trigger on one
    // shape, so each change must clear one and set the other, while queries keep finding the
    // shape.
    EXPECT_EQ(uint32_t(box.GetShape()->getFlags()) & 0x7u, 0x6u);
    box.SetIsTrigger(false);
    EXPECT_EQ(uint32_t(box.GetShape()->getFlags()) & 0x7u, 0x3u);

    LogCapture capture;
    box.SetContactOffset(0.05f);
    // Each bad value is reported and dropped, so two messages appear and both the collider and its
    // shape keep 0.05.
    for (float bad : {0.0f, -1.0f})
        box.SetContactOffset(bad);
    EXPECT_EQ(capture.Count("Contact offset must be greater than zero"), 2);
    EXPECT_FLOAT_EQ(box.GetContactOffset(), 0.05f);
    EXPECT_FLOAT_EQ(box.GetShape()->getContactOffset(), 0.05f);

    // A material that does not resolve gives the kit's default one.
    box.SetMaterial(987654);
    physx::PxMaterial* material = nullptr;
    // The return value is the number of materials written, so the pointer is valid only once this
    // has passed.
    ASSERT_EQ(box.GetShape()->getMaterials(&material, 1), 1u);
    EXPECT_EQ(material, GetKitDefaultMaterial());
}

TEST_F(ColliderFixture, IgnoredCollidersStaySortedAndForgetADestroyedPartner)
{
    BoxCollider& a = Make<BoxCollider>(Vector3f(0, 0, 0));
    BoxCollider& b = Make<BoxCollider>(Vector3f(5, 0, 0));
    SphereCollider& c = Make<SphereCollider>(Vector3f(9, 0, 0));
    // The far collider goes in first and b twice, so the set has to cope with any insertion order
    // and with duplicates.
    a.SetIgnoreCollision(c, true);
    a.SetIgnoreCollision(b, true);
    a.SetIgnoreCollision(b, true);
    // A collider cannot ignore itself; the call goes through without adding anything.
    a.SetIgnoreCollision(a, true);
    EXPECT_TRUE(a.IsIgnoringCollisionWith(b));
    EXPECT_TRUE(a.IsIgnoringCollisionWith(c));
    EXPECT_FALSE(a.IsIgnoringCollisionWith(a));
    b.SetIgnoreCollision(a, true);
    a.SetIgnoreCollision(c, false);
    // The second removal finds nothing and must do no harm.
    a.SetIgnoreCollision(c, false);
    EXPECT_FALSE(a.IsIgnoringCollisionWith(c));

    // Destroying b empties its set and takes it out of a's.
    GameObject* gone = &b.GetGameObject();
    // Taken out of the fixture's list before it is destroyed, so TearDown does not destroy it
    // again.
    objects.erase(std::find(objects.begin(), objects.end(), gone));
    DestroyObjectImmediateChecked(gone, true);
    EXPECT_FALSE(a.IsIgnoringCollisionWith(*reinterpret_cast<Collider*>(&b)));
}

TEST_F(ColliderFixture, BoxesSpheresAndCapsulesTakeTheirSizeFromTheLossyScale)
{
    BoxCollider& box = Make<BoxCollider>(Vector3f(0, 0, 0));
    box.SetSize(Vector3f(2, 4, 6));
    // Half of each side: (2, 4, 6) gives (1, 2, 3) at scale one.
    EXPECT_TRUE(Close(box.ComputeHalfExtents(), Vector3f(1, 2, 3)));
    EXPECT_EQ(Geometry(box).box.halfExtents.z, 3.0f);
    box.SetSize(Vector3f(0, 0, 0));
    // A box with no size still gets a shape, since the half extents are raised to FLT_EPSILON; the
    // kit takes no geometry of zero size.
    EXPECT_EQ(Geometry(box).box.halfExtents.x, FLT_EPSILON);

    SphereCollider& sphere = Make<SphereCollider>(Vector3f(0, 0, 0), Vector3f(1, 3, 2));
    // A sphere cannot stretch, so the largest axis of the scale counts: 0.5 x 3 = 1.5.
    EXPECT_FLOAT_EQ(Geometry(sphere).sphere.radius, 1.5f);
    sphere.SetRadius(0.0f);
    // A zero radius is likewise raised to a floor, here 1e-5.
    EXPECT_FLOAT_EQ(Geometry(sphere).sphere.radius, 1e-5f);

    CapsuleCollider& capsule = Make<CapsuleCollider>(Vector3f(0, 0, 0));
    EXPECT_EQ(capsule.GetHeight(), 1.0f);
    EXPECT_FLOAT_EQ(Geometry(capsule).capsule.radius, 0.5f);
    // Height includes the two caps. Height 1 less twice the radius 0.5 leaves nothing, so the
    // straight part falls to its floor of 1e-5, half of which is 0.5e-5.
    EXPECT_FLOAT_EQ(Geometry(capsule).capsule.halfHeight, 0.5e-5f);
    capsule.SetHeight(3.0f);
    // (3 - 2 x 0.5) / 2 = 1.
    EXPECT_FLOAT_EQ(Geometry(capsule).capsule.halfHeight, 1.0f);

    // Axis rotations: the kit's x-axis capsule turned onto y or z.
    const struct
    {
        // The value 7 names no axis: it is stored as given and the capsule stays along x.
        int32_t direction;
        // A quarter turn: 0.70710677 is both the sine and the cosine of half of 90 degrees.
        Quaternionf rotation;
    } turns[] = {{0, Quaternionf::Identity()},
                 {1, Quaternionf(0, 0, -0.70710677f, 0.70710677f)},
                 {2, Quaternionf(0, 0.70710677f, 0, 0.70710677f)},
                 {7, Quaternionf::Identity()}};
    for (const auto& t : turns)
    {
        SCOPED_TRACE(t.direction);
        capsule.SetDirection(t.direction);
        EXPECT_EQ(capsule.GetDirection(), t.direction) << "stored unchanged";
        // The turn is part of the actor's pose, so code that places the actor has to apply it
        // again or the capsule falls back onto the x axis.
        const physx::PxQuat q = capsule.GetShape()->getActor()->getGlobalPose().q;
        EXPECT_NEAR(q.x, t.rotation.x, 1e-6f);
        EXPECT_NEAR(q.y, t.rotation.y, 1e-6f);
        EXPECT_NEAR(q.z, t.rotation.z, 1e-6f);
        EXPECT_NEAR(q.w, t.rotation.w, 1e-6f);
    }
}

TEST_F(ColliderFixture, ACapsuleTurnedOntoAnotherAxisTakesThatAxisSize)
{
    // Under scale (1, 2, 3): along y radius 0.5 x 3, straight 8 - 3; along z radius 0.5 x 2, straight 12 - 2;
    // a direction outside 0..2 sizes as x: radius 0.5 x 3, straight 4 - 3.
    CapsuleCollider& capsule = Make<CapsuleCollider>(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // The length scales with the capsule's own axis and the radius with the larger of the other
    // two. Along y that is 4 x 2 = 8 with radius 0.5 x 3 = 1.5, so half the straight part is (8 -
    // 3) / 2 = 2.5.
    capsule.SetHeight(4.0f);
    const struct
    {
        int32_t direction;
        float radius, halfHeight;
    } cases[] = {{1, 1.5f, 2.5f}, {2, 1.0f, 5.0f}, {0, 1.5f, 0.5f}, {-4, 1.5f, 0.5f}, {1, 1.5f, 2.5f}};
    // The last case repeats the first after an invalid direction, to show that the size follows
    // from the present direction and carries nothing over.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.direction);
        capsule.SetDirection(c.direction);
        EXPECT_FLOAT_EQ(Geometry(capsule).capsule.radius, c.radius);
        EXPECT_FLOAT_EQ(Geometry(capsule).capsule.halfHeight, c.halfHeight);
    }
}

TEST_F(ColliderFixture, CollidersFollowTheirTransformsAndCentres)
{
    // The default size is (1, 1, 1), which the extents below rely on.
    BoxCollider& box = Make<BoxCollider>(Vector3f(0, 0, 0));
    box.SetCenter(Vector3f(0, 1, 0));
    EXPECT_TRUE(Close(box.GetWorldBounds().m_Center, Vector3f(0, 1, 0)));
    Transform& transform = TransformOf(box);
    transform.SetPosition(Vector3f(10, 0, 0));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    MessageData moved;
    moved.SetInt(0x1 | 0x8);
    // The test sends the message itself after moving the transform; the collider takes up the new
    // position and scale in answer to it.
    box.GetGameObject().SendMessageToComponents(kOnTransformChanged, moved);
    // The centre is scaled before it is moved: (0, 1, 0) x 2 + (10, 0, 0) = (10, 2, 0).
    EXPECT_TRUE(Close(box.GetWorldBounds().m_Center, Vector3f(10, 2, 0)));
    EXPECT_TRUE(Close(box.GetWorldBounds().m_Extent, Vector3f(1, 1, 1)));

    // The same centre again still places the actor; the same size again still rewrites the geometry.
    physx::PxTransform stale;
    box.GetShape()->getActor()->setGlobalPose(stale);
    box.SetCenter(box.GetCenter());
    EXPECT_FLOAT_EQ(box.GetShape()->getActor()->getGlobalPose().p.x, 10.0f);
    physx::PxGeometryHolder tiny = Geometry(box);
    tiny.box.halfExtents = physx::PxVec3(0.1f, 0.1f, 0.1f);
    // The small box is written behind the collider's back, so its stored size and its shape
    // disagree. A SetSize that returned early on an equal value would leave it that way.
    box.GetShape()->setGeometry(tiny);
    box.SetSize(box.GetSize());
    EXPECT_FLOAT_EQ(Geometry(box).box.halfExtents.x, 1.0f);

    // Bounds, closest points on them and the collider's own ray test.
    float squared = -1.0f;
    // A point inside the bounds comes back unchanged, with a squared distance of 0.
    EXPECT_TRUE(Close(box.ClosestPointOnBounds(Vector3f(10, 2.5f, 0), &squared), Vector3f(10, 2.5f, 0)));
    EXPECT_EQ(squared, 0.0f);
    // The box spans x from 9 to 11, so x = 20 is brought to 11. The distance is 9 and its square
    // 81.
    EXPECT_TRUE(Close(box.ClosestPointOnBounds(Vector3f(20, 2, 0), &squared), Vector3f(11, 2, 0)));
    EXPECT_FLOAT_EQ(squared, 81.0f);
    RaycastHit hit{};
    ASSERT_TRUE(
        box.Raycast({Vector3f(10, 2, -10), Vector3f(0, 0, 1)}, hit, std::numeric_limits<float>::infinity()));
    // From z = -10 to the near face at z = -1 is 9. The direction is a unit vector, so the
    // distance is in world units, and an infinite range is accepted.
    EXPECT_FLOAT_EQ(hit.distance, 9.0f);
    EXPECT_EQ(hit.collider, &box);
    // All bits set stands for no face: boxes have no triangle to name.
    EXPECT_EQ(hit.faceID, 0xFFFFFFFFu);
    // The ray must begin outside to hit. One that starts on the near face is treated like one that
    // starts inside.
    EXPECT_FALSE(box.Raycast({Vector3f(10, 2, -1), Vector3f(0, 0, 1)}, hit, 100.0f))
        << "starts on the surface";
    EXPECT_FALSE(box.Raycast({Vector3f(10, 2, 0), Vector3f(0, 0, 1)}, hit, 100.0f)) << "starts inside";
}

TEST_F(ColliderFixture, ANegativeScaleIsWarnedOnceAtTheNextStep)
{
    BoxCollider& box = Make<BoxCollider>(Vector3f(0, 0, 0), Vector3f(-1, 1, 1));
    box.SetSize(Vector3f(2, 4, 6));
    // The sign is dropped for the geometry, so the shape is usable although the scale is negative.
    EXPECT_TRUE(Close(box.ComputeHalfExtents(), Vector3f(1, 2, 3)));
    // Sets the same size again under the negative scale, which must not queue a second warning.
    box.SetSize(Vector3f(2, 4, 6));
    // The name of the game object follows the text; Make calls them all Thing.
    const std::string warning = std::string(BoxCollider::kNegativeScaleWarning) + " Thing";
    LogCapture capture;
    physx::PxGetKitTestSwitches().dynamicBodies = 1;
    // The setter only queues the warning; it is the step that logs it.
    manager->Simulate(0.02f);
    EXPECT_EQ(capture.Count(warning), 1);
    // Without this a second warning would be swallowed by the log-once filter, and the unchanged
    // count would prove nothing about the queue.
    ClearLogMessageOnceSet();
    manager->Simulate(0.02f);
    EXPECT_EQ(capture.Count(warning), 1) << "queued once";

    // Back to a positive scale, the queued warning is taken back.
    box.SetSize(Vector3f(-2, 4, 6));
    TransformOf(box).SetLocalScale(Vector3f(1, 1, 1));
    box.SetSize(Vector3f(2, 4, 6));
    manager->Simulate(0.02f);
    // Nothing has been logged since the once-set was cleared, so a warning still in the queue
    // would raise the count to 2.
    EXPECT_EQ(capture.Count(warning), 1);
}

// The scene queries over collider shapes.
TEST_F(ColliderFixture, SceneQueriesFilterByLayerTriggerAndStartInside)
{
    PhysicsQuery& query = GetPhysicsQuery();
    const Vector3f far(3000, 0, 0);
    // Centred one below with a height of 2, so its top lies at height 0 and a ray from 10 above
    // travels 10.
    BoxCollider& ground = Make<BoxCollider>(far + Vector3f(0, -1, 0));
    ground.SetSize(Vector3f(20, 2, 20));
    SphereCollider& trigger = Make<SphereCollider>(far + Vector3f(0, 5, 0));
    trigger.SetIsTrigger(true);
    CapsuleCollider& pill = Make<CapsuleCollider>(far + Vector3f(5, 5, 0));
    pill.GetGameObject().SetLayer(8);

    RaycastHit hit{};
    // The ray is moved 0.5 aside on x and z, about 0.71 from the trigger's axis, so it passes the
    // sphere of radius 0.5 whatever the trigger mode and hits the ground.
    ASSERT_TRUE(query.Raycast({far + Vector3f(0.5f, 10, 0.5f), Vector3f(0, -1, 0)}, 100, hit, ~0,
                              kQueryTriggerIgnore));
    EXPECT_EQ(hit.collider, &ground);
    EXPECT_FLOAT_EQ(hit.distance, 10.0f);
    EXPECT_TRUE(Close(hit.normal, Vector3f(0, 1, 0)));
    EXPECT_EQ(hit.faceID, 0xFFFFFFFFu);

    // Triggers: 2 hits, 1 misses, 0 follows the setting, anything else ignores them.
    const struct
    {
        int32_t interaction;
        // The setting is the global one; it decides the outcome only where the interaction is 0.
        bool setting, hits;
    } triggers[] = {{2, false, true}, {1, true, false}, {0, true, true}, {0, false, false}, {5, true, false}};
    for (const auto& t : triggers)
    {
        SCOPED_TRACE(t.interaction);
        query.SetQueriesHitTriggers(t.setting);
        // This ray runs through the middle of the trigger with the ground behind it. It hits
        // something in each case, and which collider it reports tells whether triggers counted.
        ASSERT_TRUE(query.Raycast({far + Vector3f(0, 10, 0), Vector3f(0, -1, 0)}, 100, hit, ~0,
                                  QueryTriggerInteraction(t.interaction)));
        EXPECT_EQ(hit.collider == &trigger, t.hits);
        EXPECT_EQ(hit.faceID, 0xFFFFFFFFu);
    }
    // Puts the global setting back after the last case left it at false.
    query.SetQueriesHitTriggers(true);

    // Layer 8 is missed without bit 8.
    const PhysicsRay atPill{far + Vector3f(5, 5, -10), Vector3f(0, 0, 1)};
    EXPECT_TRUE(query.Raycast(atPill, 100, hit, 1 << 8, kQueryTriggerIgnore));
    // Inverting the single bit gives a mask with all other layers, so nothing but the pill's own
    // layer can cause the miss.
    EXPECT_FALSE(query.Raycast(atPill, 100, hit, ~(1 << 8), kQueryTriggerIgnore));
    EXPECT_FALSE(query.RaycastTest(atPill, 100, ~(1 << 8), kQueryTriggerIgnore));
    // The largest finite float is accepted as a range, as for a cast without a limit.
    EXPECT_TRUE(query.RaycastTest(atPill, std::numeric_limits<float>::max(), ~0, kQueryTriggerIgnore));

    // A ray starting inside the ground leaves through its far side without a hit.
    EXPECT_FALSE(
        query.Raycast({far + Vector3f(0, -1, 0), Vector3f(0, -1, 0)}, 100, hit, ~0, kQueryTriggerIgnore));

    // Closest points of a sphere collider: inside, the point; outside, on its surface.
    EXPECT_TRUE(Close(query.ClosestPoint(trigger, far + Vector3f(0, 5.2f, 0)), far + Vector3f(0, 5.2f, 0)));
    // The point straight above is brought down to the top of the sphere: 5 + 0.5 = 5.5.
    EXPECT_TRUE(Close(query.ClosestPoint(trigger, far + Vector3f(0, 9, 0)), far + Vector3f(0, 5.5f, 0)));
    // At its default height of 1 and radius of 0.5 the capsule is as good as a sphere, so its top
    // is also at 5.5; the tiny straight part stays within the tolerance.
    EXPECT_TRUE(Close(query.ClosestPoint(pill, far + Vector3f(5, 20, 0)), far + Vector3f(5, 5.5f, 0)));
}

// The every-hit cast runs on the physics manager's scratch arrays, reserved to 128 elements each when
// the manager is made: the kit's touches land in its raycast-hit array, the hits in its result list.
TEST_F(ColliderFixture, RaycastAllUsesThePhysicsManagersQueryBuffers)
{
    PhysicsQueryBuffers& buffers = manager->GetQueryBuffers();
    // Asks for at least 128, since reserve may give more.
    EXPECT_GE(buffers.sweepHits.capacity(), 128u);
    EXPECT_GE(buffers.raycastHits.capacity(), 128u);
    EXPECT_GE(buffers.overlapHits.capacity(), 128u);
    EXPECT_GE(buffers.colliders.capacity(), 128u);
    EXPECT_GE(buffers.hits.capacity(), 128u);

    const Vector3f far(0, 4000, 0);
    BoxCollider& near = Make<BoxCollider>(far);
    // Stands behind the first box on the same ray, so a closest-hit cast would miss it.
    BoxCollider& behind = Make<BoxCollider>(far + Vector3f(0, 0, 3));
    const dynamic_array<RaycastHit>& hits = GetPhysicsQuery().RaycastAll(
        {far + Vector3f(0, 0, -5), Vector3f(0, 0, 1)}, 1000, ~0, kQueryTriggerIgnore);
    // The result is the manager's own list and not a copy. It is cleared by the next such cast, so
    // a caller that needs the hits longer must copy them.
    EXPECT_EQ(&hits, &buffers.hits);
    ASSERT_EQ(hits.size(), 2u);
    // Checked before the loop indexes into the array.
    ASSERT_GE(buffers.raycastHits.size(), 2u);
    std::vector<Collider*> touched;
    for (size_t i = 0; i < 2; ++i)
        touched.push_back(static_cast<Collider*>(buffers.raycastHits[i].shape->userData));
    // The kit promises no order for its touches, so both lists are sorted by address before they
    // are compared.
    std::sort(touched.begin(), touched.end());
    std::vector<Collider*> boxes = {&near, &behind};
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(touched, boxes);
}

TEST_F(ColliderFixture, RaycastAllReportsEveryThinBoxAndOverlapsReportEveryLayer)
{
    const Vector3f far(0, 3000, 0);
    std::vector<BoxCollider*> stack;
    // 300 boxes are well beyond the 128 reserved elements, so the arrays have to grow or the
    // touches come in several batches; a fixed buffer would drop hits.
    for (int i = 0; i < 300; ++i)
    {
        BoxCollider& box = Make<BoxCollider>(far + Vector3f(0, 0, float(i)));
        // Thin boxes one unit apart leave clear gaps, and the last lies 304 from the ray's start,
        // within the range of 1000.
        box.SetSize(Vector3f(1, 1, 0.1f));
        stack.push_back(&box);
    }
    const dynamic_array<RaycastHit>& hits = GetPhysicsQuery().RaycastAll(
        {far + Vector3f(0, 0, -5), Vector3f(0, 0, 1)}, 1000, ~0, kQueryTriggerIgnore);
    ASSERT_EQ(hits.size(), 300u);
    // In the kit's order, which is not the distance's: each box once.
    std::vector<Collider*> found;
    for (const RaycastHit& hit : hits)
        found.push_back(hit.collider);
    std::vector<Collider*> boxes(stack.begin(), stack.end());
    std::sort(found.begin(), found.end());
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(found, boxes);

    struct Collector : PhysicsOverlapCollector
    {
        // Only stores the pointer; the order of the calls is left open and the list is sorted
        // afterwards.
        void Collect(Collider* collider) override { found.push_back(collider); }
        std::vector<Collider*> found;
    } collector;
    // One box on another layer and one trigger stand in the overlap, both of which a filtering
    // query would leave out.
    stack[1]->GetGameObject().SetLayer(8);
    stack[2]->SetIsTrigger(true);
    // Along z the box reaches from 0.05 to 2.95. Each thin box extends 0.05 either way, so boxes 0
    // and 3 are just touched at their faces and still count, while box 4 is out of reach. The mask
    // of 0 and the ignore mode are passed on purpose: they filter nothing here.
    GetPhysicsQuery().OverlapBoxCollect(far + Vector3f(0, 0, 1.5f), Quaternionf::Identity(),
                                        Vector3f(1, 1, 1.45f), 0, kQueryTriggerIgnore, collector);
    std::sort(collector.found.begin(), collector.found.end());
    std::vector<Collider*> touched{stack[0], stack[1], stack[2], stack[3]};
    std::sort(touched.begin(), touched.end());
    EXPECT_EQ(collector.found, touched);
}
} // namespace

namespace
{
// Sizes from damaged files: the kit takes no geometry that is not finite and positive.
TEST_F(ColliderFixture, ANonFiniteSizeGivesNoShapeAndLeavesAnExistingShapeAsItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture capture;
    BoxCollider& box = Make<BoxCollider>(Vector3f(0, 0, 0));
    // The shape already exists, so just its geometry is refused and it keeps the default half
    // extent of 0.5.
    box.SetSize(Vector3f(1, nan, 1));
    ASSERT_TRUE(box.HasShape());
    EXPECT_FLOAT_EQ(Geometry(box).box.halfExtents.y, 0.5f);
    // Disabling drops the good shape; enabling has to build a new one from the stored size, which
    // now fails and is logged once.
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_FALSE(box.HasShape());
    EXPECT_EQ(
        capture.Count("Could not create actor. Maybe you are using too many colliders or rigidbodies in your "
                      "scene?"),
        1);

    SphereCollider& sphere = Make<SphereCollider>(Vector3f(0, 0, 0));
    ASSERT_TRUE(sphere.HasShape());
    // Infinity is refused like NaN, and the old radius of 0.5 stays in the kit.
    sphere.SetRadius(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(Geometry(sphere).sphere.radius, 0.5f);
    TransformOf(sphere).SetPosition(Vector3f(nan, 0, 0));
    // The handler is called directly. A pose that is not finite does not reach the actor, which
    // stays at x = 0.
    sphere.HandleTransformChanged(0x1);
    EXPECT_EQ(sphere.GetShape()->getActor()->getGlobalPose().p.x, 0.0f);
    // Queries go on over what the kit kept.
    RaycastHit hit{};
    // The ray comes down on the sphere that stayed at the origin, so bad input to one collider
    // does not spoil the scene.
    EXPECT_TRUE(GetPhysicsQuery().Raycast({Vector3f(0, 10, 0), Vector3f(0, -1, 0)}, 100.0f, hit, -1,
                                          kQueryTriggerIgnore));
}

TEST_F(ColliderFixture, FittingWithoutRendererBoundsRestoresTheDefaultsUpright)
{
    BoxCollider& box = Make<BoxCollider>(Vector3f(0, 0, 0));
    box.SetSize(Vector3f(3, 3, 3));
    box.SetCenter(Vector3f(1, 1, 1));
    // The game object has no renderer, so there are no bounds to fit and the values set above are
    // replaced by the defaults.
    box.FitToRendererBounds();
    EXPECT_EQ(box.GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 0, 0));
    // The shape is updated too, not just the stored size: half of 1 is 0.5.
    EXPECT_FLOAT_EQ(Geometry(box).box.halfExtents.x, 0.5f);

    SphereCollider& sphere = Make<SphereCollider>(Vector3f(0, 0, 0));
    sphere.SetRadius(4.0f);
    sphere.FitToRendererBounds();
    EXPECT_EQ(sphere.GetRadius(), 0.5f);
    EXPECT_FLOAT_EQ(Geometry(sphere).sphere.radius, 0.5f);

    CapsuleCollider& capsule = Make<CapsuleCollider>(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // Laid along x first, so that the fit has to turn it upright and not merely leave it so.
    capsule.SetDirection(0);
    capsule.SetHeight(5.0f);
    capsule.FitToRendererBounds();
    EXPECT_EQ(capsule.GetDirection(), 1);
    EXPECT_EQ(capsule.GetHeight(), 1.0f);
    // Upright under (1, 2, 3): radius 0.5 x 3, and the straight part at its floor.
    EXPECT_FLOAT_EQ(Geometry(capsule).capsule.radius, 1.5f);
    // Height 1 x 2 less twice 1.5 is negative, so the floor applies: half of 1e-5.
    EXPECT_FLOAT_EQ(Geometry(capsule).capsule.halfHeight, 0.5e-5f);
    // The pose shows the quarter turn onto y, so the fit has placed the actor again as well as
    // resized it.
    EXPECT_NEAR(capsule.GetShape()->getActor()->getGlobalPose().q.z, -0.70710677f, 1e-6f);
}
} // namespace

namespace
{
// Colliders beside a mesh renderer whose mesh spans centre (1, 2, 3), extents (0.5, 1, 1.5), on a game
// object moved and scaled since the last bounds update.
class RendererFitFixture : public ColliderFixture
{
protected:
    void SetUp() override
    {
        ColliderFixture::SetUp();
        // Remembers whether the queue was missing, so that TearDown removes only what this fixture
        // created. The same holds for the two managers below.
        ownsJobQueue = GetJobQueue() == nullptr;
        if (ownsJobQueue)
            CreateJobSystemQueue();
        ownsDispatch = TransformChangeDispatch::Get() == nullptr;
        if (ownsDispatch)
            TransformChangeDispatch::CreateInstance();
        ownsUpdates = GetRendererUpdateManager() == nullptr;
        if (ownsUpdates)
            CreateRendererUpdateManager();
        // The renderer type needs its bounds callbacks registered before UpdateAllBounds below can
        // handle a mesh renderer.
        GetRendererUpdateManager()->RegisterRendererType(
            Renderer::kRendererMesh, &MeshRenderer::UpdateWorldBounds, &CreateRendererBoundsJobData,
            &CreateSingleRendererBoundsJobData, &FreeRendererBoundsJobData);
        mesh = Mesh::CreateFromCode();
        mesh->AssignBounds(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 1.5f)));
        host = NewGameObjectWithComponents("Drawn", "Transform", "MeshRenderer", nullptr);
        objects.push_back(host);
        renderer = host->QueryComponent<MeshRenderer>();
        renderer->AssignCachedMesh(mesh->GetInstanceID());
        // Bounds are updated while the object is still at the origin with scale one. The move
        // afterwards makes the cached world bounds out of date, so a fit that relied on them would
        // come out wrong.
        GetRendererUpdateManager()->UpdateAllBounds(GetSceneRendererList());
        Transform& transform = *static_cast<Transform*>(host->GetTransformComponent());
        transform.SetPosition(Vector3f(5, 0, 0));
        transform.SetLocalScale(Vector3f(2, 2, 2));
    }
    void TearDown() override
    {
        // Runs first because it destroys the host and its renderer, which still refer to the mesh
        // and to the managers taken down after it, in the reverse order of their making.
        ColliderFixture::TearDown();
        Object::DestroyAndFree(mesh);
        if (ownsUpdates)
            DestroyRendererUpdateManager();
        if (ownsDispatch)
            TransformChangeDispatch::DestroyInstance();
        if (ownsJobQueue)
            DestroyJobSystemQueue();
    }
    // Adds to the one host, so several colliders can share its renderer. There is no PostLoad
    // here: AddComponent alone has to fit the collider and give it its shape.
    template <class T>
    T& Add()
    {
        T& collider = *static_cast<T*>(AddComponent(*host, T::GetClassTypeRecord()));
        return collider;
    }

    // True where this fixture created the service and must destroy it again.
    bool ownsJobQueue = false, ownsDispatch = false, ownsUpdates = false;
    // Owned by the fixture and destroyed once the objects are gone.
    Mesh* mesh = nullptr;
    // Belongs to the objects list, which destroys it.
    GameObject* host = nullptr;
    // A component of the host, so it goes with it.
    MeshRenderer* renderer = nullptr;
};

TEST_F(RendererFitFixture, CollidersAddedAtRunTimeFitTheRenderersLocalBounds)
{
    // Added at run time: defaults first, then the renderer's box, then the shape under the scale.
    BoxCollider& box = Add<BoxCollider>();
    // The size is twice the mesh extents (0.5, 1, 1.5), in local space and therefore without the
    // scale of 2.
    EXPECT_TRUE(Close(box.GetSize(), Vector3f(1, 2, 3)));
    EXPECT_TRUE(Close(box.GetCenter(), Vector3f(1, 2, 3)));
    ASSERT_TRUE(box.HasShape());
    // The scale comes in with the shape: half of (1, 2, 3) x 2.
    EXPECT_TRUE(Close(ToVector(Geometry(box).box.halfExtents), Vector3f(1, 2, 3)));
    // Centre times scale plus position: (1, 2, 3) x 2 + (5, 0, 0) = (7, 4, 6).
    EXPECT_TRUE(Close(ToVector(box.GetShape()->getActor()->getGlobalPose().p), Vector3f(7, 4, 6)));

    SphereCollider& sphere = Add<SphereCollider>();
    // The largest extent, 1.5, becomes the radius, and the scale of 2 makes it 3 in the kit.
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 1.5f);
    EXPECT_TRUE(Close(sphere.GetCenter(), Vector3f(1, 2, 3)));
    EXPECT_FLOAT_EQ(Geometry(sphere).sphere.radius, 3.0f);

    CapsuleCollider& capsule = Add<CapsuleCollider>();
    // Direction and radius are spoilt first, so the checks below see the work of the fit and not
    // what adding left behind.
    capsule.SetDirection(2);
    capsule.SetRadius(0.1f);
    capsule.FitToRendererBounds();
    EXPECT_EQ(capsule.GetDirection(), 1);
    EXPECT_FLOAT_EQ(capsule.GetRadius(), 1.5f);
    // Twice the y extent of 1. The radius of 1.5 is the z extent, so the caps alone are taller
    // than the stored height.
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 2.0f);
    EXPECT_TRUE(Close(capsule.GetCenter(), Vector3f(1, 2, 3)));
    // Under (2, 2, 2): radius 3, and 4 of height leaves the straight part at its floor.
    EXPECT_FLOAT_EQ(Geometry(capsule).capsule.radius, 3.0f);
    EXPECT_FLOAT_EQ(Geometry(capsule).capsule.halfHeight, 0.5e-5f);
    EXPECT_NEAR(capsule.GetShape()->getActor()->getGlobalPose().q.z, -0.70710677f, 1e-6f);
}

TEST_F(RendererFitFixture, AMeshColliderAddedAtRunTimeTakesTheFiltersMesh)
{
    // The filter must be there with its mesh before the collider is added, because the collider
    // looks for it as it is added.
    static_cast<MeshFilter*>(AddComponent(*host, MeshFilter::GetClassTypeRecord()))
        ->AssignMesh(mesh->GetInstanceID());
    MeshCollider& collider = Add<MeshCollider>();
    EXPECT_EQ(collider.GetSharedMeshInstanceID(), mesh->GetInstanceID());
    EXPECT_FALSE(collider.GetConvex());
    EXPECT_FLOAT_EQ(collider.GetSkinWidth(), 0.01f);
    // One that has a mesh keeps it.
    collider.SetSharedMesh(31337);
    // A reset fills in the filter's mesh only where none is set, so the chosen reference survives
    // although the filter is still there.
    collider.ResetToDefaults();
    EXPECT_EQ(collider.GetSharedMeshInstanceID(), 31337);
}

TEST_F(RendererFitFixture, ABoxFittedToAStaticallyBatchedRendererWarnsAtTheNextStepOnlyWithAShape)
{
    StaticBatchInfo batch;
    // A nonzero submesh count is what marks the renderer as part of a static batch here.
    batch.subMeshCount = 1;
    renderer->SetStaticBatchInfo(batch);
    const std::string warning = std::string(BoxCollider::kStaticBatchWarning) + " Drawn";
    LogCapture capture;
    physx::PxGetKitTestSwitches().dynamicBodies = 1;

    // Added at run time, the box has no shape yet while it fits: nothing to warn of.
    BoxCollider& box = Add<BoxCollider>();
    // The shape is made after the fit, so by now it exists and the fits further down can queue the
    // warning.
    ASSERT_TRUE(box.HasShape());
    manager->Simulate(0.02f);
    EXPECT_EQ(capture.Count(warning), 0);

    box.FitToRendererBounds();
    box.FitToRendererBounds(); // queued once
    manager->Simulate(0.02f);
    EXPECT_EQ(capture.Count(warning), 1);

    // Without the batch the next fit takes a queued warning back.
    box.FitToRendererBounds();
    renderer->SetStaticBatchInfo(StaticBatchInfo());
    box.FitToRendererBounds();
    // Cleared so that the log-once filter cannot hide a warning that was wrongly left in the
    // queue.
    ClearLogMessageOnceSet();
    manager->Simulate(0.02f);
    EXPECT_EQ(capture.Count(warning), 1);
}
} // namespace
