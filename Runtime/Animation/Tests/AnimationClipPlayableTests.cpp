/*
 * Drives a clip playable by hand through bind, advance, root pass and pose pass, and checks the
 * values, masks, root motion and event ranges it produces. The fixture joins a small walking clip
 * to a hand-made binding entry and fills the current values with marker numbers, so a result shows
 * whether it came from the clip, the defaults or the current values. Tests that need a longer
 * history advance the playable several times before they evaluate. Expected numbers follow from
 * the clip: 2 seconds long, looping, and moving 1 along z per second.
 */
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMotionOps.h"
#include "Runtime/Animation/Tests/AnimationPassTestSupport.h"
#include "Runtime/Animation/Tests/ClipMotionTestSupport.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace AnimationPassTesting;
using kinevra_test::ExpectNear;

// The caller owns the clip and frees it with Object::DestroyAndFree; the fixture does that for the
// one it makes.
AnimationClip* NewPlayedClip(const char* name)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip->SetName(name);
    return clip;
}

// A looping clip of 2 s: the root group on dense curves 0..6 walks 1 along z per second, then constants for
// the arm position (curves 7..9) and the first float (curve 10).
ClipMuscleConstant* AttachWalkingMuscleClip(AnimationClip& clip, float stopTime = 2)
{
    memory::Allocator& allocator = clip.GetAllocator();
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    std::vector<float> frames;
    // Three frames of seven values each: translation x, y, z, then rotation x, y, z, w. At one
    // frame per second the z value equals the time, so sampling at 0.5 s gives 0.5.
    for (int frame = 0; frame < 3; ++frame)
        for (float v : {0.0f, 0.0f, float(frame), 0.0f, 0.0f, 0.0f, 1.0f})
            frames.push_back(v);
    constant->m_Clip.Set(clip_test::MakeClip(allocator, 0, {}, 7, 3, 1, 0, frames, {4, 5, 6, 0.25f}));
    // Points the root group at the seven dense curves, which is what makes the clip report motion
    // curves after a bind.
    for (int32_t i = 0; i < 7; ++i)
        constant->m_IndexArray[kRootGroupBase + i] = i;
    // One start and stop pair per curve: seven for the root group and four for the constants, 11
    // in all. The z of the root goes from 0 to stopTime, and a constant has the same value at both
    // ends.
    std::vector<ValueDelta> deltas = clip_motion_test::GroupDeltas(
        float3(0, 0, 0), float4(0, 0, 0, 1), float3(0, 0, stopTime), float4(0, 0, 0, 1));
    for (float v : {4.0f, 5.0f, 6.0f, 0.25f})
        deltas.push_back({v, v});
    clip_test::FillArray(constant->m_ValueArrayDelta, constant->m_ValueArrayCount, deltas, allocator);
    constant->m_StopTime = stopTime;
    constant->m_LoopTime = true;
    constant->m_KeepOriginalPositionY = false;
    // The size has to be non-zero, since a size of 0 means that the clip has no muscle clip.
    clip.SetMuscleClip(constant, 4096);
    return constant;
}

AnimationEvent ClipEventAt(float time)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = "OnStep";
    return event;
}

// The pass fixture's layout with a clip entry binding the root position and rotation to the root group,
// the arm position and the first float.
struct ClipPlayableFixture : PassFixture
{
    AnimationClip* clip = NewPlayedClip("Walk");
    ClipMuscleConstant* muscle = nullptr;
    // Each number is the first curve of a value: the root position takes curves 0 to 2, the root
    // rotation 3 to 6, the arm position 7 to 9 and the first float curve 10. The second float has
    // no curve.
    int16_t positions[2] = {0, 7};
    int16_t quaternions[1] = {3};
    int16_t none[2] = {-1, -1};
    int16_t floats[2] = {10, -1};
    AnimationClipBindingEntry entry;
    // Both arrays are built from the base fixture's layout and allocator, which are ready because
    // a base class is constructed before its members.
    ValueArray* current = CreateValueArray(*constant, allocator);
    ValueArrayMask* allowed = CreateValueArrayMask(*constant, allocator);
    AnimationRootMotionRequest request;
    AnimationClipPlayable playable;

    explicit ClipPlayableFixture(bool withCurves = true)
    {
        if (withCurves)
            muscle = AttachWalkingMuscleClip(*clip);
        clip->m_Events.push_back(ClipEventAt(0));
        entry.clip = clip;
        // Seven root curves, three for the arm and one float.
        entry.boundValueCount = 11;
        entry.bindings.positions = positions;
        entry.bindings.quaternions = quaternions;
        entry.bindings.eulers = none;
        entry.bindings.eulerOrders = none;
        entry.bindings.scales = none;
        entry.bindings.floats = floats;
        entry.bindings.ints = none;
        context.clipEntries = &entry;
        context.clipEntryCount = 1;
        SetValueArrayMask(*allowed, true);
        // Marker values that differ from both the defaults and the clip's own. The second float
        // reads 99 if the current value was kept and 20 if the default was taken.
        current->m_PositionValues[kRootPosition] = float3(8, 8, 8);
        current->m_PositionValues[kArmPosition] = float3(9, 9, 9);
        current->m_ScaleValues[kRootScale] = float3(3, 3, 3);
        current->m_FloatValues[kSecondFloat] = 99;
        playable.SetClip(clip);
    }
    ~ClipPlayableFixture()
    {
        // Unbound while the clip and the arrays still exist. The playable itself is a member, so
        // its destructor runs only after this body has freed them.
        playable.Unbind();
        DestroyValueArray(current, allocator);
        DestroyValueArrayMask(allowed, allocator);
        Object::DestroyAndFree(clip);
    }
    // The input holds pointers into the fixture, so it's good only while the fixture lives, and a
    // change made to the request after this call is still seen by the pass.
    AnimationPassInput Input()
    {
        AnimationPassInput input = RootInput();
        input.valueMask = allowed;
        input.currentValues = current;
        input.rootMotionRequest = &request;
        return input;
    }
    AnimationPassOutput& RootPass(const AnimationPassInput& input)
    {
        // A new output for every pass, so an earlier result can still be compared after a later
        // pass has run.
        AnimationPassOutput& out = NewOutput();
        AnimationPassOutputHolder holder{&out, 0};
        playable.EvaluateRootMotion(context, input, holder);
        return out;
    }
    AnimationPassOutput& PosePass(const AnimationPassInput& input)
    {
        AnimationPassOutput& out = NewOutput();
        // The holder is local and its foot IK answer is lost on return. A test that wants the
        // answer makes its own holder.
        AnimationPassOutputHolder holder{&out, 0};
        playable.EvaluatePose(context, input, holder);
        return out;
    }
    std::vector<AnimationEventRange> Events(float weight)
    {
        dynamic_array<AnimationEventRange> ranges(kMemAnimation);
        playable.GatherAnimationEvents(ranges, weight);
        return std::vector<AnimationEventRange>(ranges.begin(), ranges.end());
    }
};

TEST(AnimationClipPlayable, StartsAsTheLeafOfAGraphAndRebindsOnlyForAnotherClip)
{
    ClipPlayableFixture f;
    EXPECT_EQ(f.playable.GetTag(), kAnimationClipPlayableTag);
    EXPECT_EQ(f.playable.GetAsset(), f.clip);
    EXPECT_EQ(f.playable.eventFlags, 128u);
    EXPECT_TRUE(f.playable.writeDefaults);
    EXPECT_TRUE(f.playable.GetApplyFootIK());
    EXPECT_FALSE(f.playable.GetRemoveStartOffset());

    AnimationPlayable root;
    // Makes the playable an input of root, so that a need to rebind has somewhere to travel to.
    Feed(root, 0, f.playable);
    f.playable.Bind(f.context);
    // Cleared by hand, so that a true value further down can only come from a SetClip call.
    root.rootNeedsRebind = false;
    f.playable.SetClip(f.clip);
    EXPECT_FALSE(f.playable.needsRebind);
    EXPECT_FALSE(root.rootNeedsRebind);
    AnimationClip* other = NewPlayedClip("Run");
    f.playable.SetClip(other);
    EXPECT_TRUE(f.playable.needsRebind);
    EXPECT_TRUE(root.rootNeedsRebind);
    // The first clip goes back in before the other is destroyed, so the playable isn't left
    // holding a freed clip.
    f.playable.SetClip(f.clip);
    Object::DestroyAndFree(other);

    dynamic_array<AnimationClip*> clips(kMemAnimation);
    f.playable.CollectClips(clips);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], f.clip);
    // The two are taken apart while both still exist; root was declared later and is destroyed
    // first.
    Playable::DetachInput(root, 0);
}

TEST(AnimationClipPlayable, BindTakesTheClipsEntryAndUnbindLetsItGo)
{
    ClipPlayableFixture f;
    f.playable.Bind(f.context);
    EXPECT_TRUE(f.playable.isBound);
    EXPECT_EQ(f.playable.GetClipConstant(), f.clip->GetMuscleClip());
    EXPECT_TRUE(f.playable.HasMotionCurves());
    EXPECT_FALSE(f.playable.HasHumanCurves());
    f.playable.Unbind();
    EXPECT_EQ(f.playable.GetClipConstant(), nullptr);
    EXPECT_TRUE(f.playable.HasMotionCurves()) << "never cleared by an unbind";

    // A clip the context has no entry for binds without its curves.
    f.context.clipEntryCount = 0;
    // A missing entry isn't a failed bind: the playable counts as bound and needs no rebind, but
    // it has no clip constant to sample.
    f.playable.Bind(f.context);
    EXPECT_TRUE(f.playable.isBound);
    EXPECT_FALSE(f.playable.needsRebind);
    EXPECT_EQ(f.playable.GetClipConstant(), nullptr);
}

TEST(AnimationClipPlayable, WriteDefaultsDecidesWhatUnboundValuesTake)
{
    for (bool writeDefaults : {true, false})
    {
        ClipPlayableFixture f;
        f.playable.writeDefaults = writeDefaults;
        f.playable.Bind(f.context);
        f.playable.AdvanceTime(0.5);
        // At 0.5 s the root stands at z = 0.5. The first float comes from its constant curve, so
        // it is 0.25 and marked as written whatever writeDefaults says.
        const AnimationPassOutput& root = f.RootPass(f.Input());
        EXPECT_FLOAT_EQ(root.values->m_FloatValues[kFirstFloat], 0.25f);
        EXPECT_TRUE(root.writtenMask->m_FloatValues[kFirstFloat]);
        EXPECT_FLOAT_EQ(root.values->m_FloatValues[kSecondFloat], writeDefaults ? 20.0f : 99.0f);
        // A default is stored but not marked as written, while a kept current value is marked. The
        // mask therefore reads the opposite of writeDefaults for a value without a curve.
        EXPECT_EQ(root.writtenMask->m_FloatValues[kSecondFloat], !writeDefaults);
        ExpectNear(root.values->m_PositionValues[kRootPosition], float3(0, 0, 0.5f), false);
        ExpectNear(root.values->m_ScaleValues[kRootScale], writeDefaults ? float3(1, 1, 1) : float3(3, 3, 3),
                   false);
        EXPECT_EQ(root.writtenMask->m_ScaleValues[kRootScale], !writeDefaults);

        // The pose pass needs the root pass before it, since the motion compared at the end of the
        // loop was saved there.
        const AnimationPassOutput& pose = f.PosePass(f.Input());
        ExpectNear(pose.values->m_PositionValues[kArmPosition], float3(4, 5, 6), false);
        EXPECT_TRUE(pose.writtenMask->m_PositionValues[kArmPosition]);
        ExpectNear(pose.values->m_ScaleValues[kRootScale], writeDefaults ? float3(1, 1, 1) : float3(3, 3, 3),
                   false);
        EXPECT_EQ(pose.writtenMask->m_ScaleValues[kRootScale], !writeDefaults);
        // The saved root motion comes back into the pose pass's record.
        ExpectNear(pose.motion->motionX1.t, root.motion->motionX1.t, false);
    }
}

TEST(AnimationClipPlayable, WithoutItsCurvesAPlayableWritesDefaultsOrKeepsTheCurrentValues)
{
    for (bool writeDefaults : {true, false})
    {
        // Without the muscle clip no curve can be sampled, although the entry still binds curve
        // numbers.
        ClipPlayableFixture f(false);
        f.playable.writeDefaults = writeDefaults;
        f.playable.Bind(f.context);
        const AnimationPassOutput& root = f.RootPass(f.Input());
        EXPECT_EQ(root.writtenMask->m_PositionValues[kRootPosition], !writeDefaults);
        EXPECT_EQ(root.writtenMask->m_FloatValues[kSecondFloat], !writeDefaults);
        if (!writeDefaults)
        {
            ExpectNear(root.values->m_PositionValues[kRootPosition], float3(8, 8, 8), false);
            EXPECT_FLOAT_EQ(root.values->m_FloatValues[kSecondFloat], 99.0f);
        }
        const AnimationPassOutput& pose = f.PosePass(f.Input());
        EXPECT_EQ(pose.writtenMask->m_PositionValues[kArmPosition], !writeDefaults);
        // The root position is left to the root pass: the pose pass doesn't mark it in either
        // mode, not even when current values are kept.
        EXPECT_FALSE(pose.writtenMask->m_PositionValues[kRootPosition]);
        if (!writeDefaults)
            ExpectNear(pose.values->m_PositionValues[kArmPosition], float3(9, 9, 9), false);
    }
}

TEST(AnimationClipPlayable, RootMotionBetweenTheTwoTimes)
{
    struct Case
    {
        const char* name;
        bool linearVelocity, additive;
        float velocity;
    } cases[] = {
        {"deltas for blending", false, false, 0.5f},
        {"velocities blended linearly", true, false, 1.0f},
        {"additive carries no motion", false, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        ClipPlayableFixture f;
        f.playable.Bind(f.context);
        // Two steps are needed for a time span that starts after 0. The second covers 0.5 s to 1
        // s, during which the root moves 0.5 along z. As a delta that is 0.5, and as a velocity it
        // is 0.5 / 0.5 = 1.
        f.playable.AdvanceTime(0.5);
        f.playable.AdvanceTime(0.5);
        f.request.flags[0] = c.linearVelocity ? kRootMotionBlendLinearVelocity : 0;
        AnimationPassInput input = f.Input();
        input.additive = c.additive;
        const AnimationPassOutput& out = f.RootPass(input);
        EXPECT_TRUE(out.motionWritten) << c.name;
        EXPECT_NEAR(out.motion->velocity.z, c.velocity, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(out.motion->gravityWeight, c.additive ? 0.0f : 1.0f) << c.name;
        // The cycle time is a fraction of the clip: 1 s of 2 s is 0.5.
        EXPECT_FLOAT_EQ(f.playable.GetEvaluatedCycleTime(), 0.5f) << c.name;
    }
}

TEST(AnimationClipPlayable, AHumanoidClipWritesItsMusclePoseAndAsksForFootIK)
{
    for (bool footIK : {true, false})
    {
        ClipPlayableFixture f;
        // Both settings come before the bind, after which the playable reports human curves. Curve
        // 10 is the constant 0.25, which has to turn up as the first degree of freedom in the pose
        // and in its base.
        f.context.isHuman = true;
        // The first body muscle on the first float's constant curve.
        f.muscle->m_IndexArray[42] = 10;
        f.playable.SetApplyFootIK(footIK);
        f.playable.Bind(f.context);
        EXPECT_TRUE(f.playable.HasHumanCurves());
        f.playable.AdvanceTime(0.5);
        const AnimationPassOutput& root = f.RootPass(f.Input());
        // The output and holder are made here instead of through PosePass, because the foot IK
        // request is returned in the holder.
        AnimationPassOutput& pose = f.NewOutput();
        AnimationPassOutputHolder holder{&pose, 0};
        f.playable.EvaluatePose(f.context, f.Input(), holder);
        EXPECT_EQ(holder.footIK, footIK ? 1 : 0);
        EXPECT_TRUE(pose.humanWritten);
        EXPECT_FLOAT_EQ(pose.humanPose->m_DoFArray[0], 0.25f);
        EXPECT_FLOAT_EQ(pose.humanPoseBase->m_DoFArray[0], 0.25f);
        // The root of the pose sits where the motion evaluation put it.
        ExpectNear(pose.humanPose->m_RootX.t, root.motion->motionX0.t, false);
    }
}

TEST(AnimationClipPlayable, TargetPredictionIsRelativeToTheCurrentRoot)
{
    ClipPlayableFixture f;
    f.playable.Bind(f.context);
    f.playable.AdvanceTime(1.0);
    f.request.targetIndex = 0;
    // Normalized by the clip's length: 0.75 of 2 s is 1.5 s.
    f.request.targetNormalizedTime = 0.75f;
    const AnimationPassOutput& out = f.RootPass(f.Input());
    // The root at 1.5 s, seen from the root at 1 s.
    ExpectNear(out.motion->targetX.t, float3(0, 0, 0.5f), false);
    ExpectNear(out.motion->targetX.q, float4(0, 0, 0, 1));

    xform root;
    root.t = float3(1, 1, 1);
    // One ordinary, one nearly zero and one negative axis. Translation gives (3 - 1) / 2 = 1, then
    // 0, then (5 - 1) / -1 = -4, and scale gives 4 / 2 = 2, then 0, then -1. The nearly zero axis
    // must come out as 0 and not as a huge quotient.
    root.s = float3(2, 1e-10f, -1);
    xform target;
    target.t = float3(3, 4, 5);
    target.s = float3(4, 1, 1);
    const xform relative = ExpressInRootSpace(root, target);
    ExpectNear(relative.t, float3(1, 0, -4), false);
    ExpectNear(relative.s, float3(2, 0, -1), false);
}

TEST(AnimationClipPlayable, EventsNeedAFirstAdvanceAndWeightOrAStateChange)
{
    ClipPlayableFixture f;
    f.playable.Bind(f.context);
    // A step of 0 doesn't count as the first advance, so even full weight reports no events.
    f.playable.AdvanceTime(0);
    EXPECT_TRUE(f.Events(1).empty()) << "never advanced by a non-zero step";

    f.playable.AdvanceTime(0.5);
    EXPECT_EQ(f.playable.eventFlags, 1u);
    EXPECT_EQ(f.playable.firstFrameState, 1);
    std::vector<AnimationEventRange> ranges = f.Events(0);
    ASSERT_EQ(ranges.size(), 1u) << "entering reports even at weight 0";
    // Moved back so the event at the very start fires on the first frame.
    EXPECT_LT(ranges[0].fromTime, 0.0);
    EXPECT_GT(ranges[0].fromTime, -1e-5);
    EXPECT_FLOAT_EQ(float(ranges[0].toTime), 0.5f);
    EXPECT_EQ(ranges[0].clip, f.clip);
    EXPECT_EQ(ranges[0].clipInstanceID, f.clip->GetInstanceID());
    EXPECT_TRUE(ranges[0].fire);

    // The second real step ends the entering state: the flags return to 128, and a range is
    // reported only when the weight is above 0.
    f.playable.AdvanceTime(0.5);
    EXPECT_EQ(f.playable.eventFlags, 128u);
    EXPECT_EQ(f.playable.firstFrameState, 2);
    EXPECT_TRUE(f.Events(0).empty());
    ranges = f.Events(0.5f);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_FLOAT_EQ(float(ranges[0].fromTime), 0.5f);
    EXPECT_FLOAT_EQ(ranges[0].weight, 0.5f);

    // A clip without events reports nothing.
    f.clip->m_Events.clear();
    EXPECT_TRUE(f.Events(1).empty());
}

TEST(AnimationClipPlayable, EventRangesUnwrapACycleAndStopAtTheExitTime)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        float exitTime;
        bool absolute;
        float from, to;
        bool fire;
    } cases[] = {
        {"across the loop", 128, 1.0f, false, 1.8f, 2.2f, true},
        {"an updating state has no exit limit", 28, 1.0f, false, 1.8f, 2.2f, true},
        {"an entered state reaches back to fire at its start", 25, 1.0f, false, 1.8f - 1e-6f, 2.2f, true},
        {"exit at a whole cycle", 26, 1.0f, false, 1.8f, 2.0f, false},
        {"exit inside the cycle", 26, 0.95f, false, 1.8f, 1.9f, true},
        {"exit in seconds", 26, 0.85f, true, 0.85f, 0.85f, true},
    };
    for (const Case& c : cases)
    {
        ClipPlayableFixture f;
        f.playable.Bind(f.context);
        // The second step crosses the end of the 2 s clip, from 1.8 s to 0.2 s of the next cycle.
        // The range is reported unwrapped, as 1.8 to 2.2, so that its end isn't before its start.
        // A normalized exit time of 0.95 cuts it at 1.9, and an absolute one of 0.85 pulls both
        // ends to 0.85.
        f.playable.AdvanceTime(1.8);
        f.playable.AdvanceTime(0.4);
        ClipExitRecord exit;
        exit.normalizedExitTime = c.exitTime;
        exit.absolute = c.absolute;
        f.playable.exitRecord = &exit;
        // Set after the two steps, because AdvanceTime changes the flags itself.
        f.playable.SetEventFlags(c.flags);
        float multiplier = 2;
        // The state info is stored as raw words, so the float is copied bit for bit into word 6
        // instead of being converted to an integer.
        std::memcpy(&f.playable.stateInfo.words[6], &multiplier, sizeof(multiplier));
        // A state change reports even at weight 0.
        const std::vector<AnimationEventRange> ranges =
            f.Events(c.flags == 128 || c.flags == 28 ? 1.0f : 0.0f);
        ASSERT_EQ(ranges.size(), 1u) << c.name;
        EXPECT_NEAR(ranges[0].fromTime, c.from, 1e-7) << c.name;
        EXPECT_NEAR(ranges[0].toTime, c.to, 1e-6) << c.name;
        EXPECT_EQ(ranges[0].fire, c.fire) << c.name;
        EXPECT_FLOAT_EQ(ranges[0].speed, 2.0f) << "scaled by the state's multiplier with an exit record";
    }
}

TEST(AnimationClipPlayable, AClipOfLengthZeroEvaluatesAtTimeZero)
{
    ClipPlayableFixture f;
    // Attaching again replaces the 2 s muscle clip with one whose stop time is 0. A time divided
    // by that length wouldn't be finite, so the checks below ask for finite numbers and a range
    // that ends at 0.
    AttachWalkingMuscleClip(*f.clip, 0);
    f.playable.Bind(f.context);
    f.playable.AdvanceTime(0.5);
    const AnimationPassOutput& out = f.RootPass(f.Input());
    ExpectNear(out.values->m_PositionValues[kRootPosition], float3(0, 0, 0), false);
    EXPECT_TRUE(std::isfinite(out.motion->velocity.z));
    const std::vector<AnimationEventRange> ranges = f.Events(1);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_TRUE(std::isfinite(ranges[0].fromTime) && std::isfinite(ranges[0].toTime));
    EXPECT_FLOAT_EQ(float(ranges[0].toTime), 0.0f);
}
} // namespace
