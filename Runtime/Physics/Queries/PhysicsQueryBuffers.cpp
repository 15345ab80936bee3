/*
 * Gives each scratch array room for 128 elements when it is made, so queries that stay within that
 * size append without reallocating.
 */
#include "Runtime/Physics/Queries/PhysicsQueryBuffers.h"

#include "Runtime/Core/Memory/MemoryManager.h"

PhysicsQueryBuffers::PhysicsQueryBuffers()
    : sweepHits(kMemPhysics), raycastHits(kMemPhysics), overlapHits(kMemPhysics), colliders(kMemPhysics),
      hits(kMemPhysics)
{
    sweepHits.reserve(kReservedElements);
    raycastHits.reserve(kReservedElements);
    overlapHits.reserve(kReservedElements);
    colliders.reserve(kReservedElements);
    hits.reserve(kReservedElements);
}
