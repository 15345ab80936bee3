/*
 * Checks how one collision record is turned into what each of its two parties sees. The fixture
 * fills a record with two contacts, and the tests read it through MakeScriptCollisionView and
 * FillScriptContactPoints. Switching deliveredToSecondParty on the same record changes the side,
 * so any difference between the results comes from that flag alone.
 */
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Manager/PhysicsEventRecords.h"
#include "Runtime/Physics/Module/ScriptCollision.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <gtest/gtest.h>

namespace
{
class ScriptCollisionFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The colliders are created bare, without a game object, which is why both views later
        // report no rigidbody.
        a = static_cast<BoxCollider*>(
            Object::CreateObjectOfType(BoxCollider::GetClassTypeRecord(), 0, kMemBaseObject));
        b = static_cast<BoxCollider*>(
            Object::CreateObjectOfType(BoxCollider::GetClassTypeRecord(), 0, kMemBaseObject));
        // Contacts point back to the record member. Its address stays the same when the record is
        // reset below, so the order of the two does not matter.
        contacts[0] = CollisionContact{&record, a, b, Vector3f(1, 2, 3), Vector3f(0, 1, 0), -0.01f};
        // The null second collider stands for one destroyed before delivery.
        contacts[1] = CollisionContact{&record, a, nullptr, Vector3f(4, 5, 6), Vector3f(1, 0, 0), 0.02f};
        record = CollisionRecord{};
        record.events = 4;
        record.colliderA = a;
        record.colliderB = b;
        record.impulse = Vector3f(0, 3, 0);
        record.relativeVelocity = Vector3f(1, -2, 0.5f);
        record.contacts = contacts;
        record.contactCount = 2;
    }
    void TearDown() override
    {
        Object::DestroyAndFree(a);
        Object::DestroyAndFree(b);
    }
    BoxCollider* a = nullptr;
    BoxCollider* b = nullptr;
    CollisionContact contacts[2];
    CollisionRecord record;
};
} // namespace

TEST_F(ScriptCollisionFixture, BothPartiesSeeTheContactFromTheirOwnSide)
{
    ScriptContactPoint toA[2];
    const ScriptCollisionView viewA = MakeScriptCollisionView(record);
    FillScriptContactPoints(record, toA);
    // The first party's view and points are taken before this switch, as both calls read the flag.
    record.deliveredToSecondParty = 1;
    ScriptContactPoint toB[2];
    const ScriptCollisionView viewB = MakeScriptCollisionView(record);
    FillScriptContactPoints(record, toB);

    EXPECT_EQ(viewA.otherCollider, b);
    EXPECT_EQ(viewB.otherCollider, a);
    // The record's velocity (1, -2, 0.5) goes to the second party as it is and to the first with
    // its sign turned.
    EXPECT_EQ(viewA.relativeVelocity, Vector3f(-1, 2, -0.5f));
    EXPECT_EQ(viewB.relativeVelocity, Vector3f(1, -2, 0.5f));
    EXPECT_EQ(viewA.impulse, viewB.impulse);
    EXPECT_EQ(viewA.otherRigidbody, nullptr);
    EXPECT_EQ(viewB.otherRigidbody, nullptr);
    EXPECT_EQ(toA[0].normal, Vector3f(0, 1, 0));
    // The normal flips for the second party, while point, separation and impulse stay the same.
    EXPECT_EQ(toB[0].normal, Vector3f(0, -1, 0));
    EXPECT_EQ(toA[0].point, toB[0].point);
    EXPECT_EQ(toA[0].thisColliderInstanceID, a->GetInstanceID());
    EXPECT_EQ(toA[0].otherColliderInstanceID, b->GetInstanceID());
    EXPECT_EQ(toB[0].thisColliderInstanceID, b->GetInstanceID());
    EXPECT_EQ(toB[0].otherColliderInstanceID, a->GetInstanceID());
    EXPECT_FLOAT_EQ(toB[0].separation, -0.01f);
    // A gone collider is 0.
    EXPECT_EQ(toA[1].otherColliderInstanceID, 0);
    // The missing collider is the other one for the first party but this one for the second.
    EXPECT_EQ(toB[1].thisColliderInstanceID, 0);
}

TEST_F(ScriptCollisionFixture, ARecordWithoutContactsGivesNone)
{
    record.contactCount = 0;
    record.contacts = nullptr;
    EXPECT_EQ(MakeScriptCollisionView(record).contactCount, 0u);
    // With a count of zero nothing is written, so a null destination is accepted.
    FillScriptContactPoints(record, nullptr);
    // Without a factory there is no managed object.
    EXPECT_EQ(MakeScriptCollision(record), nullptr);
}
