#pragma once

#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxQueryReport.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"

// Stands in for the physics kit's geometry queries on one box, sphere or capsule placed by a pose.
namespace physx
{
struct PxGeomRaycastHit
{
    PxVec3 position;
    PxVec3 normal;
    PxReal distance = 0.0f;
    // The source triangle of a mesh hit, else 0xFFFFFFFF.
    PxU32 faceIndex = 0xFFFFFFFFu;
};

struct PxGeometryQuery
{
    // The nearest entry of a ray with a unit direction within maxDist; a ray that starts inside hits at
    // distance 0 facing back along the ray. Triangle meshes and height fields are hit from their front
    // only, unless the flags hold eMESH_BOTH_SIDES.
    static bool raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometryHolder& geometry,
                        const PxTransform& pose, PxReal maxDist, PxGeomRaycastHit& hit,
                        PxHitFlags hitFlags = PxHitFlags(PxHitFlag::eDEFAULT));
    static PxBounds3 getWorldBounds(const PxGeometryHolder& geometry, const PxTransform& pose);
    // The nearest point of the geometry; the point itself when it lies inside.
    static PxVec3 closestPoint(const PxVec3& point, const PxGeometryHolder& geometry,
                               const PxTransform& pose);
    // The distance from the point to the geometry, 0 inside; the nearest point goes to closestPoint.
    static PxReal pointDistance(const PxVec3& point, const PxGeometryHolder& geometry,
                                const PxTransform& pose, PxVec3* closestPoint = nullptr);
    // A sphere moved along a unit direction for at most distance against the geometry: the first touch,
    // with the point on the geometry and its outward normal. A sphere that starts touching or inside
    // hits at distance 0; with eMTD it reports minus the depth instead, the normal then pointing from the
    // sphere's centre into the geometry. A zero direction finds only such a start.
    static bool sweep(const PxVec3& unitDir, PxReal distance, const PxSphereGeometry& sphere,
                      const PxTransform& spherePose, const PxGeometryHolder& geometry,
                      const PxTransform& pose, PxSweepHit& hit,
                      PxHitFlags hitFlags = PxHitFlags(PxHitFlag::eDEFAULT));
    // Whether a box touches or intersects the other geometry.
    static bool overlapBox(const PxBoxGeometry& box, const PxTransform& boxPose,
                           const PxGeometryHolder& other, const PxTransform& otherPose);
};

// The pose that applies inner first, then outer.
PxTransform PxComposePoses(const PxTransform& outer, const PxTransform& inner);
// A shape's pose in the world: its actor's pose composed with its local pose.
PxTransform PxShapeGlobalPose(const PxShape& shape);
} // namespace physx
