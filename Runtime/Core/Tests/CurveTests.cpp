/*
 * Tests keyframe curves: evaluation inside and outside the key range, the segment cache, stepped
 * and damaged keys, and editing. Key and EaseCurve build small curves whose values can be worked
 * out by hand. Evaluate applies the wrap modes and may answer from a cached segment, the curve's
 * own or one passed in, while EvaluateClamped holds the end values. The same time is therefore
 * often asked more than once, since cached and uncached answers must agree.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Used both as a time or value that must be rejected and as a slope, where it marks a stepped
// segment.
const float kInf = std::numeric_limits<float>::infinity();

// Slopes default to 0, which makes a segment leave and reach its keys flat.
Keyframe<float> Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe<float> k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// (0, 0) to (2, 4) with flat ends: value(1) = 2, value(0.5) = 0.625.
AnimationCurveFloat EaseCurve(int pre, int post)
{
    AnimationCurveFloat curve;
    curve.AddKey(Key(0.0f, 0.0f));
    curve.AddKey(Key(2.0f, 4.0f));
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}
} // namespace

TEST(AnimationCurve, WrapModesOnBothSides)
{
    // Code 2 holds the end values, 0 mirrors, and 1, 3 and 7 repeat. Time 2.5 on the range 0 to 2
    // repeats as 0.5 and gives 0.625, while 3.5 mirrored is 4 - 3.5 = 0.5 and gives the same.
    struct
    {
        int pre, post;
        float t, expected;
    } cases[] = {
        {2, 2, 1.0f, 2.0f}, {2, 2, 0.5f, 0.625f}, {2, 2, 7.0f, 4.0f},    {2, 2, -3.0f, 0.0f},
        {2, 2, 2.0f, 4.0f}, {1, 1, 2.5f, 0.625f}, {1, 1, 5.0f, 2.0f},    {1, 1, -1.5f, 0.625f},
        {1, 1, 2.0f, 0.0f}, {3, 3, 2.5f, 0.625f}, {7, 7, -1.5f, 0.625f}, {0, 0, 3.0f, 2.0f},
        {0, 0, 5.0f, 2.0f}, {0, 0, 3.5f, 0.625f}, {0, 0, -0.5f, 0.625f}, {0, 0, 2.0f, 4.0f},
        {0, 0, 4.0f, 0.0f}, {0, 0, -2.0f, 4.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pre " << c.pre << " post " << c.post << " t " << c.t);
        // A new curve for each case, so the first Evaluate can't use a segment left by the case
        // before.
        const AnimationCurveFloat curve = EaseCurve(c.pre, c.post);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f);
        // Again from the cache it filled.
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f);
        CurveSegmentCache<float> own;
        // A cache must be invalidated before its first use, or its unset contents could pass for a
        // valid segment.
        own.Invalidate();
        EXPECT_NEAR(curve.Evaluate(c.t, &own), c.expected, 1e-5f);
    }

    // The documented two-key case: at the last key, loop gives the first key's value.
    AnimationCurveFloat line;
    line.AddKey(Key(0.0f, 0.0f, 1.0f, 1.0f));
    line.AddKey(Key(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(line.Evaluate(1.0f), 1.0f);
    line.SetPostInfinity(kCurveLoop);
    // The calls above filled the cache under the former wrap mode, so it is dropped before the
    // same time is asked again.
    line.InvalidateCache();
    EXPECT_EQ(line.Evaluate(1.0f), 0.0f);
}

TEST(AnimationCurve, CachedWalksAgreeWithFreshEvaluation)
{
    AnimationCurveFloat curve;
    // The times rise unevenly, by 0.6, 0.6 and 0.3 in turn, and end at 5.7, so an even spacing
    // can't hide a wrong segment.
    for (int i = 0; i < 12; ++i)
        curve.AddKey(
            Key(i * 0.5f + (i % 3) * 0.1f, std::sin(i * 1.7f), std::cos(i * 0.3f), std::sin(i * 0.9f)));
    curve.SetPreInfinity(kCurveLoop);
    curve.SetPostInfinity(kCurvePingPong);
    // Forward, backward and jumping walks exercise the search hint in both directions.
    const float walks[][4] = {{0.0f, 0.3f, 0.6f, 0.9f}, {5.5f, 4.1f, 3.3f, 0.2f}, {2.0f, -3.0f, 9.0f, 2.1f}};
    // Kept across all the walks, so each one starts with the hint that the last one left behind.
    CurveSegmentCache<float> shared;
    shared.Invalidate();
    for (const auto& walk : walks)
        for (float base : walk)
            for (int step = 0; step < 30; ++step)
            {
                const float t = base + step * 0.037f;
                AnimationCurveFloat fresh = curve;
                const float expected = fresh.Evaluate(t);
                // Compared exactly: the cache may save work but must not change even the last bit.
                EXPECT_EQ(curve.Evaluate(t), expected) << t;
                EXPECT_EQ(curve.Evaluate(t, &shared), expected) << t;
            }
}

TEST(AnimationCurve, SingleEmptyAndNonFiniteCurves)
{
    AnimationCurveFloat empty;
    EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamped(1.0f), 0.0f);
    // With no keys the range is turned inside out, from infinity to minus infinity, so a minimum
    // or maximum taken with it keeps the other operand.
    EXPECT_EQ(empty.GetRange().first, kInf);
    EXPECT_EQ(empty.GetRange().second, -kInf);

    AnimationCurveFloat single;
    single.AddKey(Key(3.0f, 7.0f, 1.0f, 1.0f));
    // A single key gives its value at any time, NaN included, and its slopes play no part.
    for (float t : {-100.0f, 3.0f, 1e9f, std::nanf("")})
    {
        EXPECT_EQ(single.Evaluate(t), 7.0f);
        EXPECT_EQ(single.EvaluateClamped(t), 7.0f);
    }

    const Keyframe<float> infinite[2] = {Key(0.0f, 1.0f), Key(kInf, 2.0f)};
    AnimationCurveFloat withInfinity;
    withInfinity.Assign(infinite, 2);
    // A range that ends at infinity can't be evaluated sensibly, so the result is 0 even between
    // the keys.
    EXPECT_EQ(withInfinity.Evaluate(0.5f), 0.0f);

    // NaN and infinite times must not step outside the keys, whatever the wrap mode.
    for (int mode : {0, 1, 2})
    {
        AnimationCurveFloat curve = EaseCurve(mode, mode);
        // The values are thrown away; the calls just have to finish. NaN fails each ordered
        // comparison, so a search that relies on one alone could run past the keys.
        for (float t : {std::nanf(""), kInf, -kInf})
        {
            (void)curve.Evaluate(t);
            (void)curve.EvaluateClamped(t);
        }
    }
}

TEST(AnimationCurve, KeysSharingOneTime)
{
    // Only loaded data can hold these; wrapping over a zero range gives the first key's value.
    const Keyframe<float> same[2] = {Key(1.0f, 5.0f), Key(1.0f, 7.0f)};
    for (int mode : {0, 1, 3})
    {
        AnimationCurveFloat curve;
        // Assign takes the keys as they are, whereas AddKey refuses a second key at the same time.
        curve.Assign(same, 2);
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        EXPECT_EQ(curve.Evaluate(3.0f), 5.0f) << mode;
        EXPECT_EQ(curve.Evaluate(1.0f), 5.0f) << mode;
        EXPECT_EQ(curve.Evaluate(-2.0f), 5.0f) << mode;
    }

    // Inside a curve: the cache raises dx to 0.0001 and stays finite at the last key.
    const Keyframe<float> inner[3] = {Key(0.0f, 0.0f), Key(1.0f, 2.0f, 3.0f, 3.0f),
                                      Key(1.0f, 5.0f, 3.0f, 3.0f)};
    AnimationCurveFloat curve;
    curve.Assign(inner, 3);
    // Of the two keys at time 1 the last one counts, so the result is 5 and not 2.
    EXPECT_EQ(curve.EvaluateClamped(1.0f), 5.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, SteppedSegments)
{
    AnimationCurveFloat curve;
    // An infinite outgoing slope turns the segment into a step: it holds 1 until the next key's
    // time and then jumps to 3.
    curve.AddKey(Key(0.0f, 1.0f, 0.0f, kInf));
    curve.AddKey(Key(1.0f, 3.0f));
    curve.AddKey(Key(2.0f, 0.0f));
    EXPECT_EQ(curve.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(curve.EvaluateClamped(0.5f), 1.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 3.0f);
    curve.SetPostInfinity(kCurvePingPong);
    // 2.5 mirrors onto 1.5 through the uncached path, which is smooth there.
    EXPECT_NEAR(curve.Evaluate(2.5f), 1.5f, 1e-6f);
    // Mirrored on the range 0 to 2, 3.8 becomes 4 - 3.8 = 0.2, which lies in the stepped segment.
    EXPECT_EQ(curve.Evaluate(3.8f), 1.0f);

    AnimationCurveVec3 vectors;
    Keyframe<Vector3f> a(0.0f, Vector3f(0, 0, 0)), b(1.0f, Vector3f(1, 1, 1));
    // Vectors step by component: y holds its first value, while x and z run straight from 0 to 1
    // and are halfway at 0.5.
    a.outSlope = Vector3f(1, kInf, 1);
    b.inSlope = Vector3f(1, 1, 1);
    vectors.AddKey(a);
    vectors.AddKey(b);
    const Vector3f v = vectors.EvaluateClamped(0.5f);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.5f);

    AnimationCurveQuat rotations;
    Keyframe<Quaternionf> qa(0.0f, Quaternionf(0, 0, 0, 1)), qb(1.0f, Quaternionf(0, 1, 0, 0));
    // For rotations one infinite component is enough to hold the whole quaternion, since mixing
    // held and moving components would not give a sensible rotation.
    qa.outSlope = Quaternionf(0, 0, kInf, 0);
    rotations.AddKey(qa);
    rotations.AddKey(qb);
    EXPECT_EQ(rotations.EvaluateClamped(0.5f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(rotations.EvaluateClamped(2.0f), Quaternionf(0, 1, 0, 0));
    EXPECT_EQ(rotations.EvaluateClamped(-2.0f), Quaternionf(0, 0, 0, 1));
}

// AddKey sorts by time and returns the index where the key went, or -1 without a change if the
// time is taken. Hence 2 goes in at index 1, between 1 and 3.
TEST(AnimationCurve, KeyEditing)
{
    AnimationCurveFloat curve;
    EXPECT_EQ(curve.AddKey(Key(1.0f, 10.0f)), 0);
    EXPECT_EQ(curve.AddKey(Key(3.0f, 30.0f)), 1);
    EXPECT_EQ(curve.AddKey(Key(2.0f, 20.0f)), 1);
    EXPECT_EQ(curve.AddKey(Key(0.0f, 0.0f)), 0);
    EXPECT_EQ(curve.AddKey(Key(2.0f, 99.0f)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve.GetKey(i).value, i * 10.0f);
    EXPECT_EQ(curve.GetRange(), std::make_pair(0.0f, 3.0f));

    // An edit invalidates the cache that the last evaluation filled.
    EXPECT_EQ(curve.Evaluate(1.5f), 15.0f);
    // Slopes become those of the straight lines between keys, here 10 per unit of time. The middle
    // of a segment stays at 15, as it was with flat ends.
    curve.MakeLinear();
    EXPECT_EQ(curve.GetKey(1).inSlope, 10.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, 10.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 15.0f);

    // Times are doubled and slopes halved to keep the shape: the last key moves from 3 to 6, slope
    // 10 becomes 5, and the value once at 1.5 is now at 3.
    curve.StretchTime(2.0f);
    EXPECT_EQ(curve.GetKey(3).time, 6.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 5.0f);
    EXPECT_EQ(curve.GetKey(1).outSlope, 5.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 15.0f);

    // The end index is not included, so keys 1 and 2 go and the old key 3 moves to index 1. An end
    // beyond the last key is cut to the key count.
    curve.RemoveKeyRange(1, 3);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 30.0f);
    curve.RemoveKeyRange(1, 99);
    EXPECT_EQ(curve.GetKeyCount(), 1);

    // The second key is dropped for its time and the third for its value.
    const Keyframe<float> mixed[4] = {Key(0, 1), Key(std::nanf(""), 2), Key(1, kInf), Key(2, 4)};
    curve.Assign(mixed, 4);
    curve.DropNonFiniteKeys();
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).value, 1.0f);
    EXPECT_EQ(curve.GetKey(1).value, 4.0f);

    // Many insertions grow the array through the labelled allocator.
    AnimationCurveFloat many(kMemAnimation);
    // Counting down puts each key in front of all the others, so every insertion but the first
    // shifts the whole array as well.
    for (int i = 99; i >= 0; --i)
        ASSERT_EQ(many.AddKey(Key(static_cast<float>(i), 0.0f)), 0);
    AnimationCurveFloat copy = many;
    EXPECT_EQ(copy.GetKeyCount(), 100);
    EXPECT_EQ(copy.GetKey(99).time, 99.0f);
}

TEST(AnimationCurve, PublicWrapModeCodes)
{
    // Each pair is the code set and the public code read back. Unknown codes such as 4 and -1 read
    // as 8, just like code 2.
    const int codes[][2] = {{0, 4}, {1, 2}, {2, 8}, {3, 0}, {4, 8}, {-1, 8}};
    for (const auto& c : codes)
    {
        AnimationCurveFloat curve;
        curve.SetPreInfinity(c[0]);
        curve.SetPostInfinity(c[0]);
        EXPECT_EQ(curve.GetPreWrapMode(), c[1]);
        EXPECT_EQ(curve.GetPostWrapMode(), c[1]);
    }
}
