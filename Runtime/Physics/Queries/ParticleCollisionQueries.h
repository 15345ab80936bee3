#pragma once

#include "Runtime/Core/Modules/ParticleCollisionRecords.h"

// The push a particle's hit gives the rigid body behind it: along the particle's velocity over the step
// (segment end minus the hit's start, over step), scaled by the filter's force and the multipliers it
// turns on.
Vector3f ComputeColliderForce(const CollisionQueryFilter& filter, const CollisionCandidate& hit,
                              const Vector3f& segmentEnd, float step, float radius);
