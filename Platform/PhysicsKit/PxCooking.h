#pragma once

#include "Platform/PhysicsKit/PxFoundation.h"

// Stands in for the physics kit's mesh cooking; meshes are cooked with the mesh colliders, so this holds
// only the parameters.
namespace physx
{
struct PxPlatform
{
    enum Enum : PxI32
    {
        ePC = 0,
        eXENON = 1,
        ePLAYSTATION3 = 2,
        eARM = 3,
    };
};

struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& sc)
        : skinWidth(0.025f * sc.length), areaTestEpsilon(0.06f * sc.length * sc.length), scale(sc)
    {
    }

    PxPlatform::Enum targetPlatform = PxPlatform::ePC;
    PxReal skinWidth;
    PxReal areaTestEpsilon;
    PxTolerancesScale scale;
    PxReal meshSizePerformanceTradeOff = 0.55f;
    PxReal meshCookingHint = 0.0f;
    PxU32 meshPreprocessParams = 0;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
};

class PxCooking
{
public:
    const PxCookingParams& getParams() const { return m_Params; }
    void release();

    explicit PxCooking(const PxCookingParams& params) : m_Params(params) {}

private:
    PxCookingParams m_Params;
};

// Null for another version.
PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params);
} // namespace physx
