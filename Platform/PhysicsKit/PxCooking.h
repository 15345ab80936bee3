#pragma once

#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Platform/PhysicsKit/PxFoundation.h"

// Stands in for the physics kit's mesh cooking: triangle meshes and convex hulls written in the kit's own
// byte format (magic "PLCM", a byte-order mark, version 1), big-endian for target platform 2.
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
    void setParams(const PxCookingParams& params) { m_Params = params; }
    // Degenerate triangles are dropped (the remap keeps each survivor's source triangle); false for
    // out-of-range indices, non-finite points or nothing left.
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const;
    // The hull of the points, grown by the skin width with eINFLATE_CONVEX; false for flat or degenerate
    // point sets, a hull of vertexLimit vertices or more, or inflation by a skin width not above 0.
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) const;
    void release();

    explicit PxCooking(const PxCookingParams& params) : m_Params(params) {}

private:
    PxCookingParams m_Params;
};

// Null for another version.
PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params);
} // namespace physx
