#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class Object;

// The records particle systems and the physics scene exchange through the raycast interface.

// Four particles of a sweep, one per column: index, segment start (where the particle was a step
// earlier), segment end and sphere radius. Columns whose index is not below the particle count are empty.
struct alignas(16) ParticleSweepGroup
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
};

// The same rows for the trigger test, which reads no index and writes every column's result: 1 when the
// particle's swept sphere touches a listed collider, 0 otherwise.
struct alignas(16) ParticleTriggerGroup : ParticleSweepGroup
{
    int32_t result[4];
};

// How particles collide with the world, as the collision module sets it.
struct CollisionQueryFilter
{
    uint32_t collidesWith = 0xFFFFFFFFu;
    // 0 or less turns the query off.
    int32_t maxCollisionShapes = 0;
    // 0 or less pushes no rigid body.
    float colliderForce = 0.0f;
    uint8_t collidesWithDynamic = 0;
    uint8_t multiplyColliderForceByParticleSize = 0;
    uint8_t multiplyColliderForceByParticleSpeed = 0;
    uint8_t multiplyColliderForceByCollisionAngle = 0;
};

// The first collider one particle's sweep touched, in world space.
struct CollisionCandidate
{
    int32_t particleIndex;
    Vector3f start;
    // Unit direction of the segment, zero for a particle that barely moved.
    Vector3f direction;
    Vector3f normal;
    // Where the particle's centre is at the touch.
    Vector3f point;
    int32_t colliderID;
    // The collider's rigid body's instance ID, else the collider's own.
    int32_t bodyID;
};

// A push of a particle on the rigid body it hit.
struct ColliderForceRecord
{
    Vector3f force;
    Vector3f point;
    Object* rigidbody;
};
