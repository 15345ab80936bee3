/*
 * Checks the tables of human bones and muscles and the operations on whole human poses: copy,
 * mask, blend, layer, accumulate, subtract, mirror and reset. Source and destination are filled
 * from different seeds, so a value shows whether it was copied, kept or reset. Exact results are
 * compared as bytes and computed ones within a tolerance. The tests also pin down which fields an
 * operation leaves alone, since look-at, goal weights, hints and grab are not animated values.
 */
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanTables.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// A transform that depends on the seed, with unit scale. Seed 1 gives the position (1, -2, 1.5).
// The rotation is normalised because the checks treat it as a unit quaternion, and its w stays
// positive.
xform MakeTransform(float seed)
{
    xform x;
    x.t = float3(seed, -2 * seed, 0.5f + seed, 0);
    x.q = math::Normalize(float4(0.1f * seed, -0.2f, 0.3f * seed, 0.9f));
    x.s = float3(1, 1, 1, 1);
    return x;
}

// A value in every field, different per element.
HumanPose MakeVariedPose(float seed)
{
    HumanPose pose;
    pose.m_RootX = MakeTransform(seed);
    pose.m_LookAtPosition = float3(seed, 1, 2);
    pose.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, 0.4f);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X = MakeTransform(seed + float(g + 1));
        pose.m_GoalArray[g].m_WeightT = 0.5f;
        pose.m_GoalArray[g].m_WeightR = 0.25f;
        pose.m_GoalArray[g].m_HintT = float3(1, 2, 3);
        pose.m_GoalArray[g].m_HintWeightT = 0.75f;
    }
    // Neighbouring muscles differ by 0.01, so a value taken from the wrong index shows: seed 2
    // gives muscle 4 the value 2.04.
    for (int k = 0; k < kHumanDoFCount; ++k)
        pose.m_DoFArray[k] = seed + 0.01f * float(k);
    for (int k = 0; k < kHandDoFCount; ++k)
    {
        // The two hands run in opposite directions from the seed, so mixing up the sides is
        // caught: entry 3 at seed 2 is 1.97 on the left and 2.06 on the right.
        pose.m_LeftHandPose.m_DoFArray[k] = seed - 0.01f * float(k);
        pose.m_RightHandPose.m_DoFArray[k] = seed + 0.02f * float(k);
    }
    pose.m_LeftHandPose.m_Grab = 0.5f;
    for (int i = 0; i < kHumanTDoFCount; ++i)
        pose.m_TDoFArray[i] = float3(seed * float(i), 0.1f, -0.1f * float(i), 0);
    return pose;
}

// Exact comparison with no tolerance, for operations that must copy a value or leave it alone
// instead of recomputing it.
bool SameBytes(const void* a, const void* b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

// Compares the root, the goal transforms, the body and hand muscles and the translation offsets.
// Look-at, goal weights, hints and grab are left out because the copies under test do not carry
// them over.
void ExpectSameAnimatedValues(const HumanPose& a, const HumanPose& b)
{
    EXPECT_TRUE(SameBytes(&a.m_RootX, &b.m_RootX, sizeof(xform)));
    for (int g = 0; g < kHumanGoalCount; ++g)
        EXPECT_TRUE(SameBytes(&a.m_GoalArray[g].m_X, &b.m_GoalArray[g].m_X, sizeof(xform))) << g;
    EXPECT_TRUE(SameBytes(a.m_DoFArray, b.m_DoFArray, sizeof(a.m_DoFArray)));
    EXPECT_TRUE(SameBytes(a.m_LeftHandPose.m_DoFArray, b.m_LeftHandPose.m_DoFArray,
                          sizeof(a.m_LeftHandPose.m_DoFArray)));
    EXPECT_TRUE(SameBytes(a.m_RightHandPose.m_DoFArray, b.m_RightHandPose.m_DoFArray,
                          sizeof(a.m_RightHandPose.m_DoFArray)));
    EXPECT_TRUE(SameBytes(a.m_TDoFArray, b.m_TDoFArray, sizeof(a.m_TDoFArray)));
}

void ExpectTransformNear(const xform& a, const xform& b)
{
    ExpectNear(a.t, b.t, false);
    ExpectSameRotation(a.q, b.q);
    ExpectNear(a.s, b.s, false);
}

// Builds a mask from bit numbers. Bit 0 is the root, muscle k is bit 1 + k, goal g is bit 56 + g,
// the right hand is bit 61 and translation offset i is bit 62 + i. Muscle 4 is therefore bit 5,
// and offset 6 is bit 68.
HumanPoseMask MaskOf(std::initializer_list<int> bits)
{
    HumanPoseMask mask;
    for (int bit : bits)
        mask.Set(bit);
    return mask;
}
} // namespace

TEST(KinevraHumanTables, NamesAndVocabulary)
{
    EXPECT_STREQ(FingerName(0), "Thumb");
    EXPECT_STREQ(FingerName(4), "Little");
    EXPECT_STREQ(PhalanxName(0), "Proximal");
    EXPECT_STREQ(PhalanxName(2), "Distal");
    EXPECT_STREQ(FingerMuscleName(0), "1 Stretched");
    EXPECT_STREQ(FingerMuscleName(3), "3 Stretched");
    EXPECT_STREQ(HumanBoneName(0), "Hips");
    EXPECT_STREQ(HumanBoneName(11), "Head");
    EXPECT_STREQ(HumanBoneName(24), "Jaw");
    EXPECT_STREQ(MuscleName(0), "Spine Front-Back");
    EXPECT_STREQ(MuscleName(24), "Left Lower Leg Stretch");
    EXPECT_STREQ(MuscleName(42), "Left Forearm Stretch");
    EXPECT_STREQ(MuscleName(54), "Right Hand In-Out");

    // Every body muscle drives exactly one axis of one bone, and its name starts with that bone's words.
    int uses[kHumanDoFCount] = {};
    // A negative entry means the bone has no muscle on that axis, so it is skipped before it could
    // be used as an index.
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
        for (int slot = 0; slot < 3; ++slot)
            if (kHumanBoneMuscles[bone][slot] >= 0)
                ++uses[kHumanBoneMuscles[bone][slot]];
    for (int k = 0; k < kHumanDoFCount; ++k)
        EXPECT_EQ(uses[k], 1) << MuscleName(k);
    // Muscle names do not always use the bone's words: an upper arm's muscles say "Arm" and a
    // lower arm's say "Forearm". That is why the pairs are written out here.
    const struct
    {
        int bone;
        const char* prefix;
    } owners[] = {{kSpine, "Spine "},
                  {kUpperChest, "UpperChest "},
                  {kLeftLowerLeg, "Left Lower Leg "},
                  {kRightFoot, "Right Foot "},
                  {kLeftEye, "Left Eye "},
                  {kLeftUpperArm, "Left Arm "},
                  {kRightLowerArm, "Right Forearm "},
                  {kJaw, "Jaw "},
                  {kRightToes, "Right Toes "}};
    for (const auto& owner : owners)
        for (int slot = 0; slot < 3; ++slot)
        {
            const int32_t muscle = kHumanBoneMuscles[owner.bone][slot];
            if (muscle >= 0)
            {
                // Searching backwards from position 0 can match only at the start, so a result of
                // 0 means the name begins with the prefix.
                EXPECT_EQ(std::string(MuscleName(muscle)).rfind(owner.prefix, 0), 0u) << owner.prefix << slot;
            }
        }
    // The twist slot holds a twist or turn muscle wherever a bone has one.
    EXPECT_STREQ(MuscleName(kHumanBoneMuscles[kLeftLowerArm][2]), "Left Forearm Twist In-Out");
    EXPECT_STREQ(MuscleName(kHumanBoneMuscles[kHead][2]), "Head Turn Left-Right");

    EXPECT_EQ(TDoFBone(0), kSpine);
    EXPECT_EQ(TDoFBone(7), kRightShoulder);
    // Indices outside 0 to 7 give -1 instead of reading past the table.
    EXPECT_EQ(TDoFBone(8), -1);
    EXPECT_EQ(TDoFBone(-1), -1);

    uint32_t bits;
    const float4 hand = GoalOrientationOffset(kLeftHandGoal);
    // The value is compared by its bits, so a difference in the last place fails. Copying the
    // bytes reads them without breaking the aliasing rules.
    std::memcpy(&bits, &hand.x, 4);
    EXPECT_EQ(bits, 0x3F3504F7u);
    const float4 right = GoalOrientationOffset(kRightHandGoal);
    EXPECT_EQ(right.x, 0.0f);
    EXPECT_EQ(right.w, hand.x);
    ExpectNear(GoalOrientationOffset(kRightFootGoal), float4(0.5f, -0.5f, 0.5f, 0.5f));

    const HumanPoseMask full = FullHumanPoseMask();
    // The third word holds bits 64 to 69, the last six translation offsets, and six set bits make
    // 63.
    EXPECT_EQ(full.words[2], 63u);
    // Bit 56 is goal 0, the left foot, and bit 57 is goal 1, the right foot. Neither may answer
    // for the other.
    EXPECT_TRUE(MaskHasLeftFootGoal(MaskOf({56})) && !MaskHasRightFootGoal(MaskOf({56})));
    EXPECT_TRUE(MaskHasRightFootGoal(MaskOf({57})) && !MaskHasLeftFootGoal(MaskOf({57})));
}

TEST(KinevraHumanPose, MaskedCopyFullMaskAndOneBitMore)
{
    const HumanPose src = MakeVariedPose(3.0f);
    // All three destinations start from the same other seed, so a value that a copy misses stays
    // visibly old.
    HumanPose full = MakeVariedPose(-1.0f), masked = MakeVariedPose(-1.0f), copied = MakeVariedPose(-1.0f);
    HumanPoseCopy(copied, src, false);
    HumanPoseCopyMasked(full, src, FullHumanPoseMask());
    HumanPoseMask wider = FullHumanPoseMask();
    // Sets bit 70, one past the last translation offset. The mask no longer equals the full one
    // but selects the same values, so the result must not change.
    wider.words[2] = 0x7F;
    HumanPoseCopyMasked(masked, src, wider);
    ExpectSameAnimatedValues(full, copied);
    ExpectSameAnimatedValues(masked, copied);
    // What no copy touches stays the destination's.
    EXPECT_EQ(masked.m_LookAtPosition.x, -1.0f);
    EXPECT_EQ(masked.m_GoalArray[2].m_WeightT, 0.5f);

    // keepTransforms copies the values alone.
    HumanPose kept = MakeVariedPose(-1.0f);
    // The root keeps the destination's -1 while the muscles still come from the source.
    HumanPoseCopy(kept, src, true);
    EXPECT_EQ(kept.m_RootX.t.x, -1.0f);
    EXPECT_EQ(kept.m_DoFArray[10], src.m_DoFArray[10]);
}

TEST(KinevraHumanPose, MaskBitsSelectTheirValues)
{
    const HumanPose src = MakeVariedPose(2.0f);
    // Root clear; muscle 4, the right hand, goal 1 and translation offset 6 set.
    const HumanPoseMask mask = MaskOf({1 + 4, 61, 57, 68});

    HumanPose copy = MakeVariedPose(-1.0f);
    HumanPoseCopyMasked(copy, src, mask);
    // A masked copy does not keep the destination's old value where a bit is clear: transforms
    // become the identity and numbers become 0.
    ExpectTransformNear(copy.m_RootX, xform());
    ExpectTransformNear(copy.m_GoalArray[0].m_X, xform());
    EXPECT_TRUE(SameBytes(&copy.m_GoalArray[1].m_X, &src.m_GoalArray[1].m_X, sizeof(xform)));
    EXPECT_EQ(copy.m_DoFArray[4], src.m_DoFArray[4]);
    EXPECT_EQ(copy.m_DoFArray[5], 0.0f);
    EXPECT_EQ(copy.m_LeftHandPose.m_DoFArray[3], 0.0f);
    EXPECT_EQ(copy.m_RightHandPose.m_DoFArray[3], src.m_RightHandPose.m_DoFArray[3]);
    EXPECT_EQ(copy.m_TDoFArray[6].x, src.m_TDoFArray[6].x);
    EXPECT_EQ(copy.m_TDoFArray[7].x, 0.0f);

    // Starts from the same values as the source, so clearing what the mask leaves out must give
    // the same animated values as the masked copy above.
    HumanPose cleared = MakeVariedPose(2.0f);
    HumanPoseClearMasked(cleared, mask);
    ExpectSameAnimatedValues(cleared, copy);

    // Layers leave unselected values, the root among them, as they were.
    for (float w : {0.5f, 1.0f})
    {
        HumanPose blended = MakeVariedPose(-1.0f), layered = MakeVariedPose(-1.0f);
        // One saved pose serves both checks because the blended and the layered pose start out
        // identical.
        const HumanPose before = blended;
        HumanPoseBlend(blended, src, mask, w);
        HumanPoseAddLayer(layered, src, mask, w);
        for (const HumanPose* pose : {&blended, &layered})
        {
            EXPECT_TRUE(SameBytes(&pose->m_RootX, &before.m_RootX, sizeof(xform)));
            EXPECT_TRUE(SameBytes(&pose->m_GoalArray[0].m_X, &before.m_GoalArray[0].m_X, sizeof(xform)));
            EXPECT_EQ(pose->m_DoFArray[5], before.m_DoFArray[5]);
            // Shows that the layer was applied at all; without it, a function that did nothing
            // would pass the checks above.
            EXPECT_NE(pose->m_DoFArray[4], before.m_DoFArray[4]);
        }
    }
}

// Unlike the masked clear, masking a pose leaves the hands and translation offsets alone.
TEST(KinevraHumanPose, MaskingResetsOnlyRootGoalsAndBodyMuscles)
{
    const HumanPose before = MakeVariedPose(2.0f);
    HumanPose masked = before;
    MaskHumanPose(masked, MaskOf({1 + 4, 57}));
    ExpectTransformNear(masked.m_RootX, xform());
    ExpectTransformNear(masked.m_GoalArray[0].m_X, xform());
    EXPECT_TRUE(SameBytes(&masked.m_GoalArray[1].m_X, &before.m_GoalArray[1].m_X, sizeof(xform)));
    // Resetting a goal touches its transform and not its weight.
    EXPECT_EQ(masked.m_GoalArray[0].m_WeightT, before.m_GoalArray[0].m_WeightT);
    EXPECT_EQ(masked.m_DoFArray[4], before.m_DoFArray[4]);
    EXPECT_EQ(masked.m_DoFArray[5], 0.0f);
    EXPECT_EQ(masked.m_LeftHandPose.m_DoFArray[3], before.m_LeftHandPose.m_DoFArray[3]);
    EXPECT_EQ(masked.m_TDoFArray[7].x, before.m_TDoFArray[7].x);

    HumanPose full = before;
    MaskHumanPose(full, FullHumanPoseMask());
    // Compares the entire struct, look-at and weights included: with everything selected, nothing
    // may be written.
    EXPECT_TRUE(SameBytes(&full, &before, sizeof(HumanPose)));
}

TEST(KinevraHumanPose, BlendWeights)
{
    const HumanPose src = MakeVariedPose(2.0f);
    const HumanPoseMask full = FullHumanPoseMask();
    // Zero and negative weights must write nothing. Both functions run on the same pose, so a
    // change by either one is caught.
    for (float w : {0.0f, -0.5f})
    {
        HumanPose dst = MakeVariedPose(-1.0f);
        const HumanPose before = dst;
        HumanPoseBlend(dst, src, full, w);
        HumanPoseAddLayer(dst, src, full, w);
        EXPECT_TRUE(SameBytes(&dst, &before, sizeof(HumanPose))) << w;
    }
    // From weight 1 upward the result is the source itself, byte for byte, so 1.5 does not
    // overshoot.
    for (float w : {1.0f, 1.5f})
    {
        HumanPose dst = MakeVariedPose(-1.0f);
        HumanPoseBlend(dst, src, full, w);
        ExpectSameAnimatedValues(dst, src);
    }
    HumanPose half = MakeVariedPose(0.0f);
    const HumanPose start = half;
    HumanPoseBlend(half, src, full, 0.5f);
    // Halfway is the plain mean: muscle 7 goes from 0.07 toward 2.07 and lands on 1.07.
    EXPECT_NEAR(half.m_DoFArray[7], 0.5f * (start.m_DoFArray[7] + src.m_DoFArray[7]), 1e-6f);
    EXPECT_NEAR(half.m_RootX.t.z, 0.5f * (start.m_RootX.t.z + src.m_RootX.t.z), 1e-6f);
    EXPECT_NEAR(math::Dot(half.m_RootX.q, half.m_RootX.q), 1.0f, 1e-6f);
    // The blended rotation lies between the two, the short way.
    const float toStart = std::fabs(math::Dot(half.m_RootX.q, start.m_RootX.q));
    const float toSrc = std::fabs(math::Dot(half.m_RootX.q, src.m_RootX.q));
    // At half weight the result is equally close to both ends. The absolute values are needed
    // because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(toStart, toSrc, 1e-5f);
}

TEST(KinevraHumanPose, AccumulationFillsTheMissingWeightWithIdentity)
{
    HumanPose a = MakeVariedPose(1.0f), b = MakeVariedPose(1.0f);
    // A quaternion given as its negative still counts as the same rotation.
    b.m_RootX.q = math::Scale(b.m_RootX.q, -1.0f);
    // The weights added below come to 0.5 in both rounds; what changes is the sum reported at the
    // end. At 0.5 half the weight is missing and the identity fills it, at 1.2 nothing is missing
    // and the rotation is only normalised.
    for (float weightSum : {0.5f, 1.2f})
    {
        HumanPose acc;
        HumanPoseZero(acc);
        HumanPoseAccumulate(acc, a, 0.3f);
        HumanPoseAccumulate(acc, b, 0.2f);
        // Numbers are plain weighted sums and are not divided by the total: muscle 3 is 1.03 in
        // both poses, so 0.3 and 0.2 of it give 0.515.
        EXPECT_NEAR(acc.m_DoFArray[3], 0.5f * a.m_DoFArray[3], 1e-6f);
        EXPECT_NEAR(acc.m_TDoFArray[2].x, 0.5f * a.m_TDoFArray[2].x, 1e-6f);
        HumanPoseAccumulateEnd(acc, weightSum);
        const float4 expected =
            weightSum < 1.0f
                ? math::Normalize(math::Add(math::Scale(a.m_RootX.q, 0.5f), float4(0, 0, 0, 0.5f)))
                : a.m_RootX.q;
        ExpectSameRotation(acc.m_RootX.q, expected);
        ExpectSameRotation(
            acc.m_GoalArray[3].m_X.q,
            weightSum < 1.0f
                ? math::Normalize(math::Add(math::Scale(a.m_GoalArray[3].m_X.q, 0.5f), float4(0, 0, 0, 0.5f)))
                : a.m_GoalArray[3].m_X.q);
        // Positions are not rescaled at the end either: a root y of -2 becomes -1 whatever sum is
        // reported.
        EXPECT_NEAR(acc.m_RootX.t.y, 0.5f * a.m_RootX.t.y, 1e-6f);
    }

    // The first quaternion into an empty accumulator sets the hemisphere: all-negative ones are flipped.
    const struct
    {
        float4 in, stored;
    } firsts[] = {{{-0.5f, -0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
                  {{-0.5f, 0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f, -0.5f}}};
    // One positive component is enough to keep the sign: the second case is stored as it came
    // although its other three parts are negative.
    for (const auto& first : firsts)
    {
        HumanPose acc, src;
        HumanPoseZero(acc);
        src.m_RootX.q = first.in;
        HumanPoseAccumulate(acc, src, 1.0f);
        ExpectNear(acc.m_RootX.q, first.stored);
    }

    // Nothing accumulated and no weight missing: the identity, not a division by zero.
    HumanPose empty;
    HumanPoseZero(empty);
    HumanPoseAccumulateEnd(empty, 1.0f);
    ExpectNear(empty.m_RootX.q, float4(0, 0, 0, 1));
    ExpectNear(empty.m_GoalArray[0].m_X.q, float4(0, 0, 0, 1));
}

TEST(KinevraHumanPose, DifferenceScaleAndLayerOfTransforms)
{
    const HumanPose a = MakeVariedPose(1.5f), b = MakeVariedPose(-0.5f);
    HumanPose delta, restored;
    HumanPoseSub(delta, a, b);
    // The base goes first and the difference second, the order that undoes the subtraction.
    // Rotations do not commute, so the order matters.
    HumanPoseAdd(restored, b, delta);
    ExpectTransformNear(restored.m_RootX, a.m_RootX);
    ExpectTransformNear(restored.m_GoalArray[2].m_X, a.m_GoalArray[2].m_X);
    EXPECT_NEAR(restored.m_DoFArray[30], a.m_DoFArray[30], 1e-5f);

    // In place: the destination is also a source.
    HumanPose inPlace = a;
    // Works only if a value is read before it is overwritten, which the comparison with the
    // separate delta checks.
    HumanPoseSub(inPlace, inPlace, b);
    ExpectTransformNear(inPlace.m_RootX, delta.m_RootX);

    HumanPose scaled;
    // Muscles are multiplied by the factor, while a rotation is weighted as a quaternion, since
    // multiplying its parts would not halve the angle.
    HumanPoseScale(scaled, a, 0.5f);
    EXPECT_NEAR(scaled.m_DoFArray[9], 0.5f * a.m_DoFArray[9], 1e-6f);
    ExpectSameRotation(scaled.m_RootX.q, math::QuatWeight(a.m_RootX.q, 0.5f));

    // A layer of weight 1 over the identity is the layer itself; a zero source rotation stays finite.
    HumanPose base, layer = a;
    // Makes the base's animated values neutral, so what the layer adds can be read off directly.
    HumanPoseClearValues(base);
    layer.m_GoalArray[1].m_X.q = float4(0, 0, 0, 0);
    HumanPoseAddLayer(base, layer, FullHumanPoseMask(), 1.0f);
    ExpectTransformNear(base.m_RootX, a.m_RootX);
    ExpectNear(base.m_GoalArray[1].m_X.q, float4(0, 0, 0, 1));
}

TEST(KinevraHumanPose, MirrorSwapsSidesAndTwiceRestores)
{
    HumanPose pose = MakeVariedPose(0.7f);
    const HumanPose original = pose;
    HumanPoseMirror(pose);

    // Three rules meet here. Muscles on the middle of the body stay or change sign, sided ones
    // trade places with the other side (arms 9 apart, legs 8 apart), and the eyes' in-out muscles
    // change sign without being exchanged.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], original.m_DoFArray[0]);    // spine front-back kept
    EXPECT_FLOAT_EQ(pose.m_DoFArray[1], -original.m_DoFArray[1]);   // left-right negated
    EXPECT_FLOAT_EQ(pose.m_DoFArray[16], -original.m_DoFArray[16]); // left eye in-out negated, not exchanged
    EXPECT_FLOAT_EQ(pose.m_DoFArray[19], original.m_DoFArray[19]);  // jaw close kept
    EXPECT_FLOAT_EQ(pose.m_DoFArray[39], original.m_DoFArray[48]);  // arms exchanged
    EXPECT_FLOAT_EQ(pose.m_DoFArray[21], original.m_DoFArray[29]);  // legs exchanged
    EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[5], original.m_RightHandPose.m_DoFArray[5]);
    // Feet are goals 0 and 1, hands are 2 and 3. A goal takes its partner's position with x
    // negated.
    EXPECT_FLOAT_EQ(pose.m_GoalArray[1].m_X.t.x, -original.m_GoalArray[0].m_X.t.x);
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightT, original.m_GoalArray[1].m_WeightT);
    // Exchanged, reflected, then turned about the goal's own axis.
    const float4& q0 = original.m_GoalArray[0].m_X.q;
    // Mirroring across the plane x = 0 keeps x and w of a quaternion and negates y and z.
    const float4 reflected(q0.x, -q0.y, -q0.z, q0.w);
    // This is the reflected rotation multiplied on the right by (0, 1, 0, 0), a half turn about
    // the foot goal's own y axis.
    ExpectSameRotation(pose.m_GoalArray[1].m_X.q,
                       float4(-reflected.z, reflected.w, reflected.x, -reflected.y));
    const float4& q2 = original.m_GoalArray[2].m_X.q;
    const float4 reflectedHand(q2.x, -q2.y, -q2.z, q2.w);
    // For hands the factor is (0, 0, 1, 0), a half turn about the goal's own z axis.
    ExpectSameRotation(pose.m_GoalArray[3].m_X.q,
                       float4(reflectedHand.y, -reflectedHand.x, reflectedHand.w, -reflectedHand.z));
    // Offsets 4 and 5 are a left and right pair, so they trade places with x negated: 2.8 becomes
    // -2.8. Offset 2 belongs to the middle of the body and keeps its y.
    EXPECT_FLOAT_EQ(pose.m_TDoFArray[5].x, -original.m_TDoFArray[4].x);
    EXPECT_FLOAT_EQ(pose.m_TDoFArray[2].y, original.m_TDoFArray[2].y);

    // A second mirror must undo the first, exchanges, signs and goal turns included. Transforms
    // are compared within a tolerance because the rotations are recomputed on the way.
    HumanPoseMirror(pose);
    ExpectTransformNear(pose.m_RootX, original.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        ExpectTransformNear(pose.m_GoalArray[g].m_X, original.m_GoalArray[g].m_X);
    for (int k = 0; k < kHumanDoFCount; ++k)
        EXPECT_FLOAT_EQ(pose.m_DoFArray[k], original.m_DoFArray[k]) << k;
    for (int k = 0; k < kHandDoFCount; ++k)
        EXPECT_FLOAT_EQ(pose.m_RightHandPose.m_DoFArray[k], original.m_RightHandPose.m_DoFArray[k]);
    for (int i = 0; i < kHumanTDoFCount; ++i)
    {
        ExpectNear(pose.m_TDoFArray[i], original.m_TDoFArray[i]);
        // The unused fourth part has to stay 0 through both mirrors.
        EXPECT_EQ(pose.m_TDoFArray[i].w, 0.0f);
    }
    EXPECT_EQ(pose.m_RootX.t.w, 0.0f);
}

TEST(KinevraHumanPose, ResetAndClear)
{
    HumanPose pose = MakeVariedPose(1.0f);
    // The three resets differ in reach. This one makes the animated values neutral and keeps
    // look-at weights and grab.
    HumanPoseClearValues(pose);
    ExpectTransformNear(pose.m_RootX, xform());
    EXPECT_EQ(pose.m_DoFArray[54], 0.0f);
    EXPECT_EQ(pose.m_LookAtWeight.w, 0.4f); // not an animated value
    EXPECT_EQ(pose.m_LeftHandPose.m_Grab, 0.5f);
    // Also clears what the call above kept: look-at weights, hint weights and grab.
    HumanPoseReset(pose);
    EXPECT_EQ(pose.m_LookAtWeight.w, 0.0f);
    EXPECT_EQ(pose.m_GoalArray[3].m_HintWeightT, 0.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_Grab, 0.0f);
    // Sets the rotation to four zeros, not to the identity, so that an accumulator starts with
    // nothing in its sum. Scale stays at 1.
    HumanPoseZero(pose);
    ExpectNear(pose.m_RootX.q, float4(0, 0, 0, 0));
    ExpectNear(pose.m_RootX.s, float3(1, 1, 1, 1));
}
