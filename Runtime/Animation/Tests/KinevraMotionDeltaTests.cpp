#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Motion/AnimationPoseOutput.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"
#include "Runtime/Animation/Tests/KinevraValueTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kinevra;
using namespace kinevra_test;

// A record with every field distinct from the defaults.
MotionDeltaRecord MotionSample()
{
    MotionDeltaRecord r;
    r.elapsedTime = 0.5f;
    r.velocity = float4(1, 2, 3, 0);
    r.angularVelocity = float4(0, 0.5f, 0, 0);
    const float4 q = math::Normalize(AxisAngle(0, 1, 0, 1.0f));
    for (xform* x : {&r.motionX0, &r.motionX1, &r.motionX2, &r.motionX3, &r.leftFootX, &r.rightFootX,
                     &r.leftFootDeltaX, &r.rightFootDeltaX, &r.rootOffsetX})
        *x = xform{float3(2, 4, 6), q, float3(2, 2, 2, 1)};
    r.leftFootValues[0] = 3;
    r.leftFootValues[1] = 4;
    r.rightFootValues[0] = 5;
    r.rightFootValues[1] = 6;
    r.gravityWeight = 0.8f;
    r.pivotFollowWeight = 0.6f;
    return r;
}

HumanPoseMask RootOnly()
{
    HumanPoseMask mask;
    mask.Set(kMaskRootBit);
    return mask;
}

TEST(KinevraMotionDelta, AccumulateThenEndCompletesTowardIdentity)
{
    const MotionDeltaRecord source = MotionSample();
    struct Case
    {
        float weight;
        float4 rotation;
        float translationScale;
    } cases[] = {
        {1.0f, source.motionX1.q, 1.0f},
        {0.25f, math::Normalize(math::Add(math::Scale(source.motionX1.q, 0.25f), float4(0, 0, 0, 0.75f))),
         0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weight);
        MotionDeltaRecord acc;
        MotionDeltaRecordClearForAccumulation(acc);
        MotionDeltaRecordAccumulate(acc, source, kMotionForceRoot, true, FullHumanPoseMask(), c.weight);
        MotionDeltaRecordAccumulateEnd(acc, kMotionForceRoot, true, FullHumanPoseMask(), &c.weight);
        for (const xform* x :
             {&acc.motionX0, &acc.motionX1, &acc.rootOffsetX, &acc.leftFootX, &acc.rightFootDeltaX})
        {
            ExpectNear(x->q, c.rotation);
            ExpectNear(x->t, math::Scale(source.motionX1.t, c.translationScale));
        }
        ExpectNear(acc.velocity, math::Scale(source.velocity, c.translationScale));
        EXPECT_NEAR(acc.gravityWeight, source.gravityWeight, 1e-6f);
        EXPECT_NEAR(acc.pivotFollowWeight, source.pivotFollowWeight, 1e-6f);
        EXPECT_EQ(acc.leftFootValues[1], 4);
        EXPECT_EQ(acc.rightFootValues[0], 5);
    }
}

TEST(KinevraMotionDelta, OppositeQuaternionsAccumulateToTheSameRotation)
{
    MotionDeltaRecord a = MotionSample();
    MotionDeltaRecord b = a;
    b.motionX1.q = math::Scale(a.motionX1.q, -1.0f);
    MotionDeltaRecord acc;
    MotionDeltaRecordClearForAccumulation(acc);
    MotionDeltaRecordAccumulate(acc, a, kMotionForceRoot, false, HumanPoseMask(), 0.5f);
    MotionDeltaRecordAccumulate(acc, b, kMotionForceRoot, false, HumanPoseMask(), 0.5f);
    const float sum = 1.0f;
    MotionDeltaRecordAccumulateEnd(acc, kMotionForceRoot, false, HumanPoseMask(), &sum);
    ExpectNear(acc.motionX1.q, a.motionX1.q);
}

TEST(KinevraMotionDelta, BlendCopiesFromOneAndKeepsAtZero)
{
    const MotionDeltaRecord source = MotionSample();
    MotionDeltaRecord start;
    start.leftFootValues[0] = 7;           // above the source's: the maximum keeps it
    start.motionX1.q = float4(0, 0, 0, 2); // unnormalised: a blend renormalises it

    MotionDeltaRecord copied = start;
    MotionDeltaRecordBlend(copied, source, kMotionForceRoot, true, FullHumanPoseMask(), 1.5f);
    ExpectNear(copied.motionX1.q, source.motionX1.q);
    EXPECT_EQ(copied.leftFootValues[0], 3); // a plain copy, no maximum
    EXPECT_EQ(copied.gravityWeight, source.gravityWeight);

    MotionDeltaRecord kept = start;
    MotionDeltaRecordBlend(kept, source, kMotionForceRoot, true, FullHumanPoseMask(), 0.0f);
    ExpectNear(kept.motionX1.q, float4(0, 0, 0, 1));
    ExpectNear(kept.motionX1.t, start.motionX1.t);
    ExpectNear(kept.velocity, start.velocity);
    EXPECT_EQ(kept.gravityWeight, 0);
    EXPECT_EQ(kept.leftFootValues[0], 7);
    EXPECT_EQ(kept.leftFootValues[1], 4);
    EXPECT_EQ(kept.rightFootValues[1], 6);

    MotionDeltaRecord half;
    MotionDeltaRecordBlend(half, source, kMotionForceRoot, false, HumanPoseMask(), 0.5f);
    ExpectNear(half.motionX1.s, float3(1.5f, 1.5f, 1.5f, 1));
    EXPECT_NEAR(half.gravityWeight, 0.4f, 1e-6f);
}

// Which groups each operation touches, by flags and mask.
TEST(KinevraMotionDelta, GateSelectsGroups)
{
    HumanPoseMask leftFoot;
    leftFoot.Set(kMaskFirstGoalBit);
    struct Case
    {
        const char* name;
        int32_t forceRoot;
        bool withFeet;
        HumanPoseMask mask;
        bool root, left, right, pivot;
    } cases[] = {
        {"nothing", 0, false, FullHumanPoseMask(), false, false, false, false},
        {"forced root only", kMotionForceRoot, false, HumanPoseMask(), true, false, false, false},
        {"mask bits without feet", 0, false, RootOnly(), false, false, false, false},
        {"feet, no mask bits", 0, true, HumanPoseMask(), false, false, false, true},
        {"feet, root bit", 0, true, RootOnly(), true, false, false, true},
        {"feet, left foot goal", 0, true, leftFoot, false, true, false, true},
        {"everything", kMotionForceRoot, true, FullHumanPoseMask(), true, true, true, true},
    };
    const MotionDeltaRecord source = MotionSample();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int op = 0; op < 3; ++op)
        {
            MotionDeltaRecord d;
            if (op == 0)
                MotionDeltaRecordCopy(d, source, c.forceRoot, c.withFeet, c.mask);
            else if (op == 1)
                MotionDeltaRecordBlend(d, source, c.forceRoot, c.withFeet, c.mask, 0.5f);
            else
                MotionDeltaRecordAccumulate(d, source, c.forceRoot, c.withFeet, c.mask, 0.5f);
            EXPECT_EQ(d.velocity.x != 0, c.root) << op;
            EXPECT_EQ(d.motionX3.t.x != 0, c.root) << op;
            EXPECT_EQ(d.rootOffsetX.t.y != 0, c.root) << op;
            EXPECT_EQ(d.gravityWeight != 0, c.root) << op;
            EXPECT_EQ(d.leftFootDeltaX.t.x != 0, c.left) << op;
            EXPECT_EQ(d.leftFootValues[0] != 0, c.left) << op;
            EXPECT_EQ(d.rightFootX.t.z != 0, c.right) << op;
            EXPECT_EQ(d.pivotFollowWeight != 0, c.pivot) << op;
            EXPECT_EQ(d.elapsedTime, 0) << op;
        }
    }
}

TEST(KinevraMotionDelta, ResetsKeepWhatTheyName)
{
    MotionDeltaRecord r = MotionSample();
    MotionDeltaRecordResetKeepRoot(r);
    EXPECT_EQ(r.motionX1.t.x, 2);
    EXPECT_EQ(r.motionX0.t.y, 4);
    EXPECT_EQ(r.gravityWeight, 0.8f);
    EXPECT_EQ(r.pivotFollowWeight, 0.6f);
    EXPECT_EQ(r.elapsedTime, 0);
    EXPECT_EQ(r.velocity.x, 0);
    EXPECT_EQ(r.motionX2.t.x, 0);
    EXPECT_EQ(r.rootOffsetX.q.w, 1);
    EXPECT_EQ(r.leftFootValues[0], 0);

    r = MotionSample();
    MotionDeltaRecordClearForAccumulation(r);
    EXPECT_EQ(r.elapsedTime, 0.5f);
    EXPECT_EQ(r.motionX1.q.w, 0);
    EXPECT_EQ(r.leftFootDeltaX.s.x, 1);
    EXPECT_EQ(r.gravityWeight, 0);

    MotionDeltaRecordReset(r);
    EXPECT_EQ(r.elapsedTime, 0);
    EXPECT_EQ(r.motionX1.q.w, 1);
    EXPECT_EQ(r.targetX.q.w, 1);
}

TEST(KinevraPoseOutput, CreationFollowsTheFlagsAndCopiesCarryEachPart)
{
    ValueFixture f;
    const size_t liveBefore = f.allocator.LiveCount();
    struct Case
    {
        uint32_t hasMotion;
        bool isHuman;
        uint32_t withoutBase;
        bool motion, pose, base;
    } cases[] = {
        {0, false, 0, false, false, false}, {1, false, 0, true, false, false},
        {2, false, 0, false, false, false}, // only bit 0 counts
        {0, true, 0, true, true, true},     {0, true, 1, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.hasMotion << c.isHuman << c.withoutBase);
        AnimationPoseOutput* out =
            CreateAnimationPoseOutput(*f.constant, c.hasMotion, c.isHuman, c.withoutBase, f.allocator);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->motion != nullptr, c.motion);
        EXPECT_EQ(out->humanPose != nullptr, c.pose);
        EXPECT_EQ(out->humanPoseBase != nullptr, c.base);
        EXPECT_FALSE(out->motionWritten || out->humanWritten);
        if (out->motion != nullptr)
            EXPECT_EQ(out->motion->motionX1.q.w, 1);
        DestroyAnimationPoseOutput(out, f.allocator);
    }
    DestroyAnimationPoseOutput(nullptr, f.allocator);

    AnimationPoseOutput* a = CreateAnimationPoseOutput(*f.constant, 1, true, 0, f.allocator);
    AnimationPoseOutput* b = CreateAnimationPoseOutput(*f.constant, 1, true, 1, f.allocator);
    a->values->m_FloatValues[1] = 9;
    a->writtenMask->m_FloatValues[1] = true;
    *a->motion = MotionSample();
    a->humanPose->m_DoFArray[3] = 0.5f;
    CopyAnimationPoseOutput(*a, *b, kMotionForceRoot, false, FullHumanPoseMask());
    EXPECT_EQ(b->values->m_FloatValues[1], 9);
    EXPECT_TRUE(b->writtenMask->m_FloatValues[1]);
    EXPECT_EQ(b->motion->velocity.y, 2);
    EXPECT_EQ(b->motion->leftFootValues[0], 0); // feet only withFeet
    EXPECT_EQ(b->humanPose->m_DoFArray[3], 0);  // poses only withFeet
    CopyAnimationPoseOutput(*a, *b, 0, true, FullHumanPoseMask());
    EXPECT_EQ(b->motion->leftFootValues[0], 3);
    EXPECT_EQ(b->humanPose->m_DoFArray[3], 0.5f);

    a->motionWritten = a->humanWritten = true;
    ResetAnimationPoseMotion(*a);
    ResetAnimationPoseHuman(*a);
    EXPECT_FALSE(a->motionWritten || a->humanWritten);
    EXPECT_EQ(a->motion->velocity.y, 0);
    EXPECT_EQ(a->humanPose->m_DoFArray[3], 0);
    DestroyAnimationPoseOutput(a, f.allocator);
    DestroyAnimationPoseOutput(b, f.allocator);
    EXPECT_EQ(f.allocator.LiveCount(), liveBefore);
}
} // namespace
