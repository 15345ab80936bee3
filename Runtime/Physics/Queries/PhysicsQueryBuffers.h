#pragma once

#include "Platform/PhysicsKit/PxQueryReport.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"

class Collider;

// The scene queries' scratch arrays, held by the physics manager and reused by every query: the kit's
// sweep, raycast and overlap hits, collider pointers and the engine's hit records. Main thread only, as
// the queries are: they share these without locks.
struct PhysicsQueryBuffers
{
    static constexpr size_t kReservedElements = 128;

    PhysicsQueryBuffers();

    dynamic_array<physx::PxSweepHit> sweepHits;
    // The touch buffer of every-hit ray casts.
    dynamic_array<physx::PxRaycastHit> raycastHits;
    dynamic_array<physx::PxOverlapHit> overlapHits;
    dynamic_array<Collider*> colliders;
    // The result list of every-hit ray casts.
    dynamic_array<RaycastHit> hits;
};
