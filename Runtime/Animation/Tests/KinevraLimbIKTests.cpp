#include "Runtime/Animation/Kinevra/Human/LimbIK.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
float4 Point(float x, float y, float z)
{
    return float4(x, y, z, 0);
}

float3 Xyz(const float4& v)
{
    return float3(v.x, v.y, v.z);
}

// root <- top <- mid <- end, bones along x of their parents with half-tangent axes.
struct LimbFixture
{
    static constexpr int32_t kTop = 1, kMid = 2, kEnd = 3;
    CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 4, 3);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    LimbFixture(float upper = 1, float lower = 1, float bend = 0.3f)
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            skeleton->m_Node[i].m_ParentId = i - 1;
            skeleton->m_Node[i].m_AxesId = i - 1;
        }
        for (uint32_t a = 0; a < 3; ++a)
        {
            skeleton->m_AxesArray[a].m_Type = 1;
            skeleton->m_AxesArray[a].m_Limit.m_Min = float3(-1.5f, -1.5f, -1.5f);
            skeleton->m_AxesArray[a].m_Limit.m_Max = float3(1.5f, 1.5f, 1.5f);
        }
        local->m_X[kMid].t = float3(upper, 0, 0);
        local->m_X[kEnd].t = float3(lower, 0, 0);
        local->m_X[kMid].q = AxisAngle(0, 0, 1, bend);
        Refresh();
    }
    void Refresh() { LocalPoseToGlobal(*skeleton, *local, *global); }
    float3 P(int32_t node) const { return global->m_X[node].t; }
};

bool LimbPoseFinite(const SkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.m_Count; ++i)
    {
        const xform& x = pose.m_X[i];
        for (float v : {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w})
            if (!std::isfinite(v))
                return false;
    }
    return true;
}

float AngleBetween(const float4& a, const float4& b)
{
    const float d = std::fabs(math::Dot(a, b));
    return 2.0f * std::acos(d > 1.0f ? 1.0f : d);
}
} // namespace

TEST(KinevraLimbIK, StretchLengthensBeyondTheStartOfReach)
{
    const struct
    {
        float distance, factor;
    } cases[] = {{2.2f, 1.1f}, {2.6f, 1.1f}, {2.0f, 1.025f}, {1.8f, 1.0f}, {1.6f, 1.0f}};
    for (const auto& c : cases)
    {
        LimbFixture limb(1, 1, 0);
        StretchLimbToGoal(*limb.skeleton, 1, 2, 3, Point(c.distance, 0, 0), float4(0.1f, 0.1f, 0.1f, 0.1f),
                          *limb.local, *limb.global);
        EXPECT_NEAR(limb.local->m_X[2].t.x, c.factor, 1e-6f) << c.distance;
        EXPECT_NEAR(limb.local->m_X[3].t.x, c.factor, 1e-6f) << c.distance;
        // The global pose is left to the caller.
        EXPECT_EQ(limb.global->m_X[3].t.x, 2.0f);
    }
}

TEST(KinevraLimbIK, TwoBoneSolverReachesGoalsInReach)
{
    const float4 goals[] = {Point(1.2f, 0.5f, 0), Point(0.3f, 1.1f, 0.4f), Point(-0.5f, -0.9f, 0.6f),
                            Point(1.6f, 0.1f, 0.1f), Point(0.4f, 0, 0)};
    for (const float4& goal : goals)
    {
        for (float bend : {0.3f, -0.8f})
        {
            LimbFixture limb(1, 0.8f, bend);
            SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, goal, *limb.local, *limb.global, 1.0f);
            limb.Refresh();
            EXPECT_LT(math::Length3(math::Sub(limb.P(3), Xyz(goal))), 1e-3f)
                << goal.x << ", " << goal.y << ", " << goal.z << " bend " << bend;
            // Bone lengths are the limb's own.
            EXPECT_NEAR(math::Length3(math::Sub(limb.P(3), limb.P(2))), 0.8f, 1e-5f);
        }
    }
}

TEST(KinevraLimbIK, TwoBoneSolverWeightAndReach)
{
    {
        LimbFixture limb;
        const float4 topBefore = limb.local->m_X[1].q, midBefore = limb.local->m_X[2].q;
        SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, Point(0.5f, 1.0f, 0.3f), *limb.local, *limb.global, 0.0f);
        EXPECT_EQ(limb.local->m_X[2].q.x, midBefore.x);
        EXPECT_EQ(limb.local->m_X[2].q.z, midBefore.z);
        EXPECT_EQ(limb.local->m_X[2].q.w, midBefore.w);
        ExpectSameRotation(limb.local->m_X[1].q, topBefore);
    }
    {
        // Beyond reach: straight and pointing at the goal.
        LimbFixture limb;
        const float3 goal(1.0f, 3.0f, -2.0f);
        SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, Point(goal.x, goal.y, goal.z), *limb.local, *limb.global,
                         1.0f);
        limb.Refresh();
        EXPECT_NEAR(math::Length3(limb.P(3)), 2.0f, 2e-3f);
        const float3 direction = math::Scale(limb.P(3), 1.0f / math::Length3(limb.P(3)));
        ExpectNear(direction, math::Scale(goal, 1.0f / math::Length3(goal)), false);
    }
    {
        // A half weight leaves the end between where it was and the goal.
        LimbFixture limb;
        const float3 start = limb.P(3);
        const float4 goal = Point(0.2f, 1.2f, 0.5f);
        SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, goal, *limb.local, *limb.global, 0.5f);
        limb.Refresh();
        const float moved = math::Length3(math::Sub(limb.P(3), start));
        EXPECT_GT(moved, 0.1f);
        EXPECT_GT(math::Length3(math::Sub(limb.P(3), Xyz(goal))), 1e-2f);
    }
}

TEST(KinevraLimbIK, DegenerateLimbsStayFinite)
{
    {
        // Straight: no plane to fold in; the limb still aims at the goal.
        LimbFixture limb(1, 1, 0);
        SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, Point(0, 1.0f, 1.0f), *limb.local, *limb.global, 1.0f);
        limb.Refresh();
        EXPECT_TRUE(LimbPoseFinite(*limb.local));
        EXPECT_NEAR(limb.P(3).x, 0.0f, 1e-4f);
        EXPECT_NEAR(limb.P(3).y, limb.P(3).z, 1e-4f);
    }
    {
        // A zero-length upper bone and a goal on the top joint.
        LimbFixture limb(0, 1, 0.3f);
        SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, Point(0.5f, 0.5f, 0), *limb.local, *limb.global, 1.0f);
        SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, Point(0, 0, 0), *limb.local, *limb.global, 1.0f);
        StretchLimbToGoal(*limb.skeleton, 1, 2, 3, Point(0, 0, 0), float4(0.1f, 0.1f, 0.1f, 0.1f),
                          *limb.local, *limb.global);
        limb.Refresh();
        EXPECT_TRUE(LimbPoseFinite(*limb.local));
        EXPECT_TRUE(LimbPoseFinite(*limb.global));
    }
    {
        LimbFixture limb(0, 0, 0);
        StretchLimbToGoal(*limb.skeleton, 1, 2, 3, Point(1, 0, 0), float4(0.1f, 0.1f, 0.1f, 0.1f),
                          *limb.local, *limb.global);
        TwistLimbTowardHint(*limb.skeleton, 1, 2, 3, Point(0, 1, 0), *limb.local, *limb.global, 1.0f, 0.05f);
        EXPECT_TRUE(LimbPoseFinite(*limb.local));
    }
}

TEST(KinevraLimbIK, HintTwistFadesAsTheLimbStraightens)
{
    // Bones of 1 and 1 with the middle joint offset off the top-end axis; fraction 0.05 makes e = 0.1.
    const struct
    {
        float offset, fade;
    } cases[] = {{0.0f, 0.0f}, {0.05f, 0.0f}, {0.15f, 0.5f}, {0.25f, 1.0f}, {0.6f, 1.0f}};
    for (const auto& c : cases)
    {
        const float half = std::sqrt(1.0f - c.offset * c.offset);
        LimbFixture limb(1, 1, 0);
        limb.local->m_X[1].q = AxisAngle(0, 0, 1, std::asin(c.offset));
        limb.local->m_X[2].q = AxisAngle(0, 0, 1, -2 * std::asin(c.offset));
        limb.Refresh();
        ASSERT_NEAR(limb.P(3).x, 2 * half, 1e-5f);
        const float4 before = limb.global->m_X[1].q;
        // The hint sits a quarter turn away from the bend, about the top-end axis.
        TwistLimbTowardHint(*limb.skeleton, 1, 2, 3, Point(half, 0, 1), *limb.local, *limb.global, 0.8f,
                            0.05f);
        const float expected = 2.0f * std::atan(0.8f * c.fade);
        EXPECT_NEAR(AngleBetween(before, limb.global->m_X[1].q), expected, 1e-4f) << c.offset;
    }
    // With the full weight the middle joint swings into the hint's plane.
    LimbFixture limb(1, 1, 0);
    limb.local->m_X[1].q = AxisAngle(0, 0, 1, 0.4f);
    limb.local->m_X[2].q = AxisAngle(0, 0, 1, -0.8f);
    limb.Refresh();
    const float3 end = limb.P(3);
    TwistLimbTowardHint(*limb.skeleton, 1, 2, 3, Point(0.5f, 0, -2), *limb.local, *limb.global, 1.0f, 0.05f);
    limb.Refresh();
    EXPECT_NEAR(limb.P(2).y, 0.0f, 1e-5f);
    EXPECT_LT(limb.P(2).z, -0.1f);
    ExpectNear(limb.P(3), end, false);
}

TEST(KinevraLimbIK, AlignBoneAxis)
{
    LimbFixture limb;
    limb.skeleton->m_AxesArray[1].m_PostQ = math::Normalize(float4(0.1f, 0.3f, -0.2f, 0.9f));
    const float4& post = limb.skeleton->m_AxesArray[1].m_PostQ;
    auto boneAxis = [&](const float4& q)
    { return math::Rotate(math::Normalize(math::Mul(q, post)), float3(1, 0, 0)); };
    const float4 references[] = {AxisAngle(0, 1, 0, 0.7f), math::Normalize(float4(0.3f, -0.5f, 0.1f, 0.6f)),
                                 AxisAngle(1, 0, 0, 2.0f)};
    for (const float4& reference : references)
    {
        float4 rotation = AxisAngle(0, 0, 1, -0.4f);
        AlignBoneAxisTo(*limb.skeleton, reference, rotation, 2);
        ExpectNear(boneAxis(rotation), boneAxis(reference), false);
        float4 same = reference;
        AlignBoneAxisTo(*limb.skeleton, reference, same, 2);
        ExpectSameRotation(same, reference);
    }
    // Without axes nothing happens; opposite axes have no shortest turn and keep the rotation.
    limb.skeleton->m_Node[3].m_AxesId = -1;
    float4 rotation = AxisAngle(0, 0, 1, -0.4f);
    AlignBoneAxisTo(*limb.skeleton, AxisAngle(0, 1, 0, 1.0f), rotation, 3);
    ExpectNear(rotation, AxisAngle(0, 0, 1, -0.4f));
    float4 turned = float4(0, 0, 0, 1);
    AlignBoneAxisTo(*limb.skeleton, AxisAngle(0, 0, 1, 3.14159265f), turned, 1);
    EXPECT_TRUE(std::isfinite(turned.x) && std::isfinite(turned.w));
}
