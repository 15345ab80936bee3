/*
 * Runs the mixer, state-machine mixer, pose and offset playables straight through their pass
 * calls, with no graph or animator around them. Each pass test builds a fixture, feeds leaf
 * playables that write fixed values, wraps a fresh output in a holder and evaluates it. The checks
 * then read values, written masks, motion, human pose and the foot IK flag from that output. The
 * state-machine tests evaluate no pass: they swap inputs and look at links, weights and topology
 * flags. Expected numbers come from the leaf's values, the fixture's defaults and the input
 * weights.
 */
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Tests/AnimationPassTestSupport.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace AnimationPassTesting;
using kinevra_test::ExpectNear;

enum class Which
{
    kRoot,
    kPose,
};

// Lets one test body cover both passes. The result comes back through the output that holder
// points to, so the caller keeps that output at hand for its checks.
void RunPass(AnimationPlayable& playable, Which pass, PassFixture& f, AnimationPassOutputHolder& holder,
             const AnimationPassInput& input)
{
    if (pass == Which::kRoot)
        playable.EvaluateRootMotion(f.context, input, holder);
    else
        playable.EvaluatePose(f.context, input, holder);
}

TEST(AnimationMixerPlayable, NoActiveInputRunsTheEmptyStep)
{
    // Both passes take the empty step, but they clear different parts of the output, so the
    // expectations near the end depend on the pass.
    for (Which pass : {Which::kRoot, Which::kPose})
    {
        SCOPED_TRACE(pass == Which::kRoot ? "root motion" : "pose");
        PassFixture f;
        AnimationMixerPlayable mixer;
        LeafPlayable a, b;
        Feed(mixer, 0, a, 0.0f);
        Feed(mixer, 1, b, 0.0f);
        AnimationPassOutput& out = f.NewOutput();
        // The output is dirtied first: mask all true, motion marked written, velocity 5. Without
        // this, a mixer that returned without touching the output would pass the checks for false
        // and zero below.
        SetValueArrayMask(*out.writtenMask, true);
        out.motionWritten = true;
        out.motion->velocity = float4(5, 0, 0, 0);
        AnimationPassOutputHolder holder{&out, 0};
        RunPass(mixer, pass, f, holder, f.RootInput());
        // Zero-weight inputs are not evaluated at all, rather than evaluated and scaled by zero.
        EXPECT_EQ(a.rootPasses + a.posePasses + b.rootPasses + b.posePasses, 0);
        EXPECT_FALSE(out.writtenMask->m_PositionValues[kRootPosition]);
        EXPECT_FALSE(out.writtenMask->m_QuaternionValues[kRootRotation]);
        EXPECT_FALSE(out.writtenMask->m_FloatValues[kFirstFloat]);
        // The root-motion pass leaves the other transforms' entries to the pose pass.
        EXPECT_EQ(out.writtenMask->m_PositionValues[kArmPosition], pass == Which::kRoot);
        if (pass == Which::kRoot)
        {
            // The root-motion pass resets the record itself as well as its flag, so the velocity
            // of 5 must be gone.
            EXPECT_FALSE(out.motionWritten);
            EXPECT_EQ(out.motion->velocity.x, 0);
        }
    }
}

// A single input at exactly 1 writes the caller's output itself: what it does not write stays as it was.
TEST(AnimationMixerPlayable, SingleFullInputWritesDirectlyAndAnythingLessBlends)
{
    // Weight 0.999 guards the exact comparison with 1. The missing 0.001 is filled from the
    // defaults: arm 1.998 + 0.001 = 1.999, first float 29.97 + 0.01 = 29.98. Both differ from the
    // direct results 2 and 30 by far more than the tolerances used.
    struct Case
    {
        float weight;
        bool direct;
        float arm;
        float first;
    } cases[] = {
        {1.0f, true, 2.0f, 30.0f},
        {0.999f, false, 0.999f * 2 + 0.001f * 1, 0.999f * 30 + 0.001f * 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weight);
        PassFixture f;
        AnimationMixerPlayable mixer;
        LeafPlayable leaf;
        Feed(mixer, 0, leaf, c.weight);
        AnimationPassOutput& out = f.NewOutput();
        out.values->m_FloatValues[kSecondFloat] = 99;
        // The leaf does not write the second float, so this preset bit tells the two paths apart:
        // the direct path leaves it true, while the blend rebuilds the mask from what its inputs
        // wrote and turns it false.
        out.writtenMask->m_FloatValues[kSecondFloat] = true;
        AnimationPassOutputHolder holder{&out, 0};
        mixer.EvaluatePose(f.context, f.RootInput(), holder);
        EXPECT_NEAR(out.values->m_PositionValues[kArmPosition].x, c.arm, 1e-5f);
        EXPECT_NEAR(out.values->m_FloatValues[kFirstFloat], c.first, 1e-4f);
        EXPECT_EQ(out.writtenMask->m_FloatValues[kSecondFloat], c.direct);
    }
}

// Outside additive mode, a weight sum under 1 is topped up with the default value at the missing
// weight.
TEST(AnimationMixerPlayable, WeightsBlendValuesAndCompleteWithDefaults)
{
    struct Case
    {
        // Worked results for the rows: halves give 15 + 25 = 40. Weights 0.25 and 0.5 give 7.5 +
        // 25 + 2.5 = 35, and 32.5 when additive because the default's share is dropped. Weights 0
        // and 0.5 give 25 + 5 = 30, so the zero-weight input leaves no trace of its 30.
        const char* name;
        float wa, wb;
        bool additive;
        float first; // a writes 30, b writes 50, the default is 10
        float armX;  // a writes 2, b writes 6, the default is 1
    } cases[] = {
        {"halves", 0.5f, 0.5f, false, 40, 4},
        {"below one", 0.25f, 0.5f, false, 0.25f * 30 + 0.5f * 50 + 0.25f * 10, 0.25f * 2 + 0.5f * 6 + 0.25f},
        {"additive below one: no defaults", 0.25f, 0.5f, true, 0.25f * 30 + 0.5f * 50, 0.25f * 2 + 0.5f * 6},
        {"one zero weight", 0.0f, 0.5f, false, 0.5f * 50 + 0.5f * 10, 0.5f * 6 + 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PassFixture f;
        AnimationMixerPlayable mixer;
        LeafPlayable a, b;
        b.first = 50;
        b.arm = float3(6, 6, 6);
        Feed(mixer, 0, a, c.wa);
        Feed(mixer, 1, b, c.wb);
        AnimationPassOutput& out = f.NewOutput();
        AnimationPassOutputHolder holder{&out, 0};
        AnimationPassInput input = f.RootInput();
        // The additive switch travels in the pass input, not in the mixer, so the same tree can be
        // blended either way.
        input.additive = c.additive;
        mixer.EvaluatePose(f.context, input, holder);
        EXPECT_NEAR(out.values->m_FloatValues[kFirstFloat], c.first, 1e-4f);
        // The arm vectors have three equal components, in the leaves and in the default, so y must
        // match the value worked out for x.
        EXPECT_NEAR(out.values->m_PositionValues[kArmPosition].y, c.armX, 1e-5f);
        EXPECT_TRUE(out.writtenMask->m_FloatValues[kFirstFloat]);
        // Neither leaf writes the second float. Having a default of 20 is not enough to mark it as
        // written.
        EXPECT_FALSE(out.writtenMask->m_FloatValues[kSecondFloat]);
    }
}

// A quaternion and its negation describe the same rotation. A plain weighted sum of q and -r would
// partly cancel, so the blend has to bring its inputs to matching signs before adding them.
TEST(AnimationMixerPlayable, OppositeRotationSignsBlendAlike)
{
    const float4 q = kinevra::math::Normalize(kinevra_test::AxisAngle(0, 1, 0, 0.8f));
    const float4 r = kinevra::math::Normalize(kinevra_test::AxisAngle(0, 1, 0, 0.2f));
    float4 results[2];
    for (int flip = 0; flip < 2; ++flip)
    {
        PassFixture f;
        AnimationMixerPlayable mixer;
        LeafPlayable a, b;
        a.rotation = q;
        // The second round feeds the same rotation with all four components negated.
        b.rotation = flip ? kinevra::math::Scale(r, -1.0f) : r;
        Feed(mixer, 0, a, 0.5f);
        Feed(mixer, 1, b, 0.5f);
        AnimationPassOutput& out = f.NewOutput();
        AnimationPassOutputHolder holder{&out, 0};
        mixer.EvaluatePose(f.context, f.RootInput(), holder);
        results[flip] = out.values->m_QuaternionValues[kRootRotation];
    }
    kinevra_test::ExpectSameRotation(results[0], results[1]);
    // Comparing the two rounds alone would also accept two equally wrong results. At equal weights
    // 0.8 and 0.2 about the same axis must meet halfway, at 0.5.
    kinevra_test::ExpectSameRotation(results[0], kinevra_test::AxisAngle(0, 1, 0, 0.5f));
}

TEST(AnimationMixerPlayable, RootMotionAccumulatesByWeight)
{
    PassFixture f;
    AnimationMixerPlayable mixer;
    LeafPlayable a, b;
    a.velocity = float4(2, 0, 0, 0);
    b.velocity = float4(0, 4, 0, 0);
    b.root = float3(0, 8, 0);
    // The weights add up to 0.5, not 1, which separates plain weighted sums from results divided
    // by the total weight.
    Feed(mixer, 0, a, 0.25f);
    Feed(mixer, 1, b, 0.25f);
    AnimationPassOutput& out = f.NewOutput();
    AnimationPassOutputHolder holder{&out, 0};
    mixer.EvaluateRootMotion(f.context, f.RootInput(), holder);
    EXPECT_TRUE(out.motionWritten);
    // Velocities stay weighted sums; the gravity weight is divided by the sum.
    ExpectNear(out.motion->velocity, float4(0.5f, 1, 0, 0));
    // Each leaf writes a gravity weight of 1, so the sum is 0.25 + 0.25 = 0.5, and dividing by the
    // total of 0.5 gives 1. The velocities are not divided: 0.25 * 2 = 0.5 and 0.25 * 4 = 1.
    EXPECT_NEAR(out.motion->gravityWeight, 1.0f, 1e-6f);
    ExpectNear(out.motion->motionX1.q, float4(0, 0, 0, 1));
    // Root values are completed with the default; the arm belongs to the pose pass.
    ExpectNear(out.values->m_PositionValues[kRootPosition], float3(1, 2, 0), false);
    EXPECT_FALSE(out.writtenMask->m_PositionValues[kArmPosition]);
    // Floats are blended in the root-motion pass too. Both leaves write 30 here, so the result is
    // 15 + 5 = 20.
    EXPECT_NEAR(out.values->m_FloatValues[kFirstFloat], 0.5f * 30 + 0.5f * 10, 1e-4f);
}

TEST(AnimationMixerPlayable, HumanPosesAccumulateAndFootRequestsCombine)
{
    PassFixture f;
    // Must be set before the output is created, because the output is built from the context as it
    // stands at that moment.
    f.context.isHuman = true;
    AnimationMixerPlayable mixer;
    LeafPlayable a, b;
    a.muscle = 0.2f;
    b.muscle = 0.6f;
    // One input asking for foot IK is enough. The request is not scaled by weight: a leaves it at
    // 0, b sets 1, and the holder ends at 1.
    b.footIK = 1;
    Feed(mixer, 0, a, 0.5f);
    Feed(mixer, 1, b, 0.5f);
    AnimationPassOutput& out = f.NewOutput();
    AnimationPassOutputHolder holder{&out, 0};
    mixer.EvaluatePose(f.context, f.RootInput(), holder);
    EXPECT_TRUE(out.humanWritten);
    EXPECT_EQ(holder.footIK, 1);
    // 0.5 * 0.2 + 0.5 * 0.6 = 0.4. The base pose is blended with the same weights as the human
    // pose.
    EXPECT_NEAR(out.humanPose->m_DoFArray[0], 0.4f, 1e-6f);
    EXPECT_NEAR(out.humanPoseBase->m_DoFArray[0], 0.4f, 1e-6f);
}

// Input 0 current, 1 next, 2 pose, each fed by its own playable.
struct StateMixerFixture
{
    AnimationStateMachineMixerPlayable mixer;
    AnimationMixerPlayable current, next;
    AnimationPosePlayable pose;
    AnimationClipPlayable clipA, clipB;
    LeafPlayable poseLeaf;

    StateMixerFixture()
    {
        // The two clip weights differ from each other and from zero, so a test can tell which of
        // them survived the end of a transition.
        Feed(current, 0, clipA, 0.7f);
        Feed(current, 1, clipB, 0.3f);
        Feed(mixer, 0, current, 1.0f);
        Feed(mixer, 1, next, 0.4f);
        Feed(mixer, 2, pose, 0.0f);
        // Comes last so that a flag seen later was raised by the call under test and not by this
        // wiring.
        ClearFlags();
    }
    void ClearFlags()
    {
        // The casts give the braced list a single element type, which the range-for needs in order
        // to deduce it.
        for (AnimationPlayable* p :
             {static_cast<AnimationPlayable*>(&mixer), static_cast<AnimationPlayable*>(&current),
              static_cast<AnimationPlayable*>(&next), static_cast<AnimationPlayable*>(&pose)})
            p->topologyChanged = false;
    }
    bool AnyTopologyFlag() const
    {
        return mixer.topologyChanged || current.topologyChanged || next.topologyChanged ||
               pose.topologyChanged;
    }
};

// GetStateMixer(true) returns the current state's mixer and GetStateMixer(false) the next one's.
// Ending the transition exchanges those two and leaves the pose input where it is.
TEST(AnimationStateMachineMixer, EndTransitionSwapsTheStatesWithoutFlaggingTheTopology)
{
    StateMixerFixture f;
    EXPECT_EQ(f.mixer.GetStateMixer(true), &f.current);
    EXPECT_EQ(f.mixer.GetStateMixer(false), &f.next);
    EXPECT_EQ(f.mixer.GetInterruptionPose(), &f.pose);
    f.mixer.EndTransition();
    EXPECT_EQ(f.mixer.GetStateMixer(true), &f.next);
    EXPECT_EQ(f.mixer.GetStateMixer(false), &f.current);
    EXPECT_EQ(f.mixer.GetInterruptionPose(), &f.pose);
    // A flagged topology would announce a changed tree, but the same playables are still connected
    // and have just traded places.
    EXPECT_FALSE(f.AnyTopologyFlag());
    // Input 1 came in with 0.4. The finished state that now sits there must not keep contributing.
    EXPECT_EQ(f.mixer.GetInputWeight(1), 0.0f);
    EXPECT_EQ(f.mixer.GetInputWeight(2), 0.0f);
    // The old current state gives up all but its last input.
    EXPECT_EQ(f.current.GetInputWeight(0), 0.0f);
    // The last input keeps its weight untouched at 0.3; it is not raised to 1 after its sibling
    // was zeroed.
    EXPECT_EQ(f.current.GetInputWeight(1), 0.3f);
    // Both ends of each link have to agree after the swap, so the states' outputs are checked as
    // well as the mixer's inputs.
    EXPECT_EQ(f.next.GetOutput(0).source, &f.mixer);
    EXPECT_EQ(f.current.GetOutput(0).source, &f.mixer);
}

TEST(AnimationStateMachineMixer, InterruptionRewiresOnceAndEndsBackInTheNormalLayout)
{
    StateMixerFixture f;
    // With no interruption running and none requested, the call leaves the normal layout alone,
    // whatever the second argument says.
    f.mixer.UpdateInterruption(false, true);
    EXPECT_EQ(f.mixer.GetPoseIndex(), 2);
    EXPECT_EQ(f.mixer.GetStateMixer(true), &f.current);

    // Entering the interruption moves the pose to input 0 and the current state to input 2, while
    // next stays at 1. The second argument becomes the pose's reportFootIK, and it is taken at
    // this moment only.
    f.mixer.UpdateInterruption(true, true);
    // Already interrupted, so this must neither swap the inputs back nor overwrite reportFootIK
    // with false.
    f.mixer.UpdateInterruption(true, false);
    EXPECT_EQ(f.mixer.GetPoseIndex(), 0);
    EXPECT_TRUE(f.pose.reportFootIK); // the second call changed nothing
    EXPECT_EQ(f.mixer.GetInput(0).source, &f.pose);
    EXPECT_EQ(f.mixer.GetInput(1).source, &f.next);
    EXPECT_EQ(f.mixer.GetInput(2).source, &f.current);
    // The displaced current state sits in the slot that normally holds the pose and must add
    // nothing from there.
    EXPECT_EQ(f.mixer.GetInputWeight(2), 0.0f);
    EXPECT_EQ(f.mixer.GetInterruptionPose(), &f.pose);
    EXPECT_FALSE(f.AnyTopologyFlag());

    // Leaving the interruption also finishes the transition. The order pose, next, current becomes
    // next, current, pose, so the state that was next is now the current one.
    f.mixer.UpdateInterruption(false, false);
    EXPECT_EQ(f.mixer.GetPoseIndex(), 2);
    EXPECT_EQ(f.mixer.GetInput(0).source, &f.next);
    EXPECT_EQ(f.mixer.GetInput(1).source, &f.current);
    EXPECT_EQ(f.mixer.GetInput(2).source, &f.pose);
    EXPECT_FALSE(f.pose.reportFootIK);
    EXPECT_FALSE(f.AnyTopologyFlag());
    EXPECT_EQ(f.mixer.GetInputWeight(1), 0.0f);
    EXPECT_EQ(f.mixer.GetInputWeight(2), 0.0f);
}

TEST(AnimationPosePlayable, CapturesOncePerRequestAndReplays)
{
    PassFixture f;
    f.context.isHuman = true;
    AnimationPosePlayable pose;
    // Binding creates the storage for the captured pose, so it has to come before any capture.
    pose.Bind(f.context);
    ASSERT_NE(pose.GetCapturedOutput(), nullptr);

    AnimationPassOutput& source = f.NewOutput();
    source.values->m_PositionValues[kArmPosition] = float3(3, 3, 3);
    source.writtenMask->m_PositionValues[kArmPosition] = true;
    // The source carries arm, root, motion and muscle data together. The replays below show how
    // one capture is split between the two passes.
    source.values->m_PositionValues[kRootPosition] = float3(7, 0, 0);
    source.writtenMask->m_PositionValues[kRootPosition] = true;
    source.motion->velocity = float4(9, 0, 0, 0);
    source.humanPose->m_DoFArray[4] = 0.75f;

    pose.topologyChanged = true;
    pose.CapturePoses(f.context, &source); // no request: nothing taken
    EXPECT_FALSE(pose.GetCapturedOutput()->writtenMask->m_PositionValues[kArmPosition]);
    // CapturePoses clears the topology flag even when no capture was requested.
    EXPECT_FALSE(pose.topologyChanged);
    pose.captureRequested = true;
    pose.CapturePoses(f.context, &source);
    EXPECT_FALSE(pose.captureRequested);
    // Changing the source after the capture shows that the playable holds its own copy. A kept
    // reference, or a second capture, would read 5 instead of 3.
    source.values->m_PositionValues[kArmPosition] = float3(5, 5, 5);
    pose.CapturePoses(f.context, &source); // the request was used up
    EXPECT_EQ(pose.GetCapturedOutput()->values->m_PositionValues[kArmPosition].x, 3);

    pose.reportFootIK = true;
    AnimationPassOutput& out = f.NewOutput();
    AnimationPassOutputHolder holder{&out, 0};
    pose.EvaluatePose(f.context, f.RootInput(), holder);
    EXPECT_EQ(out.values->m_PositionValues[kArmPosition].x, 3);
    // The root transform is the root-motion pass's.
    EXPECT_FALSE(out.writtenMask->m_PositionValues[kRootPosition]);
    EXPECT_EQ(out.humanPose->m_DoFArray[4], 0.75f);
    EXPECT_TRUE(out.humanWritten);
    // The replay turns reportFootIK into the holder's foot IK request.
    EXPECT_EQ(holder.footIK, 1);

    AnimationPassOutput& root = f.NewOutput();
    AnimationPassOutputHolder rootHolder{&root, 0};
    pose.EvaluateRootMotion(f.context, f.RootInput(), rootHolder);
    EXPECT_EQ(root.values->m_PositionValues[kRootPosition].x, 7);
    EXPECT_TRUE(root.writtenMask->m_PositionValues[kRootPosition]);
    EXPECT_EQ(root.motion->velocity.x, 9);
    // The test never sets motionWritten on the source, so the replay itself marks the motion as
    // written.
    EXPECT_TRUE(root.motionWritten);
    // Unbinding drops the captured pose, so a later replay would need a new bind and a new
    // capture.
    pose.Unbind();
    EXPECT_EQ(pose.GetCapturedOutput(), nullptr);
}

TEST(AnimationOffsetPlayable, RotationReadAndRootOffset)
{
    // GetRotation returns a unit quaternion whatever was stored. Zero or nearly zero length reads
    // as identity, since dividing by it would be meaningless. (0, 3, 0, 4) has length 5 and reads
    // as (0, 0.6, 0, 0.8).
    struct RotationCase
    {
        Quaternionf stored;
        Quaternionf read;
    } rotations[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{1e-16f, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
    };
    for (const RotationCase& c : rotations)
    {
        AnimationOffsetPlayable offset;
        offset.SetRotation(c.stored);
        const Quaternionf read = offset.GetRotation();
        EXPECT_FLOAT_EQ(read.y, c.read.y);
        EXPECT_FLOAT_EQ(read.w, c.read.w);
    }

    PassFixture f;
    AnimationOffsetPlayable offset;
    LeafPlayable leaf;
    leaf.root = float3(1, 0, 0);
    Feed(offset, 0, leaf);
    offset.SetPosition(Vector3f(0, 0, 5));
    const float half = std::sqrt(0.5f);
    offset.SetRotation(Quaternionf(0, half, 0, half)); // a quarter turn about y
    AnimationPassOutput& out = f.NewOutput();
    AnimationPassOutputHolder holder{&out, 0};
    offset.EvaluateRootMotion(f.context, f.RootInput(), holder);
    // The offset rotates first and then translates. The quarter turn takes (1, 0, 0) to (0, 0,
    // -1), and adding (0, 0, 5) gives (0, 0, 4). The other order would give (5, 0, -1).
    ExpectNear(out.motion->motionX1.t, float3(0, 0, 4), false);
    // The leaf's own rotation is identity, so the combined rotation equals the offset's.
    ExpectNear(out.motion->motionX1.q, float4(0, half, 0, half));
    // The pose pass is the base one: its input writes, the offset adds nothing.
    AnimationPassOutput& pose = f.NewOutput();
    AnimationPassOutputHolder poseHolder{&pose, 0};
    offset.EvaluatePose(f.context, f.RootInput(), poseHolder);
    EXPECT_EQ(pose.values->m_PositionValues[kRootPosition].x, 1);
}
} // namespace
