#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Collider;
struct PhysicsRay;
struct RaycastHit;

// A box, sphere or capsule collider placed in the world: what the primitive scene casts against until
// colliders have kit shapes; the kit's geometry queries answer. The transform's rotation and lossy scale
// apply; other collider kinds have no primitive.
struct PrimitiveShape
{
    enum Kind
    {
        kNone,
        kBox,
        kSphere,
        kCapsule,
    };
    Kind kind;
    Vector3f center;
    Quaternionf rotation;
    Vector3f halfExtents; // box
    float radius;         // sphere, capsule
    // Capsule: half the straight part, which runs along the rotation's x axis.
    float halfHeight = 0.0f;
};

PrimitiveShape GetPrimitiveShape(const Collider& collider);
// The nearest entry of a unit-direction ray within maxDistance; a ray starting inside hits at distance 0
// facing back along the ray. The hit's collider is left as it was.
bool RaycastPrimitive(const PrimitiveShape& shape, const PhysicsRay& ray, float maxDistance, RaycastHit& hit);
AABB GetPrimitiveBounds(const PrimitiveShape& shape);
// The point itself when it lies inside.
Vector3f ClosestPointOnPrimitive(const PrimitiveShape& shape, const Vector3f& point);
