/*
 * Checks that a curve setting's quick evaluation paths agree with the values its keyed curves and
 * constants describe. CurveMode builds a setting in the order it needs, Reference works out the
 * expected value for one time and random number, and EvaluationCases gives two tests the same
 * table of settings with the path each should take. The tests then compare four-lane evaluation,
 * the batch over particle ages and the integral ranges with plain calculations. Assigning a curve
 * through GetMaxCurve or GetMinCurve has to be followed by UpdateOptimized before the setting is
 * evaluated.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Tests/ParticleCurveTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{
// Curves handed in for a constant mode are dropped, so kRamp is mere filler in those calls. The
// assignments come after Init because Init itself puts a ramp into the curve of a curve mode and
// would overwrite them.
MinMaxCurve CurveMode(int mode, float scalar, const AnimationCurveFloat& max,
                      const AnimationCurveFloat& min = AnimationCurveFloat(), float minScalar = 0.0f)
{
    MinMaxCurve curve;
    curve.Init(mode, scalar);
    curve.SetMinScalar(minScalar);
    if (mode == kMinMaxCurveCurve || mode == kMinMaxCurveTwoCurves)
        curve.GetMaxCurve() = max;
    if (mode == kMinMaxCurveTwoCurves)
        curve.GetMinCurve() = min;
    // Has to come last: the flag and the polynomials must describe the curves just assigned, not
    // the ramp that Init left.
    curve.UpdateOptimized();
    return curve;
}

// The value the mode describes, straight from the keyed curves.
float Reference(const MinMaxCurve& c, float t, float r)
{
    // A random number of 0 gives the min side and 1 the max side. With constants -2 and 4, r =
    // 0.25 gives -2 + 0.25 * 6 = -0.5. The one-value modes ignore r.
    switch (c.GetMode())
    {
    case kMinMaxCurveConstant:
        return c.GetScalar();
    case kMinMaxCurveTwoConstants:
        return c.GetMinScalar() + r * (c.GetScalar() - c.GetMinScalar());
    case kMinMaxCurveCurve:
        return c.GetMaxRecord()->curve.Evaluate(t) * c.GetScalar();
    default:
    {
        // Both curves are multiplied by the one scalar; the min scalar plays no part in this mode.
        const float a = c.GetMinRecord()->curve.Evaluate(t) * c.GetScalar();
        return a + r * (c.GetMaxRecord()->curve.Evaluate(t) * c.GetScalar() - a);
    }
    }
}

// Each key lists its time, its value and then its two slopes.
const AnimationCurveFloat kRamp = MakeTestCurve({{0, 0, 0, 1}, {1, 1, 1, 0}});
// Three keys still qualify for the polynomials.
const AnimationCurveFloat kHump = MakeTestCurve({{0, 0, 0, 3}, {0.4f, 1, 0, 0}, {1, 0.25f, -1, 0}});
// One key more than kHump, which is enough to send a setting to the keyed path.
const AnimationCurveFloat kFourKeys =
    MakeTestCurve({{0, 0, 0, 0}, {0.3f, 1, 0, 0}, {0.6f, -1, 0, 0}, {1, 0.5f, 0, 0}});
// Two keys would be few enough, but the first one lies after time 0, and that alone rules out the
// polynomials.
const AnimationCurveFloat kLateStart = MakeTestCurve({{0.01f, 1, 0, 0}, {1, 2, 0, 0}});

// The optimized field is the answer expected from IsOptimized, written down by hand so that a
// wrong choice of path fails even where the values agree.
struct EvaluationCase
{
    const char* name;
    MinMaxCurve curve;
    bool optimized;
};

std::vector<EvaluationCase> EvaluationCases()
{
    // A two-curve setting is on the fast path when both its curves qualify, so kFourKeys as min or
    // kLateStart as max is enough to turn it off. The min scalar of 99 in the first two-curve case
    // would show up at once if it leaked into the result.
    return {
        {"constant", CurveMode(kMinMaxCurveConstant, -3, kRamp), false},
        {"two constants", CurveMode(kMinMaxCurveTwoConstants, 4, kRamp, kRamp, -2), false},
        {"two constants, min above max", CurveMode(kMinMaxCurveTwoConstants, 1, kRamp, kRamp, 5), false},
        {"ramp", CurveMode(kMinMaxCurveCurve, 3, kRamp), true},
        {"three keys", CurveMode(kMinMaxCurveCurve, -0.5f, kHump), true},
        {"four keys", CurveMode(kMinMaxCurveCurve, 2, kFourKeys), false},
        {"first key at 0.01", CurveMode(kMinMaxCurveCurve, 2, kLateStart), false},
        {"two curves", CurveMode(kMinMaxCurveTwoCurves, 2, kHump, kRamp, 99), true},
        {"two curves, one unqualified", CurveMode(kMinMaxCurveTwoCurves, 2, kRamp, kFourKeys), false},
        {"two curves, max unqualified", CurveMode(kMinMaxCurveTwoCurves, 2, kLateStart, kRamp), false},
    };
}
} // namespace

TEST(MinMaxCurveTests, DefaultIsTheConstantOneWithoutCurves)
{
    // Both scalars start at 1 and no curve records exist, so code that reads a record must allow
    // for null until a curve mode has been set.
    MinMaxCurve curve;
    EXPECT_EQ(kMinMaxCurveConstant, curve.GetMode());
    EXPECT_EQ(1.0f, curve.GetScalar());
    EXPECT_EQ(1.0f, curve.GetMinScalar());
    EXPECT_EQ(nullptr, curve.GetMaxRecord());
    EXPECT_EQ(nullptr, curve.GetMinRecord());
    EXPECT_FALSE(curve.IsOptimized());
}

TEST(MinMaxCurveTests, InitOfACurveModeGivesTheScaledRampOnTheFastPath)
{
    MinMaxCurve curve;
    curve.Init(kMinMaxCurveCurve, 5.0f);
    ASSERT_NE(nullptr, curve.GetMaxRecord());
    EXPECT_EQ(nullptr, curve.GetMinRecord());
    EXPECT_TRUE(curve.IsOptimized());
    // The random numbers are all zero because a single curve does not use them. The expected
    // values are simply 5 * t, for example 1.25 at 0.25.
    const float times[4] = {0.0f, 0.25f, 0.5f, 1.0f}, randoms[4] = {};
    float out[4];
    EvaluateMinMaxCurve4(curve, times, randoms, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(5.0f * times[k], out[k]);

    // The keyed path of the same ramp gives the same values.
    float general[4];
    MinMaxCurveVariants::General(curve).Evaluate4(times, randoms, general);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(5.0f * times[k], general[k]);

    // Back to a constant: the curve stays, flat, and the flag clears.
    curve.Init(kMinMaxCurveConstant, 0.0f);
    // An ASSERT, since the key checks below dereference the record.
    ASSERT_NE(nullptr, curve.GetMaxRecord());
    EXPECT_FALSE(curve.IsOptimized());
    EXPECT_EQ(0.0f, curve.GetMaxRecord()->curve.GetKey(0).value);
    EXPECT_EQ(0.0f, curve.GetMaxRecord()->curve.GetKey(1).value);
}

TEST(MinMaxCurveTests, EvaluationByModeAndFlagMatchesTheKeyedCurves)
{
    // Time 0.4 is the middle key of kHump and 0.40001 lies just after it, so both sides of the
    // joint between its segments are sampled. Time 0 falls before the first key of kLateStart, and
    // 1 is the end of the range.
    const float times[8] = {0.0f, 0.1f, 0.4f, 0.40001f, 0.5f, 0.75f, 0.99f, 1.0f};
    const float randoms[8] = {0.0f, 1.0f, 0.5f, 0.25f, 1.0f, 0.0f, 0.9f, 0.33f};
    for (EvaluationCase& c : EvaluationCases())
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.optimized, c.curve.IsOptimized());
        for (int group = 0; group < 2; ++group)
        {
            float out[4];
            // The evaluator works on four lanes at a time, so the eight samples go through as two
            // groups, at offsets 0 and 4.
            EvaluateMinMaxCurve4(c.curve, times + 4 * group, randoms + 4 * group, out);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(Reference(c.curve, times[4 * group + k], randoms[4 * group + k]), out[k], 1e-4f)
                    << "t " << times[4 * group + k];
        }
    }
}

TEST(MinMaxCurveTests, TwoConstantsReachBothEndsExactly)
{
    // The first setting runs from -0.7 up to 0.3 and the second has its min above its max, so it
    // runs downward. The ends are compared with EXPECT_EQ, which allows no rounding error; the
    // midpoint, 0.3 + 0.5 * (-0.7 - 0.3) = -0.2, is allowed the few units that EXPECT_FLOAT_EQ
    // grants.
    MinMaxCurve upward = CurveMode(kMinMaxCurveTwoConstants, 0.3f, kRamp, kRamp, -0.7f);
    MinMaxCurve downward = CurveMode(kMinMaxCurveTwoConstants, -0.7f, kRamp, kRamp, 0.3f);
    const float times[4] = {}, randoms[4] = {0.0f, 1.0f, 0.5f, 0.0f};
    float up[4], down[4];
    EvaluateMinMaxCurve4(upward, times, randoms, up);
    EvaluateMinMaxCurve4(downward, times, randoms, down);
    EXPECT_EQ(-0.7f, up[0]);
    EXPECT_EQ(0.3f, up[1]);
    EXPECT_EQ(0.3f, down[0]);
    EXPECT_EQ(-0.7f, down[1]);
    EXPECT_FLOAT_EQ(-0.2f, down[2]);
}

TEST(MinMaxCurveTests, ScalarWritesRebuildThePolynomials)
{
    MinMaxCurve curve = CurveMode(kMinMaxCurveTwoCurves, 1.0f, kRamp, kHump, 7.0f);
    // No UpdateOptimized follows, so SetScalar has to refresh the polynomials itself. Ones still
    // built for the scalar 1 would be wrong by a factor of -4.
    curve.SetScalar(-4.0f);
    const float times[4] = {0.2f, 0.4f, 0.6f, 1.0f}, randoms[4] = {0.0f, 1.0f, 0.5f, 0.1f};
    float out[4];
    EvaluateMinMaxCurve4(curve, times, randoms, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(Reference(curve, times[k], randoms[k]), out[k], 1e-4f);
}

TEST(MinMaxCurveTests, EveryModeVariantGivesTheGeneralResultExactly)
{
    const size_t count = 64;
    std::vector<float> ages(count), byAge(count);
    std::vector<uint32_t> seeds(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Ages are percentages of the lifetime, spread evenly from 0 to exactly 100 at the last
        // particle.
        ages[i] = 100.0f * static_cast<float>(i) / (count - 1);
        // The multiplication scatters neighbouring indices over the 32-bit range, and the cast
        // keeps the low 32 bits: index 2 gives 5308871522 - 4294967296 = 1013904226.
        seeds[i] = static_cast<uint32_t>(i * 2654435761u);
    }
    for (EvaluationCase& c : EvaluationCases())
    {
        SCOPED_TRACE(c.name);
        // Stays -1 if the dispatcher never calls the functor, which then fails the comparison
        // below.
        int chosen = -1;
        // The functor is generic because each variant is a type of its own. It receives a const
        // reference, so decay_t is needed before is_same_v can match. The labels 10, 20 and 30
        // belong to this test and stand for one polynomial curve, two polynomial curves and any
        // other variant.
        DispatchMinMaxCurve(c.curve,
                            [&](const auto& variant)
                            {
                                using V = std::decay_t<decltype(variant)>;
                                chosen = std::is_same_v<V, MinMaxCurveVariants::Constant>
                                             ? kMinMaxCurveConstant
                                         : std::is_same_v<V, MinMaxCurveVariants::TwoConstants>
                                             ? kMinMaxCurveTwoConstants
                                         : std::is_same_v<V, MinMaxCurveVariants::CurvePolynomial>     ? 10
                                         : std::is_same_v<V, MinMaxCurveVariants::TwoCurvesPolynomial> ? 20
                                                                                                       : 30;
                            });
        // Constant modes are picked by mode alone. For the curve modes the flag decides first, and
        // an unqualified curve gets 30 whether the mode has one curve or two.
        const int expected = c.curve.GetMode() == kMinMaxCurveConstant       ? kMinMaxCurveConstant
                             : c.curve.GetMode() == kMinMaxCurveTwoConstants ? kMinMaxCurveTwoConstants
                             : !c.optimized                                  ? 30
                             : c.curve.GetMode() == kMinMaxCurveCurve        ? 10
                                                                             : 20;
        EXPECT_EQ(expected, chosen);

        EvaluateMinMaxCurveByAge(c.curve, ages.data(), seeds.data(), kSizeModuleSalt, byAge.data(), count);
        // The count must stay a multiple of four, or the last group would read past the end of the
        // arrays.
        for (size_t i = 0; i < count; i += 4)
        {
            float times[4], randoms[4], one[4];
            for (int k = 0; k < 4; ++k)
            {
                // Written as a multiplication by 0.01f on purpose of the bitwise check below:
                // dividing by 100 can round differently in the last bit.
                times[k] = ages[i + k] * 0.01f;
                randoms[k] = ModuleRandom01(seeds[i + k], kSizeModuleSalt);
            }
            EvaluateMinMaxCurve4(c.curve, times, randoms, one);
            // Comparing the bytes is stricter than comparing floats, as it also tells 0 from -0.
            EXPECT_EQ(0, std::memcmp(one, byAge.data() + i, sizeof(one))) << "group " << i;
        }
    }
}

TEST(MinMaxCurveTests, ConstantRangesFollowTheConstants)
{
    const FloatRange constant = CurveMode(kMinMaxCurveConstant, -2, kRamp).GetIntegralRange();
    // The integral of -2 starts at 0 and falls to -2 at time 1, which gives both bounds.
    EXPECT_EQ(-2.0f, constant.min);
    EXPECT_EQ(0.0f, constant.max);
    const FloatRange twoConstants =
        CurveMode(kMinMaxCurveTwoConstants, 3, kRamp, kRamp, 1).GetDoubleIntegralRange();
    // Integrating a constant c twice up to time 1 gives c / 2, so 1 and 3 become 0.5 and 1.5.
    EXPECT_EQ(0.5f, twoConstants.min);
    EXPECT_EQ(1.5f, twoConstants.max);
}

TEST(MinMaxCurveTests, IntegralRangesHoldTheNumericIntegralsOnBothPaths)
{
    // kRamp and kHump qualify for the polynomials while kFourKeys and kLateStart do not, so the
    // table reaches both ways of finding the range. Negative scalars turn the curves over, which
    // swaps the roles of min and max.
    struct Case
    {
        const char* name;
        MinMaxCurve curve;
    } cases[] = {
        {"ramp, split path", CurveMode(kMinMaxCurveCurve, -3, kRamp)},
        {"three keys, split path",
         CurveMode(kMinMaxCurveCurve, 2, MakeTestCurve({{0, 1, 0, -8}, {0.5f, -1, 0, 0}, {1, 1, 2, 0}}))},
        {"two curves, split path",
         CurveMode(kMinMaxCurveTwoCurves, 1, kHump, MakeTestCurve({{0, -1, 0, 0}, {1, -2, 0, 0}}))},
        {"four keys, segmented path", CurveMode(kMinMaxCurveCurve, 1.5f, kFourKeys)},
        {"late start, segmented path", CurveMode(kMinMaxCurveCurve, -1, kLateStart)},
        {"two curves, segmented path", CurveMode(kMinMaxCurveTwoCurves, 1, kFourKeys, kHump)},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float scalar = c.curve.GetScalar();
        // The bounds start at 0 because an integral from 0 to 0 is 0, and that point belongs to
        // the range.
        double lo = 0, hi = 0, lo2 = 0, hi2 = 0;
        for (const CurveRecord* record : {c.curve.GetMaxRecord(), c.curve.GetMinRecord()})
        {
            // A setting may hold a min curve that its mode does not use, so the mode is checked as
            // well as the pointer.
            if (record == nullptr ||
                (record == c.curve.GetMinRecord() && c.curve.GetMode() != kMinMaxCurveTwoCurves))
                continue;
            const auto f = [&](double x) { return scalar * record->curve.Evaluate(static_cast<float>(x)); };
            for (int i = 1; i <= 100; ++i)
            {
                const double v = NumericIntegral(f, i / 100.0, 400);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // Each end point here nests one integral inside another, so the grid is coarser: 20
            // steps of 0.05 instead of 100 of 0.01.
            for (int i = 1; i <= 20; ++i)
            {
                const double v =
                    NumericIntegral([&](double x) { return NumericIntegral(f, x, 100); }, i * 0.05, 100);
                lo2 = std::min(lo2, v);
                hi2 = std::max(hi2, v);
            }
        }
        const FloatRange range = c.curve.GetIntegralRange();
        // The tolerance leaves room for an extreme that lies between two grid points. The check
        // works in both directions, so a range that is too wide fails just like one that is too
        // narrow.
        EXPECT_NEAR(lo, range.min, 3e-3);
        EXPECT_NEAR(hi, range.max, 3e-3);
        const FloatRange range2 = c.curve.GetDoubleIntegralRange();
        EXPECT_NEAR(lo2, range2.min, 3e-3);
        EXPECT_NEAR(hi2, range2.max, 3e-3);
    }
}

TEST(MinMaxCurveTests, PiecewiseUseNeedsEveryCurveOfTheModeToFit)
{
    // kLateStart is turned away by the faster path but accepted here, so the loop before the first
    // key is what makes this copy unfit.
    AnimationCurveFloat looping = kLateStart;
    looping.SetPreInfinity(kCurveLoop);
    EXPECT_TRUE(CurveMode(kMinMaxCurveConstant, 1, looping).CanUsePiecewisePolynomials());
    EXPECT_TRUE(CurveMode(kMinMaxCurveCurve, 1, kLateStart).CanUsePiecewisePolynomials());
    EXPECT_FALSE(CurveMode(kMinMaxCurveCurve, 1, looping).CanUsePiecewisePolynomials());
    EXPECT_FALSE(CurveMode(kMinMaxCurveTwoCurves, 1, kRamp, looping).CanUsePiecewisePolynomials());
    // The min curve of a one-curve mode is not used.
    MinMaxCurve oneCurve = CurveMode(kMinMaxCurveTwoCurves, 1, kRamp, looping);
    MinMaxCurve copy = oneCurve;
    copy.Init(kMinMaxCurveCurve, 1);
    // Assigned again after Init, so the check does not depend on what Init leaves in the min
    // curve.
    copy.GetMinCurve() = looping;
    EXPECT_TRUE(copy.CanUsePiecewisePolynomials());
}

TEST(MinMaxCurveTests, CopiesOwnTheirCurves)
{
    MinMaxCurve original = CurveMode(kMinMaxCurveTwoCurves, 2, kHump, kRamp);
    MinMaxCurve copy = original;
    // Changing the copy must leave the original with the three keys of kHump and its flag set. The
    // assignment further down then replaces curves the original already holds, and the flag has to
    // travel with them.
    copy.GetMaxCurve() = kFourKeys;
    copy.UpdateOptimized();
    EXPECT_TRUE(original.IsOptimized());
    EXPECT_EQ(3, original.GetMaxRecord()->curve.GetKeyCount());
    EXPECT_NE(original.GetMaxRecord(), copy.GetMaxRecord());
    original = copy;
    EXPECT_EQ(4, original.GetMaxRecord()->curve.GetKeyCount());
    EXPECT_FALSE(original.IsOptimized());
}
