/*
 * Runs the animation layer mixer over one or two leaf inputs and checks the blended values,
 * written masks, root motion and human pose that come out. The tests share a fixture whose leaves
 * hold different constants, so each expected number shows which layer supplied it and at what
 * weight. Inputs are fed first, then masks and additive flags are set on the layers, and an
 * evaluation binds the mixer before running the pose or root-motion pass. The last two tests look
 * at the layer records and the rebind flags instead of blended output.
 */
#include "Runtime/Animation/Avatar/AvatarMaskData.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"
#include "Runtime/Animation/Tests/AnimationPassTestSupport.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"

#include <gtest/gtest.h>

namespace
{
using namespace AnimationPassTesting;

// Its root-motion bone is skeleton node 1, of path hash 1001; it has a left hand only.
constexpr uint32_t kRootMotionBoneHash = 1001;

struct LayerFixture : PassFixture
{
    // Both leaves live beside the mixer in the fixture, so they stay alive for every evaluation
    // the mixer makes through them.
    AnimationLayerMixerPlayable layers;
    LeafPlayable base{"base"}, over{"over"};

    LayerFixture()
    {
        // The upper leaf differs from the base in every value the tests compare: arm 6 against 2,
        // first float 50 against 30, root z 8 against 0, velocity along y instead of x. A result
        // can therefore be traced back to its layer.
        over.arm = float3(6, 6, 6);
        over.first = 50;
        over.root = float3(0, 0, 8);
        over.velocity = float4(0, 3, 0, 0);
    }
    void Stack(float baseWeight, float overWeight)
    {
        Feed(layers, 0, base, baseWeight);
        Feed(layers, 1, over, overWeight);
    }
    AnimationPassOutput& Evaluate(bool rootPass)
    {
        // Binding on each call lets a test change the context, masks or flags right up to the
        // evaluation and still have them taken into account.
        layers.Bind(context);
        AnimationPassOutput& out = NewOutput();
        AnimationPassOutputHolder holder{&out, 0};
        if (rootPass)
            layers.EvaluateRootMotion(context, RootInput(), holder);
        else
            layers.EvaluatePose(context, RootInput(), holder);
        // The holder is local to this call, so its foot IK flag, which starts at 0, is saved here
        // for tests that check it afterwards.
        lastFootIK = holder.footIK;
        return out;
    }
    // Call this after the layer has its input, because a layer without one stores no settings. The
    // full body mask is the default, so a test that passes only elements restricts transforms and
    // leaves the human pose alone.
    void MaskLayer(uint32_t layer, std::initializer_list<SkeletonMaskElement> elements,
                   HumanPoseMask body = FullHumanPoseMask())
    {
        SkeletonMask* mask = CreateSkeletonMask(uint32_t(elements.size()), elements.begin(), allocator);
        layers.SetLayerMasks(layer, body, mask);
        // The mask is destroyed before any evaluation reads the layer, so the layer has to work
        // from its own copy.
        DestroySkeletonMask(mask, allocator);
    }
    uint8_t lastFootIK = 0;
};

TEST(AnimationLayerMixer, SingleOverridingLayerIgnoresItsWeight)
{
    LayerFixture f;
    // A weight of 0.3 that was applied would pull the arm from its default 1 only to 1.3, and the
    // float from 10 to 16. The exact 2 and 30 below show that the weight plays no part.
    Feed(f.layers, 0, f.base, 0.3f);
    AnimationPassOutput& out = f.Evaluate(false);
    EXPECT_EQ(out.values->m_PositionValues[kArmPosition].x, 2);
    EXPECT_EQ(out.values->m_FloatValues[kFirstFloat], 30);
    // Layer 0's input saw the layer's own buffers as the values so far.
    EXPECT_FALSE(f.base.lastInput.additive);
    EXPECT_NE(f.base.lastInput.currentValues, nullptr);
}

// On the direct path layer 0's own mask still limits what counts as written, and its buffers record it.
TEST(AnimationLayerMixer, SingleMaskedLayerKeepsOnlyWhatItsMaskPasses)
{
    for (bool rootPass : {true, false})
    {
        SCOPED_TRACE(rootPass ? "root motion" : "pose");
        LayerFixture f;
        Feed(f.layers, 0, f.base, 1.0f);
        f.MaskLayer(0, {{kArmPathHash, 1.0f}});
        AnimationPassOutput& out = f.Evaluate(rootPass);
        EXPECT_FALSE(out.writtenMask->m_PositionValues[kRootPosition]);
        EXPECT_TRUE(out.writtenMask->m_FloatValues[kFirstFloat]);
        // With a single layer the arm counts as written even in the root-motion pass. With two
        // layers blended, that pass leaves the arm unwritten.
        EXPECT_TRUE(out.writtenMask->m_PositionValues[kArmPosition]);
        EXPECT_TRUE(f.layers.IsRootMotionEnabled(0)); // layer 0 always moves the root
    }
}

TEST(AnimationLayerMixer, LayersOverrideOrAddByWeight)
{
    struct Case
    {
        const char* name;
        bool additiveZero, additiveOne;
        float overWeight;
        float arm, first;
    } cases[] = {
        // An additive base layer goes the general way: default plus the layer.
        {"additive base alone", true, false, 0.0f, 1 + 2, 10 + 30},
        {"override at half", false, false, 0.5f, 4, 40},
        {"override at one", false, false, 1.0f, 6, 50},
        {"override above one", false, false, 1.5f, 6, 50},
        {"additive at half", false, true, 0.5f, 2 + 3, 30 + 25},
        {"zero weight layer is skipped", false, true, 0.0f, 2, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayerFixture f;
        // Only the additive base case feeds a single input. The zero-weight case also has a weight
        // of 0, but its base overrides, so it still stacks both leaves and really tests the skip.
        if (c.additiveZero && c.overWeight == 0.0f)
            Feed(f.layers, 0, f.base, 1.0f);
        else
            f.Stack(1.0f, c.overWeight);
        f.layers.SetLayerAdditive(0, c.additiveZero);
        // In the single-input case layer 1 doesn't exist, and this call changes nothing.
        f.layers.SetLayerAdditive(1, c.additiveOne);
        AnimationPassOutput& out = f.Evaluate(false);
        // Overriding interpolates, so at 0.5 the arm is 2 + (6 - 2) * 0.5 = 4, and a weight of 1.5
        // stops at 6 instead of overshooting to 8. Adding scales the layer's own value: 2 + 6 *
        // 0.5 = 5.
        EXPECT_NEAR(out.values->m_PositionValues[kArmPosition].x, c.arm, 1e-5f);
        EXPECT_NEAR(out.values->m_FloatValues[kFirstFloat], c.first, 1e-4f);
        EXPECT_TRUE(out.writtenMask->m_PositionValues[kArmPosition]);
        // Blending marks only what the inputs wrote; a value that no layer supplies must not be
        // reported as written.
        EXPECT_FALSE(out.writtenMask->m_FloatValues[kSecondFloat]);
    }
}

TEST(AnimationLayerMixer, SkeletonMasksSelectTransformValues)
{
    struct Case
    {
        const char* name;
        // An empty list means no restriction, whereas a list whose only element has weight 0
        // blocks every transform. The first two cases keep these apart.
        std::initializer_list<SkeletonMaskElement> elements;
        bool armZeroHash; // the arm value's path hash set to 0
        bool armPasses;
        bool rootPasses;
    } cases[] = {
        {"no elements", {}, false, true, true},
        {"only element at weight 0", {{kArmPathHash, 0.0f}}, false, false, false},
        {"arm only", {{kArmPathHash, 1.0f}}, false, true, false},
        {"path hash 0 passes any positive element", {{kRootPathHash, 0.5f}}, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayerFixture f;
        if (c.armZeroHash)
            f.constant->m_ValueArray[3].m_ID = 0;
        f.Stack(1.0f, 1.0f);
        f.MaskLayer(1, c.elements);
        AnimationPassOutput& out = f.Evaluate(false);
        const ValueArrayMask& mask = *f.layers.GetLayerValueMask(1);
        EXPECT_EQ(mask.m_PositionValues[kArmPosition], c.armPasses);
        EXPECT_EQ(mask.m_PositionValues[kRootPosition], c.rootPasses);
        EXPECT_EQ(mask.m_QuaternionValues[kRootRotation], c.rootPasses);
        EXPECT_TRUE(mask.m_FloatValues[kFirstFloat]); // floats always pass
        // At weight 1 a passing value is replaced outright, giving 6 for the arm or 8 for root z,
        // while a blocked one keeps the base layer's 2 or 0.
        EXPECT_EQ(out.values->m_PositionValues[kArmPosition].x, c.armPasses ? 6 : 2);
        EXPECT_EQ(out.values->m_PositionValues[kRootPosition].z, c.rootPasses ? 8 : 0);
        EXPECT_EQ(out.values->m_FloatValues[kFirstFloat], 50);
        // Layer 0 keeps everything.
        EXPECT_TRUE(f.layers.GetLayerValueMask(0)->m_PositionValues[kArmPosition]);
    }
}

TEST(AnimationLayerMixer, RootMotionComesFromLayersThatKeepTheRootMotionBone)
{
    struct Case
    {
        const char* name;
        bool masked;
        float boneWeight;
        bool additive;
        bool enabled;
        float velocityY; // base 0, over 3, at weight 0.5
    } cases[] = {
        {"no mask", false, 0, false, true, 1.5f},
        {"mask keeps the bone", true, 1.0f, false, true, 1.5f},
        {"mask drops the bone", true, 0.0f, false, false, 0.0f},
        {"additive layers add no motion", false, 0, true, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayerFixture f;
        // The avatar supplies the root-motion bone that the mask is tested against, so it must be
        // in the context before the evaluation binds.
        f.context.avatar = kinevra_test::MakeSampleAvatarConstant(f.allocator);
        f.Stack(1.0f, 0.5f);
        if (c.masked)
            f.MaskLayer(1, {{kArmPathHash, 1.0f}, {kRootMotionBoneHash, c.boneWeight}});
        f.layers.SetLayerAdditive(1, c.additive);
        AnimationPassOutput& out = f.Evaluate(true);
        EXPECT_TRUE(f.layers.IsRootMotionEnabled(0));
        // Enabled doesn't mean contributing: the additive case is enabled, yet its velocity stays
        // that of the base.
        EXPECT_EQ(f.layers.IsRootMotionEnabled(1), c.enabled);
        EXPECT_NEAR(out.motion->velocity.y, c.velocityY, 1e-6f);
        // The base moves at 1 along x and the upper layer at 0, so a half-weight blend gives 0.5.
        // When the upper layer adds no motion, x remains 1.
        EXPECT_NEAR(out.motion->velocity.x, c.velocityY == 0 ? 1.0f : 0.5f, 1e-6f);
        EXPECT_TRUE(out.motionWritten);
        // The root-motion pass lays only the root transform and floats.
        EXPECT_FALSE(out.writtenMask->m_PositionValues[kArmPosition]);
        EXPECT_TRUE(out.writtenMask->m_FloatValues[kFirstFloat]);
    }

    // Without a root-motion bone a masked layer moves nothing.
    LayerFixture f;
    f.Stack(1.0f, 1.0f);
    // The mask names the bone's hash, but this fixture keeps its default avatar, so listing the
    // hash isn't enough to enable the layer.
    f.MaskLayer(1, {{kRootMotionBoneHash, 1.0f}});
    f.Evaluate(true);
    EXPECT_FALSE(f.layers.IsRootMotionEnabled(1));
}

TEST(AnimationLayerMixer, BodyMasksKeepOnlyTheHandsTheAvatarHas)
{
    LayerFixture f;
    f.context.isHuman = true;
    f.context.avatar = kinevra_test::MakeSampleAvatarConstant(f.allocator); // left hand only
    f.base.muscle = 0.0f;
    f.over.muscle = 1.0f;
    f.over.footIK = 1;
    f.Stack(1.0f, 1.0f);
    HumanPoseMask body = FullHumanPoseMask();
    body.words[kMaskFirstMuscleBit / 32] &= ~(1u << kMaskFirstMuscleBit); // drop muscle 0
    f.layers.SetLayerMasks(1, body, nullptr);
    // Write both hands' first muscle from the over layer.
    AnimationPassOutput& out = f.Evaluate(false);
    EXPECT_TRUE(out.humanWritten);
    EXPECT_EQ(f.lastFootIK, 1);
    // Muscle 0 is cut from the upper layer's mask, so the base layer's 0 shows through, while the
    // last muscle and the left hand take the upper layer's 1.
    EXPECT_EQ(out.humanPose->m_DoFArray[0], 0.0f);
    EXPECT_EQ(out.humanPose->m_DoFArray[kHumanDoFCount - 1], 1.0f);
    EXPECT_EQ(out.humanPose->m_LeftHandPose.m_DoFArray[0], 1.0f);

    // Over an avatar without hands no layer reaches the hand muscles.
    LayerFixture g;
    g.context.isHuman = true;
    g.base.muscle = 0.25f;
    g.over.muscle = 1.0f;
    g.Stack(1.0f, 1.0f);
    AnimationPassOutput& handless = g.Evaluate(false);
    // The hand stays at 0, not even at the base layer's 0.25, while the body muscle below still
    // reaches 1.
    EXPECT_EQ(handless.humanPose->m_LeftHandPose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(handless.humanPose->m_DoFArray[0], 1.0f);
}

TEST(AnimationLayerMixer, BaseLayerBodyMaskClearsWhatItLeavesOut)
{
    LayerFixture f;
    f.context.isHuman = true;
    f.base.muscle = 0.5f;
    Feed(f.layers, 0, f.base, 1.0f);
    HumanPoseMask body = FullHumanPoseMask();
    body.words[kMaskFirstMuscleBit / 32] &= ~(1u << kMaskFirstMuscleBit);
    f.layers.SetLayerMasks(0, body, nullptr);
    AnimationPassOutput& out = f.Evaluate(false);
    // There is no layer beneath the base to fall back on, so the masked muscle ends at 0 and not
    // at the leaf's 0.5.
    EXPECT_EQ(out.humanPose->m_DoFArray[0], 0.0f);
    EXPECT_EQ(out.humanPose->m_DoFArray[kHumanDoFCount - 1], 0.5f);
    // The body mask is also handed down to the input, which can see what its layer will accept.
    EXPECT_EQ(f.base.lastInput.humanMask.words[0], body.words[0]);
}

TEST(AnimationLayerMixer, RecordsFollowTheInputs)
{
    LayerFixture f;
    EXPECT_FALSE(f.layers.IsLayerAdditive(3));
    EXPECT_EQ(f.layers.GetLayerCount(), 0u);
    f.layers.SetLayerAdditive(0, true); // no input yet: nothing to store
    EXPECT_FALSE(f.layers.IsLayerAdditive(0));
    f.Stack(1.0f, 0.5f);
    EXPECT_EQ(f.layers.GetLayerCount(), 2u);
    EXPECT_FLOAT_EQ(f.layers.GetLayerRecord(1)->weight, 0.5f);

    // A negative weight keeps the input's weight but is copied, and its layer sends no events.
    f.layers.SetInputWeight(1, -1.0f);
    EXPECT_FLOAT_EQ(f.layers.GetInputWeight(1), 0.5f);
    EXPECT_FLOAT_EQ(f.layers.GetLayerRecord(1)->weight, -1.0f);
    dynamic_array<AnimationEventRange> ranges(kMemAnimation);
    f.layers.GatherAnimationEvents(ranges, 0.5f);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].source, &f.base);
    // The base layer's weight of 1 is multiplied by the 0.5 passed to the gathering call.
    EXPECT_FLOAT_EQ(ranges[0].weight, 0.5f);
    // An index past the last input is ignored and doesn't grow the layers.
    f.layers.SetInputWeight(7, 1.0f);
    EXPECT_EQ(f.layers.GetLayerCount(), 2u);

    // Dropped records take their masks with them.
    f.MaskLayer(1, {{kArmPathHash, 1.0f}});
    f.layers.SetInputCount(1);
    f.layers.SetLayerAdditive(0, false);
    EXPECT_EQ(f.layers.GetLayerCount(), 1u);
}

TEST(AnimationLayerMixer, NewMasksMarkTheBindingsStale)
{
    LayerFixture f;
    AnimationMixerPlayable top;
    f.Stack(1.0f, 1.0f);
    // The mixer needs a parent here because the root flag is raised on the top of the graph, not
    // on the mixer whose mask changed.
    Feed(top, 0, f.layers);
    f.layers.Bind(f.context);
    f.MaskLayer(1, {{kArmPathHash, 1.0f}});
    EXPECT_TRUE(f.layers.needsRebind);
    EXPECT_TRUE(top.rootNeedsRebind);
    EXPECT_FALSE(f.layers.rootNeedsRebind);

    // Avatar mask data becomes the same two masks.
    AvatarMaskData data;
    data.elements.push_back(AvatarMaskElement{core::string("Arm"), 1.0f});
    // Root is the only body part switched on, so its bit is set in the resulting mask and the goal
    // bit stays clear.
    data.bodyParts[kMaskRoot] = 1;
    f.layers.SetLayerMaskFromAvatarMask(0, data);
    const AnimationLayerMixerPlayable::LayerRecord& record = *f.layers.GetLayerRecord(0);
    ASSERT_NE(record.skeletonMask, nullptr);
    EXPECT_EQ(record.skeletonMask->m_Count, 1u);
    EXPECT_TRUE(record.bodyMask.Test(kMaskRootBit));
    EXPECT_FALSE(record.bodyMask.Test(kMaskFirstGoalBit));
    f.layers.Release();
    // Releasing frees the layer's skeleton mask but keeps its record, which can still be read
    // afterwards.
    EXPECT_EQ(f.layers.GetLayerRecord(0)->skeletonMask, nullptr);
    EXPECT_FALSE(f.layers.isBound);
}
} // namespace
