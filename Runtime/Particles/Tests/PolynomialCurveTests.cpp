/*
 * Checks the polynomial forms of keyed curves against the curves they are built from.
 * SplitCubicCurve holds a curve in two cubics, SegmentedCubicCurve in up to eight. Both take a
 * scale when built and are then turned in place into a single or double integral, which the tests
 * compare with numeric integration of the keyed curve. The remaining tests cover the
 * classification of curves that fit, the range of values between the keys and the cubic solver.
 * Two tables of curves feed the comparisons.
 */
#include "Runtime/Particles/Curves/PolynomialCurves.h"
#include "Runtime/Particles/Tests/ParticleCurveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A curve, whether the split form accepts it, and the time at which its first cubic should hand
// over to the second.
struct SplitCase
{
    const char* name;
    AnimationCurveFloat curve;
    bool qualifies;
    // Compared only for curves that qualify; the 0 in the other cases is a filler.
    float split;
};

std::vector<SplitCase> SplitCases()
{
    // A key reads time, value, slope in, slope out: the ramp leaves 0 with slope 1 and arrives at
    // 1 with slope 1. Up to three keys qualify if the outer ones sit at 0 and 1 within 1e-4, so an
    // end that is off by 0.00005 passes and one off by 0.01 does not. Only a middle key moves the
    // split away from 1.
    return {
        {"empty", MakeTestCurve({}), true, 1.0f},
        {"one key", MakeTestCurve({{0.3f, 2.0f, 0, 0}}), true, 1.0f},
        {"ramp 0..1", MakeTestCurve({{0, 0, 0, 1}, {1, 1, 1, 0}}), true, 1.0f},
        {"ends within 1e-4", MakeTestCurve({{0.00005f, 1, 0, -2}, {0.99995f, 3, 4, 0}}), true, 1.0f},
        {"three keys", MakeTestCurve({{0, 1, 0, 3}, {0.4f, 2, -1, -1}, {1, 0.5f, 2, 0}}), true, 0.4f},
        {"stepped first segment", MakeTestCurve({{0, 1, 0, kStep}, {0.5f, 2, 0, 0}, {1, 3, 0, 0}}), true,
         0.5f},
        {"four keys", MakeTestCurve({{0, 0, 0, 0}, {0.3f, 1, 0, 0}, {0.6f, 0, 0, 0}, {1, 1, 0, 0}}), false,
         0},
        {"first key at 0.01", MakeTestCurve({{0.01f, 0, 0, 0}, {1, 1, 0, 0}}), false, 0},
        {"last key at 0.9", MakeTestCurve({{0, 0, 0, 0}, {0.9f, 1, 0, 0}}), false, 0},
    };
}
} // namespace

TEST(SplitCubicCurveTests, QualifyingCurvesMatchTheKeyedCurveTimesTheScale)
{
    for (SplitCase& c : SplitCases())
    {
        SCOPED_TRACE(c.name);
        SplitCubicCurve form;
        form.segment0[3] = 42.0f; // a previous build
        ASSERT_EQ(c.qualifies, form.BuildFrom(c.curve, 2.5f));
        if (!c.qualifies)
        {
            // A refused curve must not disturb what the form held before.
            EXPECT_EQ(42.0f, form.segment0[3]);
            continue;
        }
        EXPECT_FLOAT_EQ(c.split, form.split);
        // 1/64 is exact in binary, so t reaches 0.5 and 1 without rounding. That makes the
        // comparison with the split below meaningful, and the end of the curve is sampled too.
        for (float t = 0.0f; t <= 1.0f; t += 1.0f / 64.0f)
        {
            // A step at the split is the next test's.
            if (t == form.split && t != 1.0f)
                continue;
            // The keyed curve holds an empty curve at 0; so does the split form.
            const float expected = c.curve.GetKeyCount() == 0 ? 0.0f : c.curve.Evaluate(t) * 2.5f;
            // Keys up to 1e-4 off the ends shift the cubic by as much in time.
            EXPECT_NEAR(expected, form.Evaluate(t), 1e-3f) << "t " << t;
        }
    }
}

TEST(SplitCubicCurveTests, TwoKeysGiveEqualSegmentsAndTheSplitBelongsToTheFirst)
{
    SplitCubicCurve ramp;
    ASSERT_TRUE(ramp.BuildFrom(MakeTestCurve({{0, 0, 0, 1}, {1, 1, 1, 0}}), 1.0f));
    // With both segments alike, it makes no difference which of the two a time is evaluated in.
    EXPECT_EQ(0, std::memcmp(ramp.segment0, ramp.segment1, sizeof(ramp.segment0)));
    EXPECT_EQ(1.0f, ramp.split);

    // A stepped first segment holds 1 up to and including the split; the second starts at 2.
    SplitCubicCurve stepped;
    ASSERT_TRUE(stepped.BuildFrom(MakeTestCurve({{0, 1, 0, kStep}, {0.5f, 2, 0, 0}, {1, 2, 0, 0}}), 1.0f));
    EXPECT_EQ(1.0f, stepped.Evaluate(0.5f));
    // The next float above 0.5 already belongs to the second segment. That one runs flat from 2 to
    // 2, so the exact comparison holds.
    EXPECT_EQ(2.0f, stepped.Evaluate(std::nextafter(0.5f, 1.0f)));
}

namespace
{
struct IntegralCase
{
    const char* name;
    AnimationCurveFloat curve;
};

// Curves for the integral tests. Each has to classify as fitting, which the segmented test
// asserts; the last is right at the limit, with nine keys from 0 to 1 and so eight segments.
std::vector<IntegralCase> IntegralCases()
{
    return {
        {"no keys", MakeTestCurve({})},
        {"one key", MakeTestCurve({{0.6f, -1.5f, 0, 0}})},
        {"first key at 0.25", MakeTestCurve({{0.25f, 2, 0, 1}, {1, 0, -3, 0}})},
        {"last key at 0.6", MakeTestCurve({{0, 0, 0, 4}, {0.6f, 1, 0, 0}})},
        {"three keys", MakeTestCurve({{0, 1, 0, 3}, {0.4f, 2, -1, -1}, {1, -0.5f, 2, 0}})},
        {"stepped", MakeTestCurve({{0, 1, 0, kStep}, {0.5f, 3, 0, 0}, {1, 2, 0, 0}})},
        {"eight segments", MakeTestCurve({{0, 0, 0, 0},
                                          {0.125f, 1, 2, 2},
                                          {0.25f, 0, 0, 0},
                                          {0.375f, -1, 0, 0},
                                          {0.5f, 0, 1, 1},
                                          {0.625f, 2, 0, 0},
                                          {0.75f, 1, -1, -1},
                                          {0.875f, 0, 0, 0},
                                          {1, 1, 0, 0}})},
    };
}

// The keyed curve's value, the constant 1 for a curve without keys (as the segmented form reads it).
double CurveValue(const AnimationCurveFloat& curve, double t)
{
    return curve.GetKeyCount() == 0 ? 1.0 : curve.Evaluate(static_cast<float>(t));
}
} // namespace

TEST(SegmentedCubicCurveTests, IntegralsMatchNumericOnesOfTheKeyedCurve)
{
    const float scale = 1.75f;
    // Two groups of four, since the evaluators take four times per call. They include both ends,
    // key times such as 0.25 and 0.6, and 0.999 just before the end.
    const float times[8] = {0.0f, 0.1f, 0.25f, 0.4f, 0.6f, 0.9f, 0.999f, 1.0f};
    for (IntegralCase& c : IntegralCases())
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(kCurveFitsPolynomials, ClassifyCurveForPolynomials(c.curve));
        SegmentedCubicCurve once, twice;
        once.BuildFrom(c.curve, scale);
        // Integrating rewrites the form in place, so the double integral needs its own copy of the
        // plain cubics, taken first.
        twice = once;
        once.Integrate();
        twice.DoubleIntegrate();
        for (int group = 0; group < 2; ++group)
        {
            float single[4], dbl[4];
            EvaluateCurveIntegral4(once, times + 4 * group, single);
            EvaluateCurveDoubleIntegral4(twice, times + 4 * group, dbl);
            for (int k = 0; k < 4; ++k)
            {
                const double t = times[4 * group + k];
                // The scale goes into the integrand because the form multiplied it in when it was
                // built.
                const auto f = [&](double x) { return scale * CurveValue(c.curve, x); };
                const double expected = NumericIntegral(f, t);
                // The double integral is the integral, from 0 to t, of the inner integral from 0
                // to x.
                const double expectedDouble =
                    NumericIntegral([&](double x) { return NumericIntegral(f, x, 200); }, t, 200);
                EXPECT_NEAR(expected, single[k], 2e-3) << "t " << t;
                EXPECT_NEAR(expectedDouble, dbl[k], 2e-3) << "t " << t;
            }
        }
    }
}

TEST(SegmentedCubicCurveTests, LeadingConstantAndTheLastSegmentEnd)
{
    SegmentedCubicCurve form;
    form.BuildFrom(MakeTestCurve({{0.25f, 2, 0, 0}, {1, 2, 0, 0}}), 1.0f);
    // The keys span one segment; the stretch before the first key adds another, which holds that
    // key's value 2 up to 0.25.
    ASSERT_EQ(2, form.segmentCount);
    EXPECT_EQ(0.25f, form.segmentEnd[0]);
    // The last end lies beyond 1, so that time 1 still falls inside the last segment.
    EXPECT_EQ(1.01f, form.segmentEnd[1]);
    EXPECT_EQ(2.0f, form.coefficients[0][3]);

    SegmentedCubicCurve empty;
    empty.BuildFrom(MakeTestCurve({}), -3.0f);
    ASSERT_EQ(1, empty.segmentCount);
    // A curve without keys counts as the constant 1, here times the scale -3. Index 3 is the
    // constant term.
    EXPECT_EQ(-3.0f, empty.coefficients[0][3]);

    // A time past the last end keeps the last segment's value instead of reading past the table.
    empty.Integrate();
    const float late[4] = {1.0f, 1.01f, 2.0f, 0.5f};
    float out[4];
    // The integral of the constant -3 is -3t: -3 at 1, -1.5 at 0.5, and -6 at 2, where the last
    // segment simply continues.
    EvaluateCurveIntegral4(empty, late, out);
    EXPECT_FLOAT_EQ(-3.0f, out[0]);
    EXPECT_FLOAT_EQ(-6.0f, out[2]);
    EXPECT_FLOAT_EQ(-1.5f, out[3]);
}

TEST(SegmentedCubicCurveTests, CurvesNeedingMoreThanEightSegmentsAreCutNotOverrun)
{
    AnimationCurveFloat many;
    // Twenty keys from 0.05 to 0.81 have 19 spans between them, well over the limit of eight.
    for (int i = 0; i < 20; ++i)
        many.AddKey(Keyframe<float>(0.05f + 0.04f * i, static_cast<float>(i % 3)));
    EXPECT_EQ(kCurveNeedsTooManySegments, ClassifyCurveForPolynomials(many));
    SegmentedCubicCurve form;
    // Built in spite of the classification: the form must stop at its last slot and still close
    // with the end 1.01.
    form.BuildFrom(many, 1.0f);
    EXPECT_EQ(SegmentedCubicCurve::kMaxSegments, form.segmentCount);
    EXPECT_EQ(1.01f, form.segmentEnd[form.segmentCount - 1]);
}

TEST(SplitCubicCurveTests, IntegralsMatchNumericOnesOfTheKeyedCurve)
{
    for (IntegralCase& c : IntegralCases())
    {
        SplitCubicCurve plain;
        // The split form reads a curve without keys as 0 where CurveValue gives 1, so that case is
        // left out. Curves it refuses are skipped as well, which leaves the one key, three keys
        // and stepped cases.
        if (c.curve.GetKeyCount() == 0 || !plain.BuildFrom(c.curve, -2.0f))
            continue;
        SCOPED_TRACE(c.name);
        SplitCubicCurve once = plain, twice = plain;
        once.Integrate();
        twice.DoubleIntegrate();
        // 0.4 and 0.41 lie on either side of the three-key curve's split, where the second segment
        // has to carry on from the first one's total.
        for (double t : {0.0, 0.2, 0.4, 0.41, 0.75, 1.0})
        {
            const auto f = [&](double x) { return -2.0 * CurveValue(c.curve, x); };
            EXPECT_NEAR(NumericIntegral(f, t), once.EvaluateIntegral(static_cast<float>(t)), 2e-3)
                << "t " << t;
            EXPECT_NEAR(NumericIntegral([&](double x) { return NumericIntegral(f, x, 200); }, t, 200),
                        twice.EvaluateDoubleIntegral(static_cast<float>(t)), 2e-3)
                << "t " << t;
        }
    }
}

TEST(CurvePolynomialTests, ClassificationByKeysAndWrapModes)
{
    // Nine evenly spaced keys fill all eight segments on their own, so a gap before the first or
    // after the last key leaves no segment to hold it.
    const auto nineKeys = [](float first, int32_t pre, int32_t post, float last = 1.0f)
    {
        AnimationCurveFloat curve;
        for (int i = 0; i < 9; ++i)
            curve.AddKey(Keyframe<float>(first + (last - first) * i / 8.0f, static_cast<float>(i)));
        curve.SetPreInfinity(pre);
        curve.SetPostInfinity(post);
        return curve;
    };
    // A wrap mode matters only on a side where the keys leave a gap: looping on both sides still
    // fits when they span 0 to 1. From 0.1 on, a clamped start asks for a ninth segment, while a
    // looping or ping-pong start is reported as wrapping.
    struct Case
    {
        const char* name;
        AnimationCurveFloat curve;
        CurvePolynomialClass expected;
    } cases[] = {
        {"nine keys 0..1", nineKeys(0.0f, kCurveLoop, kCurveLoop), kCurveFitsPolynomials},
        {"nine keys from 0.1, clamp", nineKeys(0.1f, kCurveClamp, kCurveLoop), kCurveNeedsTooManySegments},
        {"nine keys from 0.1, loop", nineKeys(0.1f, kCurveLoop, kCurveClamp), kCurveStartWrapsBeforeFirstKey},
        {"ping-pong before", nineKeys(0.1f, kCurvePingPong, kCurveClamp), kCurveStartWrapsBeforeFirstKey},
        {"to 0.9, ping-pong after", nineKeys(0.0f, kCurveClamp, kCurvePingPong, 0.9f),
         kCurveEndWrapsAfterLastKey},
        {"to 0.9, clamp: nine segments", nineKeys(0.0f, kCurveClamp, kCurveClamp, 0.9f),
         kCurveNeedsTooManySegments},
        {"no keys", MakeTestCurve({}, kCurveLoop, kCurveLoop), kCurveFitsPolynomials},
        {"one key inside, clamp", MakeTestCurve({{0.5f, 1, 0, 0}}), kCurveFitsPolynomials},
    };
    for (Case& c : cases)
        EXPECT_EQ(c.expected, ClassifyCurveForPolynomials(c.curve)) << c.name;
}

TEST(CurvePolynomialTests, ValueRangeHoldsEveryValueBetweenTheKeys)
{
    struct Case
    {
        const char* name;
        AnimationCurveFloat curve;
    } cases[] = {
        {"overshooting tangents", MakeTestCurve({{0, 0, 0, 6}, {1, 1, 6, 0}})},
        {"three keys", MakeTestCurve({{0.1f, 1, 0, -4}, {0.5f, 0, 0, 0}, {0.8f, 2, 5, 0}})},
        {"stepped", MakeTestCurve({{0, 1, 0, kStep}, {1, 3, 0, 0}})},
        {"one key", MakeTestCurve({{0.5f, -2, 0, 0}})},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts inverted and far out, so a bound that is never set fails by a wide margin.
        FloatRange range = {1e9f, -1e9f};
        GetCurveValueRange(range, c.curve);
        float lo = 1e9f, hi = -1e9f;
        const auto [first, last] = c.curve.GetRange();
        // Runs to 4000 inclusive so that both end keys are sampled; a stepped curve has its last
        // key's value nowhere earlier.
        for (int i = 0; i <= 4000; ++i)
        {
            const float v = c.curve.Evaluate(first + (last - first) * i / 4000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // Asks for closeness, not just containment, so a range that is too wide fails as well.
        EXPECT_NEAR(lo, range.min, 1e-3f);
        EXPECT_NEAR(hi, range.max, 1e-3f);
    }
    FloatRange untouched = {-1.0f, 1.0f};
    // A curve without keys has no values to offer and must leave the caller's range as it was.
    GetCurveValueRange(untouched, MakeTestCurve({}));
    EXPECT_EQ(-1.0f, untouched.min);
    EXPECT_EQ(1.0f, untouched.max);
}

TEST(CurvePolynomialTests, SolveCubicFindsEveryRealRoot)
{
    struct Case
    {
        const char* name;
        // Coefficients from the cubic term down. Leading zeros lower the degree: 0, 2, 0, -8 is
        // 2x^2 - 8, with roots 2 and -2.
        float a, b, c, d;
        std::vector<float> roots; // distinct real roots
    } cases[] = {
        {"three roots", 1, -6, 11, -6, {1, 2, 3}}, {"three roots, scaled", -2, 0, 2, 0, {-1, 0, 1}},
        {"one root", 1, -1, 1, -1, {1}},           {"double and single root", 1, 0, -3, 2, {1, -2}},
        {"triple root", 1, -3, 3, -1, {1}},        {"x^3", 1, 0, 0, 0, {0}},
        {"quadratic", 0, 2, 0, -8, {2, -2}},       {"quadratic without roots", 0, 1, 0, 1, {}},
        {"linear", 0, 0, 4, -2, {0.5f}},           {"constant", 0, 0, 0, 3, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // NAN is near nothing, so a root that is counted but never written fails the check below.
        float roots[3] = {NAN, NAN, NAN};
        const int count = SolveCubic(c.a, c.b, c.c, c.d, roots);
        // At least as many, because a repeated root may be returned more than once: (x - 1)^2 (x +
        // 2) lists only 1 and -2 as distinct.
        ASSERT_GE(count, static_cast<int>(c.roots.size()));
        for (int i = 0; i < count; ++i)
        {
            const float x = roots[i];
            // This direction shows that each returned value is a root; the loop after it shows
            // that no expected root is missing, in whatever order they come.
            EXPECT_NEAR(0.0f, ((c.a * x + c.b) * x + c.c) * x + c.d, 2e-3f) << "root " << x;
        }
        for (float expected : c.roots)
            EXPECT_TRUE(
                std::any_of(roots, roots + count, [&](float r) { return std::fabs(r - expected) < 2e-3f; }))
                << "missing " << expected;
    }
}
