/*
 * Declares the adapter through which callers cast rays and sweep particle batches without
 * depending on the physics types behind it.
 */
#pragma once

#include "Runtime/Core/Modules/IRaycast.h"

// The raycast interface other subsystems reach physics through, over the physics scene queries;
// installed while physics runs.
class PhysXRaycast : public IRaycast
{
public:
    // Particle queries: ParticleCollisionQueries.cpp.
    void SweepParticleBatch(const Vector4f& stepLength, const dynamic_array<ParticleSweepGroup>& groups,
                            uint32_t particleCount, const CollisionQueryFilter& filter,
                            dynamic_array<CollisionCandidate>& hits,
                            dynamic_array<ColliderForceRecord>& forces) override;
    // Takes the records SweepParticleBatch appends to its forces list.
    void ApplyParticleCollisionForces(const dynamic_array<ColliderForceRecord>& forces) override;
    // Writes 1 or 0 per column, but only for groups that come near a usable collider.
    void TestParticleBatchCollision(dynamic_array<ParticleTriggerGroup>& groups, Object* const* colliders,
                                    int32_t colliderCount) override;
    // The hit is written only when this returns true.
    bool RaycastClosest(const Ray& ray, float maxDistance, uint32_t layerMask, int32_t triggerInteraction,
                        Hit& hit) override;
    // Appends to the list without clearing it.
    void RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, int32_t triggerInteraction,
                    dynamic_array<Hit>& hits) override;
    // Null when the hit has no collider.
    Object* GetHitGameObject(const Hit& hit) override;
};
