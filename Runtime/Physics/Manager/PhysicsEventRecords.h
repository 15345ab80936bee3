#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Collider;
class Rigidbody;
namespace physx
{
class PxShape;
}

// What the kit's event callback records during the results fetch, delivered after it.

// Status is the kit's pair flag: 4 touch found, 16 touch lost.
struct TriggerEvent
{
    int32_t status;
    Collider* trigger;
    Collider* other;
};

// The shapes of the trigger collider and of the other one, ordered by the first, then the second.
struct TriggerPairKey
{
    physx::PxShape* triggerShape;
    physx::PxShape* otherShape;
    bool operator<(const TriggerPairKey& b) const
    {
        return triggerShape != b.triggerShape ? triggerShape < b.triggerShape : otherShape < b.otherShape;
    }
    bool operator==(const TriggerPairKey& b) const
    {
        return triggerShape == b.triggerShape && otherShape == b.otherShape;
    }
};

struct TriggerPair
{
    uint8_t removed;
    Collider* trigger;
    Collider* other;
};

struct CollisionRecord;

struct CollisionContact
{
    const CollisionRecord* collision;
    Collider* colliderA;
    Collider* colliderB;
    Vector3f point;
    Vector3f normal;
    float separation;
};

// One touching pair; events are the kit's pair flags (4 found, 8 persists, 16 lost). The record goes to
// both parties, the second time with deliveredToSecondParty set.
struct CollisionRecord
{
    int32_t events;
    uint8_t deliveredToSecondParty;
    Rigidbody* rigidbodyA;
    Rigidbody* rigidbodyB;
    Collider* colliderA;
    Collider* colliderB;
    Vector3f impulse;
    // Velocity of A minus that of B, of dynamic actors only.
    Vector3f relativeVelocity;
    const CollisionContact* contacts;
    uint32_t contactCount;
    uint32_t firstContact;
};
