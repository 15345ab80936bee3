#include "Runtime/Navigation/Crowd/ObstacleShapes.h"

#include <gtest/gtest.h>

#include <cmath>

// Footprints of boxes and capsules in a height band and the overlap of an agent's disc with them.

namespace
{
const Vector3f kShapeAxisX(1, 0, 0), kShapeAxisY(0, 1, 0), kShapeAxisZ(0, 0, 1);

void UnitCubeCorners(Vector3f corners[kBoxCornerCount], const Vector3f& centre = Vector3f(0, 0, 0))
{
    ComputeBoxCorners(corners, centre, Vector3f(0.5f, 0.5f, 0.5f), kShapeAxisX, kShapeAxisY, kShapeAxisZ);
}
} // namespace

TEST(ObstacleShapeTest, BoxCornersFollowTheBitsOfTheirIndex)
{
    Vector3f corners[kBoxCornerCount];
    ComputeBoxCorners(corners, Vector3f(10, 0, 0), Vector3f(1, 2, 3), kShapeAxisX, kShapeAxisY, kShapeAxisZ);
    EXPECT_EQ(corners[0], Vector3f(9, -2, -3));
    EXPECT_EQ(corners[1], Vector3f(11, -2, -3));
    EXPECT_EQ(corners[2], Vector3f(9, 2, -3));
    EXPECT_EQ(corners[4], Vector3f(9, -2, 3));
    EXPECT_EQ(corners[7], Vector3f(11, 2, 3));
}

TEST(ObstacleShapeTest, BoxAboveTheBandHasNoFootprintAndNoPenetration)
{
    Vector3f corners[kBoxCornerCount];
    UnitCubeCorners(corners, Vector3f(0, 5, 0));
    Vector2f points[kBoxSliceMaxPoints];
    EXPECT_EQ(SliceBoxBetweenHeights(points, corners, 0.0f, 2.0f), 0);
    float depth = 1.0f;
    EXPECT_FALSE(GetBoxPenetration(depth, corners, Vector3f(0, 0, 0), 0.5f, 0.0f, 2.0f));
    EXPECT_EQ(depth, 0.0f);
    ObstacleHullSegment segments[kBoxSliceMaxPoints];
    Vector2f hull[kBoxSliceMaxPoints];
    EXPECT_EQ(GetInflatedHullSegments(segments, hull, corners, 0.0f, 2.0f, 0.5f), 0);
}

TEST(ObstacleShapeTest, MiddleBandOfAUnitCubeCutsEightPointsThatHullToTheSquare)
{
    Vector3f corners[kBoxCornerCount];
    UnitCubeCorners(corners);
    Vector2f points[kBoxSliceMaxPoints];
    ASSERT_EQ(SliceBoxBetweenHeights(points, corners, -0.25f, 0.25f), 8);
    Vector2f hull[kBoxSliceMaxPoints + 1];
    const int n = ConvexHull2D(hull, points, 8);
    ASSERT_EQ(n, 4);
    // Clockwise for x right and z up, from the smallest (x, z).
    EXPECT_EQ(hull[0], Vector2f(-0.5f, -0.5f));
    EXPECT_EQ(hull[1], Vector2f(-0.5f, 0.5f));
    EXPECT_EQ(hull[2], Vector2f(0.5f, 0.5f));
    EXPECT_EQ(hull[3], Vector2f(0.5f, -0.5f));
}

TEST(ObstacleShapeTest, HullDropsCollinearAndInnerPoints)
{
    const Vector2f points[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 1}, {0, 2}, {0, 1}, {1, 2}};
    Vector2f hull[10];
    const int n = ConvexHull2D(hull, points, 9);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(hull[0], Vector2f(0, 0));
    EXPECT_EQ(hull[1], Vector2f(0, 2));
    EXPECT_EQ(hull[2], Vector2f(2, 2));
    EXPECT_EQ(hull[3], Vector2f(2, 0));
    for (int k = 0; k < n; ++k)
    {
        const Vector2f& a = hull[k];
        const Vector2f& b = hull[(k + 1) % n];
        const Vector2f& c = hull[(k + 2) % n];
        EXPECT_LT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << "turn " << k;
    }
}

TEST(ObstacleShapeTest, InflatedSegmentsLieOutsideTheHullByTheRadius)
{
    Vector3f corners[kBoxCornerCount];
    UnitCubeCorners(corners);
    ObstacleHullSegment segments[kBoxSliceMaxPoints];
    Vector2f hull[kBoxSliceMaxPoints];
    ASSERT_EQ(GetInflatedHullSegments(segments, hull, corners, -0.25f, 0.25f, 0.2f), 4);
    // Edge 0 runs up the x = -0.5 side; outwards is -x.
    EXPECT_EQ(hull[0], Vector2f(-0.5f, -0.5f));
    EXPECT_FLOAT_EQ(segments[0].p.x, -0.7f);
    EXPECT_FLOAT_EQ(segments[0].p.y, -0.5f);
    EXPECT_FLOAT_EQ(segments[0].q.x, -0.7f);
    EXPECT_FLOAT_EQ(segments[0].q.y, 0.5f);
    EXPECT_FLOAT_EQ(segments[1].p.y, 0.7f);
}

TEST(ObstacleShapeTest, BoxPenetrationDepths)
{
    Vector3f corners[kBoxCornerCount];
    UnitCubeCorners(corners);
    struct Case
    {
        Vector3f position;
        bool overlaps;
        float depth;
    } cases[] = {
        {{0.0f, 0, 0.0f}, true, 0.5f + 0.3f},       // centre: distance to an edge plus the radius
        {{0.3f, 0, 0.0f}, true, 0.2f + 0.3f},       // inside, nearer the +x side
        {{0.6f, 0, 0.0f}, true, 0.3f - 0.1f},       // outside, the disc reaches in
        {{0.8f, 0, 0.0f}, false, 0.0f},             // touching at exactly the radius
        {{0.0f, 0, -1.0f}, false, 0.0f},            // clear of the -z side
        {{0.7f, 0, 0.7f}, true, 0.3f - 0.2828427f}, // off the corner
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(GetBoxPenetration(depth, corners, c.position, 0.3f, -0.25f, 0.25f), c.overlaps)
            << c.position.x << ", " << c.position.z;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.position.x << ", " << c.position.z;
    }
}

TEST(ObstacleShapeTest, CapsuleSlices)
{
    const float diag = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        Vector3f axis;
        float yMin, yMax;
        int result;
        Vector2f p0, p1;
        float radius;
    } cases[] = {
        // Radius 0.5, half height 1.5: inner segment from y -1 to 1.
        {"vertical, band above the segment", kShapeAxisY, 1.3f, 3.0f, 1, {0, 0}, {0, 0}, 0.4f},
        {"vertical, band below the segment", kShapeAxisY, -4.0f, -1.4f, 1, {0, 0}, {0, 0}, 0.3f},
        {"vertical, too far above", kShapeAxisY, 1.6f, 3.0f, 0, {0, 0}, {0, 0}, 0.0f},
        {"vertical, band through it", kShapeAxisY, -0.5f, 0.5f, 2, {0, 0}, {0, 0}, 0.5f},
        // Lying along x: the footprint is the whole segment.
        {"level along x", kShapeAxisX, -0.2f, 0.2f, 2, {-1, 0}, {1, 0}, 0.5f},
        // Tilted 45 degrees in the x-y plane, band through its lower half.
        {"tilted, band cuts the top",
         Vector3f(diag, diag, 0),
         -2.0f,
         0.0f,
         2,
         {-diag, 0},
         {0.1464466f, 0},
         0.5f},
    };
    for (const Case& c : cases)
    {
        Vector2f points[2] = {{9, 9}, {9, 9}};
        float radius = -1.0f;
        const int n = GetCapsuleSlice(points, radius, Vector3f(0, 0, 0), Vector3f(0.5f, 1.5f, 0.5f), c.axis,
                                      c.yMin, c.yMax);
        ASSERT_EQ(n, c.result) << c.name;
        if (n == 0)
            continue;
        EXPECT_NEAR(radius, c.radius, 1e-5f) << c.name;
        EXPECT_NEAR(points[0].x, c.p0.x, 1e-5f) << c.name;
        EXPECT_NEAR(points[0].y, c.p0.y, 1e-5f) << c.name;
        if (n == 2)
        {
            EXPECT_NEAR(points[1].x, c.p1.x, 1e-5f) << c.name;
            EXPECT_NEAR(points[1].y, c.p1.y, 1e-5f) << c.name;
        }
    }
}

TEST(ObstacleShapeTest, CapsulePenetrationMeasuresToTheClampedSegment)
{
    // Level capsule along x: footprint segment (-1, 0) - (1, 0), radius 0.5.
    struct Case
    {
        Vector3f position;
        bool overlaps;
        float depth;
    } cases[] = {
        {{0.0f, 0, 0.6f}, true, 0.2f},  // beside the middle
        {{1.5f, 0, 0.0f}, true, 0.3f},  // beyond the +x end: measured to that end
        {{-1.6f, 0, 0.0f}, true, 0.2f}, // beyond the -x end
        {{2.5f, 0, 0.0f}, false, 0.0f}, // clear beyond the end
        {{0.0f, 0, 0.8f}, true, 0.0f},  // touching: overlap of depth 0
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(GetCapsulePenetration(depth, Vector3f(0, 0, 0), Vector3f(0.5f, 1.5f, 0.5f), kShapeAxisX,
                                        c.position, 0.3f, -0.2f, 0.2f),
                  c.overlaps)
            << c.position.x;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.position.x;
    }
    // A capsule whose inner segment is a point (half height at most the radius) measures to point 0.
    float depth = -1.0f;
    EXPECT_TRUE(GetCapsulePenetration(depth, Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), kShapeAxisX,
                                      Vector3f(1.6f, 0, 0), 0.3f, -0.2f, 0.2f));
    EXPECT_NEAR(depth, 0.2f, 1e-5f);
}

TEST(ObstacleShapeTest, WorldExtentsOfRotatedShapes)
{
    const float diag = std::sqrt(0.5f);
    const Vector3f box =
        GetBoxExtents(Vector3f(1, 1, 1), Vector3f(diag, 0, -diag), kShapeAxisY, Vector3f(diag, 0, diag));
    EXPECT_NEAR(box.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(box.y, 1.0f, 1e-6f);
    EXPECT_NEAR(box.z, std::sqrt(2.0f), 1e-5f);
    const Vector3f capsule = GetCapsuleExtents(Vector3f(0.5f, 1.5f, 0.5f), kShapeAxisX);
    EXPECT_FLOAT_EQ(capsule.x, 1.5f);
    EXPECT_FLOAT_EQ(capsule.y, 0.5f);
    EXPECT_FLOAT_EQ(capsule.z, 0.5f);
}
