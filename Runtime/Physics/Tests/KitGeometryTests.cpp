/*
 * Turns a plain engine-side description of a box or sphere into a kit geometry and a pose, asks
 * the kit's static queries about it and converts the answers back to engine vectors. Geometry does
 * the conversion for the three wrappers for rays, bounds and closest points, so one mistake there
 * shows up in both tests. Expected values are worked out by hand from the sizes and rotations and
 * compared within a small tolerance. No scene or manager is created, and the tests share only
 * constant rotations.
 */
#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"

#include <gtest/gtest.h>

#include <cmath>

// The kit's geometry queries on rotated boxes and spheres: rays from outside, inside, along a face and
// pointing away; bounds and closest points.

namespace
{
// A geometry placed in the world, or none.
struct PrimitiveShape
{
    enum Kind
    {
        kNone,
        kBox,
        kSphere,
    };
    // Decides which sizes below count: halfExtents is read only for a box and radius only for a
    // sphere. The center and rotation go into the pose whatever the kind.
    Kind kind;
    Vector3f center;
    Quaternionf rotation;
    Vector3f halfExtents;
    float radius;
};

physx::PxVec3 K(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

Vector3f F(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// The pose is an out parameter and is filled for every kind, even kNone. The geometry itself
// carries only sizes, so a query needs both halves together.
physx::PxGeometryHolder Geometry(const PrimitiveShape& shape, physx::PxTransform& pose)
{
    pose.p = K(shape.center);
    pose.q.x = shape.rotation.x;
    pose.q.y = shape.rotation.y;
    pose.q.z = shape.rotation.z;
    pose.q.w = shape.rotation.w;
    if (shape.kind == PrimitiveShape::kBox)
    {
        physx::PxBoxGeometry box;
        box.halfExtents = K(shape.halfExtents);
        return physx::PxGeometryHolder::of(box);
    }
    if (shape.kind == PrimitiveShape::kSphere)
    {
        physx::PxSphereGeometry sphere;
        sphere.radius = shape.radius;
        return physx::PxGeometryHolder::of(sphere);
    }
    // A default holder stands for no geometry; the "no primitive" row expects a ray against it to
    // miss, although that shape has sizes set.
    return physx::PxGeometryHolder();
}

// On a miss hit is left as the caller passed it. On a hit only point, normal and distance are
// written, so other fields such as faceID keep their earlier values.
bool RaycastPrimitive(const PrimitiveShape& shape, const PhysicsRay& ray, float maxDistance, RaycastHit& hit)
{
    physx::PxTransform pose;
    const physx::PxGeometryHolder geometry = Geometry(shape, pose);
    physx::PxGeomRaycastHit found;
    if (!physx::PxGeometryQuery::raycast(K(ray.origin), K(ray.direction), geometry, pose, maxDistance, found))
        return false;
    hit.point = F(found.position);
    hit.normal = F(found.normal);
    hit.distance = found.distance;
    return true;
}

// The kit answers with two corners, while AABB takes a center and half sizes. Corners (2, -2, -1)
// and (8, 2, 1) become center (5, 0, 0) and extent (3, 2, 1).
AABB GetPrimitiveBounds(const PrimitiveShape& shape)
{
    physx::PxTransform pose;
    const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(Geometry(shape, pose), pose);
    return AABB((F(bounds.minimum) + F(bounds.maximum)) * 0.5f,
                (F(bounds.maximum) - F(bounds.minimum)) * 0.5f);
}

Vector3f ClosestPointOnPrimitive(const PrimitiveShape& shape, const Vector3f& point)
{
    physx::PxTransform pose;
    return F(physx::PxGeometryQuery::closestPoint(K(point), Geometry(shape, pose), pose));
}

PrimitiveShape Box(const Vector3f& center, const Vector3f& half, const Quaternionf& rotation)
{
    return PrimitiveShape{PrimitiveShape::kBox, center, rotation, half, 0.0f};
}

PrimitiveShape Sphere(const Vector3f& center, float radius)
{
    return PrimitiveShape{PrimitiveShape::kSphere, center, Quaternionf::Identity(), Vector3f(0, 0, 0),
                          radius};
}

// A quarter turn about y maps +x to -z.
const float kHalfRoot = std::sqrt(0.5f);
// Sine and cosine of 45 degrees, half the turn, are both the root of 0.5. This must stay below
// kHalfRoot, because namespace-scope objects in one file are initialised in the order they are
// defined.
const Quaternionf kQuarterY(0, kHalfRoot, 0, kHalfRoot);
// An eighth turn about y: the box's corner faces along z.
const Quaternionf kEighthY(0, std::sin(0.3926991f), 0, std::cos(0.3926991f));

// Compares axis by axis with an absolute tolerance. A NaN fails, since every comparison with it is
// false. On failure both vectors go into the message, which a plain bool would lose.
testing::AssertionResult Near(const Vector3f& a, const Vector3f& b)
{
    if (std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

TEST(KitGeometry, RaysHitTheNearestFaceWithinReach)
{
    const struct Case
    {
        const char* name;
        PrimitiveShape shape;
        PhysicsRay ray;
        float maxDistance;
        bool hits;
        // Read only when hits is true. The first box has its center at z = 10 and a half size of
        // 3, so its face lies at 7 and a reach of 6.9 misses it. The off-centre sphere of radius 2
        // is passed 1 from its center, so the ray enters the root of 4 - 1 before z = 10.
        float distance;
        // A ray that starts inside a shape expects the reversed ray direction here, with distance
        // 0. The box turned by 45 degrees shows this: none of its faces points along z, yet the
        // normal is (0, 0, -1).
        Vector3f normal;
    } cases[] = {
        {"box face",
         Box(Vector3f(0, 0, 10), Vector3f(1, 2, 3), Quaternionf::Identity()),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         7,
         Vector3f(0, 0, -1)},
        {"box out of reach",
         Box(Vector3f(0, 0, 10), Vector3f(1, 2, 3), Quaternionf::Identity()),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         6.9f,
         false,
         0,
         Vector3f(0, 0, 0)},
        {"quarter-turned box: its x half-size lies along z",
         Box(Vector3f(0, 0, 10), Vector3f(1, 2, 3), kQuarterY),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         9,
         Vector3f(0, 0, -1)},
        {"beside the box, parallel",
         Box(Vector3f(0, 0, 10), Vector3f(1, 2, 3), Quaternionf::Identity()),
         {Vector3f(1.5f, 0, 0), Vector3f(0, 0, 1)},
         100,
         false,
         0,
         Vector3f(0, 0, 0)},
        {"box behind the ray",
         Box(Vector3f(0, 0, -10), Vector3f(1, 1, 1), Quaternionf::Identity()),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         false,
         0,
         Vector3f(0, 0, 0)},
        {"inside the box",
         Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1), kEighthY),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         0,
         Vector3f(0, 0, -1)},
        {"sphere",
         Sphere(Vector3f(0, 0, 10), 2),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         8,
         Vector3f(0, 0, -1)},
        {"sphere grazed off-centre",
         Sphere(Vector3f(1, 0, 10), 2),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         10 - std::sqrt(3.0f),
         Vector3f(-0.5f, 0, -std::sqrt(3.0f) / 2)},
        {"sphere pointed away from",
         Sphere(Vector3f(0, 0, -10), 2),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         false,
         0,
         Vector3f(0, 0, 0)},
        {"inside the sphere",
         Sphere(Vector3f(0, 0, 0), 2),
         {Vector3f(0, 1, 0), Vector3f(1, 0, 0)},
         100,
         true,
         0,
         Vector3f(-1, 0, 0)},
        {"no primitive",
         PrimitiveShape{PrimitiveShape::kNone, Vector3f(0, 0, 5), Quaternionf::Identity(), Vector3f(1, 1, 1),
                        1},
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         false,
         0,
         Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RaycastHit hit{};
        // An assertion rather than an expectation: a wrong hit or miss ends the test, since the
        // values compared below would mean nothing.
        ASSERT_EQ(RaycastPrimitive(c.shape, c.ray, c.maxDistance, hit), c.hits);
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_TRUE(Near(hit.normal, c.normal));
        // The point is derived from the ray instead of being listed, which works because the
        // directions in the table have unit length.
        EXPECT_TRUE(Near(hit.point, c.ray.origin + c.ray.direction * c.distance));
    }
}

TEST(KitGeometry, BoundsAndClosestPointsFollowTheRotation)
{
    // The quarter turn swaps the x and z half sizes, so the box reaches from x = 2 to 8 and from z
    // = -1 to 1. That gives the extent (3, 2, 1) and the closest point (8, 0, 0) below.
    const PrimitiveShape turned = Box(Vector3f(5, 0, 0), Vector3f(1, 2, 3), kQuarterY);
    const AABB bounds = GetPrimitiveBounds(turned);
    EXPECT_TRUE(Near(bounds.m_Center, Vector3f(5, 0, 0)));
    EXPECT_TRUE(Near(bounds.m_Extent, Vector3f(3, 2, 1)));
    EXPECT_TRUE(Near(ClosestPointOnPrimitive(turned, Vector3f(20, 0, 0)), Vector3f(8, 0, 0)));
    // A point within the shape is its own closest point and is not pushed to the surface; z = 0.5
    // is inside the half size of 1.
    EXPECT_TRUE(Near(ClosestPointOnPrimitive(turned, Vector3f(5, 0, 0.5f)), Vector3f(5, 0, 0.5f)))
        << "inside";

    const PrimitiveShape ball = Sphere(Vector3f(0, 10, 0), 2);
    EXPECT_TRUE(Near(GetPrimitiveBounds(ball).m_Extent, Vector3f(2, 2, 2)));
    EXPECT_TRUE(Near(ClosestPointOnPrimitive(ball, Vector3f(0, 0, 0)), Vector3f(0, 8, 0)));
    // One unit from the center and inside the radius of 2, so it comes back unchanged.
    EXPECT_TRUE(Near(ClosestPointOnPrimitive(ball, Vector3f(0, 11, 0)), Vector3f(0, 11, 0)));
}

} // namespace
