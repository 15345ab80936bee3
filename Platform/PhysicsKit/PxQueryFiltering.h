#pragma once

#include "Platform/PhysicsKit/PxQueryReport.h"

// Stands in for the physics kit's scene-query filtering: which actors a query visits and the engine's
// callback that sorts each candidate shape into no hit, a touch or a blocking hit.
namespace physx
{
struct PxQueryFlag
{
    enum Enum : PxU16
    {
        eSTATIC = 1,
        eDYNAMIC = 2,
        ePREFILTER = 4,
        ePOSTFILTER = 8,
        eANY_HIT = 16,
        eNO_BLOCK = 32,
    };
};
typedef PxFlags<PxQueryFlag::Enum, PxU16> PxQueryFlags;

struct PxQueryHitType
{
    enum Enum : PxU32
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2,
    };
};

struct PxQueryFilterData
{
    PxFilterData data;
    PxQueryFlags flags = PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::eDYNAMIC;

    PxQueryFilterData() = default;
    explicit PxQueryFilterData(PxQueryFlags queryFlags) : flags(queryFlags) {}
};

class PxQueryFilterCallback
{
public:
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidStatic* actor, PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
    virtual ~PxQueryFilterCallback() = default;
};
} // namespace physx
