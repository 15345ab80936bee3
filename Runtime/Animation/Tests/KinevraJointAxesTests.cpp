/*
 * Compares the fast maths functions with the standard library and checks the conversion between a
 * joint's local rotation and its muscle triple. JointFixture wraps a two-node skeleton whose
 * second node is the joint; its helpers write a rotation and read the triple, or the reverse,
 * through the same pose. The tests vary the record's type, signs, limits and pre and post
 * rotations, and look at single directions as well as round trips. Half turns, gimbal lock, zero
 * limits and angles beyond a full turn cover the edges.
 */
#include "Runtime/Animation/Kinevra/Math/FastMath.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/JointAxes.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
const float kPiF = 3.14159265f;

// root <- joint, the joint with one axes record.
struct JointFixture
{
    // The order of these members matters: the skeleton is allocated from allocator, the pose is
    // sized from the skeleton, and axes refers into the skeleton's array.
    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 2, 1);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    Axes& axes = skeleton->m_AxesArray[0];
    explicit JointFixture(bool withAxes = true)
    {
        skeleton->m_Node[1].m_ParentId = 0;
        // The single axes record exists either way; -1 only detaches the joint from it.
        skeleton->m_Node[1].m_AxesId = withAxes ? 0 : -1;
    }
    void Limits(float mn, float mx)
    {
        axes.m_Limit.m_Min = float3(mn, mn, mn);
        axes.m_Limit.m_Max = float3(mx, mx, mx);
    }
    // Overwrites the joint's rotation in the shared pose before reading it, so earlier calls do
    // not influence the result.
    float4 ToDof(const float4& q)
    {
        pose->m_X[1].q = q;
        return RotationToDof(*skeleton, *pose, 1);
    }
    float4 ToRotation(const float4& dof)
    {
        DofToRotation(*skeleton, *pose, dof, 1);
        return pose->m_X[1].q;
    }
};
} // namespace

TEST(KinevraFastMath, PolynomialsMatchTheLibraryFunctions)
{
    // The step is a power of two, so t hits 0, 1 and both ends of the range exactly.
    for (float t = -20.0f; t <= 20.0f; t += 0.0625f)
        EXPECT_NEAR(math::FastAtan(t), std::atan(t), 1e-5f) << t;
    // Each pair is y, then x. They cover the four quadrants, the axes and the origin, where the
    // sign of zero counts: the library gives 0 for (0, 0) but pi for (0, -0).
    const float points[][2] = {{1, 1},     {-1, 1},   {1, -1}, {-1, -1},
                               {0.2f, -3}, {3, 0.1f}, {0, -1}, {-0.5f, 0}, {0, 0}, {0, -0.0f}, {2, 0}};
    for (const auto& p : points)
        EXPECT_NEAR(math::FastAtan2(p[0], p[1]), std::atan2(p[0], p[1]), 1e-5f) << p[0] << ", " << p[1];
    for (float h = -10.0f; h <= 10.0f; h += 0.03125f)
    {
        EXPECT_NEAR(math::FastSin(h), std::sin(h), 1e-5f) << h;
        EXPECT_NEAR(math::FastCos(h), std::cos(h), 1e-5f) << h;
    }
    for (float k = -1.0f; k <= 1.0f; k += 0.0625f)
        EXPECT_NEAR(math::FastAcos(k), std::acos(k), 1e-5f) << k;
    // The power is the coarsest: about one percent, exact at the ends.
    EXPECT_EQ(math::FastPow4(0.0f), 0.0f);
    EXPECT_EQ(math::FastPow4(1.0f), 1.0f);
    // The tolerance is relative, with a small floor for tiny results: at 0.03125 the power is
    // about 9.5e-7, whose 1.5 percent would be only 1.4e-8, so the 1e-7 decides.
    for (float x = 0.03125f; x < 1.0f; x += 0.03125f)
        EXPECT_NEAR(math::FastPow4(x), std::pow(x, 4.0f), 1.5e-2f * std::pow(x, 4.0f) + 1e-7f) << x;
}

TEST(KinevraJointAxes, NodeWithoutAxesUsesHalfTangents)
{
    JointFixture joint(false);
    // The half tangent is the vector part over the scalar part, 0.6 / 0.8 = 0.75. Going back, (0,
    // 0.75, 0, 1) has length 1.25 and normalises to 0.6 and 0.8.
    ExpectNear(joint.ToDof(float4(0, 0.6f, 0, 0.8f)), float4(0, 0.75f, 0, 0));
    ExpectNear(joint.ToRotation(float4(0, 0.75f, 0, 0)), float4(0, 0.6f, 0, 0.8f));
    // A half turn has no finite tangent; it stays finite through the smallest scalar part.
    const float4 halfTurn = joint.ToDof(float4(1, 0, 0, 0));
    EXPECT_TRUE(std::isfinite(halfTurn.x));
    // The scalar part is 0 here, so the expected 1e6 corresponds to dividing by 1e-6 instead.
    EXPECT_NEAR(halfTurn.x, 1e6f, 1.0f);
}

TEST(KinevraJointAxes, FreshAxesPassEulerAnglesThrough)
{
    JointFixture joint;
    // y stays within a quarter turn and x and z within a half turn, where the three angles of a
    // rotation are unique; outside that, other angles could come back for the same rotation.
    const float4 cases[] = {
        {0.3f, -0.4f, 0.5f, 0}, {-1.2f, 0.7f, -2.5f, 0}, {2.9f, -1.3f, 0.1f, 0}, {0, 0, 0, 0}};
    for (const float4& angles : cases)
    {
        // The x turn is applied first and z last. Building the expected value from single turns
        // checks both directions separately, so matching errors in the two conversions cannot hide
        // each other.
        const float4 expected =
            math::Mul(math::Mul(AxisAngle(0, 0, 1, angles.z), AxisAngle(0, 1, 0, angles.y)),
                      AxisAngle(1, 0, 0, angles.x));
        const float4 built = joint.ToRotation(angles);
        ExpectSameRotation(built, expected);
        ExpectNear(joint.ToDof(expected), angles);
    }
}

TEST(KinevraJointAxes, EulerGimbalPutsTheTwistOnX)
{
    JointFixture joint;
    const float4 aboutY = AxisAngle(0, 1, 0, kPiF / 2);
    // With y at a quarter turn, x and z turn about the same line, so only their combination is
    // defined. The last case's z turn of -0.3 equals an x turn of 0.3 applied before y, which is
    // why z can be 0.
    const float4 twisted[] = {aboutY, math::Mul(aboutY, AxisAngle(1, 0, 0, 0.4f)),
                              math::Mul(AxisAngle(0, 0, 1, -0.3f), aboutY)};
    for (const float4& q : twisted)
    {
        const float4 dof = joint.ToDof(q);
        EXPECT_EQ(dof.z, 0.0f);
        EXPECT_NEAR(dof.y, kPiF / 2, 1e-3f);
        // The x angle alone rebuilds the rotation.
        ExpectSameRotation(joint.ToRotation(dof), q, 1e-5f);
    }
}

TEST(KinevraJointAxes, LimitsSignsAndWrapping)
{
    {
        // Any code but the three named ones is a plain half-tangent triple.
        for (uint32_t type : {0u, 5u})
        {
            JointFixture joint;
            joint.axes.m_Type = type;
            joint.Limits(-kPiF / 2, kPiF / 2);
            // A triple component is the angle over its limit: 0.5 / 1.5708 is about 0.318.
            ExpectNear(joint.ToDof(AxisAngle(1, 0, 0, 0.5f)), float4(0.5f / (kPiF / 2), 0, 0, 0));
        }
    }
    {
        // Only the sign bit of a sign component counts.
        JointFixture a, b;
        for (JointFixture* j : {&a, &b})
        {
            // Symmetric limits mean that a flipped sign cannot change the limit a component is
            // divided by, so only the sign of x differs below.
            j->axes.m_Type = 1;
            j->Limits(-1.2f, 1.2f);
        }
        a.axes.m_Sgn = float3(-2, 1, 1);
        b.axes.m_Sgn = float3(-1, 1, 1);
        const float4 q = math::Normalize(float4(0.2f, -0.1f, 0.3f, 0.9f));
        ExpectNear(a.ToDof(q), b.ToDof(q));
        ExpectNear(a.ToRotation(float4(0.4f, 0.2f, -0.3f, 0)), b.ToRotation(float4(0.4f, 0.2f, -0.3f, 0)));
        JointFixture plain;
        plain.axes.m_Type = 1;
        plain.Limits(-1.2f, 1.2f);
        const float4 flipped = a.ToDof(q), unflipped = plain.ToDof(q);
        EXPECT_NEAR(flipped.x, -unflipped.x, 1e-6f);
        EXPECT_NEAR(flipped.y, unflipped.y, 1e-6f);
    }
    {
        // 7 rad is 7 - 2 pi once wrapped.
        JointFixture joint;
        joint.axes.m_Type = 1;
        // Limits of 1 make a component equal to its angle in radians. 7 lies far outside them and
        // is wrapped to about 0.717, not clamped to 1.
        joint.Limits(-1, 1);
        const float4 wrapped = joint.ToRotation(float4(7.0f - 2 * kPiF, 0, 0, 0));
        ExpectSameRotation(joint.ToRotation(float4(7.0f, 0, 0, 0)), wrapped);
        ExpectSameRotation(wrapped, AxisAngle(1, 0, 0, 7.0f));
    }
    {
        // A zero limit on the value's side pins the component both ways.
        JointFixture joint;
        joint.axes.m_Type = 2;
        joint.axes.m_Limit.m_Min = float3(0, -1, -1);
        joint.axes.m_Limit.m_Max = float3(1, 0, 1);
        // x is negative and its lower limit is 0; y is positive and its upper limit is 0. Dividing
        // by those limits would not give a finite value, so both must read as 0, while z has room
        // on its side.
        const float4 dof = joint.ToDof(math::Normalize(float4(-0.2f, 0.3f, 0.1f, 0.9f)));
        EXPECT_EQ(dof.x, 0.0f);
        EXPECT_EQ(dof.y, 0.0f);
        EXPECT_NE(dof.z, 0.0f);
        // The same sides are used in this direction, so both components drop out and no turn
        // remains.
        ExpectSameRotation(joint.ToRotation(float4(-0.5f, 0.5f, 0, 0)), float4(0, 0, 0, 1));
    }
}

TEST(KinevraJointAxes, TangentConventionsRoundTrip)
{
    struct Case
    {
        uint32_t type;
        float3 sgn;
    };
    // Sizes such as -0.5 and -3 are deliberate, because only the sign may have an effect.
    const Case cases[] = {{1, float3(1, 1, 1)},
                          {1, float3(-1, 1, -0.5f)},
                          {2, float3(1, -3, 1)},
                          {2, float3(-1, -1, -1)},
                          {0, float3(1, 1, -1)}};
    const float4 triples[] = {
        {0.3f, -0.6f, 0.9f, 0}, {-0.95f, 0.2f, -0.1f, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, -0.7f, 0}};
    for (const Case& c : cases)
    {
        JointFixture joint;
        joint.axes.m_Type = c.type;
        joint.axes.m_Sgn = c.sgn;
        // Lower and upper limits differ in size, so the side has to be chosen by sign: an x of 0.3
        // scales by 0.9 to 0.27, while -0.95 scales by 0.7 to -0.665.
        joint.axes.m_Limit.m_Min = float3(-0.7f, -1.3f, -0.4f);
        joint.axes.m_Limit.m_Max = float3(0.9f, 0.6f, 1.5f);
        // Pre and post differ, so a zero triple is not the identity rotation, and mixing the two
        // up would break the round trip.
        joint.axes.m_PreQ = math::Normalize(float4(0.1f, 0.2f, -0.3f, 0.9f));
        joint.axes.m_PostQ = math::Normalize(float4(-0.4f, 0.1f, 0.2f, 0.8f));
        for (const float4& triple : triples)
        {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " triple " << triple.x << ", " << triple.y
                                            << ", " << triple.z);
            const float4 q = joint.ToRotation(triple);
            ExpectNear(joint.ToDof(q), triple);
            // Repeats the trip starting from the rotation, so the triple read back must also
            // rebuild the same joint pose.
            ExpectSameRotation(joint.ToRotation(joint.ToDof(q)), q);
        }
    }
}
