/*
 * Pins down the scalar math functions at the edges where a harmless-looking rewrite would change
 * results: ties, signed zeros, NaN, infinities, reversed bounds and negative lengths. Most tests
 * run a table of inputs through one function, and float results go through SameFloat, which tells
 * -0 from 0 and accepts NaN for NaN. The tests share no state beyond the class initialisation that
 * the first use of Mathf triggers.
 */
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Tests/MathTestSupport.h"
#include "Platform/Brenic/Metadata.h"

#include <bit>
#include <cmath>
#include <limits>

// Mathf: every number compared bit for bit with what single precision gives.

using PlimoEngine::Mathf;
using PlimoEngineTesting::kInf;
using PlimoEngineTesting::kNaN;
using PlimoEngineTesting::SameFloat;

namespace
{
TEST(Mathf, EpsilonIsTheSmallestNormalFloatSetOnFirstUse)
{
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f)); // runs the class initialisation
    // The pattern 0x00800000 has exponent field 1 and an empty fraction, which is 2^-126, about
    // 1.18e-38. The pattern 1 on the next line is 2^-149, the smallest denormal.
    EXPECT_EQ(std::bit_cast<uint32_t>(Mathf::Epsilon), 0x00800000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(PlimoEngine::FloatLimits::smallestDenormal), 1u);
    EXPECT_TRUE(PlimoEngine::FloatLimits::flushesToZero);
}

TEST(Mathf, RoundsHalfToEvenOnBothSigns)
{
    struct Case
    {
        float value;
        float rounded;
        int32_t roundedInt;
    };
    // Two rows catch rounding done as floor(x + 0.5) in single precision: 0.49999997 + 0.5 rounds
    // up to 1, and 8388609 + 0.5 rounds to 8388610. The row for -0.5 expects -0, which SameFloat
    // keeps apart from 0.
    const Case cases[] = {
        {0.5f, 0.0f, 0},
        {1.5f, 2.0f, 2},
        {2.5f, 2.0f, 2},
        {3.5f, 4.0f, 4},
        {-0.5f, -0.0f, 0},
        {-1.5f, -2.0f, -2},
        {-2.5f, -2.0f, -2},
        {-3.5f, -4.0f, -4},
        {2.4f, 2.0f, 2},
        {-2.6f, -3.0f, -3},
        {2.6f, 3.0f, 3},
        {-2.4f, -2.0f, -2},
        {0.49999997f, 0.0f, 0},
        {8388609.0f, 8388609.0f, 8388609},
        // Beyond the integer range the conversion saturates; NaN gives 0.
        {3e9f, 3e9f, 2147483647},
        {-3e9f, -3e9f, -2147483647 - 1},
        {kInf, kInf, 2147483647},
        {kNaN, kNaN, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_TRUE(SameFloat(Mathf::Round(c.value), c.rounded));
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.roundedInt);
    }
}

TEST(Mathf, MinMaxSignAndAbsKeepTheirNaNAndOverflowRules)
{
    // A comparison with NaN is false, and the second argument is then the answer. Min(NaN, 1) is
    // therefore 1 while Min(1, NaN) is NaN, so swapping the operands would change results.
    EXPECT_TRUE(SameFloat(Mathf::Min(kNaN, 1.0f), 1.0f));
    EXPECT_TRUE(SameFloat(Mathf::Min(1.0f, kNaN), kNaN));
    EXPECT_TRUE(SameFloat(Mathf::Max(kNaN, 1.0f), 1.0f));
    EXPECT_TRUE(SameFloat(Mathf::Max(1.0f, kNaN), kNaN));
    EXPECT_EQ(Mathf::Min(3, -4), -4);
    EXPECT_EQ(Mathf::Max(3, -4), 3);
    // Both zeros count as positive, and NaN, which fails every ordered comparison, comes out as
    // -1.
    EXPECT_TRUE(SameFloat(Mathf::Sign(0.0f), 1.0f));
    EXPECT_TRUE(SameFloat(Mathf::Sign(-0.0f), 1.0f));
    EXPECT_TRUE(SameFloat(Mathf::Sign(-0.0001f), -1.0f));
    EXPECT_TRUE(SameFloat(Mathf::Sign(kNaN), -1.0f));
    // The positive counterpart, 2147483648, does not fit in 32 bits, so the smallest integer comes
    // back unchanged.
    EXPECT_EQ(Mathf::Abs(-2147483647 - 1), -2147483647 - 1);
    EXPECT_EQ(Mathf::Abs(-5), 5);
    EXPECT_TRUE(SameFloat(Mathf::Abs(-0.0f), 0.0f));
}

TEST(Mathf, ClampsTestTheLowerBoundFirst)
{
    // The bounds are reversed on purpose. 5 is not below 3 but is above 1, giving 1; 2 is below 3,
    // giving 3 without a look at the upper bound.
    EXPECT_TRUE(SameFloat(Mathf::Clamp(5.0f, 3.0f, 1.0f), 1.0f));
    EXPECT_TRUE(SameFloat(Mathf::Clamp(2.0f, 3.0f, 1.0f), 3.0f));
    EXPECT_EQ(Mathf::Clamp(2, 3, 1), 3);
    EXPECT_EQ(Mathf::Clamp(5, 3, 1), 1);
    EXPECT_TRUE(SameFloat(Mathf::Clamp(kNaN, 0.0f, 1.0f), kNaN));
    EXPECT_TRUE(SameFloat(Mathf::Clamp01(kNaN), kNaN));
    EXPECT_TRUE(SameFloat(Mathf::Clamp01(-2.0f), 0.0f));
    EXPECT_TRUE(SameFloat(Mathf::Clamp01(2.0f), 1.0f));
}

TEST(Mathf, LerpClampsItsParameterAndKeepsNaN)
{
    EXPECT_TRUE(SameFloat(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f));
    EXPECT_TRUE(SameFloat(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f));
    EXPECT_TRUE(SameFloat(Mathf::Lerp(0.0f, 10.0f, kNaN), kNaN));
    const float a = 0.1f, b = 0.7f, t = 0.3f;
    // The expected value uses this exact order of operations; an algebraically equal form could
    // round differently in the last bit.
    EXPECT_TRUE(SameFloat(Mathf::Lerp(a, b, t), (b - a) * t + a));
}

TEST(Mathf, ApproximatelyScalesWithTheLargerValueAndFloorsNearZero)
{
    struct Case
    {
        float a, b;
        bool expected;
    };
    // The tolerance grows with the values: a gap of about 0.0009 passes at 1000, while 0.000002
    // fails at 1. Next to zero a fixed floor applies, between 1e-38 and 1e-37. Two infinities fail
    // because their difference is NaN.
    const Case cases[] = {
        {1.0f, 1.0000005f, true},    {1.0f, 1.000002f, false}, {0.0f, 1e-37f, false},
        {0.0f, 1e-38f, true},        {0.0f, 0.0f, true},       {-0.0f, 0.0f, true},
        {1000.0f, 1000.0009f, true}, {kNaN, kNaN, false},      {kInf, kInf, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " ~ " << c.b);
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected);
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected);
    }
}

TEST(Mathf, RepeatAndPingPongWrapIncludingNegativeAndZeroLengths)
{
    struct Case
    {
        float t, length, repeat, pingPong;
    };
    // For -1 over 3, Repeat gives -1 + 3 = 2. PingPong repeats over twice the length, giving 5,
    // and then 3 - |5 - 3| = 1.
    const Case cases[] = {
        {-1.0f, 3.0f, 2.0f, 1.0f},
        {7.0f, 3.0f, 1.0f, 1.0f},
        {4.0f, 3.0f, 1.0f, 2.0f},
        {3.0f, 3.0f, 0.0f, 3.0f},
        // Zero length: NaN passes both tests of Repeat.
        {1.0f, 0.0f, kNaN, kNaN},
        // A negative length: r = t - floor(t / l) l lies in (l, 0], so the test r > l answers l.
        {1.0f, -3.0f, -3.0f, -6.0f},
        {-1.0f, -3.0f, -3.0f, -6.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.t << " over " << c.length);
        EXPECT_TRUE(SameFloat(Mathf::Repeat(c.t, c.length), c.repeat));
        EXPECT_TRUE(SameFloat(Mathf::PingPong(c.t, c.length), c.pingPong));
    }
}

TEST(Mathf, TrigonometryGoesThroughDoublePrecision)
{
    const float values[] = {0.0f, 0.5f, 1.0f, -1.0f, 3.14159274f, 100.0f, 2.0f};
    for (float v : values)
    {
        SCOPED_TRACE(v);
        // Widened first, so the double overloads run and the result is rounded to float once.
        // Inputs outside [-1, 1] give NaN for Asin and Acos on both sides, which SameFloat
        // accepts.
        const double d = v;
        EXPECT_TRUE(SameFloat(Mathf::Sin(v), static_cast<float>(std::sin(d))));
        EXPECT_TRUE(SameFloat(Mathf::Cos(v), static_cast<float>(std::cos(d))));
        EXPECT_TRUE(SameFloat(Mathf::Tan(v), static_cast<float>(std::tan(d))));
        EXPECT_TRUE(SameFloat(Mathf::Asin(v), static_cast<float>(std::asin(d))));
        EXPECT_TRUE(SameFloat(Mathf::Acos(v), static_cast<float>(std::acos(d))));
    }
    EXPECT_TRUE(SameFloat(Mathf::Asin(2.0f), kNaN));
    EXPECT_TRUE(SameFloat(Mathf::Sqrt(2.0f), std::sqrt(2.0f)));
    EXPECT_TRUE(SameFloat(Mathf::Floor(-1.5f), -2.0f));
    EXPECT_TRUE(SameFloat(Mathf::Ceil(-1.5f), -1.0f));
}
} // namespace
