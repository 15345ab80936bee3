/*
 * Checks the steps that turn a sampled clip into a pose: finding the clip time, then correcting
 * the sampled values for additive use, loop blending and a root-motion bone, and building the
 * human pose. The fixtures hold a few curves and values small enough that each expected number can
 * be worked out from a curve's start and stop. The corrections change the output in place, so the
 * tests build a fresh case for each combination of settings.
 */
#include "Runtime/Animation/Kinevra/Constants/AvatarConstant.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Playables/ClipEvaluationSteps.h"
#include "Runtime/Animation/Tests/ClipMotionTestSupport.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"
#include "Runtime/Animation/Tests/KinevraValueTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kinevra;
using namespace clip_motion_test;
using kinevra_test::AxisAngle;
using kinevra_test::ExpectNear;
using kinevra_test::ExpectSameRotation;

namespace
{
TEST(ClipEvaluationSteps, EvaluateClipAtTimeSamplesTheMappedClipTime)
{
    MuscleClipFixture clip;
    // One dense curve whose value is its time: frames at 0, 1, 2 and 3 s.
    clip.constant->m_Clip.Set(clip_test::MakeClip(clip.allocator, 0, {}, 1, 4, 1, 0, {0, 1, 2, 3}));
    // The clip plays from 1 s to 3 s, so a used time u samples second 1 + 2u: 1.25 wraps to 0.25
    // and reads 1.5.
    clip.constant->m_StartTime = 1;
    clip.constant->m_StopTime = 3;
    ClipEvaluationCache* cache = CreateClipEvaluationCache(*clip.constant->m_Clip, 1, clip.allocator);
    ClipValueBuffer* buffer = CreateClipValueBuffer(*clip.constant->m_Clip, clip.allocator);
    struct Case
    {
        bool loop;
        float inputTime, normalizedTime, speed, used, value;
    } cases[] = {
        {false, 1.7f, 1.7f, 1, 1, 3},
        {true, 1.25f, 1.25f, 1, 0.25f, 1.5f},
        {true, -0.25f, -0.25f, 1, 0.75f, 2.5f},
        // The playable's own time decides about playing from the end, whichever time is evaluated.
        {true, -0.25f, 0.5f, 1, 1.5f, 4},
        {true, 0.2f, 0.2f, -1, 0.8f, 2.6f},
    };
    for (const Case& c : cases)
    {
        clip.constant->m_LoopTime = c.loop;
        MuscleClipInput input;
        input.time = c.inputTime;
        input.speed = c.speed;
        EXPECT_NEAR(EvaluateClipAtTime(*clip.constant, input, *buffer, *cache, c.normalizedTime), c.used,
                    1e-6f);
        // In the fourth case the input time -0.25 is negative, so 1 is added to the evaluated 0.5
        // and 1.5 is used. That maps to 1 + 2 * 1.5 = 4 s, past the last frame at 3 s, and the
        // curve holds its end value there.
        EXPECT_NEAR(buffer->values[0], std::min(c.value, 3.0f), 1e-5f);
    }
    DestroyClipEvaluationCache(cache, clip.allocator);
    DestroyClipValueBuffer(buffer, clip.allocator);
}

// An output of one float and one root transform, its mask fully set, over a clip whose curves 0..2 drive
// the root position and curve 3 the float.
struct CorrectionCase : MuscleClipFixture
{
    ValueArrayConstant* valueConstant = kinevra_test::MakeValueConstant(
        {kPositionType, kQuaternionType, kScaleType, kFloatType, kFloatType}, allocator);
    AnimationPoseOutput* output = CreateAnimationPoseOutput(*valueConstant, 0, false, 1, allocator);
    // The curve that drives each value, -1 for none. A position names its first curve and takes
    // the next two for y and z: 0, 1 and 2 here.
    int16_t positions[1] = {0};
    int16_t floats[2] = {3, -1};
    ClipValueBindings bindings;

    CorrectionCase()
    {
        bindings.positions = positions;
        bindings.floats = floats;
        // One pair per curve, its value at the start and at the stop of the clip. The z position
        // runs from 0 to 2 and the first float from 0.2 to 1.2.
        SetDeltas({{1, 1}, {0, 0}, {0, 2}, {0.2f, 1.2f}});
        SetValueArrayMask(*output->writtenMask, true);
        output->values->m_PositionValues[0] = float3(3, 3, 3);
        output->values->m_FloatValues[0] = 0.5f;
        output->values->m_FloatValues[1] = 7;
    }
    ~CorrectionCase() { DestroyAnimationPoseOutput(output, allocator); }
};

TEST(ClipEvaluationSteps, LoopBlendSpreadsStartMinusStopOverTheCycle)
{
    for (float t : {0.0f, 0.3f, 1.0f})
    {
        CorrectionCase c;
        ApplyCurveCorrections(*c.constant, *c.valueConstant, c.bindings, *c.output, false, true, t);
        // Start minus stop is 0.2 - 1.2 = -1, scaled by t: at 0.3 the float goes from 0.5 to 0.2,
        // and z below from 3 to 2.4.
        EXPECT_NEAR(c.output->values->m_FloatValues[0], 0.5f - t, 1e-6f);
        EXPECT_FLOAT_EQ(c.output->values->m_FloatValues[1], 7.0f) << "no curve, no correction";
        ApplyRootTransformCorrections(0, -1, -1, *c.constant, c.bindings, *c.output, t, false, true);
        ExpectNear(c.output->values->m_PositionValues[0], float3(3, 3, 3 - 2 * t), false);
    }
    // Unmarked values are left alone.
    CorrectionCase c;
    ClearFloatMask(*c.output->writtenMask);
    ApplyCurveCorrections(*c.constant, *c.valueConstant, c.bindings, *c.output, false, true, 0.5f);
    EXPECT_FLOAT_EQ(c.output->values->m_FloatValues[0], 0.5f);
}

TEST(ClipEvaluationSteps, AdditiveMakesValuesRelativeToTheReferencePoseOrElseTheStart)
{
    for (bool withReference : {false, true})
    {
        CorrectionCase c;
        if (withReference)
            c.SetReferencePose({-1, 0, 0, 0.1f});
        ApplyCurveCorrections(*c.constant, *c.valueConstant, c.bindings, *c.output, true, false, 0.5f);
        // 0.5 less the reference value 0.1, or less the curve's start 0.2. The x position below
        // likewise becomes 3 - (-1) = 4 or 3 - 1 = 2.
        EXPECT_NEAR(c.output->values->m_FloatValues[0], withReference ? 0.4f : 0.3f, 1e-6f);
        ApplyRootTransformCorrections(0, -1, -1, *c.constant, c.bindings, *c.output, 0.5f, true, false);
        ExpectNear(c.output->values->m_PositionValues[0], withReference ? float3(4, 3, 3) : float3(2, 3, 3),
                   false);
    }
    // Additive before loop blend, both on the same values.
    CorrectionCase c;
    ApplyCurveCorrections(*c.constant, *c.valueConstant, c.bindings, *c.output, true, true, 0.5f);
    EXPECT_NEAR(c.output->values->m_FloatValues[0], 0.5f - 0.2f - 0.5f, 1e-6f);
}

// A generic avatar of three nodes (root, hips, spine) whose root-motion skeleton is the root and the hips.
struct RootMotionBoneCase : CorrectionCase
{
    AvatarConstant* avatar = CreateAvatarConstant(allocator);
    // Three slots per node, -1 where the output has no value for it. Only the hips have any:
    // position 0 and rotation 0, with no scale.
    int32_t nodeSlots[9] = {-1, -1, -1, 0, 0, -1, -1, -1, -1};
    MotionDeltaRecord motion;

    explicit RootMotionBoneCase(int32_t boneIndex)
    {
        Skeleton* skeleton = CreateSkeleton(allocator, 3, 0);
        for (int32_t i = 0; i < 3; ++i)
            skeleton->m_Node[i].m_ParentId = i - 1;
        avatar->m_AvatarSkeleton = skeleton;
        avatar->m_AvatarSkeletonPose = CreateSkeletonPose(allocator, 3);
        Skeleton* chain = CreateSkeleton(allocator, 2, 0);
        chain->m_Node[1].m_ParentId = 0;
        avatar->m_RootMotionSkeleton = chain;
        avatar->m_RootMotionSkeletonPose = CreateSkeletonPose(allocator, 2);
        avatar->m_RootMotionSkeletonIndexCount = 2;
        avatar->m_RootMotionSkeletonIndexArray =
            reinterpret_cast<int32_t*>(AllocateZeroedWords(allocator, 2));
        avatar->m_RootMotionSkeletonIndexArray[1] = 1;
        avatar->m_RootMotionBoneIndex = boneIndex;
        MotionDeltaRecordReset(motion);
        motion.motionX1.t = float3(0, 0, 5);
        motion.motionX1.q = AxisAngle(0, 1, 0, float(M_PI / 2));
        output->values->m_PositionValues[0] = float3(1, 1, 0);
        output->values->m_QuaternionValues[0] = float4(0, 0, 0, 1);
        output->motion = &motion;
    }
    // Runs before the base destructor destroys the output, which would otherwise still point to
    // motion, a member of this object and not an allocation.
    ~RootMotionBoneCase() { output->motion = nullptr; }
};

TEST(ClipEvaluationSteps, TheRootMotionBoneKeepsItsPlaceWhileTheRootCarriesTheMotion)
{
    RootMotionBoneCase c(1);
    ApplyValueArrayCorrections(*c.constant, *c.valueConstant, c.bindings, c.avatar, c.nodeSlots, *c.output,
                               true, 0, false, false);
    // The hips at (1, 1, 0) seen from a root at (0, 0, 5) turned a quarter about y.
    const float3 local = c.output->values->m_PositionValues[0];
    // The offset (1, 1, 0) - (0, 0, 5) is (1, 1, -5); turning it back a quarter about y gives (5,
    // 1, 1). The rotation, identity before, becomes that same turn back.
    ExpectNear(local, float3(5, 1, 1), false);
    ExpectSameRotation(c.output->values->m_QuaternionValues[0], AxisAngle(0, 1, 0, float(-M_PI / 2)));

    // Without a root-motion bone, without root motion, or additively the values stay.
    struct Skip
    {
        int32_t bone;
        bool rootMotion, additive;
    } skips[] = {{-1, true, false}, {1, false, false}, {1, true, true}};
    for (const Skip& s : skips)
    {
        RootMotionBoneCase skipped(s.bone);
        // Curves 0 to 2 now start at (1, 1, 0), the position itself, so the additive case leaves
        // exactly zero, with no root-motion shift on top.
        skipped.SetDeltas({{1, 1}, {1, 1}, {0, 0}, {0, 0}});
        ApplyValueArrayCorrections(*skipped.constant, *skipped.valueConstant, skipped.bindings,
                                   skipped.avatar, skipped.nodeSlots, *skipped.output, s.rootMotion, 0,
                                   s.additive, false);
        ExpectNear(skipped.output->values->m_PositionValues[0],
                   s.additive ? float3(0, 0, 0) : float3(1, 1, 0), false);
    }
}

TEST(ClipEvaluationSteps, AdditiveHumanPoseIsRelativeToTheStartWithGoalsAtIdentity)
{
    MuscleClipFixture clip;
    // Routes curve 0 to m_DoFArray[0] and, with the next line, curve 1 to the x position of the
    // first goal.
    clip.constant->m_IndexArray[42] = 0;
    clip.constant->m_IndexArray[14] = 1;
    clip.SetDeltas({{0.2f, 0.6f}, {0.5f, 0.5f}});
    ValueArrayConstant* valueConstant = kinevra_test::MakeValueConstant({kFloatType}, clip.allocator);
    AnimationPoseOutput* output = CreateAnimationPoseOutput(*valueConstant, 1, true, 0, clip.allocator);
    float samples[2] = {0.5f, 2};
    const ClipValueBuffer values{samples};
    // Both passes write the same output, so the second also shows that the additive pose resets
    // the goal: x was 2 and has to become 0, neither left over nor 2 - 0.5 = 1.5.
    for (bool additive : {false, true})
    {
        MuscleClipInput input;
        EvaluateClipHumanPose(*clip.constant, input, values, *output, additive);
        EXPECT_NEAR(output->humanPose->m_DoFArray[0], additive ? 0.3f : 0.5f, 1e-6f);
        EXPECT_FLOAT_EQ(output->humanPose->m_GoalArray[0].m_X.t.x, additive ? 0.0f : 2.0f);
        EXPECT_FLOAT_EQ(output->humanPoseBase->m_DoFArray[0], output->humanPose->m_DoFArray[0]);
        EXPECT_FLOAT_EQ(output->humanPoseBase->m_GoalArray[0].m_X.t.x,
                        output->humanPose->m_GoalArray[0].m_X.t.x);
    }
    DestroyAnimationPoseOutput(output, clip.allocator);
}
} // namespace
