#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Collider;
class Rigidbody;
struct CollisionRecord;

// A collision record as its receiver sees it: the managed Collision a script's collision message gets is
// made from this view. The receiver is party B once the record is delivered to the second party.

// Laid out as the managed ContactPoint.
struct ScriptContactPoint
{
    Vector3f point;
    // Pointing as the receiver sees it.
    Vector3f normal;
    int32_t thisColliderInstanceID;
    int32_t otherColliderInstanceID;
    float separation;
};
static_assert(sizeof(ScriptContactPoint) == 36);

struct ScriptCollisionView
{
    Vector3f impulse;
    Vector3f relativeVelocity;
    Rigidbody* otherRigidbody;
    Collider* otherCollider;
    uint32_t contactCount;
};

ScriptCollisionView MakeScriptCollisionView(const CollisionRecord& record);
// Fills one element per contact of the record, in order.
void FillScriptContactPoints(const CollisionRecord& record, ScriptContactPoint* contacts);

// Makes the managed object of a view; the layer that knows the managed classes installs it.
typedef void* (*ScriptCollisionFactory)(const CollisionRecord& record);
void SetScriptCollisionFactory(ScriptCollisionFactory factory);
// Null without a factory.
void* MakeScriptCollision(const CollisionRecord& record);
