/*
 * Checks box, sphere, plane, ray, frustum and polygon routines against answers worked out by hand,
 * and compares routines with each other where two of them must agree. Many tests are tables: a
 * local struct pairs an input with its answer, and a loop runs the rows. An AABB is written as
 * centre and half size, and a plane as an inward normal in xyz with an offset in w, so a point p
 * is on the inner side when n . p + w >= 0. Outputs are often preset to odd values, so that a
 * result which was never written shows up. The tests share nothing but constants and small
 * helpers, so they can run in any order.
 */
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Core/Math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// The tolerance is absolute and applies to each axis alone. A failure is reported at the lines in
// here, not at the caller, which is why looping callers set a SCOPED_TRACE.
void ExpectGeometryNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Lets one table row feed both box forms: centre (2, 0, 0) with half size (1, 1, 1) becomes (1,
// -1, -1) to (3, 1, 1).
MinMaxAABB ToMinMax(const AABB& box)
{
    return MinMaxAABB(box.GetMin(), box.GetMax());
}

// The six inward planes of the box |x| <= 1, |y| <= 1, |z| <= 1.
const Vector4f kUnitCubePlanes[6] = {Vector4f(1, 0, 0, 1),  Vector4f(-1, 0, 0, 1), Vector4f(0, 1, 0, 1),
                                     Vector4f(0, -1, 0, 1), Vector4f(0, 0, 1, 1),  Vector4f(0, 0, -1, 1)};
} // namespace

// The strict test wants shared volume, while the inclusive one, the min/max one and the
// intersection also accept a shared face. Rows where strict and inclusive differ are the touching
// ones.
TEST(CullingGeometryBoxes, OverlapRulesDifferOnlyForTouchingBoxes)
{
    struct Case
    {
        const char* what;
        AABB a, b;
        bool strict, inclusive;
    };
    // The second argument is a half size, so this box spans -1..1 on each axis. The touching rows
    // use values that floats hold exactly: centre z = -2 with half size 1 ends at exactly -1, the
    // lower face of this box.
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const Case cases[] = {
        {"overlapping", unit, AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), true, true},
        {"touching face to face", unit, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true},
        {"touching on z only", unit, AABB(Vector3f(0.5f, 0.5f, -2), Vector3f(1, 1, 1)), false, true},
        {"apart on y", unit, AABB(Vector3f(0, 3, 0), Vector3f(1, 1, 1)), false, false},
        {"apart on z", unit, AABB(Vector3f(0, 0, 2.5f), Vector3f(1, 1, 1)), false, false},
        {"inside", unit, AABB(Vector3f(0.2f, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IntersectAABBAABB(c.a, c.b), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(c.a, c.b), c.inclusive);
        EXPECT_EQ(IntersectMinMaxAABB(ToMinMax(c.a), ToMinMax(c.b)), c.inclusive);

        // A box that no row can produce. When the boxes do not meet, the output must still hold
        // it, so callers can rely on their old value surviving a false result.
        const MinMaxAABB untouched(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
        MinMaxAABB common = untouched;
        EXPECT_EQ(GetMinMaxAABBIntersection(ToMinMax(c.a), ToMinMax(c.b), common), c.inclusive);
        if (c.inclusive)
        {
            const MinMaxAABB a = ToMinMax(c.a), b = ToMinMax(c.b);
            for (int axis = 0; axis < 3; ++axis)
            {
                // Exact comparison is right here, because a maximum or minimum is a copy of one of
                // its inputs and adds no rounding.
                EXPECT_EQ(common.m_Min[axis], std::max(a.m_Min[axis], b.m_Min[axis]));
                EXPECT_EQ(common.m_Max[axis], std::min(a.m_Max[axis], b.m_Max[axis]));
            }
        }
        else
        {
            EXPECT_EQ(common.m_Min, untouched.m_Min);
            EXPECT_EQ(common.m_Max, untouched.m_Max);
        }
    }
}

// The point test counts the boundary as inside, while the sphere test wants the sphere to reach
// past the surface. The two distance routines must give the same squared distance.
TEST(CullingGeometryBoxes, PointsAndSpheresAgainstABoxCountTheBoundaryAsTheRulesSay)
{
    // Spans (0, 1, 1) to (2, 3, 5). The point (3, 4, -1) is therefore past it by 1, 1 and 2, which
    // gives the squared distance 1 + 1 + 4 = 6 and the closest point (2, 3, 1).
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 2));
    struct Case
    {
        Vector3f point;
        bool inside;
        float sqrDistance;
        Vector3f closest;
    };
    const Case cases[] = {
        {Vector3f(1, 2, 3), true, 0.0f, Vector3f(1, 2, 3)},
        // The boundary is inside.
        {Vector3f(2, 3, 5), true, 0.0f, Vector3f(2, 3, 5)},
        {Vector3f(4, 2, 3), false, 4.0f, Vector3f(2, 2, 3)},
        {Vector3f(-1, 0, 3), false, 1.0f + 1.0f, Vector3f(0, 1, 3)},
        {Vector3f(1, 2, 8), false, 9.0f, Vector3f(1, 2, 5)},
        {Vector3f(3, 4, -1), false, 1.0f + 1.0f + 4.0f, Vector3f(2, 3, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        EXPECT_EQ(IsPointInsideAABB(box, c.point), c.inside);
        EXPECT_FLOAT_EQ(SqrDistancePointAABB(c.point, box), c.sqrDistance);
        Vector3f closest;
        float distance = -1.0f;
        ClosestPointOnAABB(c.point, box, closest, distance);
        EXPECT_FLOAT_EQ(distance, c.sqrDistance);
        ExpectGeometryNear(closest, c.closest);
        // A sphere that exactly reaches the box does not intersect it; a little more does.
        const float radius = std::sqrt(c.sqrDistance);
        // Exact touching can be asked about only when the root is exact. It is for 4 and 9, with
        // radii 2 and 3; the rounded root of 2 or 6 may square to a slightly different number and
        // put the sphere on either side. Points at distance zero are left out as well.
        if (c.sqrDistance > 0.0f && radius * radius == c.sqrDistance)
            EXPECT_FALSE(IntersectAABBSphere(box, Vector4f(c.point.x, c.point.y, c.point.z, radius)));
        EXPECT_TRUE(IntersectAABBSphere(box, Vector4f(c.point.x, c.point.y, c.point.z, radius + 0.01f)));
    }

    struct Containment
    {
        AABB inner;
        bool inside;
    };
    // A box equal to the outer one counts as inside. The third row fails by a little on one axis:
    // 1.5 + 0.6 = 2.1 is past the face at x = 2, where the row before it ends exactly on that
    // face.
    const Containment containment[] = {
        {AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 2)), true},
        {AABB(Vector3f(1.5f, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {AABB(Vector3f(1.5f, 2, 3), Vector3f(0.6f, 0.5f, 0.5f)), false},
        {AABB(Vector3f(1, 2, 0), Vector3f(0.5f, 0.5f, 0.5f)), false},
    };
    for (const Containment& c : containment)
        EXPECT_EQ(IsAABBInsideAABB(c.inner, box), c.inside)
            << c.inner.m_Center.x << " " << c.inner.m_Extent.x;
}

// Runs three plane tests on the same rows: a scalar one that takes a count, a packed one that
// takes planes in blocks of four, and a scalar one that takes a bit mask.
TEST(CullingGeometryPlanes, BoxesPassPlanesTheyTouchAndMasksChooseThePlanes)
{
    // The box's extent along the plane's normal is |n| . e = 1 * 1 + 0.5 * 2 = 2.
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    struct Case
    {
        const char* what;
        Vector4f plane;
        bool passes;
    };
    // A box passes when n . centre + w + |n| . e >= 0. For (1, 0.5, 0, -2) that is 0 - 2 + 2 = 0,
    // which just passes, and w = -2.001 leaves -0.001, which fails. The rows with normal -z need
    // the absolute value: the reach is 3, so w = -3 passes and w = -3.5 fails.
    const Case cases[] = {
        {"inside", Vector4f(1, 0, 0, 0), true},
        {"touching from the outer side", Vector4f(1, 0.5f, 0, -2), true},
        {"just outside", Vector4f(1, 0.5f, 0, -2.001f), false},
        {"negative normal touching", Vector4f(0, 0, -1, -3), true},
        {"negative normal outside", Vector4f(0, 0, -1, -3.5f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IntersectAABBPlaneBounds(box, &c.plane, 1), c.passes);
        Vector4f packed[4];
        // One plane still fills a whole block of four, with the spare places holding the same
        // plane, so padding cannot change the answer.
        ASSERT_EQ(PackPlanesSoA(&c.plane, 1, packed), 4);
        EXPECT_EQ(IntersectAABBPackedPlanes(box, packed, 4), c.passes);
        // The 1 is a mask with bit 0 set, not a count as in the scalar call above. The two happen
        // to look alike for a single plane.
        EXPECT_EQ(IntersectAABBPlanesMasked(box, &c.plane, 1), c.passes);
    }
    const Vector4f outside(1, 0, 0, -10);
    // With no planes there is nothing to reject the box, so it passes. The packed call also has to
    // accept a null array when the count is zero.
    EXPECT_TRUE(IntersectAABBPlaneBounds(box, &outside, 0));
    EXPECT_TRUE(IntersectAABBPackedPlanes(box, nullptr, 0));

    // Planes 1 and 3 reject the box; only masks that leave both out pass it.
    const Vector4f planes[6] = {Vector4f(1, 0, 0, 0), outside,
                                Vector4f(0, 1, 0, 0), outside,
                                Vector4f(0, 0, 1, 0), Vector4f(0, 0, -1, 0)};
    struct Masked
    {
        uint32_t mask;
        bool passes;
    };
    // Bit i switches plane i on. 0x35 is bits 0, 2, 4 and 5, which skips both rejecting planes and
    // passes; 0x2 and 0x8 pick one rejecting plane each, and 0x3F picks all six.
    for (const Masked& m : {Masked{0, true}, Masked{0x1, true}, Masked{0x2, false}, Masked{0x35, true},
                            Masked{0x8, false}, Masked{0x3F, false}})
        EXPECT_EQ(IntersectAABBPlanesMasked(box, planes, m.mask), m.passes) << m.mask;
    EXPECT_FALSE(IntersectAABBFrustumFull(box, planes));
    // The box is larger than the cube on y and z and still passes: the test asks whether the box
    // reaches the inner side of the planes, not whether it fits between them.
    EXPECT_TRUE(IntersectAABBFrustumFull(box, kUnitCubePlanes));
}

// A block of four Vector4f holds four planes turned on their side: first their x values, then y, z
// and w. Six planes take two blocks, and the last two places repeat plane 5.
TEST(CullingGeometryPlanes, PackingFillsTheLastBlockWithTheLastPlane)
{
    Vector4f planes[6];
    // Each component gets its own range of ten, so a value in the wrong row or place cannot match
    // by chance. Plane 5 is (5, 15, 25, 35).
    for (int i = 0; i < 6; ++i)
        planes[i] = Vector4f(float(i), float(10 + i), float(20 + i), float(30 + i));
    Vector4f packed[kMaxPackedCullingPlanes];
    ASSERT_EQ(PackPlanesSoA(planes, 6, packed), 8);
    for (int i = 0; i < 8; ++i)
    {
        const Vector4f& want = planes[std::min(i, 5)];
        // Finds the block first and the place within it by i % 4. For i = 6 the block starts at
        // packed + 4 and the place is 2, where the padding must hold plane 5.
        const Vector4f* block = packed + (i / 4) * 4;
        EXPECT_EQ(block[0][i % 4], want.x) << i;
        EXPECT_EQ(block[1][i % 4], want.y) << i;
        EXPECT_EQ(block[2][i % 4], want.z) << i;
        EXPECT_EQ(block[3][i % 4], want.w) << i;
    }
    // No planes give no blocks, and exactly four give one block without padding.
    EXPECT_EQ(PackPlanesSoA(planes, 0, packed), 0);
    EXPECT_EQ(PackPlanesSoA(planes, 4, packed), 4);
}

TEST(CullingGeometryPlanes, PackedAndScalarTestsAgreeOnRandomBoxes)
{
    // The fixed seed makes runs repeat on one toolchain. The distributions and the order in which
    // arguments are evaluated may differ between toolchains, so the checks below compare the two
    // tests and use wide limits, not exact counts.
    std::mt19937 random(20261219u);
    std::uniform_real_distribution<float> position(-20.0f, 20.0f);
    std::uniform_real_distribution<float> size(0.0f, 5.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Vector4f planes[kMaxPackedCullingPlanes];
    Vector4f packed[kMaxPackedCullingPlanes];
    int disagreements = 0, inside = 0;
    for (int i = 0; i < 10000; ++i)
    {
        // A new set of 1 to 12 planes every hundred boxes, so that partly filled blocks are covered.
        if (i % 100 == 0)
        {
            const int count = 1 + (i / 100) % kMaxPackedCullingPlanes;
            for (int p = 0; p < count; ++p)
            {
                // The small offset on x keeps a draw of three zeros from being normalised, which
                // would divide by zero.
                const Vector3f normal =
                    Normalize(Vector3f(unit(random), unit(random), unit(random)) + Vector3f(0.001f, 0, 0));
                // The offset w lies between 5 and 15, so the origin is inside all the planes by at
                // least 5. The kept region is then never empty, however the normals fall.
                planes[p] = Vector4f(normal.x, normal.y, normal.z, 10.0f + 5.0f * unit(random));
            }
            ASSERT_EQ(PackPlanesSoA(planes, count, packed), (count + 3) & ~3);
        }
        // Must follow the same formula as the count used when the planes were made, because one
        // set serves a hundred boxes. Box 450 is tested against 1 + 4 = 5 planes, the set made at
        // box 400.
        const int count = 1 + (i / 100) % kMaxPackedCullingPlanes;
        const AABB box(Vector3f(position(random), position(random), position(random)),
                       Vector3f(size(random), size(random), size(random)));
        const bool scalar = IntersectAABBPlaneBounds(box, planes, count);
        inside += scalar ? 1 : 0;
        // The packed test takes the padded count, not the real one: (5 + 3) & ~3 = 8, while 8
        // stays 8.
        if (scalar != IntersectAABBPackedPlanes(box, packed, (count + 3) & ~3))
            ++disagreements;
    }
    EXPECT_EQ(disagreements, 0);
    // Both answers occur often enough for the agreement to mean something.
    EXPECT_GT(inside, 1000);
    EXPECT_LT(inside, 9000);
}

TEST(CullingGeometryPlanes, RaysAndSegmentsMeetPlanesByTheirRules)
{
    // The plane z >= 1 (normal +z, w = -1).
    const Vector4f plane(0, 0, 1, -1);
    struct RayCase
    {
        const char* what;
        Ray ray;
        bool hits;
        float t;
    };
    // A hit needs the ray to run against the normal and the plane to lie ahead. From z = 5 towards
    // -z the height above the plane is 4, so t = 4. The slanted ray starts 2 above and sinks 1 /
    // sqrt(2) per unit, which gives 2 * sqrt(2). The nearly parallel ray would need t = 8000000,
    // and its slope is small enough to count as none.
    const RayCase rays[] = {
        {"entering from the inner side is leaving", {Vector3f(0, 0, 5), Vector3f(0, 0, 1)}, false, 0},
        {"towards the plane from inside", {Vector3f(0, 0, 5), Vector3f(0, 0, -1)}, true, 4},
        {"plane behind the start", {Vector3f(0, 0, 0), Vector3f(0, 0, -1)}, false, 0},
        {"parallel", {Vector3f(0, 0, 5), Vector3f(1, 0, -0.0000005f)}, false, 0},
        {"slanted", {Vector3f(0, 0, 3), Normalize(Vector3f(1, 0, -1))}, true, 2.0f * std::sqrt(2.0f)},
    };
    for (const RayCase& c : rays)
    {
        SCOPED_TRACE(c.what);
        float t = -7.0f;
        EXPECT_EQ(IntersectRayPlane(c.ray, plane, t), c.hits);
        if (c.hits)
            EXPECT_NEAR(t, c.t, 1e-5f);
    }

    struct SegmentCase
    {
        const char* what;
        Vector3f a, b;
        bool hits;
        Vector3f point;
    };
    // Both ends belong to the segment, so starting or ending on the plane is a hit. A segment that
    // lies in the plane, as in the last row, has no single crossing point and is reported as a
    // miss.
    const SegmentCase segments[] = {
        {"crossing", Vector3f(0, 0, 0), Vector3f(0, 0, 2), true, Vector3f(0, 0, 1)},
        {"ending on the plane", Vector3f(2, 0, 3), Vector3f(2, 0, 1), true, Vector3f(2, 0, 1)},
        {"starting on the plane", Vector3f(0, 1, 1), Vector3f(0, 1, 4), true, Vector3f(0, 1, 1)},
        {"short of the plane", Vector3f(0, 0, 2), Vector3f(0, 0, 1.5f), false, Vector3f()},
        {"parallel", Vector3f(0, 0, 1), Vector3f(5, 0, 1), false, Vector3f()},
    };
    for (const SegmentCase& c : segments)
    {
        SCOPED_TRACE(c.what);
        Vector3f point;
        EXPECT_EQ(IntersectSegmentPlane(c.a, c.b, plane, point), c.hits);
        if (c.hits)
            ExpectGeometryNear(point, c.point);
    }

    // From inside the unit cube towards +x: the -x facing plane (index 1) is the only one hit.
    int index = -5;
    EXPECT_NEAR(RaycastNearestPlane({Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0)}, kUnitCubePlanes, 6, index),
                0.5f, 1e-6f);
    EXPECT_EQ(index, 1);
    // Two planes at the same distance: the earlier one.
    const Vector4f twins[3] = {Vector4f(0, 0, 1, 0), Vector4f(0, 0, -1, 2), Vector4f(0, 0, -1, 2)};
    EXPECT_NEAR(RaycastNearestPlane({Vector3f(0, 0, 1), Vector3f(0, 0, 1)}, twins, 3, index), 1.0f, 1e-6f);
    EXPECT_EQ(index, 1);
    // Outside the cube moving away: nothing is hit.
    EXPECT_EQ(RaycastNearestPlane({Vector3f(5, 0, 0), Vector3f(1, 0, 0)}, kUnitCubePlanes, 6, index), -1.0f);
    EXPECT_EQ(index, -1);

    // The result is the smallest distance among the planes the point is behind, or zero when it is
    // behind none. (0, 1, 0) lies on a plane and gives 0, and (0, -4, 0) gives 4 - 1 = 3.
    struct Behind
    {
        Vector3f point;
        float distance;
    };
    // Behind the +x plane by 2 and the +z plane by 5: the nearer one counts.
    for (const Behind& c : {Behind{Vector3f(0, 0, 0), 0.0f}, Behind{Vector3f(-3, 0, -6), 2.0f},
                            Behind{Vector3f(0, 1, 0), 0.0f}, Behind{Vector3f(0, -4, 0), 3.0f}})
        EXPECT_FLOAT_EQ(DistanceBehindNearestPlane(c.point, kUnitCubePlanes, 6), c.distance) << c.point.x;
}

TEST(CullingGeometryTransforms, BoxesFollowMatricesAndPoses)
{
    // Moving, turning and uneven scaling are combined, so that a mistake in any one of them shows
    // in the box comparisons.
    Matrix4x4f rotation;
    QuaternionToMatrix4x4(EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.4f), 0), rotation);
    Matrix4x4f m;
    m.SetTranslate(Vector3f(5, -2, 1));
    m *= rotation;
    m.Scale(Vector3f(2, 1, 0.5f));
    const AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));

    // The eight transformed corners lie within the extent-sum box; the box around them is tight.
    const AABB bySum = TransformAABB(box, m);
    const AABB byCorners = TransformAABBByCorners(box, m);
    ExpectGeometryNear(bySum.m_Center, m.MultiplyPoint3(box.m_Center));
    ExpectGeometryNear(byCorners.m_Center, bySum.m_Center);
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_LE(byCorners.m_Extent[axis], bySum.m_Extent[axis] + 1e-4f);
        float reach = 0.0f;
        // Measures how far the farthest corner lies from the centre on this axis. Equality with
        // the extent shows that the box holds all the corners and has no room to spare.
        for (const Vector3f& corner : corners)
            reach = std::max(reach, std::fabs(m.MultiplyPoint3(corner)[axis] - byCorners.m_Center[axis]));
        EXPECT_NEAR(reach, byCorners.m_Extent[axis], 1e-4f);
    }
    const MinMaxAABB minMax = TransformMinMaxAABB(ToMinMax(box), m);
    ExpectGeometryNear(minMax.m_Min, byCorners.GetMin());
    ExpectGeometryNear(minMax.m_Max, byCorners.GetMax());

    // Corner order: x fastest, then y, then z.
    const Vector3f wantCorners[8] = {Vector3f(0.5f, 1, 1), Vector3f(1.5f, 1, 1), Vector3f(0.5f, 3, 1),
                                     Vector3f(1.5f, 3, 1), Vector3f(0.5f, 1, 5), Vector3f(1.5f, 1, 5),
                                     Vector3f(0.5f, 3, 5), Vector3f(1.5f, 3, 5)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], wantCorners[i]) << i;

    // A pose and its inverse: a quarter turn about y maps x to -z.
    const Quaternionf quarter(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    const AABB placed = TransformAABBByPose(box, Vector3f(10, 0, 0), quarter);
    ExpectGeometryNear(placed.m_Center, Vector3f(13, 2, -1));
    ExpectGeometryNear(placed.m_Extent, Vector3f(2, 1, 0.5f));
    // The round trip restores the box because a quarter turn lays axes on axes. At a slanted angle
    // an axis-aligned box would grow on the way there and again on the way back.
    const AABB back = InverseTransformAABBByPose(placed, Vector3f(10, 0, 0), quarter);
    ExpectGeometryNear(back.m_Center, box.m_Center);
    ExpectGeometryNear(back.m_Extent, box.m_Extent);

    // The two edges from the first corner, (4, 0, 0) and (0, 3, 7), are at right angles, so the
    // area is half the product of their lengths, 4 and sqrt(58).
    EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 3, 7)),
                    0.5f * 4.0f * std::sqrt(9.0f + 49.0f));
}

// The corners run round the near face from bottom left to bottom right, top right and top left,
// then round the far face in the same way. Corner i + 4 is thus the far end of the edge that
// starts at corner i.
TEST(CullingGeometryTransforms, FrustumCornersComeInTheirOrderAndAZeroWGivesTheOrigin)
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 2.0f, 1.0f, 10.0f);
    Matrix4x4f clipToWorld;
    // The corner routine works from clip space back to the world, so it needs the inverse
    // projection. ASSERT stops the test here, since a failed inverse would make the later checks
    // meaningless.
    ASSERT_TRUE(InvertMatrix4x4Full(projection, clipToWorld));
    Vector3f corners[8];
    CalculateFrustumCorners(clipToWorld, corners);
    // Near face at z = -1 (half height 1, half width 2), far face at z = -10.
    const Vector3f want[8] = {Vector3f(-2, -1, -1),  Vector3f(2, -1, -1),     Vector3f(2, 1, -1),
                              Vector3f(-2, 1, -1),   Vector3f(-20, -10, -10), Vector3f(20, -10, -10),
                              Vector3f(20, 10, -10), Vector3f(-20, 10, -10)};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        ExpectGeometryNear(corners[i], want[i], 1e-3f);
    }

    Vector3f between[8];
    // The two fractions place the new near and far faces along the edges, measured evenly in space
    // and not in depth-buffer values. Far corner 4 moves to halfway between (-2, -1, -1) and (-20,
    // -10, -10), which is (-11, -5.5, -5.5).
    InterpolateFrustumCorners(corners, 0.0f, 0.5f, between);
    for (int i = 0; i < 4; ++i)
    {
        ExpectGeometryNear(between[i], corners[i]);
        ExpectGeometryNear(between[i + 4], (corners[i] + corners[i + 4]) * 0.5f);
    }

    // w = x + 1: the corners with x = -1 cannot be projected.
    Matrix4x4f degenerate;
    degenerate.SetIdentity();
    // Row 3 of the matrix yields w. Corner 1 has x = 1, so w = 2 and (1, -1, -1) becomes (0.5,
    // -0.5, -0.5). The array still holds the perspective corners, so the zeros below must have
    // been written by this call.
    degenerate.Get(3, 0) = 1.0f;
    degenerate.Get(3, 3) = 1.0f;
    CalculateFrustumCorners(degenerate, corners);
    for (int i : {0, 3, 4, 7})
        EXPECT_EQ(corners[i], Vector3f(0, 0, 0)) << i;
    ExpectGeometryNear(corners[1], Vector3f(0.5f, -0.5f, -0.5f));

    // A spot light at (1, 2, 3) looking down +z, range 4, half angle 45 degrees.
    Matrix4x4f light;
    light.SetTranslate(Vector3f(1, 2, 3));
    Vector3f pyramid[5];
    GetSpotLightPyramidPoints(light, 4.0f, 1.0f, pyramid);
    // The tip comes first, then the base in the same turning order as a frustum face. The base
    // lies at z = 3 + 4 = 7 and reaches 4 to each side of the axis: x from -3 to 5, y from -2 to
    // 6.
    const Vector3f wantPyramid[5] = {Vector3f(1, 2, 3), Vector3f(-3, -2, 7), Vector3f(5, -2, 7),
                                     Vector3f(5, 6, 7), Vector3f(-3, 6, 7)};
    for (int i = 0; i < 5; ++i)
        ExpectGeometryNear(pyramid[i], wantPyramid[i]);
}

TEST(CullingGeometryVolumes, SpheresAgainstTransformedBoxes)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    Matrix4x4f identity;
    identity.SetIdentity();
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> coordinate(-6.0f, 6.0f);
    std::uniform_real_distribution<float> radius(0.0f, 3.0f);
    for (int i = 0; i < 200; ++i)
    {
        // The identity with type 0 changes nothing, so random spheres must get the same answer as
        // from the plain box test, hit or miss.
        const Vector4f sphere(coordinate(random), coordinate(random), coordinate(random), radius(random));
        EXPECT_EQ(IntersectSphereTransformedAABB(box, identity, 0, sphere), IntersectAABBSphere(box, sphere))
            << i;
    }

    // A quarter turn about z (x to y), moved to z = 10 and scaled by 2.
    Matrix4x4f uniform;
    uniform.SetBasisColumnsAndPosition(Vector3f(0, 0, 10), Vector3f(0, 2, 0), Vector3f(-2, 0, 0),
                                       Vector3f(0, 0, 2));
    Matrix4x4f stretched;
    stretched.SetScale(Vector3f(2, 1, 1));
    Matrix4x4f skewed;
    skewed.SetIdentity();
    skewed.Get(0, 1) = 1.0f; // y axis (1, 1, 0): the box becomes a slanted prism.

    // The kind of scaling is passed beside the matrix, so a new row must name the type that fits
    // its matrix.
    struct Case
    {
        const char* what;
        const Matrix4x4f* matrix;
        uint32_t type;
        Vector4f sphere;
        bool hits;
    };
    // Uniform: the box's centre lands on (0, 2, 10) and its z extent reaches z = 16. Stretched: the box
    // covers x = 0..4. Skewed: local (x, y) lands on (x + y, y).
    const Case cases[] = {
        {"uniform, at the centre", &uniform, kTransformUniformScale, Vector4f(0, 2, 10, 0.1f), true},
        {"uniform, beyond the far face", &uniform, kTransformUniformScale, Vector4f(0, 2, 17, 0.9f), false},
        {"uniform, reaching the far face", &uniform, kTransformUniformScale, Vector4f(0, 2, 17, 1.1f), true},
        {"stretched, inside the stretched end", &stretched, kTransformNonUniformScale,
         Vector4f(3.5f, 0, 0, 0.1f), true},
        {"stretched, past it", &stretched, kTransformNonUniformScale, Vector4f(5.5f, 0, 0, 1.4f), false},
        {"stretched, reaching it", &stretched, kTransformNonUniformScale, Vector4f(5.5f, 0, 0, 1.6f), true},
        {"skewed, inside the slant", &skewed, kTransformNonUniformScale, Vector4f(3, 1.5f, 0, 0.1f), true},
        {"skewed, off the slanted face", &skewed, kTransformNonUniformScale, Vector4f(5, 0, 0, 0.5f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectSphereTransformedAABB(box, *c.matrix, c.type, c.sphere), c.hits) << c.what;
}

TEST(CullingGeometryVolumes, BoundingSpheresOfFrustumsAndFourPoints)
{
    struct Case
    {
        const char* what;
        float fov, nearClip, farClip;
    };
    // A wide frustum takes the far face's sphere; a long thin one the four-point sphere.
    for (const Case& c : {Case{"wide", 120.0f, 0.3f, 100.0f}, Case{"thin", 5.0f, 1.0f, 1.5f},
                          Case{"ordinary", 60.0f, 0.3f, 20.0f}})
    {
        SCOPED_TRACE(c.what);
        Matrix4x4f projection, clipToWorld;
        projection.SetPerspective(c.fov, 1.5f, c.nearClip, c.farClip);
        ASSERT_TRUE(InvertMatrix4x4Full(projection, clipToWorld));
        Vector3f corners[8];
        CalculateFrustumCorners(clipToWorld, corners);
        Vector3f centre;
        // If the radius were left unwritten, the limit below would be negative and no distance
        // could meet it.
        float radius = -1.0f;
        // The checks ask that the sphere holds all eight corners, not that it is the smallest one.
        // The slack has a part that grows with the radius, because the wide case reaches about 312
        // and its rounding error grows with it.
        CalculateFrustumBoundingSphere(corners, centre, radius);
        for (const Vector3f& corner : corners)
            EXPECT_LE(Magnitude(corner - centre), radius * 1.0001f + 1e-4f);
    }

    const Vector3f points[4] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    Vector3f centre;
    float radius = 0.0f;
    CircumsphereOfFourPoints(points, centre, radius);
    ExpectGeometryNear(centre, Vector3f(0, 0, 0));
    EXPECT_NEAR(radius, 1.0f, 1e-5f);
    // The same kind of set away from the origin: each point is 8 from (5, 5, 5) along one axis. It
    // catches a centre that is right only relative to one of the points.
    const Vector3f shifted[4] = {Vector3f(13, 5, 5), Vector3f(5, 13, 5), Vector3f(5, 5, 13),
                                 Vector3f(-3, 5, 5)};
    CircumsphereOfFourPoints(shifted, centre, radius);
    ExpectGeometryNear(centre, Vector3f(5, 5, 5));
    EXPECT_NEAR(radius, 8.0f, 1e-4f);

    // Points in one plane have no circumsphere: a zero sphere instead of a division by zero.
    const Vector3f flat[][4] = {
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)},
        {Vector3f(1, 1, 1), Vector3f(2, 3, 4), Vector3f(3, 5, 7), Vector3f(0, -1, -2)},
        {Vector3f(5, 5, 5), Vector3f(5, 5, 5), Vector3f(5, 5, 5), Vector3f(5, 5, 5)},
    };
    for (const auto& quad : flat)
    {
        // Set again for each row, since otherwise the zeros from the row before could hide a call
        // that wrote nothing.
        centre = Vector3f(9, 9, 9);
        radius = 9.0f;
        CircumsphereOfFourPoints(quad, centre, radius);
        EXPECT_EQ(centre, Vector3f(0, 0, 0));
        EXPECT_EQ(radius, 0.0f);
    }
}

TEST(CullingGeometryClipping, PolygonsKeepTheirInnerSideAndReportTheCut)
{
    // The plane x >= 0.
    const Vector4f plane(1, 0, 0, 0);
    const Vector3f square[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                Vector3f(-1, 1, 0)};
    const Vector3f right[4] = {Vector3f(1, -1, 0), Vector3f(2, -1, 0), Vector3f(2, 1, 0), Vector3f(1, 1, 0)};
    const Vector3f left[3] = {Vector3f(-3, 0, 0), Vector3f(-2, 0, 0), Vector3f(-2, 1, 0)};
    struct Case
    {
        const char* what;
        const Vector3f* vertices;
        uint8_t count;
        bool kept;
        std::vector<Vector3f> out;
        int caps;
    };
    // The clipper walks the edges and writes the crossing point, then the end vertex when that is
    // in front. For the square, edge 0-1 gives (0, -1, 0) and vertex 1, edge 1-2 gives vertex 2,
    // edge 2-3 gives (0, 1, 0), and edge 3-0 gives nothing. The two crossings are the cap points.
    const Case cases[] = {
        {"straddling",
         square,
         4,
         true,
         {Vector3f(0, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)},
         2},
        // Every vertex in front: the edges' end vertices, starting from vertex 1.
        {"in front", right, 4, true, {right[1], right[2], right[3], right[0]}, 0},
        {"behind", left, 3, false, {}, 0},
        {"too few vertices", square, 2, false, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vector3f out[8];
        Vector3f caps[kMaxClipCapPoints];
        uint8_t count = 99;
        int capCount = 0;
        EXPECT_EQ(ClipPolygonByPlane(c.vertices, c.count, plane, out, count, caps, capCount), c.kept);
        // Checked with ASSERT because the loop reads as many output points as the row expects. The
        // preset 99 also shows that the count is set to 0 when nothing is kept.
        ASSERT_EQ(count, c.out.size());
        for (size_t i = 0; i < c.out.size(); ++i)
            ExpectGeometryNear(out[i], c.out[i]);
        EXPECT_EQ(capCount, c.caps);
    }

    // Screen bounds: the square at z = -2 seen by a 90-degree camera, clipped to x >= 0; the far part
    // past the view is clamped to -1..1.
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 0.5f, 10.0f);
    // At depth 2 a 90-degree view divides x and y by 2. The cut edge x = 0 stays at 0, x = 8 would
    // land on 4 and is clamped to exactly 1, and y = -1 and 1 become -0.5 and 0.5.
    const Vector3f wide[4] = {Vector3f(-1, -1, -2), Vector3f(8, -1, -2), Vector3f(8, 1, -2),
                              Vector3f(-1, 1, -2)};
    const uint8_t counts[1] = {4};
    const float inf = std::numeric_limits<float>::infinity();
    // An empty box turned inside out: taking the minimum and maximum with any first point gives
    // that point, so no starting value leaks into the result.
    MinMaxAABB bounds(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    CalculateClippedPolygonsScreenBounds(counts, wide, 1, plane, projection, bounds);
    EXPECT_NEAR(bounds.m_Min.x, 0.0f, 1e-5f);
    EXPECT_EQ(bounds.m_Max.x, 1.0f);
    EXPECT_NEAR(bounds.m_Min.y, -0.5f, 1e-5f);
    EXPECT_NEAR(bounds.m_Max.y, 0.5f, 1e-5f);
}

TEST(CullingGeometryClipping, FrustumsAreClippedToBoundsAndExtrudedOutOfThem)
{
    const MinMaxAABB bounds(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    // An axis-aligned box frustum wholly inside the bounds, extruded against direction -y: every kept
    // point is followed by its image on the top face (y = 10).
    const AABB inner(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    Vector3f corners[8];
    // Turns the box corner order, x fastest, into the order round a face that frustums use. The
    // last two corners of each face change places: box corner 3 is top right and goes to place 2.
    const int order[8] = {0, 1, 3, 2, 4, 5, 7, 6};
    Vector3f boxCorners[8];
    GetAABBCorners(inner, boxCorners);
    for (int i = 0; i < 8; ++i)
        corners[i] = boxCorners[order[i]];
    dynamic_array<Vector3f> points(kMemTempAlloc);
    ClipFrustumToBoundsAndExtrude(corners, Vector3f(0, -1, 0), bounds, points);
    // Six faces of four points, nothing cut: each point and its extrusion.
    ASSERT_EQ(points.size(), 48u);
    for (size_t i = 0; i < points.size(); i += 2)
    {
        // Nothing is cut, so these points are the box's own corners. The check holds because the
        // point test counts the boundary as inside.
        EXPECT_TRUE(IsPointInsideAABB(inner, points[i])) << i;
        ExpectGeometryNear(points[i + 1], Vector3f(points[i].x, 10, points[i].z));
    }

    // Half outside on x: the kept points stay within the bounds, and the cap closes the cut.
    const AABB straddling(Vector3f(10, 0, 0), Vector3f(2, 1, 1));
    GetAABBCorners(straddling, boxCorners);
    for (int i = 0; i < 8; ++i)
        corners[i] = boxCorners[order[i]];
    // Emptied first, so that the checks below speak of this call alone.
    points.clear();
    ClipFrustumToBoundsAndExtrude(corners, Vector3f(0, 0, 1), bounds, points);
    // An empty list would skip the loop and pass its checks without testing anything.
    ASSERT_FALSE(points.empty());
    bool capOnTheBoundary = false;
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_LE(points[i].x, 10.0f + 1e-4f) << i;
        EXPECT_GE(points[i].x, 8.0f - 1e-4f) << i;
        EXPECT_NEAR(points[i + 1].z, -10.0f, 1e-4f) << i;
        // The box's own corners are at x = 8 and 12, so a point at x = 10 can only come from
        // cutting.
        capOnTheBoundary |= std::fabs(points[i].x - 10.0f) < 1e-4f;
    }
    EXPECT_TRUE(capOnTheBoundary);

    // Wholly outside: nothing.
    const AABB outside(Vector3f(30, 0, 0), Vector3f(1, 1, 1));
    GetAABBCorners(outside, boxCorners);
    for (int i = 0; i < 8; ++i)
        corners[i] = boxCorners[order[i]];
    points.clear();
    ClipFrustumToBoundsAndExtrude(corners, Vector3f(0, 0, 1), bounds, points);
    EXPECT_TRUE(points.empty());
}

TEST(CullingGeometryPlanes, FrustumPlanesOfAClipMatrixPointInwardsAndAreNormalised)
{
    // The identity clips to the cube |x|, |y|, |z| <= 1: left, right, bottom, top, near, far.
    Matrix4x4f identity;
    identity.SetIdentity();
    Vector4f planes[6];
    // Each plane is the w row of the matrix plus or minus another row. For the identity the left
    // plane is (0, 0, 0, 1) + (1, 0, 0, 0), already of length 1, so the comparison can be exact.
    FrustumPlanesFromMatrix(identity, planes);
    const Vector4f cube[6] = {kUnitCubePlanes[0], kUnitCubePlanes[1], kUnitCubePlanes[2],
                              kUnitCubePlanes[3], kUnitCubePlanes[4], kUnitCubePlanes[5]};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(planes[i], cube[i]) << i;

    // A 90-degree perspective from 1 to 10: the side planes lean at 45 degrees, near and far are z = -1
    // and z = -10.
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    FrustumPlanesFromMatrix(projection, planes);
    const float h = std::sqrt(0.5f);
    // The left plane is (1, 0, -1, 0) before its length sqrt(2) is divided out. The side planes
    // pass through the camera and so have w = 0. Without the division, w and the plane results
    // would not be true distances, and far would not read as 10.
    const Vector4f want[6] = {Vector4f(h, 0, -h, 0),  Vector4f(-h, 0, -h, 0), Vector4f(0, h, -h, 0),
                              Vector4f(0, -h, -h, 0), Vector4f(0, 0, -1, -1), Vector4f(0, 0, 1, 10)};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(planes[i].x, want[i].x, 1e-5f);
        EXPECT_NEAR(planes[i].y, want[i].y, 1e-5f);
        EXPECT_NEAR(planes[i].z, want[i].z, 1e-5f);
        EXPECT_NEAR(planes[i].w, want[i].w, 1e-4f);
    }
    // Near the middle of the view at depth 5 the box passes. At z = -12 it ends at -11.9, past the
    // far plane. At x = 6 the half width at depth 5 is only 5, and the box reaches back just to
    // 5.9.
    EXPECT_TRUE(IntersectAABBFrustumFull(AABB(Vector3f(0, 0, -5), Vector3f(0.1f, 0.1f, 0.1f)), planes));
    EXPECT_FALSE(IntersectAABBFrustumFull(AABB(Vector3f(0, 0, -12), Vector3f(0.1f, 0.1f, 0.1f)), planes));
    EXPECT_FALSE(IntersectAABBFrustumFull(AABB(Vector3f(6, 0, -5), Vector3f(0.1f, 0.1f, 0.1f)), planes));
}
