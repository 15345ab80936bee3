/*
 * Drives the managed physics classes against native colliders created in the live scene and
 * compares results by wrapper identity and exact coordinates. PlacedCollider creates the native
 * side, Handle gives the managed object for it, and ColliderOf takes the collider out of a hit
 * record for comparison. The ray cast case works on the Lane fixture, whose objects go when it
 * leaves scope. The remaining cases cover collider properties, collision records filled by hand,
 * and records the physics module builds from a native one.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Physics/CollisionRecords.h"
#include "Managed/PlimoEngine/Physics/Physics.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/Bodies/Rigidbody.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Manager/PhysicsEventRecords.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// Ray casts, colliders and collision records as game code reaches them, on the engine's primitive
// physics scene: boxes and spheres placed well away from everything the other cases make.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace ManagedPhysicsTests
{
PE::Vector3 V3(float x, float y, float z)
{
    return PE::Vector3::New(x, y, z);
}

// The collider sits on a new game object that is positioned and layered after creation. The
// returned reference does not own it: the object stays in the scene, visible to every later cast,
// until someone destroys it.
template <typename T>
T& PlacedCollider(const char* name, const Vector3f& position, uint32_t layer = 0)
{
    T& collider = NewComponent<T>(name);
    TransformOf(*collider.GetGameObjectPtr()).SetPosition(position);
    collider.GetGameObjectPtr()->SetLayer(layer);
    return collider;
}

// T must be the object's managed class or a base of it, as when a box is taken as PE::Collider.
// Two calls for one native object give equal references, which the comparisons below rely on.
template <typename T>
Ref<T> Handle(void* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(Wrapper(object)));
}

// Returns the bare managed object so that it can be compared with Wrapper's result; it is null
// when the record holds no collider.
System::Object* ColliderOf(const PE::RaycastHit& hit)
{
    return hit.m_Collider.GetObject();
}

// Along +z from x = 1000: a layer-2 box at 4.5, a trigger sphere at 6.5, a box at 9, a sphere at 19.5.
struct Lane
{
    // The distances follow from centre minus half size. The ghost keeps the default side of 1, so
    // its face is at 5 - 0.5 = 4.5, while the crate is enlarged to 2 in the constructor, giving 10
    // - 1 = 9.
    BoxCollider& ghost = PlacedCollider<BoxCollider>("Ghost", Vector3f(1000, 0, 5), 2);
    SphereCollider& zone = PlacedCollider<SphereCollider>("Zone", Vector3f(1000, 0, 7));
    BoxCollider& crate = PlacedCollider<BoxCollider>("Crate", Vector3f(1000, 0, 10));
    SphereCollider& ball = PlacedCollider<SphereCollider>("Ball", Vector3f(1000, 0, 20));
    Lane()
    {
        crate.SetSize(Vector3f(2, 2, 2));
        zone.SetIsTrigger(true);
    }
    // A failing ASSERT returns from the test early, and the destructor still runs then, so the
    // lane's colliders never reach the casts of another test.
    ~Lane()
    {
        for (Collider* collider : std::vector<Collider*>{&ghost, &zone, &crate, &ball})
            DestroyImmediate(collider->GetGameObjectPtr());
    }
};

TEST(ManagedPhysics, RayCastsFindTheNearestByLayerDistanceAndTrigger)
{
    Lane lane;
    const PE::Vector3 origin = V3(1000, 0, 0);
    const PE::Vector3 forward = V3(0, 0, 1);
    const float unbounded = std::numeric_limits<float>::infinity();
    const PE::QueryTriggerInteraction ignore = PE::QueryTriggerInteraction::Ignore;
    PE::RaycastHit hit{};

    // The mask -5 has every bit set except bit 2, so the layer-2 ghost is skipped. Ignore skips
    // the trigger zone, which leaves the crate at 9 as the nearest.
    ASSERT_TRUE(PE::Physics::Raycast(origin, forward, hit, unbounded, -5, ignore));
    EXPECT_EQ(ColliderOf(hit), Wrapper(&lane.crate));
    EXPECT_EQ(hit.m_Distance, 9.0f);
    EXPECT_TRUE(PE::Vector3::op_Equality(hit.m_Point, V3(1000, 0, 9)));
    EXPECT_TRUE(PE::Vector3::op_Equality(hit.m_Normal, V3(0, 0, -1)));
    // Layer 2 is left out of the default mask only.
    ASSERT_TRUE(PE::Physics::Raycast(origin, forward, hit, unbounded, -1, ignore));
    // With -1 every layer bit is set, so the ghost at 4.5 now comes before everything else.
    EXPECT_EQ(ColliderOf(hit), Wrapper(&lane.ghost));
    EXPECT_EQ(hit.m_Distance, 4.5f);
    // Triggers: the settings hit them, Collide always does, Ignore never.
    ASSERT_TRUE(PE::Physics::Raycast(origin, forward, hit));
    // The short form leaves layer 2 out but still accepts triggers, so the zone at 6.5 wins over
    // the crate behind it.
    EXPECT_EQ(ColliderOf(hit), Wrapper(&lane.zone));
    EXPECT_EQ(hit.m_Distance, 6.5f);
    // Three hits are the zone, the crate and the ball. The mask -1 adds the ghost for four, and -5
    // with Ignore leaves only the crate and the ball.
    EXPECT_EQ(PE::Physics::RaycastAll(origin, forward)->GetLength(), 3);
    EXPECT_EQ(PE::Physics::RaycastAll(origin, forward, unbounded, -1)->GetLength(), 4);
    EXPECT_EQ(PE::Physics::RaycastAll(origin, forward, unbounded, -5, ignore)->GetLength(), 2);
    // Shorter than every collider: nothing.
    Ref<PE::Physics::HitArray> none = PE::Physics::RaycastAll(origin, forward, 4.0f);
    // A miss yields an empty array and not null, so callers can read its length without a check.
    ASSERT_TRUE(static_cast<bool>(none));
    EXPECT_EQ(none->GetLength(), 0);
    // The zone's surface is at 6.5: a reach of 6.0 falls short, and a reach equal to the distance
    // still counts as a hit.
    EXPECT_FALSE(PE::Physics::Raycast(origin, forward, 6.0f));
    EXPECT_TRUE(PE::Physics::Raycast(origin, forward, 6.5f));

    // A miss clears the collider the record held.
    ASSERT_NE(ColliderOf(hit), nullptr);
    // The record still holds the zone from the earlier cast. The ray goes straight up, where the
    // lane has nothing, and a stale collider must not survive the miss.
    EXPECT_FALSE(PE::Physics::Raycast(origin, V3(0, 1, 0), hit));
    EXPECT_EQ(ColliderOf(hit), nullptr);

    // A zero direction hits nothing in any form.
    const PE::Vector3 zero = V3(0, 0, 0);
    // The ray is built from the same zero vector, so the record form is covered too. All six calls
    // must answer false or an empty array and must not raise.
    const PE::Ray still = PE::Ray::New(origin, zero);
    EXPECT_FALSE(PE::Physics::Raycast(origin, zero));
    EXPECT_FALSE(PE::Physics::Raycast(origin, zero, hit));
    EXPECT_FALSE(PE::Physics::Raycast(still));
    EXPECT_FALSE(PE::Physics::Raycast(still, hit));
    EXPECT_EQ(PE::Physics::RaycastAll(origin, zero)->GetLength(), 0);
    EXPECT_EQ(PE::Physics::RaycastAll(still)->GetLength(), 0);

    // The Ray forms and the origin forms agree, whatever the direction's length.
    const struct
    {
        // The rows cover a direction of length 3, all layers with triggers, a slanted ray under
        // the global trigger setting, and a sideways ray that meets nothing. Were one form to
        // measure in multiples of the direction, the first row would give 3 against 9.
        PE::Vector3 direction;
        int32_t mask;
        PE::QueryTriggerInteraction triggers;
    } rays[] = {{V3(0, 0, 3), -5, ignore},
                {V3(0, 0, 1), -1, PE::QueryTriggerInteraction::Collide},
                {V3(0.05f, 0, 1), -5, PE::QueryTriggerInteraction::UseGlobal},
                {V3(1, 0, 0), -1, ignore}};
    for (const auto& r : rays)
    {
        const PE::Ray ray = PE::Ray::New(origin, r.direction);
        // Both records are new in each round, so a hit left from the previous row cannot make the
        // two forms seem to agree.
        PE::RaycastHit byRay{};
        PE::RaycastHit byOrigin{};
        const bool rayHit = PE::Physics::Raycast(ray, byRay, 100.0f, r.mask, r.triggers);
        EXPECT_EQ(rayHit, PE::Physics::Raycast(origin, r.direction, byOrigin, 100.0f, r.mask, r.triggers));
        EXPECT_EQ(rayHit, PE::Physics::Raycast(ray, 100.0f, r.mask, r.triggers));
        EXPECT_EQ(ColliderOf(byRay), ColliderOf(byOrigin));
        EXPECT_EQ(byRay.m_Distance, byOrigin.m_Distance);
        EXPECT_EQ(PE::Physics::RaycastAll(ray, 100.0f, r.mask, r.triggers)->GetLength(),
                  PE::Physics::RaycastAll(origin, r.direction, 100.0f, r.mask, r.triggers)->GetLength());
    }

    // Disabled colliders and inactive objects are out of the scene.
    lane.crate.SetEnabled(false);
    // Under this mask and Ignore only the crate and the ball were found before. Each is taken out
    // a different way, one by disabling the component and one by deactivating its object, so a
    // count of 0 needs both to work.
    lane.ball.GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(PE::Physics::RaycastAll(origin, forward, unbounded, -5, ignore)->GetLength(), 0);
}

TEST(ManagedPhysics, ColliderPropertiesCastsAndMaterials)
{
    BoxCollider& box = PlacedCollider<BoxCollider>("Pillar", Vector3f(2000, 0, 0));
    Ref<PE::BoxCollider> managed = Handle<PE::BoxCollider>(&box);

    // Extents are half the size, so (1, 2, 3) is stored as the size (2, 4, 6) and halved again on
    // reading.
    managed->set_extents(V3(1, 2, 3));
    EXPECT_TRUE(PE::Vector3::op_Equality(managed->get_size(), V3(2, 4, 6)));
    EXPECT_TRUE(PE::Vector3::op_Equality(managed->get_extents(), V3(1, 2, 3)));
    managed->set_center(V3(0, 1, 0));
    EXPECT_TRUE(PE::Vector3::op_Equality(managed->get_center(), V3(0, 1, 0)));
    // The world centre is the object's position plus the local centre: (2000, 0, 0) + (0, 1, 0).
    // The bounds later checks use therefore run from 1999 to 2001 in x, -1 to 3 in y and -3 to 3
    // in z.
    const PE::Bounds bounds = managed->get_bounds();
    EXPECT_TRUE(PE::Vector3::op_Equality(bounds.m_Center, V3(2000, 1, 0)));
    EXPECT_TRUE(PE::Vector3::op_Equality(bounds.m_Extents, V3(1, 2, 3)));
    // A point outside is clamped to the box on each axis: x goes from 2010 to 2001, and in the
    // next call y and z both go from 9 to 3.
    EXPECT_TRUE(PE::Vector3::op_Equality(managed->ClosestPoint(V3(2010, 1, 0)), V3(2001, 1, 0)));
    EXPECT_TRUE(PE::Vector3::op_Equality(managed->ClosestPointOnBounds(V3(2000, 9, 9)), V3(2000, 3, 3)));
    // The box stays a trigger for the casts below, which must hit it all the same.
    managed->set_isTrigger(true);
    EXPECT_TRUE(managed->get_isTrigger());

    // The collider's own cast ignores layers and triggers; a miss leaves the hit's collider null.
    PE::RaycastHit hit{};
    // The ray starts at z = -10 and the near face is at z = -3, so the distance is 7. That is also
    // why a reach of 5 finds nothing further down.
    EXPECT_TRUE(managed->Raycast(PE::Ray::New(V3(2000, 1, -10), V3(0, 0, 1)), hit, 100.0f));
    EXPECT_EQ(ColliderOf(hit), Wrapper(&box));
    EXPECT_EQ(hit.m_Distance, 7.0f);
    EXPECT_FALSE(managed->Raycast(PE::Ray::New(V3(2000, 1, -10), V3(0, 1, 0)), hit, 100.0f));
    EXPECT_EQ(ColliderOf(hit), nullptr);
    EXPECT_FALSE(managed->Raycast(PE::Ray::New(V3(2000, 1, -10), V3(0, 0, 1)), hit, 5.0f)) << "out of reach";

    // The first read of the material makes the collider's own copy; later reads return that copy.
    EXPECT_FALSE(static_cast<bool>(managed->get_sharedMaterial()));
    Ref<PE::PhysicMaterial> own = managed->get_material();
    ASSERT_TRUE(PE::Object::op_Implicit(own));
    EXPECT_TRUE(own == managed->get_material());
    // Reading the material changes the collider: its shared material was null before and is now
    // the copy just made.
    EXPECT_TRUE(own == managed->get_sharedMaterial());
    managed->set_sharedMaterial(nullptr);
    Ref<PE::PhysicMaterial> again = managed->get_material();
    EXPECT_FALSE(own == again) << "a new copy once the collider's own was taken away";

    SphereCollider& sphereNative = PlacedCollider<SphereCollider>("Orb", Vector3f(2000, 50, 0));
    Ref<PE::SphereCollider> sphere = Handle<PE::SphereCollider>(&sphereNative);
    sphere->set_radius(2.0f);
    EXPECT_EQ(sphere->get_radius(), 2.0f);
    // With a radius of 2 around x = 2000, the surface point nearest to x = 2010 is at 2002.
    EXPECT_TRUE(PE::Vector3::op_Equality(sphere->ClosestPoint(V3(2010, 50, 0)), V3(2002, 50, 0)));
    CapsuleCollider& capsuleNative = NewComponent<CapsuleCollider>("Pill");
    Ref<PE::CapsuleCollider> capsule = Handle<PE::CapsuleCollider>(&capsuleNative);
    capsule->set_direction(2);
    capsule->set_height(3.0f);
    EXPECT_EQ(capsule->get_direction(), 2);
    EXPECT_EQ(capsule->get_height(), 3.0f);
    MeshCollider& meshNative = NewComponent<MeshCollider>("Rock");
    Ref<PE::MeshCollider> mesh = Handle<PE::MeshCollider>(&meshNative);
    // This setter has no effect that can be read back: after false the getter still answers true.
    mesh->set_smoothSphereCollisions(false);
    EXPECT_TRUE(mesh->get_smoothSphereCollisions());
    mesh->set_convex(true);
    EXPECT_TRUE(mesh->get_convex());

    for (Collider* collider : std::vector<Collider*>{&sphereNative, &capsuleNative, &meshNative})
        DestroyImmediate(collider->GetGameObjectPtr());
    DestroyImmediate(box.GetGameObjectPtr());
    // The managed object outlives its native collider. Using it afterwards must raise a managed
    // exception and not reach into the destroyed component.
    const Raised raised = RaisedBy([&] { managed->get_size(); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
}

TEST(ManagedPhysics, CollisionRecordsPreferALiveBodyAndWalkTheirContacts)
{
    BoxCollider& wall = NewComponent<BoxCollider>("Wall");
    Rigidbody& bodyNative = NewComponent<Rigidbody>("Cart");
    Ref<PE::Collision> collision = brenic::New<PE::Collision>();
    // The record is filled by hand, with the collider and the body on different game objects, so
    // the checks can tell which of the two an answer came from.
    collision->m_Collider = Handle<PE::Collider>(&wall);
    collision->m_Rigidbody = Handle<PE::Rigidbody>(&bodyNative);
    collision->m_RelativeVelocity = V3(1, 2, 3);

    EXPECT_TRUE(collision->get_body() == Ref<PE::Component>(collision->m_Rigidbody));
    EXPECT_TRUE(collision->get_transform()->m_NativeObject == &TransformOf(*bodyNative.GetGameObjectPtr()));
    // Destroying the object leaves m_Rigidbody holding a reference whose native side is gone. The
    // record must test whether the body is alive, not just whether the reference is null, before
    // it falls back to the collider.
    DestroyImmediate(bodyNative.GetGameObjectPtr());
    EXPECT_TRUE(collision->get_body() == Ref<PE::Component>(collision->m_Collider));
    EXPECT_TRUE(collision->get_transform()->m_NativeObject == &TransformOf(*wall.GetGameObjectPtr()));
    EXPECT_TRUE(collision->get_gameObject()->m_NativeObject == wall.GetGameObjectPtr());
    EXPECT_TRUE(PE::Vector3::op_Equality(collision->get_velocity(), V3(1, 2, 3)));
    EXPECT_TRUE(PE::Vector3::op_Equality(collision->get_frictionImpulse(), V3(0, 0, 0)));

    // Contacts: none raises, two are walked in order, each boxed.
    EXPECT_EQ(RaisedBy([&] { collision->GetEnumerator(); }).type, "System.NullReferenceException");
    collision->m_Contacts = brenic::NewArrayOf<PE::ContactPoint>(2);
    // Only the second contact is given a point, so finding (4, 5, 6) after two steps shows that
    // the walk follows the array's order.
    collision->m_Contacts->Data()[1].m_Point = V3(4, 5, 6);
    EXPECT_TRUE(collision->get_contacts() == collision->m_Contacts) << "the array itself";
    // The enumerator starts before the first contact, so MoveNext has to succeed once before there
    // is a current one, and twice to reach index 1.
    Ref<System::Collections::IEnumerator> contacts = collision->GetEnumerator();
    ASSERT_TRUE(contacts->MoveNext());
    ASSERT_TRUE(contacts->MoveNext());
    Ref<System::Object> second = contacts->get_Current();
    ASSERT_EQ(second->GetClass(), brenic::ClassOf<PE::ContactPoint>());
    PE::ContactPoint point;
    // A boxed value's data begins kBoxPayloadOffset bytes into the object. The class was asserted
    // just before, so the bytes copied here really are a ContactPoint.
    __builtin_memcpy(&point, reinterpret_cast<const char*>(second.GetObject()) + brenic::kBoxPayloadOffset,
                     sizeof point);
    EXPECT_TRUE(PE::Vector3::op_Equality(point.get_point(), V3(4, 5, 6)));
    EXPECT_FALSE(contacts->MoveNext());

    DestroyImmediate(wall.GetGameObjectPtr());
    // With neither a body nor a collider there is nothing to take a transform from, so the getter
    // raises instead of returning null.
    collision->m_Collider = nullptr;
    collision->m_Rigidbody = nullptr;
    EXPECT_EQ(RaisedBy([&] { collision->get_transform(); }).type, "System.NullReferenceException");

    // A controller's hit: push is stored as 1 or 0; the derived members need a collider.
    Ref<PE::ControllerColliderHit> controllerHit = brenic::New<PE::ControllerColliderHit>();
    controllerHit->set_push(true);
    EXPECT_EQ(controllerHit->m_Push, 1);
    EXPECT_TRUE(controllerHit->get_push());
    controllerHit->set_push(false);
    EXPECT_EQ(controllerHit->m_Push, 0);
    for (const Raised& raised : {RaisedBy([&] { controllerHit->get_transform(); }),
                                 RaisedBy([&] { controllerHit->get_gameObject(); }),
                                 RaisedBy([&] { controllerHit->get_rigidbody(); })})
        EXPECT_EQ(raised.type, "System.NullReferenceException");
    SphereCollider& bumper = NewComponent<SphereCollider>("Bumper");
    controllerHit->m_Collider = Handle<PE::Collider>(&bumper);
    EXPECT_TRUE(controllerHit->get_gameObject()->m_NativeObject == bumper.GetGameObjectPtr());
    // The bumper's object has no body. Once a collider is present, a missing body is an ordinary
    // null answer and no longer an exception.
    EXPECT_FALSE(static_cast<bool>(controllerHit->get_rigidbody()));
    DestroyImmediate(bumper.GetGameObjectPtr());
}
} // namespace ManagedPhysicsTests

namespace ManagedPhysicsTests
{
// The physics module the player installs turns an engine collision record into the managed Collision
// of whichever party receives it.
TEST(ManagedPhysics, CollisionMessagesCarryTheReceiversView)
{
    BoxCollider& left = NewComponent<BoxCollider>("Left");
    BoxCollider& right = NewComponent<BoxCollider>("Right");
    CollisionRecord record{};
    // The contact points to the record and the record points back to the contact. Both are locals,
    // so they stay valid through every MakeScriptCollision call below.
    CollisionContact contact{&record, &left, &right, Vector3f(1, 2, 3), Vector3f(0, 0, 1), -0.5f};
    record.events = 4;
    record.colliderA = &left;
    record.colliderB = &right;
    record.impulse = Vector3f(0, 7, 0);
    record.relativeVelocity = Vector3f(2, 0, 0);
    record.contacts = &contact;
    record.contactCount = 1;
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);

    Ref<PE::Collision> toLeft =
        Ref<PE::Collision>::FromObject(static_cast<System::Object*>(physics->MakeScriptCollision(&record)));
    // The flag picks the receiver: 0, as the record started, means the first party, and 1 the
    // second. The same record is changed in place, so the left party's collision has to be built
    // before this line.
    record.deliveredToSecondParty = 1;
    Ref<PE::Collision> toRight =
        Ref<PE::Collision>::FromObject(static_cast<System::Object*>(physics->MakeScriptCollision(&record)));
    ASSERT_TRUE(toLeft != nullptr);
    ASSERT_TRUE(toRight != nullptr);
    // Each receiver is given the other party's collider: the left one sees right, the right one
    // sees left.
    EXPECT_TRUE(toLeft->m_Collider == Handle<PE::Collider>(&right));
    EXPECT_TRUE(toRight->m_Collider == Handle<PE::Collider>(&left));
    EXPECT_TRUE(toLeft->m_Rigidbody == nullptr);
    // The second party gets the stored velocity as it is and the first gets it negated, so (2, 0,
    // 0) becomes (-2, 0, 0) for the left.
    EXPECT_TRUE(PE::Vector3::op_Equality(toLeft->m_RelativeVelocity, V3(-2, 0, 0)));
    EXPECT_TRUE(PE::Vector3::op_Equality(toRight->m_RelativeVelocity, V3(2, 0, 0)));
    EXPECT_TRUE(PE::Vector3::op_Equality(toRight->m_Impulse, V3(0, 7, 0)));
    ASSERT_EQ(toLeft->m_Contacts->GetLength(), 1);
    const PE::ContactPoint& seenByLeft = toLeft->m_Contacts->Data()[0];
    const PE::ContactPoint& seenByRight = toRight->m_Contacts->Data()[0];
    // Normals turn the other way round from the velocity: the first party sees the stored (0, 0,
    // 1) and the second its opposite.
    EXPECT_TRUE(PE::Vector3::op_Equality(seenByLeft.m_Normal, V3(0, 0, 1)));
    EXPECT_TRUE(PE::Vector3::op_Equality(seenByRight.m_Normal, V3(0, 0, -1)));
    // The identifiers are swapped for the second party, so that "this" always names the receiver's
    // own collider.
    EXPECT_EQ(seenByRight.m_ThisColliderInstanceID, right.GetInstanceID());
    EXPECT_EQ(seenByRight.m_OtherColliderInstanceID, left.GetInstanceID());
    EXPECT_FLOAT_EQ(seenByLeft.m_Separation, -0.5f);

    // The contacts pointer stays set, so the count alone decides. Zero gives an empty array and
    // not null, which matters because a collision whose array is null raises when it is
    // enumerated.
    record.contactCount = 0;
    Ref<PE::Collision> none =
        Ref<PE::Collision>::FromObject(static_cast<System::Object*>(physics->MakeScriptCollision(&record)));
    EXPECT_EQ(none->m_Contacts->GetLength(), 0);
}
} // namespace ManagedPhysicsTests
