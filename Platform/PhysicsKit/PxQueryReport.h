#pragma once

#include "Platform/PhysicsKit/PxKitTypes.h"

// Stands in for the physics kit's scene-query reports: hit records, the callbacks that collect them
// and the flags that say what a query fills in.
namespace physx
{
class PxRigidStatic;
class PxShape;

struct PxHitFlag
{
    enum Enum : PxU16
    {
        ePOSITION = 1,
        eNORMAL = 2,
        eDISTANCE = 4,
        eUV = 8,
        eMESH_BOTH_SIDES = 128,
        // A sweep that starts overlapping reports the depth and the direction that separates.
        eMTD = 512,
        eDEFAULT = ePOSITION | eNORMAL | eDISTANCE,
    };
};
typedef PxFlags<PxHitFlag::Enum, PxU16> PxHitFlags;

struct PxQueryHit
{
    PxRigidStatic* actor = nullptr;
    PxShape* shape = nullptr;
    PxU32 faceIndex = 0xFFFFFFFFu;
};

struct PxLocationHit : PxQueryHit
{
    PxHitFlags flags;
    PxVec3 position;
    PxVec3 normal;
    PxReal distance = 0.0f;
};

struct PxRaycastHit : PxLocationHit
{
    PxReal u = 0.0f, v = 0.0f;
};

struct PxSweepHit : PxLocationHit
{
};

struct PxOverlapHit : PxQueryHit
{
};

// Receives the hits of one query: at most one blocking hit, and touches through a buffer that the kit
// hands to processTouches whenever it is full and once at the end.
template <typename HitType>
struct PxHitCallback
{
    HitType block;
    bool hasBlock = false;
    HitType* touches;
    PxU32 maxNbTouches;
    PxU32 nbTouches = 0;

    PxHitCallback(HitType* touchBuffer, PxU32 touchBufferSize)
        : touches(touchBuffer), maxNbTouches(touchBufferSize)
    {
    }
    virtual ~PxHitCallback() = default;
    // False ends the query.
    virtual bool processTouches(const HitType* buffer, PxU32 nbHits) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }
};

// A callback with a touch buffer of its own, which keeps the last batch of touches.
template <typename HitType, PxU32 N = 0>
struct PxHitBuffer : PxHitCallback<HitType>
{
    HitType buffer[N > 0 ? N : 1];

    PxHitBuffer() : PxHitCallback<HitType>(buffer, N) {}
    bool processTouches(const HitType*, PxU32) override { return false; }
};

typedef PxHitBuffer<PxRaycastHit> PxRaycastBuffer;
template <PxU32 N>
using PxOverlapBufferN = PxHitBuffer<PxOverlapHit, N>;
} // namespace physx
