/*
 * Converts a collision record into what a script sees, from the side of the party receiving the
 * message. A record names parties A and B, and deliveredToSecondParty says that B is the receiver;
 * the view and the contact points swap parties and signs to suit. The script object itself comes
 * from a factory that has to be set first.
 */
#include "Runtime/Physics/Module/ScriptCollision.h"

#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Manager/PhysicsEventRecords.h"

namespace
{
ScriptCollisionFactory s_Factory = nullptr;

// 0 stands for a missing collider.
int32_t InstanceIDOf(const Collider* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}
} // namespace

ScriptCollisionView MakeScriptCollisionView(const CollisionRecord& record)
{
    const bool receiverIsB = record.deliveredToSecondParty != 0;
    ScriptCollisionView view;
    view.impulse = record.impulse;
    // The stored velocity fits B as receiver and is negated for A: (0, -5, 0) reaches A as (0, 5,
    // 0).
    view.relativeVelocity = receiverIsB ? record.relativeVelocity : -record.relativeVelocity;
    view.otherRigidbody = receiverIsB ? record.rigidbodyA : record.rigidbodyB;
    view.otherCollider = receiverIsB ? record.colliderA : record.colliderB;
    view.contactCount = record.contactCount;
    return view;
}

// The caller provides room for record.contactCount entries; the array's size is not checked.
void FillScriptContactPoints(const CollisionRecord& record, ScriptContactPoint* contacts)
{
    const bool receiverIsB = record.deliveredToSecondParty != 0;
    for (uint32_t i = 0; i < record.contactCount; ++i)
    {
        const CollisionContact& contact = record.contacts[i];
        ScriptContactPoint& out = contacts[i];
        out.point = contact.point;
        // Normals are stored to suit A, the reverse of the velocity, so here B gets the negated
        // one.
        out.normal = receiverIsB ? -contact.normal : contact.normal;
        out.thisColliderInstanceID = InstanceIDOf(receiverIsB ? contact.colliderB : contact.colliderA);
        out.otherColliderInstanceID = InstanceIDOf(receiverIsB ? contact.colliderA : contact.colliderB);
        out.separation = contact.separation;
    }
}

void SetScriptCollisionFactory(ScriptCollisionFactory factory)
{
    s_Factory = factory;
}

// Gives null while no factory is set.
void* MakeScriptCollision(const CollisionRecord& record)
{
    return s_Factory != nullptr ? s_Factory(record) : nullptr;
}
