/*
 * Answers raycasts, bounds, closest points, box overlaps and sphere sweeps for boxes, spheres and
 * capsules in closed form or by a short search, and passes mesh geometries on to the kit's mesh
 * functions. Box work happens in the box's own frame, reached through the conjugate of the pose's
 * rotation, so rotations must be unit quaternions. A sweep first measures the distance from the
 * sphere's centre to the geometry; if the two don't touch yet, it casts the centre as a ray
 * against the geometry grown by the sphere's radius. Directions are expected to have unit length,
 * because ray parameters are used directly as distances.
 */
#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxMeshQuery.h"
#include "Platform/PhysicsKit/PxVecMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace physx
{
namespace
{
using kit::Abs;
using kit::Add;
using kit::At;
using kit::Conjugate;
using kit::Cross;
using kit::Dot;
using kit::Mul;
using kit::Multiply;
using kit::Rotate;
using kit::Sub;

// A hit at the ray's start, facing back along it.
bool StartsInside(const PxVec3& origin, const PxVec3& unitDir, PxGeomRaycastHit& hit)
{
    hit.position = origin;
    hit.normal = Mul(unitDir, -1.0f);
    hit.distance = 0.0f;
    return true;
}

bool RaycastBox(const PxVec3& origin, const PxVec3& unitDir, const PxBoxGeometry& box,
                const PxTransform& pose, PxReal maxDist, PxGeomRaycastHit& hit)
{
    // Moving the ray into the box's frame makes the box axis-aligned around the origin. Rotation
    // keeps lengths, so distances found there also hold in the world.
    const PxQuat inverse = Conjugate(pose.q);
    const PxVec3 o = Rotate(inverse, Sub(origin, pose.p));
    const PxVec3 d = Rotate(inverse, unitDir);
    const PxVec3& e = box.halfExtents;
    if (std::fabs(o.x) <= e.x && std::fabs(o.y) <= e.y && std::fabs(o.z) <= e.z)
        return StartsInside(origin, unitDir, hit);
    // The ray is inside the box where its intervals between all three pairs of faces overlap.
    // Starting leave at maxDist makes an entry beyond the range fail the same test as a miss. With
    // half extents of 1, a ray from x = -5 along +x gets near 4 and far 6: a hit at distance 4
    // with normal -x.
    PxReal enter = 0.0f;
    PxReal leave = maxDist;
    int enterAxis = -1;
    PxReal enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const PxReal oa = At(o, axis);
        const PxReal da = At(d, axis);
        const PxReal ea = At(e, axis);
        // A ray parallel to these two faces never crosses them, and dividing by 0 would give
        // infinities or NaN. It misses if it runs outside them; otherwise this axis sets no limit.
        if (da == 0.0f)
        {
            if (oa < -ea || oa > ea)
                return false;
            continue;
        }
        PxReal near = (-ea - oa) / da;
        PxReal far = (ea - oa) / da;
        PxReal sign = -1.0f;
        // Travelling towards negative coordinates meets the positive face first, so the ends swap
        // and the normal turns positive. From x = 5 along -x the raw values are 6 and 4.
        if (near > far)
        {
            std::swap(near, far);
            sign = 1.0f;
        }
        if (near > enter)
        {
            enter = near;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, far);
        if (enter > leave)
            return false;
    }
    // Without an entry axis there is no face to take a normal from, so this counts as a miss.
    if (enterAxis < 0)
        return false;
    // Only one component is written, so this relies on a default PxVec3 being zero.
    PxVec3 normal;
    At(normal, enterAxis) = enterSign;
    hit.position = Add(origin, Mul(unitDir, enter));
    hit.normal = Rotate(pose.q, normal);
    hit.distance = enter;
    return true;
}

bool RaycastSphereAt(const PxVec3& origin, const PxVec3& unitDir, const PxVec3& center, PxReal radius,
                     PxReal maxDist, PxGeomRaycastHit& hit)
{
    // Solves t * t + 2 * b * t + c = 0 for the distance t; the leading factor is 1 only for a unit
    // direction. With radius 1 at the origin and a ray from x = -5 along +x, c = 24, b = -5 and
    // the discriminant is 1, so the distance is 5 - 1 = 4.
    const PxVec3 offset = Sub(origin, center);
    const PxReal c = Dot(offset, offset) - radius * radius;
    if (c <= 0.0f)
        return StartsInside(origin, unitDir, hit);
    const PxReal b = Dot(offset, unitDir);
    const PxReal discriminant = b * b - c;
    // The start is outside here, so b > 0 means the ray is leaving. A zero direction gives b = 0
    // and a discriminant of -c, which is negative, and so also misses.
    if (b > 0.0f || discriminant < 0.0f)
        return false;
    const PxReal distance = -b - std::sqrt(discriminant);
    if (distance > maxDist)
        return false;
    hit.position = Add(origin, Mul(unitDir, distance));
    hit.normal = Mul(Sub(hit.position, center), 1.0f / radius);
    hit.distance = distance;
    return true;
}

// The capsule's segment ends in world space.
void CapsuleSegment(const PxCapsuleGeometry& capsule, const PxTransform& pose, PxVec3& a, PxVec3& b)
{
    const PxVec3 axis = Rotate(pose.q, PxVec3(capsule.halfHeight, 0.0f, 0.0f));
    a = Sub(pose.p, axis);
    b = Add(pose.p, axis);
}

PxVec3 ClosestOnSegment(const PxVec3& point, const PxVec3& a, const PxVec3& b)
{
    const PxVec3 ab = Sub(b, a);
    const PxReal length = Dot(ab, ab);
    // A capsule with halfHeight 0 has equal ends; t = 0 then picks that point and avoids dividing
    // by 0.
    const PxReal t = length > 0.0f ? std::clamp(Dot(Sub(point, a), ab) / length, 0.0f, 1.0f) : 0.0f;
    return Add(a, Mul(ab, t));
}

bool RaycastSegmentCapsule(const PxVec3& origin, const PxVec3& unitDir, const PxVec3& a, const PxVec3& b,
                           PxReal r, PxReal maxDist, PxGeomRaycastHit& hit)
{
    // The start has to be ruled out as inside first, because the steps below look only for entries
    // from outside.
    const PxVec3 nearest = ClosestOnSegment(origin, a, b);
    const PxVec3 toOrigin = Sub(origin, nearest);
    if (Dot(toOrigin, toOrigin) <= r * r)
        return StartsInside(origin, unitDir, hit);
    // The infinite cylinder around the segment first, then the caps.
    bool found = false;
    PxGeomRaycastHit best;
    best.distance = maxDist;
    const PxVec3 ab = Sub(b, a);
    const PxReal abLength2 = Dot(ab, ab);
    if (abLength2 > 0.0f)
    {
        const PxVec3 ao = Sub(origin, a);
        const PxReal dAb = Dot(unitDir, ab);
        const PxReal oAb = Dot(ao, ab);
        // The quadratic for the distance to the axis, multiplied through by abLength2 so that ab
        // need not be normalised. For a segment from x = -1 to 1, r = 0.5 and a ray from (0, 3, 0)
        // along -y: qa = 4, qb = -12, qc = 35, discriminant 4, so t = (12 - 2) / 4 = 2.5.
        const PxReal qa = abLength2 - dAb * dAb;
        const PxReal qb = abLength2 * Dot(ao, unitDir) - oAb * dAb;
        const PxReal qc = abLength2 * (Dot(ao, ao) - r * r) - oAb * oAb;
        const PxReal discriminant = qb * qb - qa * qc;
        // qa is 0 when the ray runs along the axis; then only the caps can be hit.
        if (qa > 0.0f && discriminant >= 0.0f)
        {
            // A start within the infinite cylinder but beyond the segment's ends gives a negative
            // t here and is left to the caps.
            const PxReal t = (-qb - std::sqrt(discriminant)) / qa;
            // The position along the segment scaled by its squared length: 0 at a, abLength2 at b.
            // Entries outside that range aren't on the capsule's side.
            const PxReal along = oAb + t * dAb;
            if (t >= 0.0f && t <= best.distance && along >= 0.0f && along <= abLength2)
            {
                best.position = Add(origin, Mul(unitDir, t));
                const PxVec3 axisPoint = Add(a, Mul(ab, along / abLength2));
                best.normal = Mul(Sub(best.position, axisPoint), 1.0f / r);
                best.distance = t;
                found = true;
            }
        }
    }
    // Whole spheres stand in for the half-sphere caps. Their inner halves lie within the capsule,
    // so from outside they can't be entered before its surface, and the nearest hit stays right.
    for (const PxVec3* cap : {&a, &b})
    {
        PxGeomRaycastHit capHit;
        if (RaycastSphereAt(origin, unitDir, *cap, r, best.distance, capHit) &&
            capHit.distance <= best.distance)
        {
            best = capHit;
            found = true;
        }
    }
    if (found)
        hit = best;
    return found;
}

bool RaycastCapsule(const PxVec3& origin, const PxVec3& unitDir, const PxCapsuleGeometry& capsule,
                    const PxTransform& pose, PxReal maxDist, PxGeomRaycastHit& hit)
{
    PxVec3 a, b;
    CapsuleSegment(capsule, pose, a, b);
    return RaycastSegmentCapsule(origin, unitDir, a, b, capsule.radius, maxDist, hit);
}
} // namespace

namespace kit
{
// An externally linked way to the capsule test, which the unnamed namespace keeps local to this
// translation unit.
bool RaycastSegmentCapsuleShape(const PxVec3& origin, const PxVec3& unitDir, const PxVec3& a, const PxVec3& b,
                                PxReal radius, PxReal maxDist, PxGeomRaycastHit& hit)
{
    return RaycastSegmentCapsule(origin, unitDir, a, b, radius, maxDist, hit);
}
} // namespace kit

bool PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometryHolder& geometry,
                              const PxTransform& pose, PxReal maxDist, PxGeomRaycastHit& hit, PxHitFlags hitFlags)
{
    // The flags matter only for meshes; boxes, spheres and capsules ignore them.
    if (kit::IsMeshGeometry(geometry.type))
        return kit::RaycastMeshGeometry(origin, unitDir, geometry, pose, maxDist,
                                        hitFlags.isSet(PxHitFlag::eMESH_BOTH_SIDES), hit);
    switch (geometry.type)
    {
    case PxGeometryType::eBOX:
        return RaycastBox(origin, unitDir, geometry.box, pose, maxDist, hit);
    case PxGeometryType::eSPHERE:
        return RaycastSphereAt(origin, unitDir, pose.p, geometry.sphere.radius, maxDist, hit);
    case PxGeometryType::eCAPSULE:
        return RaycastCapsule(origin, unitDir, geometry.capsule, pose, maxDist, hit);
    default:
        return false;
    }
}

PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometryHolder& geometry, const PxTransform& pose)
{
    if (kit::IsMeshGeometry(geometry.type))
        return kit::MeshGeometryBounds(geometry, pose);
    PxVec3 extent;
    switch (geometry.type)
    {
    case PxGeometryType::eBOX:
    {
        // The rotated box's extent along each world axis.
        const PxVec3& e = geometry.box.halfExtents;
        // Each half axis is rotated and its absolute components are summed. A cube with half
        // extents of 1 turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 along x and y, and
        // 1 along z.
        extent = Add(Add(Abs(Rotate(pose.q, PxVec3(e.x, 0, 0))), Abs(Rotate(pose.q, PxVec3(0, e.y, 0)))),
                     Abs(Rotate(pose.q, PxVec3(0, 0, e.z))));
        break;
    }
    case PxGeometryType::eSPHERE:
    {
        const PxReal r = geometry.sphere.radius;
        extent = PxVec3(r, r, r);
        break;
    }
    case PxGeometryType::eCAPSULE:
    {
        const PxReal r = geometry.capsule.radius;
        // Only the axis needs rotating, as the radius reaches equally far in every direction. With
        // halfHeight 2 and radius 0.5 standing along world y, the extent is (0.5, 2.5, 0.5).
        extent = Add(Abs(Rotate(pose.q, PxVec3(geometry.capsule.halfHeight, 0, 0))), PxVec3(r, r, r));
        break;
    }
    default:
        break;
    }
    PxBounds3 bounds;
    bounds.minimum = Sub(pose.p, extent);
    bounds.maximum = Add(pose.p, extent);
    return bounds;
}

PxVec3 PxGeometryQuery::closestPoint(const PxVec3& point, const PxGeometryHolder& geometry,
                                     const PxTransform& pose)
{
    if (kit::IsMeshGeometry(geometry.type))
        return kit::ClosestPointOnMeshGeometry(point, geometry, pose);
    switch (geometry.type)
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3 local = Rotate(Conjugate(pose.q), Sub(point, pose.p));
        const PxVec3& e = geometry.box.halfExtents;
        // Clamping leaves an inside point unchanged and moves an outside one to the nearest face,
        // edge or corner: for half extents of 1, (3, 0.5, -2) becomes (1, 0.5, -1).
        const PxVec3 clamped(std::clamp(local.x, -e.x, e.x), std::clamp(local.y, -e.y, e.y),
                             std::clamp(local.z, -e.z, e.z));
        return Add(pose.p, Rotate(pose.q, clamped));
    }
    case PxGeometryType::eSPHERE:
    case PxGeometryType::eCAPSULE:
    {
        PxVec3 center = pose.p;
        PxReal radius = geometry.sphere.radius;
        if (geometry.type == PxGeometryType::eCAPSULE)
        {
            PxVec3 a, b;
            CapsuleSegment(geometry.capsule, pose, a, b);
            center = ClosestOnSegment(point, a, b);
            radius = geometry.capsule.radius;
        }
        const PxVec3 offset = Sub(point, center);
        const PxReal distance = std::sqrt(Dot(offset, offset));
        // Returning here also keeps a zero distance away from the division below.
        if (distance <= radius)
            return point;
        return Add(center, Mul(offset, radius / distance));
    }
    default:
        return point;
    }
}
} // namespace physx

namespace physx
{
namespace
{
PxVec3 ClampToBox(const PxVec3& local, const PxVec3& e)
{
    return PxVec3(std::clamp(local.x, -e.x, e.x), std::clamp(local.y, -e.y, e.y),
                  std::clamp(local.z, -e.z, e.z));
}

// Squared distance, 0 inside the box, so callers compare it with a squared radius and need no
// square root.
PxReal Distance2ToBox(const PxVec3& local, const PxVec3& e)
{
    const PxVec3 d = Sub(local, ClampToBox(local, e));
    return Dot(d, d);
}

// Separating axes of two boxes given in the first box's frame.
bool BoxesOverlap(const PxVec3& ea, const PxVec3& eb, const PxVec3& centre, const PxQuat& rotation)
{
    // Two boxes are apart exactly when some axis separates their projections. Fifteen candidates
    // suffice: three face normals of each box and the nine cross products of their edges.
    PxVec3 axesB[3] = {Rotate(rotation, PxVec3(1, 0, 0)), Rotate(rotation, PxVec3(0, 1, 0)),
                       Rotate(rotation, PxVec3(0, 0, 1))};
    const PxVec3 axesA[3] = {PxVec3(1, 0, 0), PxVec3(0, 1, 0), PxVec3(0, 0, 1)};
    auto separated = [&](const PxVec3& axis)
    {
        const PxReal length2 = Dot(axis, axis);
        // Parallel edges have a cross product near zero, which can't separate anything; the face
        // normals cover that case.
        if (length2 < 1e-12f)
            return false;
        // Both radii and the centre distance scale with the axis length, so the axis needn't be a
        // unit vector. The strict comparison makes touching count as overlap: two cubes with half
        // extents of 1 and centres 2 apart give 2 > 1 + 1, which is false.
        const PxReal ra = ea.x * std::fabs(axis.x) + ea.y * std::fabs(axis.y) + ea.z * std::fabs(axis.z);
        const PxReal rb = At(eb, 0) * std::fabs(Dot(axesB[0], axis)) +
                          At(eb, 1) * std::fabs(Dot(axesB[1], axis)) +
                          At(eb, 2) * std::fabs(Dot(axesB[2], axis));
        return std::fabs(Dot(centre, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(axesA[i]) || separated(axesB[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(Cross(axesA[i], axesB[j])))
                return false;
    return true;
}
} // namespace

PxTransform PxComposePoses(const PxTransform& outer, const PxTransform& inner)
{
    PxTransform result;
    // The order matters: the inner rotation acts first. An outer pose at (1, 0, 0) turned 90
    // degrees about z puts an inner position of (2, 0, 0) at (1, 2, 0).
    result.q = Multiply(outer.q, inner.q);
    result.p = Add(outer.p, Rotate(outer.q, inner.p));
    return result;
}

PxTransform PxShapeGlobalPose(const PxShape& shape)
{
    const PxRigidStatic* actor = shape.getActor();
    // A shape attached to no actor has its local pose taken as its world pose.
    return actor != nullptr ? PxComposePoses(actor->getGlobalPose(), shape.getLocalPose())
                            : shape.getLocalPose();
}

PxReal PxGeometryQuery::pointDistance(const PxVec3& point, const PxGeometryHolder& geometry,
                                      const PxTransform& pose, PxVec3* closest)
{
    const PxVec3 nearest = PxGeometryQuery::closestPoint(point, geometry, pose);
    if (closest != nullptr)
        *closest = nearest;
    const PxVec3 offset = Sub(point, nearest);
    return std::sqrt(Dot(offset, offset));
}

bool PxGeometryQuery::overlapBox(const PxBoxGeometry& box, const PxTransform& boxPose,
                                 const PxGeometryHolder& other, const PxTransform& otherPose)
{
    if (kit::IsMeshGeometry(other.type))
        return kit::OverlapBoxMeshGeometry(box, boxPose, other, otherPose);
    // The other geometry is brought into the first box's frame, where that box is axis-aligned
    // around the origin.
    const PxQuat inverse = Conjugate(boxPose.q);
    const PxVec3 centre = Rotate(inverse, Sub(otherPose.p, boxPose.p));
    switch (other.type)
    {
    case PxGeometryType::eBOX:
        return BoxesOverlap(box.halfExtents, other.box.halfExtents, centre, Multiply(inverse, otherPose.q));
    case PxGeometryType::eSPHERE:
        return Distance2ToBox(centre, box.halfExtents) <= other.sphere.radius * other.sphere.radius;
    case PxGeometryType::eCAPSULE:
    {
        // The distance from the box to a point of the segment is convex along it: narrow the interval.
        const PxVec3 half = Rotate(Multiply(inverse, otherPose.q), PxVec3(other.capsule.halfHeight, 0, 0));
        const PxVec3 a = Sub(centre, half);
        const PxVec3 ab = Mul(half, 2.0f);
        PxReal lo = 0.0f, hi = 1.0f;
        // Each round drops the outer third that can't hold the only minimum, and on a tie the kept
        // part still contains one. Sixty rounds shrink the interval by (2/3)^60, about 3e-11,
        // which is below float precision.
        for (int i = 0; i < 60; ++i)
        {
            const PxReal m1 = lo + (hi - lo) / 3.0f;
            const PxReal m2 = hi - (hi - lo) / 3.0f;
            if (Distance2ToBox(Add(a, Mul(ab, m1)), box.halfExtents) <
                Distance2ToBox(Add(a, Mul(ab, m2)), box.halfExtents))
                hi = m2;
            else
                lo = m1;
        }
        const PxReal r = other.capsule.radius;
        return Distance2ToBox(Add(a, Mul(ab, (lo + hi) * 0.5f)), box.halfExtents) <= r * r;
    }
    default:
        return false;
    }
}
} // namespace physx

namespace physx
{
namespace
{
// The box grown by r on every side, with rounded edges and corners: three boxes each grown along one
// axis and a capsule around every edge. From outside, the first entry into any of them is the entry.
bool RaycastRoundedBox(const PxVec3& origin, const PxVec3& unitDir, const PxBoxGeometry& box,
                       const PxTransform& pose, PxReal r, PxReal maxDist, PxGeomRaycastHit& hit)
{
    const PxQuat inverse = Conjugate(pose.q);
    const PxVec3 o = Rotate(inverse, Sub(origin, pose.p));
    const PxVec3 d = Rotate(inverse, unitDir);
    const PxVec3& e = box.halfExtents;
    // The ray is already in the box's frame, so the slabs are cast with a default pose, which has
    // to be the identity.
    const PxTransform local;
    PxGeomRaycastHit best;
    best.distance = maxDist;
    bool found = false;
    auto keep = [&](const PxGeomRaycastHit& candidate)
    {
        // Every test is limited to the best distance so far, so a later candidate replaces an
        // earlier one only if it is no farther.
        if (candidate.distance <= best.distance)
        {
            best = candidate;
            found = true;
        }
    };
    for (int axis = 0; axis < 3; ++axis)
    {
        PxBoxGeometry slab = box;
        // With half extents (1, 2, 3) and r = 0.5 the first slab is (1.5, 2, 3). The three slabs
        // supply the flat faces; the strips along the edges are left to the capsules.
        At(slab.halfExtents, axis) += r;
        PxGeomRaycastHit candidate;
        if (RaycastBox(o, d, slab, local, best.distance, candidate))
            keep(candidate);
    }
    for (int axis = 0; axis < 3; ++axis)
        for (int corner = 0; corner < 4; ++corner)
        {
            // i and j are the two axes across the edge, and the two bits of corner pick their
            // signs, giving 3 * 4 = 12 edges. Axis 0 with corner 2 is the edge along x at y =
            // -e.y, z = +e.z. The capsules' round ends also form the corners.
            const int i = (axis + 1) % 3, j = (axis + 2) % 3;
            PxVec3 a, b;
            At(a, i) = At(b, i) = (corner & 1) != 0 ? At(e, i) : -At(e, i);
            At(a, j) = At(b, j) = (corner & 2) != 0 ? At(e, j) : -At(e, j);
            At(a, axis) = -At(e, axis);
            At(b, axis) = At(e, axis);
            PxGeomRaycastHit candidate;
            if (RaycastSegmentCapsule(o, d, a, b, r, best.distance, candidate))
                keep(candidate);
        }
    if (!found)
        return false;
    hit.distance = best.distance;
    hit.normal = Rotate(pose.q, best.normal);
    hit.position = Add(origin, Mul(unitDir, best.distance));
    return true;
}

// How deep a point inside the geometry lies below its nearest surface, and that surface's outward normal.
PxReal DepthInside(const PxVec3& point, const PxGeometryHolder& geometry, const PxTransform& pose,
                   PxVec3& outward)
{
    if (kit::IsMeshGeometry(geometry.type))
        return kit::MeshDepthInside(point, geometry, pose, outward);
    if (geometry.type == PxGeometryType::eBOX)
    {
        const PxVec3 local = Rotate(Conjugate(pose.q), Sub(point, pose.p));
        const PxVec3& e = geometry.box.halfExtents;
        int nearest = 0;
        // The nearest face is the one with the smallest remaining gap. With half extents (1, 2,
        // 3), the point (0.5, 0, 0) has gaps 0.5, 2 and 3, so it lies 0.5 below the +x face.
        PxReal depth = e.x - std::fabs(local.x);
        for (int axis = 1; axis < 3; ++axis)
        {
            const PxReal axisDepth = At(e, axis) - std::fabs(At(local, axis));
            if (axisDepth < depth)
            {
                depth = axisDepth;
                nearest = axis;
            }
        }
        PxVec3 normal;
        // A coordinate of exactly 0 counts as positive, so the box's centre still gets a definite
        // normal.
        At(normal, nearest) = At(local, nearest) < 0.0f ? -1.0f : 1.0f;
        outward = Rotate(pose.q, normal);
        return depth;
    }
    PxVec3 center = pose.p;
    PxReal radius = geometry.sphere.radius;
    if (geometry.type == PxGeometryType::eCAPSULE)
    {
        PxVec3 a, b;
        CapsuleSegment(geometry.capsule, pose, a, b);
        center = ClosestOnSegment(point, a, b);
        radius = geometry.capsule.radius;
    }
    const PxVec3 offset = Sub(point, center);
    const PxReal length = std::sqrt(Dot(offset, offset));
    // On the centre every way out is as short: take the geometry's own up.
    outward = length > 0.0f ? Mul(offset, 1.0f / length) : Rotate(pose.q, PxVec3(0, 1, 0));
    return radius - length;
}
} // namespace

bool PxGeometryQuery::sweep(const PxVec3& unitDir, PxReal distance, const PxSphereGeometry& sphere,
                            const PxTransform& spherePose, const PxGeometryHolder& geometry,
                            const PxTransform& pose, PxSweepHit& hit, PxHitFlags hitFlags)
{
    const PxReal r = sphere.radius;
    const PxVec3& center = spherePose.p;
    PxVec3 closest;
    // An initial touch is settled before any cast, since a ray starting inside the grown geometry
    // would give neither the closest point nor a depth.
    const PxReal gap = pointDistance(center, geometry, pose, &closest);
    if (gap <= r)
    {
        hit.position = closest;
        hit.normal = Mul(unitDir, -1.0f);
        hit.distance = 0.0f;
        if (hitFlags.isSet(PxHitFlag::eMTD))
        {
            PxVec3 outward;
            PxReal depth;
            // With the centre outside, the sphere reaches in by r - gap; with the centre inside,
            // its own depth is added to r. For r = 1, a gap of 0.25 reports distance -0.75, and a
            // centre 0.5 below the surface reports -1.5.
            if (gap > 0.0f)
            {
                outward = Mul(Sub(center, closest), 1.0f / gap);
                depth = r - gap;
            }
            else
                depth = r + DepthInside(center, geometry, pose, outward);
            hit.normal = Mul(outward, -1.0f);
            hit.distance = -depth;
        }
        return true;
    }
    // Growing the geometry by r reduces the moving sphere to its centre. A sphere of radius 1 at x
    // = -5 moving along +x towards one of radius 2 at the origin is a ray against radius 3, which
    // hits at distance 2.
    PxGeomRaycastHit found;
    bool any = false;
    switch (geometry.type)
    {
    case PxGeometryType::eBOX:
        any = RaycastRoundedBox(center, unitDir, geometry.box, pose, r, distance, found);
        break;
    case PxGeometryType::eSPHERE:
        any = RaycastSphereAt(center, unitDir, pose.p, geometry.sphere.radius + r, distance, found);
        break;
    case PxGeometryType::eCAPSULE:
    {
        PxCapsuleGeometry grown = geometry.capsule;
        grown.radius += r;
        any = RaycastCapsule(center, unitDir, grown, pose, distance, found);
        break;
    }
    case PxGeometryType::eCONVEXMESH:
    case PxGeometryType::eTRIANGLEMESH:
    case PxGeometryType::eHEIGHTFIELD:
        any = kit::SweepSphereMeshGeometry(center, r, unitDir, distance, geometry, pose, found);
        break;
    default:
        break;
    }
    if (!any)
        return false;
    hit.faceIndex = found.faceIndex;
    hit.distance = found.distance;
    hit.normal = found.normal;
    // The cast found the sphere's centre at the touch; stepping back by r along the outward normal
    // gives the contact on the geometry. In the example above, the centre at x = -3 gives a
    // contact at x = -2.
    hit.position = Sub(found.position, Mul(found.normal, r));
    return true;
}
} // namespace physx
