#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Modules/ParticleCollisionRecords.h"

#include <cstdint>

class Object;
struct Ray;

// The interface through which engine code reaches ray casts of the physics integration; null when the module
// is absent.
class IRaycast
{
public:
    // A hit, with the native collider hit.
    struct Hit
    {
        Vector3f point;
        Vector3f normal;
        float distance;
        Object* collider;
    };

    virtual ~IRaycast() = default;
    // The particle operations find nothing unless the implementation answers them.
    // Sweeps every particle of the groups (those with an index below particleCount) against the scene's
    // colliders on the filter's layers and appends the first collider each one touches to hits; pushes on
    // rigid bodies go to forces. The step's length is stepLength.x.
    virtual void SweepParticleBatch(const Vector4f& stepLength,
                                    const dynamic_array<ParticleSweepGroup>& groups, uint32_t particleCount,
                                    const CollisionQueryFilter& filter,
                                    dynamic_array<CollisionCandidate>& hits,
                                    dynamic_array<ColliderForceRecord>& forces)
    {
        (void)stepLength, (void)groups, (void)particleCount, (void)filter, (void)hits, (void)forces;
    }
    virtual void ApplyParticleCollisionForces(const dynamic_array<ColliderForceRecord>& forces)
    {
        (void)forces;
    }
    // Writes the result row of every group whose particles come near one of the colliders (native
    // colliders); groups near none are left as they are.
    virtual void TestParticleBatchCollision(dynamic_array<ParticleTriggerGroup>& groups,
                                            Object* const* colliders, int32_t colliderCount)
    {
        (void)groups, (void)colliders, (void)colliderCount;
    }
    // The ray's direction is a unit vector; triggerInteraction is 0 (as the physics settings say), 1 (ignore
    // triggers) or 2 (hit them). True when something within the distance on one of the mask's layers is hit.
    virtual bool RaycastClosest(const Ray& ray, float maxDistance, uint32_t layerMask,
                                int32_t triggerInteraction, Hit& hit) = 0;
    // Every hit, appended to hits in the order the scene finds them.
    virtual void RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, int32_t triggerInteraction,
                            dynamic_array<Hit>& hits) = 0;
    // The game object the hit belongs to: its collider's rigid body's, else the collider's; null without one.
    virtual Object* GetHitGameObject(const Hit& hit) = 0;
};
