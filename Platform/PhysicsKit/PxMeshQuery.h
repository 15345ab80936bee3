#pragma once

#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxGeometryQuery.h"

// Kit-internal: the geometry queries on convex meshes, triangle meshes and height fields, whose triangles
// are scaled by the geometry and placed by the pose. Face indices are source triangles; a hull's faces
// have none (0xFFFFFFFF).
namespace physx
{
namespace kit
{
inline bool IsMeshGeometry(PxGeometryType::Enum type)
{
    return type == PxGeometryType::eCONVEXMESH || type == PxGeometryType::eTRIANGLEMESH ||
           type == PxGeometryType::eHEIGHTFIELD;
}

// Triangle meshes and height fields are hit from their front only unless bothSides; a convex mesh from
// outside, or at distance 0 from inside.
bool RaycastMeshGeometry(const PxVec3& origin, const PxVec3& unitDir, const PxGeometryHolder& geometry,
                         const PxTransform& pose, PxReal maxDist, bool bothSides, PxGeomRaycastHit& hit);
PxBounds3 MeshGeometryBounds(const PxGeometryHolder& geometry, const PxTransform& pose);
// The point itself inside a convex mesh.
PxVec3 ClosestPointOnMeshGeometry(const PxVec3& point, const PxGeometryHolder& geometry,
                                  const PxTransform& pose);
// For a point on or inside the surface: how far below the nearest face it lies, and that face's normal.
PxReal MeshDepthInside(const PxVec3& point, const PxGeometryHolder& geometry, const PxTransform& pose,
                       PxVec3& outward);
// A sphere that starts clear of the geometry, moved along unitDir: the first touch, with the sphere's
// centre there in hit.position and the contact normal.
bool SweepSphereMeshGeometry(const PxVec3& centre, PxReal radius, const PxVec3& unitDir, PxReal distance,
                             const PxGeometryHolder& geometry, const PxTransform& pose, PxGeomRaycastHit& hit);
bool OverlapBoxMeshGeometry(const PxBoxGeometry& box, const PxTransform& boxPose,
                            const PxGeometryHolder& geometry, const PxTransform& pose);
// The capsule around segment a-b, as the primitive queries cast it.
bool RaycastSegmentCapsuleShape(const PxVec3& origin, const PxVec3& unitDir, const PxVec3& a, const PxVec3& b,
                                PxReal radius, PxReal maxDist, PxGeomRaycastHit& hit);
} // namespace kit
} // namespace physx
