/*
 * Declares what filter shaders, the scene and its event callback exchange: flag sets, trigger and
 * contact records, and the callback interface. A filter shader returns filter flags and writes
 * pair flags through a reference. PxScene::fetchResults passes trigger pairs to onTrigger first,
 * then one header with its contact pairs to onContact. The records hold plain pointers and free
 * nothing.
 */
#pragma once

#include "Platform/PhysicsKit/PxKitTypes.h"

// Stands in for the physics kit's pair filtering and simulation-event reports.
namespace physx
{
class PxConstraint;
class PxRigidStatic;
class PxShape;

struct PxPairFlag
{
    // Each flag is one bit, so they combine in a mask. Bit 9 has no name here, so the values do
    // not run on without a gap.
    enum Enum : PxU16
    {
        eSOLVE_CONTACT = 1 << 0,
        eMODIFY_CONTACTS = 1 << 1,
        eNOTIFY_TOUCH_FOUND = 1 << 2,
        eNOTIFY_TOUCH_PERSISTS = 1 << 3,
        eNOTIFY_TOUCH_LOST = 1 << 4,
        eNOTIFY_THRESHOLD_FORCE_FOUND = 1 << 5,
        eNOTIFY_THRESHOLD_FORCE_PERSISTS = 1 << 6,
        eNOTIFY_THRESHOLD_FORCE_LOST = 1 << 7,
        eNOTIFY_CONTACT_POINTS = 1 << 8,
        eDETECT_DISCRETE_CONTACT = 1 << 10,
        eDETECT_CCD_CONTACT = 1 << 11,
    };
};
typedef PxFlags<PxPairFlag::Enum, PxU16> PxPairFlags;

struct PxFilterFlag
{
    enum Enum : PxU16
    {
        eDEFAULT = 0,
        eKILL = 1 << 0,
        eSUPPRESS = 1 << 1,
        eCALLBACK = 1 << 2,
        // Contains the eCALLBACK bit: 4 | 8 is 12. A test for any shared bit therefore also
        // matches plain eCALLBACK; telling them apart takes a comparison of both bits.
        eNOTIFY = eCALLBACK | (1 << 3),
    };
};
typedef PxFlags<PxFilterFlag::Enum, PxU16> PxFilterFlags;

// What the kit tells the filter shader of each shape's object.
struct PxFilterObjectFlag
{
    enum Enum : PxU32
    {
        eKINEMATIC = 1 << 4,
        eTRIGGER = 1 << 5,
    };
};
typedef PxU32 PxFilterObjectAttributes;

// Arguments ending in 0 describe one shape of the pair and those ending in 1 the other. pairFlags
// is an output.
typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0,
                                                  PxFilterData filterData0,
                                                  PxFilterObjectAttributes attributes1,
                                                  PxFilterData filterData1, PxPairFlags& pairFlags,
                                                  const void* constantBlock, PxU32 constantBlockSize);

struct PxTriggerPairFlag
{
    enum Enum : PxU8
    {
        eREMOVED_SHAPE_TRIGGER = 1 << 0,
        eREMOVED_SHAPE_OTHER = 1 << 1,
    };
};

struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidStatic* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidStatic* otherActor = nullptr;
    // Holds a single flag value, not a mask.
    PxPairFlag::Enum status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    PxU8 flags = 0;
};

struct PxContactPairPoint
{
    PxVec3 position;
    PxReal separation = 0.0f;
    PxVec3 normal;
    PxU32 internalFaceIndex0 = 0;
    PxVec3 impulse;
    PxU32 internalFaceIndex1 = 0;
};

struct PxContactPairFlag
{
    enum Enum : PxU16
    {
        eREMOVED_SHAPE_0 = 1 << 0,
        eREMOVED_SHAPE_1 = 1 << 1,
        eINTERNAL_HAS_IMPULSES = 1 << 3,
    };
};

struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    // The kit's own record of the pair's points; read through extractContacts.
    const PxContactPairPoint* contactPoints = nullptr;
    // Must not exceed the number of points behind contactPoints, because extractContacts relies on
    // it; with 0 the pointer is not read and may be null.
    PxU16 contactCount = 0;
    PxU16 flags = 0;
    PxU16 events = 0;

    // Copies up to bufferSize points; the number copied.
    PxU32 extractContacts(PxContactPairPoint* userBuffer, PxU32 bufferSize) const
    {
        // With 5 points, a buffer of 3 gets the first 3 and the result is 3; a buffer of 8 gives
        // 5. Compare the result with contactCount to learn whether points were left out.
        PxU32 n = 0;
        for (; n < contactCount && n < bufferSize; ++n)
            userBuffer[n] = contactPoints[n];
        return n;
    }
};

struct PxContactPairHeaderFlag
{
    enum Enum : PxU16
    {
        eREMOVED_ACTOR_0 = 1 << 0,
        eREMOVED_ACTOR_1 = 1 << 1,
    };
};

struct PxContactPairHeader
{
    PxRigidStatic* actors[2] = {nullptr, nullptr};
    PxU16 flags = 0;
};

struct PxConstraintInfo
{
    PxConstraint* constraint = nullptr;
    void* externalReference = nullptr;
    PxU32 type = 0;
};

// The scene stores a plain pointer and does not delete it, so the callback must outlive its use
// there or be unset first. fetchResults drops its pointers to the reported pairs after the calls.
class PxSimulationEventCallback
{
public:
    virtual void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) = 0;
    virtual void onWake(PxRigidStatic** actors, PxU32 count) = 0;
    virtual void onSleep(PxRigidStatic** actors, PxU32 count) = 0;
    virtual void onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs,
                           PxU32 nbPairs) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, PxU32 count) = 0;
    virtual ~PxSimulationEventCallback() = default;
};
} // namespace physx
