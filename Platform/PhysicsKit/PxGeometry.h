#pragma once

#include "Platform/PhysicsKit/PxKitTypes.h"

// Stands in for the physics kit's primitive geometries.
namespace physx
{
struct PxGeometryType
{
    enum Enum : PxI32
    {
        eSPHERE = 0,
        eCAPSULE = 2,
        eBOX = 3,
        eINVALID = -1,
    };
};

struct PxSphereGeometry
{
    PxReal radius = 0.0f;
};

// Along the local x axis: the straight part is twice halfHeight long, capped by half spheres.
struct PxCapsuleGeometry
{
    PxReal radius = 0.0f;
    PxReal halfHeight = 0.0f;
};

struct PxBoxGeometry
{
    PxVec3 halfExtents;
};

// One geometry of any kind, as a shape keeps it.
struct PxGeometryHolder
{
    PxGeometryType::Enum type = PxGeometryType::eINVALID;
    PxSphereGeometry sphere;
    PxCapsuleGeometry capsule;
    PxBoxGeometry box;

    static PxGeometryHolder of(const PxSphereGeometry& g)
    {
        PxGeometryHolder h;
        h.type = PxGeometryType::eSPHERE;
        h.sphere = g;
        return h;
    }
    static PxGeometryHolder of(const PxCapsuleGeometry& g)
    {
        PxGeometryHolder h;
        h.type = PxGeometryType::eCAPSULE;
        h.capsule = g;
        return h;
    }
    static PxGeometryHolder of(const PxBoxGeometry& g)
    {
        PxGeometryHolder h;
        h.type = PxGeometryType::eBOX;
        h.box = g;
        return h;
    }
    // Finite, positive sizes (a capsule's straight part may be 0): the kit takes nothing else.
    bool isValid() const;
};
} // namespace physx
