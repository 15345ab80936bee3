/*
 * Exercises the geometry behind carving a hole into the navmesh: turning a shape into points,
 * wrapping those points in bounding planes, and thinning the outline. Two helpers build shapes
 * around the origin, one upright and one tilted. The points from ComputeCarvePoints are then
 * handed to BuildCarvePlanes together with the same shape, so axes, extents and bounds have to
 * agree with each other. SimplifyHull is checked separately on plain 2D outlines.
 */
#include "Runtime/Navigation/Carving/CarveVolume.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The tests use type 1 for a box (8 points) and type 0 for a capsule (34 points). The centre stays
// zero and the bounds are taken around it, so moving the centre afterwards leaves the bounds
// behind.
CarveTileShape UprightShape(int32_t type, const Vector3f& extents)
{
    CarveTileShape shape{};
    shape.shape = type;
    shape.extents = extents;
    shape.axisX = Vector3f(1, 0, 0);
    shape.axisY = Vector3f(0, 1, 0);
    shape.axisZ = Vector3f(0, 0, 1);
    shape.bounds = MinMaxAABB(-extents, extents);
    return shape;
}

// Rotation by the angle about x: y towards z.
CarveTileShape TiltedAboutX(const Vector3f& extents, float degrees)
{
    CarveTileShape shape = UprightShape(1, extents);
    const float a = degrees * 3.14159265f / 180.0f;
    // Both axes turn together to stay perpendicular: at 45 degrees axisY is (0, 0.707, 0.707) and
    // axisZ is (0, -0.707, 0.707).
    shape.axisY = Vector3f(0, std::cos(a), std::sin(a));
    shape.axisZ = Vector3f(0, -std::sin(a), std::cos(a));
    Vector3f points[kCarveMaxShapePoints];
    const int count = ComputeCarvePoints(points, shape);
    // Only the y range is grown over the points; x and z stay those of the first point, so these
    // bounds describe the shape's height and nothing else.
    shape.bounds = MinMaxAABB(points[0], points[0]);
    for (int i = 1; i < count; ++i)
    {
        shape.bounds.m_Min.y = std::min(shape.bounds.m_Min.y, points[i].y);
        shape.bounds.m_Max.y = std::max(shape.bounds.m_Max.y, points[i].y);
    }
    return shape;
}

// A plane keeps the side where dot(normal, p) + distance <= 0, so normal (1, 0, 0) with distance
// -1.5 keeps x <= 1.5. Signs matter when adding expectations.
bool HasPlane(const dynamic_array<Plane>& planes, const Vector3f& normal, float distance)
{
    for (const Plane& plane : planes)
        if (SqrMagnitude(plane.normal - normal) < 1e-8f && std::fabs(plane.distance - distance) < 1e-4f)
            return true;
    return false;
}
} // namespace

// The upright unit box grown by 0.5: four mitred corners at +-1.5, bottom one agent height below, top at
// the box's top, and no horizontal planes.
TEST(CarveVolume, AnUprightBoxGetsFourSidesABottomAndATop)
{
    const CarveTileShape shape = UprightShape(1, Vector3f(1, 1, 1));
    Vector3f points[kCarveMaxShapePoints];
    const int count = ComputeCarvePoints(points, shape);
    ASSERT_EQ(count, 8);
    dynamic_array<Plane> planes(kMemTempAlloc);
    ASSERT_TRUE(BuildCarvePlanes(planes, shape, Vector3f(0, 0, 0), points, count, 2.0f, 0.5f));
    ASSERT_EQ(planes.size(), 6u);
    for (const Vector3f& normal :
         {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)})
        EXPECT_TRUE(HasPlane(planes, normal, -1.5f)) << normal.x << " " << normal.z;
    EXPECT_TRUE(HasPlane(planes, Vector3f(0, -1, 0), -3.0f)) << "keeps y >= -1 - h";
    EXPECT_TRUE(HasPlane(planes, Vector3f(0, 1, 0), -1.0f)) << "keeps y <= 1";
    // The grown corners lie on two side planes each.
    for (const Vector3f& corner : {Vector3f(1.5f, 0, 1.5f), Vector3f(-1.5f, 0, -1.5f)})
    {
        // The first four planes must be the sides for this loop to work. At (1.5, 0, 1.5) the +x
        // and +z planes give 0 while the opposite two give -3, hence two hits.
        int on = 0;
        for (size_t p = 0; p < 4; ++p)
            on += std::fabs(PlaneDistance(planes[p], corner)) < 1e-4f ? 1 : 0;
        EXPECT_EQ(on, 2);
    }
}

TEST(CarveVolume, OnlyShapesTiltedTenDegreesOrMoreGetHorizontalPlanes)
{
    struct Case
    {
        Vector3f extents;
        float degrees;
        size_t planes;
    };
    const Case cases[] = {
        {Vector3f(0.1f, 0.1f, 1), 45, 4 + 2 + 2}, // weighted up axis |u.y| about 0.77
        {Vector3f(0.1f, 0.1f, 1), 5, 4 + 2},      // about 0.997
        {Vector3f(1, 1, 1), 45, 4 + 2},           // a cube's weighted up axis stays upright
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        const CarveTileShape shape = TiltedAboutX(c.extents, c.degrees);
        Vector3f points[kCarveMaxShapePoints];
        const int count = ComputeCarvePoints(points, shape);
        dynamic_array<Plane> planes(kMemTempAlloc);
        ASSERT_TRUE(BuildCarvePlanes(planes, shape, Vector3f(0, 0, 0), points, count, 2.0f, 0.5f));
        EXPECT_EQ(planes.size(), c.planes);
        // For the thin box at 45 degrees the half height is (0.1 + 1) * 0.707, about 0.778, so the
        // expected distances are about -2.778 for the bottom and -0.778 for the top.
        if (c.planes == 8)
        {
            EXPECT_TRUE(HasPlane(planes, Vector3f(0, -1, 0), shape.bounds.m_Min.y - 2.0f));
            EXPECT_TRUE(HasPlane(planes, Vector3f(0, 1, 0), -shape.bounds.m_Max.y));
        }
    }
}

TEST(CarveVolume, CollinearPointsBuildNoVolume)
{
    const CarveTileShape shape = UprightShape(1, Vector3f(1, 1, 1));
    const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(2, 0, 2)};
    dynamic_array<Plane> planes(kMemTempAlloc);
    // A leftover plane goes in first, so the final check proves that a failed build also empties
    // the output.
    planes.push_back(Plane{Vector3f(1, 0, 0), 0});
    EXPECT_FALSE(BuildCarvePlanes(planes, shape, Vector3f(0, 0, 0), points, 3, 2.0f, 0.5f));
    EXPECT_TRUE(planes.empty());
}

TEST(CarveVolume, AShortCapsuleHasItsOuterRingsAtTheCentre)
{
    // e.y 0.5 below the radius 1: no straight part.
    CarveTileShape shape = UprightShape(0, Vector3f(1, 0.5f, 0.6f));
    shape.center = Vector3f(3, 4, 5);
    Vector3f points[kCarveMaxShapePoints];
    ASSERT_EQ(ComputeCarvePoints(points, shape), 34);
    // This is 1 / cos(22.5 degrees): an octagon with corners this far out has its sides touching
    // the unit circle, so the points enclose the round shape instead of cutting into it.
    const float outer = 1.0823922f;
    const float inner = 0.70710677f * 1.0823922f;
    // Points come in eight columns of four, two on the outer rings and one each on the lower and
    // upper inner ring, followed by the two poles: 8 * 4 + 2 = 34.
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(points[4 * k].y, 4, 1e-5f);
        EXPECT_NEAR(points[4 * k + 1].y, 4, 1e-5f);
        EXPECT_NEAR(points[4 * k + 2].y, 4 - inner, 1e-5f);
        EXPECT_NEAR(points[4 * k + 3].y, 4 + inner, 1e-5f);
        const Vector3f ring = points[4 * k] - shape.center;
        EXPECT_NEAR(std::sqrt(ring.x * ring.x + ring.z * ring.z), outer, 1e-5f);
    }
    EXPECT_NEAR(points[32].y, 4 - outer, 1e-5f);
    EXPECT_NEAR(points[33].y, 4 + outer, 1e-5f);
    // A type that is neither capsule nor box yields no points.
    shape.shape = 2;
    EXPECT_EQ(ComputeCarvePoints(points, shape), 0);
}

TEST(CarveVolume, SimplifyHullIsStrictAtTheToleranceAndKeepsTwoPoints)
{
    struct Case
    {
        float offset; // of the middle point of a straight run
        float tolerance;
        size_t left;
    };
    // The offset is the middle point's distance from the segment between its neighbours. At
    // exactly 0.5 it survives a tolerance of 0.5; at 0.25 it is dropped.
    const Case cases[] = {{0.5f, 0.5f, 4}, {0.25f, 0.5f, 3}, {0.0f, 0.01f, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        dynamic_array<Vector2f> hull(
            {Vector2f(0, 0), Vector2f(0, 2), Vector2f(1, 2 + c.offset), Vector2f(2, 2)}, kMemTempAlloc);
        // The hull's own points are far from their neighbours' segments but the middle one.
        SimplifyHull(hull, c.tolerance);
        EXPECT_EQ(hull.size(), c.left);
    }
    // With a tolerance of 10 every point would qualify for removal, so only the lower limit of two
    // stops the loop.
    dynamic_array<Vector2f> line({Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0)}, kMemTempAlloc);
    SimplifyHull(line, 10.0f);
    EXPECT_EQ(line.size(), 2u);
}
