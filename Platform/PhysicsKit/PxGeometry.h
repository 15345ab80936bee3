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
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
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

class PxConvexMesh;
class PxTriangleMesh;
class PxHeightField;

// A mesh's vertices are scaled along the axes of the rotation before use.
struct PxMeshScale
{
    PxVec3 scale = PxVec3(1.0f, 1.0f, 1.0f);
    PxQuat rotation;
};

struct PxConvexMeshGeometry
{
    PxMeshScale scale;
    PxConvexMesh* convexMesh = nullptr;
};

struct PxTriangleMeshGeometry
{
    PxMeshScale scale;
    PxU8 meshFlags = 0;
    PxTriangleMesh* triangleMesh = nullptr;
};

// Samples run along local x (rows) and z (columns), heights along y.
struct PxHeightFieldGeometry
{
    PxHeightField* heightField = nullptr;
    PxReal heightScale = 1.0f;
    PxReal rowScale = 1.0f;
    PxReal columnScale = 1.0f;
};

// One geometry of any kind, as a shape keeps it. Mesh geometries do not own their mesh: a shape holds a
// reference of it while it keeps the geometry.
struct PxGeometryHolder
{
    PxGeometryType::Enum type = PxGeometryType::eINVALID;
    PxSphereGeometry sphere;
    PxCapsuleGeometry capsule;
    PxBoxGeometry box;
    PxConvexMeshGeometry convexMesh;
    PxTriangleMeshGeometry triangleMesh;
    PxHeightFieldGeometry heightField;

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
    static PxGeometryHolder of(const PxConvexMeshGeometry& g)
    {
        PxGeometryHolder h;
        h.type = PxGeometryType::eCONVEXMESH;
        h.convexMesh = g;
        return h;
    }
    static PxGeometryHolder of(const PxTriangleMeshGeometry& g)
    {
        PxGeometryHolder h;
        h.type = PxGeometryType::eTRIANGLEMESH;
        h.triangleMesh = g;
        return h;
    }
    static PxGeometryHolder of(const PxHeightFieldGeometry& g)
    {
        PxGeometryHolder h;
        h.type = PxGeometryType::eHEIGHTFIELD;
        h.heightField = g;
        return h;
    }
    // Finite, positive sizes and mesh scales, a mesh for a mesh geometry (a capsule's straight part may be 0): the kit takes nothing else.
    bool isValid() const;
};
} // namespace physx
