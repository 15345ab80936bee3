/*
 * Runs whole clip evaluations on small synthetic clips. The motion evaluation takes the values
 * sampled at the previous and the current time, together with the clip's start and stop values,
 * and fills a MotionDeltaRecord with elapsed time, velocities and reference transforms. The human
 * pose evaluation then combines sampled values with such a record, so the record has to be filled
 * or reset before it is called. The cases cover looping, speed, mirroring, loop blending and
 * degenerate rotations, and compare the results with numbers that can be worked out by hand.
 */
#include "Runtime/Animation/Kinevra/Clip/ClipMotion.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMotionOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Tests/ClipMotionTestSupport.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinevra;
using namespace clip_motion_test;
using kinevra_test::AxisAngle;
using kinevra_test::ExpectNear;
using kinevra_test::ExpectSameRotation;

namespace
{
// About 0.7071, both the sine and the cosine of 45 degrees, and so the two non-zero components of
// a quarter turn's quaternion.
const float kHalf = std::sqrt(0.5f);

// Describes the state that stands for no motion: no time, no velocity and identity transforms.
void ExpectResetRecord(const MotionDeltaRecord& record)
{
    EXPECT_EQ(record.elapsedTime, 0.0f);
    ExpectNear(record.velocity, float4(0, 0, 0, 0));
    ExpectNear(record.angularVelocity, float4(0, 0, 0, 0));
    for (const xform* x : {&record.motionX0, &record.motionX1, &record.motionX2, &record.motionX3})
    {
        ExpectNear(x->t, float3(0, 0, 0, 0), false);
        ExpectNear(x->q, float4(0, 0, 0, 1));
    }
}

// Field by field: the record's alignment padding is never written.
void ExpectFinite(const MotionDeltaRecord& record)
{
    // Generic because it is called with both float3 and float4; float3 has a w here as well, and
    // it must be finite too.
    const auto finite4 = [](const auto& v, const char* what)
    {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w))
            << what;
    };
    EXPECT_TRUE(std::isfinite(record.elapsedTime));
    finite4(record.velocity, "velocity");
    finite4(record.angularVelocity, "angularVelocity");
    for (const xform* x : {&record.motionX0, &record.motionX1, &record.motionX2, &record.motionX3,
                           &record.leftFootX, &record.rightFootX, &record.leftFootDeltaX,
                           &record.rightFootDeltaX, &record.rootOffsetX, &record.targetX})
    {
        finite4(x->t, "t");
        finite4(x->q, "q");
        finite4(x->s, "s");
    }
    for (float f : {record.leftFootValues[0], record.leftFootValues[1], record.rightFootValues[0],
                    record.rightFootValues[1], record.gravityWeight, record.pivotFollowWeight})
        EXPECT_TRUE(std::isfinite(f));
}

// A clip whose motion (or root) group sits on curves 0..6 and moves from start to stop.
struct MotionClip : MuscleClipFixture
{
    // The base decides whether the seven curves serve as the motion group or as the root group.
    // The tests use the root group for motion that has to be derived from the root. A stop time of
    // 1 makes a step in normalized time equal to the same step in seconds.
    MotionClip(int32_t base, const float3& stopT, const float4& stopQ = float4(0, 0, 0, 1))
    {
        BindGroup(base, 0);
        SetDeltas(GroupDeltas(float3(0, 0, 0), float4(0, 0, 0, 1), stopT, stopQ));
        constant->m_StopTime = 1;
    }
};

TEST(KinevraMuscleClipMotion, AClipWithoutMotionOrRootCurvesLeavesTheResetRecord)
{
    MuscleClipFixture fixture;
    // Looping, differing times and non-identity samples would all lead to motion if the unbound
    // groups were not recognised.
    fixture.constant->m_LoopTime = true;
    const std::vector<float> values = GroupSample(float3(1, 2, 3), AxisAngle(0, 1, 0, 1));
    MotionDeltaRecord record;
    // Left over from an earlier use, as it were: the evaluation must reset the record even when it
    // has nothing to put in it.
    record.velocity = float4(9, 9, 9, 9);
    MuscleClipInput input;
    input.time = 0.5f;
    input.previousTime = 0.25f;
    EvaluateMuscleClipMotion(*fixture.constant, input, values.data(), values.data(), record, false);
    ExpectResetRecord(record);
}

// The samples go from 0.9 to 0.1 as the clip wraps, which taken directly is a move of -0.8. Adding
// the loop's own move of 1 to the current sample gives 1.1 and the true step of 0.2.
TEST(KinevraMuscleClipMotion, ALoopIsUnwrappedBeforeTheDelta)
{
    MotionClip clip(kMotionGroupBase, float3(0, 0, 1));
    clip.constant->m_LoopTime = true;
    const std::vector<float> previous = GroupSample(float3(0, 0, 0.9f), float4(0, 0, 0, 1));
    const std::vector<float> current = GroupSample(float3(0, 0, 0.1f), float4(0, 0, 0, 1));
    // The option must not affect the velocity, only the reported position.
    for (bool includeCycles : {false, true})
    {
        MuscleClipInput input;
        input.previousTime = 0.9f;
        input.time = 1.1f;
        input.includeCycles = includeCycles;
        MotionDeltaRecord record;
        EvaluateMuscleClipMotion(*clip.constant, input, previous.data(), current.data(), record, false);
        EXPECT_NEAR(record.elapsedTime, 0.2f, 1e-6f);
        // D.t = 0.2 over 0.2 s.
        ExpectNear(record.velocity, float4(0, 0, 1, 0));
        // Only the reported current transform carries the cycles since time 0.
        ExpectNear(record.motionX1.t, float3(0, 0, includeCycles ? 1.1f : 0.1f, 0), false);
        // This transform holds the clip's stop value, and the cycles are not added to it.
        ExpectNear(record.motionX3.t, float3(0, 0, 1, 0), false);
    }
}

TEST(KinevraMuscleClipMotion, ElapsedTimeFollowsTheClipLengthAndSpeed)
{
    MotionClip clip(kMotionGroupBase, float3(0, 0, 2));
    clip.constant->m_StopTime = 2;
    const std::vector<float> previous = GroupSample(float3(0, 0, 0.5f), float4(0, 0, 0, 1));
    const std::vector<float> current = GroupSample(float3(0, 0, 1), float4(0, 0, 0, 1));
    // Elapsed time is the normalized step times the clip length, divided by the speed: 0.25 * 2 /
    // 0.5 = 1 second. The position changes by 0.5, so the velocity is 0.5. Zero speed gives zero
    // time and zero velocity instead of a division by zero.
    struct Case
    {
        float speed, elapsed, velocity;
    } cases[] = {{0.5f, 1.0f, 0.5f}, {1.0f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        MuscleClipInput input;
        input.previousTime = 0.25f;
        input.time = 0.5f;
        input.speed = c.speed;
        MotionDeltaRecord record;
        EvaluateMuscleClipMotion(*clip.constant, input, previous.data(), current.data(), record, false);
        EXPECT_FLOAT_EQ(record.elapsedTime, c.elapsed) << c.speed;
        ExpectNear(record.velocity, float4(0, 0, c.velocity, 0));
    }
}

TEST(KinevraMuscleClipMotion, IdenticalTimesOfANonLoopingClipGiveNoDelta)
{
    MotionClip clip(kMotionGroupBase, float3(0, 0, 1));
    // The two samples differ on purpose. Equal times alone must be enough to report no movement.
    const std::vector<float> previous = GroupSample(float3(0, 0, 0), float4(0, 0, 0, 1));
    const std::vector<float> current = GroupSample(float3(0, 0, 1), AxisAngle(0, 1, 0, 1));
    MuscleClipInput input;
    input.previousTime = input.time = 0.5f;
    MotionDeltaRecord record;
    EvaluateMuscleClipMotion(*clip.constant, input, previous.data(), current.data(), record, false);
    ExpectNear(record.velocity, float4(0, 0, 0, 0));
    ExpectNear(record.angularVelocity, float4(0, 0, 0, 0));
}

TEST(KinevraMuscleClipMotion, ANegatedIdentityDeltaIsNoRotation)
{
    MotionClip clip(kMotionGroupBase, float3(0, 0, 1));
    const std::vector<float> previous = GroupSample(float3(0, 0, 0), float4(0, 0, 0, 1));
    // The negated quaternion is the same rotation as the identity. Taking the angle straight from
    // w = -1 would give a full turn, 2 * pi, and a large angular velocity.
    const std::vector<float> current = GroupSample(float3(0, 0, 0), float4(0, 0, 0, -1));
    MuscleClipInput input;
    input.previousTime = 0.25f;
    input.time = 0.5f;
    MotionDeltaRecord record;
    EvaluateMuscleClipMotion(*clip.constant, input, previous.data(), current.data(), record, false);
    ExpectNear(record.angularVelocity, float4(0, 0, 0, 0));
    ExpectFinite(record);
}

TEST(KinevraMuscleClipMotion, OrientationOffsetTurnsARootDerivedMotionAboutY)
{
    // The offset is in degrees and the quaternion uses half of it, so 90 gives the sine and cosine
    // of 45. Half of 270 would give (0, 0.7071, 0, -0.7071); the expected value is the same
    // rotation with a positive w, equal to that for -90.
    struct Case
    {
        float degrees;
        float4 q;
    } cases[] = {{90, float4(0, kHalf, 0, kHalf)},
                 {270, float4(0, -kHalf, 0, kHalf)},
                 {-90, float4(0, -kHalf, 0, kHalf)},
                 {0, float4(0, 0, 0, 1)}};
    const std::vector<float> values = GroupSample(float3(0, 0, 0), float4(0, 0, 0, 1));
    for (const Case& c : cases)
    {
        MotionClip clip(kRootGroupBase, float3(0, 0, 1));
        // The root group starts at curve 0 of the clip.
        clip.constant->m_OrientationOffsetY = c.degrees;
        MuscleClipInput input;
        MotionDeltaRecord record;
        EvaluateMuscleClipMotion(*clip.constant, input, values.data(), values.data(), record, false);
        ExpectNear(record.motionX2.q, c.q);
        ExpectNear(record.motionX1.q, c.q);
    }
}

TEST(KinevraMuscleClipMotion, LoopBlendFlagsOfARootDerivedClipRemoveTheirPartOfTheDelta)
{
    const std::vector<float> previous = GroupSample(float3(0, 0, 0), float4(0, 0, 0, 1));
    // Moved forward, up and sideways, turned about y and tilted about x.
    const std::vector<float> current = GroupSample(float3(0.5f, 0.25f, 1), AxisAngle(0, 1, 0, 0.5f));
    // The step lasts 0.25 seconds, so the move (0.5, 0.25, 1) is a velocity of (2, 1, 4) and the
    // turn of 0.5 is 2 radians per second. Each flag zeroes only its own part, and the horizontal
    // one also drops the pivot follow weight to 0.
    struct Case
    {
        bool orientation, y, xz;
        float4 velocity;
        bool turns;
        float pivot;
    } cases[] = {
        {false, false, false, float4(2, 1, 4, 0), true, 1},
        {true, false, false, float4(2, 1, 4, 0), false, 1},
        {false, true, false, float4(2, 0, 4, 0), true, 1},
        {false, false, true, float4(0, 1, 0, 0), true, 0},
    };
    for (const Case& c : cases)
    {
        MotionClip clip(kRootGroupBase, float3(0, 0, 1));
        clip.constant->m_KeepOriginalPositionY = false;
        clip.constant->m_LoopBlendOrientation = c.orientation;
        clip.constant->m_LoopBlendPositionY = c.y;
        clip.constant->m_LoopBlendPositionXZ = c.xz;
        MuscleClipInput input;
        input.previousTime = 0.25f;
        input.time = 0.5f;
        MotionDeltaRecord record;
        EvaluateMuscleClipMotion(*clip.constant, input, previous.data(), current.data(), record, false);
        ExpectNear(record.velocity, c.velocity);
        EXPECT_NEAR(record.angularVelocity.y, c.turns ? 2.0f : 0.0f, 1e-4f);
        EXPECT_NEAR(record.angularVelocity.x, 0.0f, 1e-6f);
        EXPECT_EQ(record.pivotFollowWeight, c.pivot);
    }
}

// The mirror input takes effect only when the feet are requested. Without them the motion keeps
// its sign, 1, even though mirroring was asked for.
TEST(KinevraMuscleClipMotion, MirroringNeedsTheFeet)
{
    MuscleClipFixture clip;
    clip.BindGroup(kMotionGroupBase, 0);
    clip.BindGroup(kLeftFootGroupBase, 7);
    clip.BindGroup(kRightFootGroupBase, 14);
    clip.SetDeltas(GroupDeltas(float3(0, 0, 0), float4(0, 0, 0, 1), float3(1, 0, 0), float4(0, 0, 0, 1)));
    // Each group adds seven floats, so the order of appending has to match the curves bound above:
    // motion at 0, left foot at 7, right foot at 14.
    std::vector<float> values = GroupSample(float3(1, 0, 2), float4(0, 0, 0, 1));
    for (const std::vector<float>& foot : {GroupSample(float3(-0.2f, 0, 0), float4(0, 0, 0, 1)),
                                           GroupSample(float3(0.3f, 0, 0), float4(0, 0, 0, 1))})
        values.insert(values.end(), foot.begin(), foot.end());
    for (bool withFeet : {false, true})
    {
        MuscleClipInput input;
        input.mirror = true;
        MotionDeltaRecord record;
        EvaluateMuscleClipMotion(*clip.constant, input, values.data(), values.data(), record, withFeet);
        EXPECT_FLOAT_EQ(record.motionX1.t.x, withFeet ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ(record.motionX3.t.x, withFeet ? -1.0f : 1.0f);
        if (withFeet)
        {
            // The right foot becomes the left one, mirrored: in the motion's frame at x = 0.3 - 1.
            EXPECT_NEAR(record.leftFootX.t.x, 0.7f, 1e-5f);
            // The left foot goes to the other side in the same way: -0.2 - 1 = -1.2 in the
            // motion's frame, and 1.2 once mirrored.
            EXPECT_NEAR(record.rightFootX.t.x, 1.2f, 1e-5f);
            // A mirrored foot comes out with half a turn about y although the sampled foot is not
            // rotated.
            ExpectSameRotation(record.leftFootX.q, float4(0, 1, 0, 0));
        }
    }
}

TEST(KinevraMuscleClipMotion, ZeroLengthRotationsGiveTheIdentityRatherThanNaN)
{
    // A root sampled with no rotation at all, and one tilted half a turn about x (no yaw left).
    for (const float4& q : {float4(0, 0, 0, 0), float4(1, 0, 0, 0)})
    {
        MuscleClipFixture clip;
        clip.BindGroup(kRootGroupBase, 0);
        clip.SetDeltas(GroupDeltas(float3(0, 0, 0), q, float3(0, 0, 1), q));
        // Loop blending and the feet are switched on as well, so that their calculations are also
        // checked for values that are not finite.
        clip.constant->m_LoopTime = clip.constant->m_LoopBlend = true;
        const std::vector<float> values = GroupSample(float3(0, 0, 0.5f), q);
        MuscleClipInput input;
        input.previousTime = 0.25f;
        input.time = 0.5f;
        MotionDeltaRecord record;
        EvaluateMuscleClipMotion(*clip.constant, input, values.data(), values.data(), record, true);
        ExpectFinite(record);
        ExpectNear(record.motionX1.q, float4(0, 0, 0, 1));
    }
}

// A clip with just two curves, a goal coordinate and a muscle, and a delta pose for loop blending.
// The delta also moves the root by 2, so a blended root leaking into the result would be noticed.
struct PoseClip : MuscleClipFixture
{
    PoseClip()
    {
        constant->m_IndexArray[14] = 0; // left foot goal T.x
        constant->m_IndexArray[42] = 1; // first body muscle
        HumanPoseReset(constant->m_DeltaPose);
        constant->m_DeltaPose.m_DoFArray[0] = 0.4f;
        constant->m_DeltaPose.m_RootX.t = float3(2, 0, 0);
    }
};

TEST(KinevraMuscleClipHumanPose, LoopBlendAddsTheDeltaPoseInProportionToTime)
{
    const float values[2] = {1, 0.5f};
    // The delta of 0.4 is scaled by the fraction of the cycle: at 0.5 the muscle is 0.5 + 0.4 *
    // 0.5 = 0.7, and at 1.25 only 0.25 counts, giving 0.6. Without looping nothing is added.
    struct Case
    {
        bool loop;
        float time, muscle;
    } cases[] = {{true, 0, 0.5f}, {true, 0.5f, 0.7f}, {true, 1.25f, 0.6f}, {false, 0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        PoseClip clip;
        clip.constant->m_LoopTime = c.loop;
        clip.constant->m_LoopBlend = true;
        MotionDeltaRecord record;
        // The pose evaluation reads the root from this record, so it needs defined contents even
        // though no motion was evaluated.
        MotionDeltaRecordReset(record);
        MuscleClipInput input;
        input.time = c.time;
        HumanPose pose;
        HumanPoseReset(pose);
        EvaluateMuscleClipHumanPose(*clip.constant, input, values, record, pose);
        EXPECT_NEAR(pose.m_DoFArray[0], c.muscle, 1e-6f) << c.time;
        // The root is the record's, not the blended one.
        ExpectNear(pose.m_RootX.t, float3(0, 0, 0, 0), false);
    }
}

TEST(KinevraMuscleClipHumanPose, GoalsAreCarriedByTheRootOffset)
{
    const float values[2] = {1, 0.5f};
    for (bool mirror : {false, true})
    {
        PoseClip clip;
        MotionDeltaRecord record;
        MotionDeltaRecordReset(record);
        // This transform becomes the root of the pose and also carries the goals: half a turn
        // about y takes (1, 0, 0) to (-1, 0, 0), and the translation then moves it to (-1, 0, 3).
        record.motionX0.q = AxisAngle(0, 1, 0, float(M_PI));
        record.motionX0.t = float3(0, 0, 3);
        MuscleClipInput input;
        input.mirror = mirror;
        HumanPose pose;
        HumanPoseReset(pose);
        EvaluateMuscleClipHumanPose(*clip.constant, input, values, record, pose);
        ExpectSameRotation(pose.m_RootX.q, record.motionX0.q);
        // The left goal at (1, 0, 0); mirrored it is the right goal at (-1, 0, 0).
        const HumanGoal& goal = pose.m_GoalArray[mirror ? 1 : 0];
        // Mirroring comes before the root transform and swaps the side as well as the sign of x,
        // so the mirrored goal is found under index 1 and ends at x = +1.
        ExpectNear(goal.m_X.t, float3(mirror ? 1.0f : -1.0f, 0, 3), false);
        EXPECT_NEAR(pose.m_DoFArray[0], 0.5f, 1e-6f);
    }
}
} // namespace
