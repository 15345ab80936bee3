/*
 * Checks how a colour setting turns times and random numbers into 8-bit colours in each of its
 * modes. RampGradient builds the input gradients, Sampled gives the expected colours straight from
 * one gradient, and EvaluateVariant picks the template instance that SelectMinMaxGradientVariant
 * asks for before evaluating four particles. Other tests pin the integer rounding of the colour
 * blend, the choice of variant, and which gradients exist after a mode change or reset.
 */
#include "Runtime/Particles/Curves/MinMaxGradient.h"

#include <gtest/gtest.h>

namespace
{
// The grey key at 0.5 keeps the colour from being a straight line between the ends, so sampling at
// the wrong time is easier to notice. Alpha comes from the two end colours and has no middle key.
Gradient RampGradient(ColorRGBA from, ColorRGBA to, int mode)
{
    Gradient gradient;
    const Gradient::ColorKey colours[3] = {
        {from, 0.0f}, {ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f), 0.5f}, {to, 1.0f}};
    const Gradient::AlphaKey alphas[2] = {{from.a, 0.0f}, {to.a, 1.0f}};
    gradient.SetColorKeys(colours, 3);
    gradient.SetAlphaKeys(alphas, 2);
    gradient.m_Mode = mode;
    return gradient;
}

// Works on a copy because the gradient's own m_Mode is overwritten to match the template argument:
// 1 for fixed, 0 for blended.
template <bool kFixed>
void Sampled(const Gradient& gradient, const float times[4], ColorRGBA8 out[4])
{
    Gradient copy = gradient;
    copy.m_Mode = kFixed ? 1 : 0;
    Gradient::EvaluateColor32x4(copy, times, out);
}

// Turns the two run-time flags into template arguments. The flags have to come from the same
// setting that is evaluated, otherwise a gradient would be sampled in the wrong mode.
void EvaluateVariant(const MinMaxGradient& g, const float times[4], const float randoms[4], ColorRGBA8 out[4])
{
    const MinMaxGradientVariant v = SelectMinMaxGradientVariant(g);
    if (v.minFixed && v.maxFixed)
        EvaluateMinMaxGradient4<true, true>(g, times, randoms, out);
    else if (v.minFixed)
        EvaluateMinMaxGradient4<true, false>(g, times, randoms, out);
    else if (v.maxFixed)
        EvaluateMinMaxGradient4<false, true>(g, times, randoms, out);
    else
        EvaluateMinMaxGradient4<false, false>(g, times, randoms, out);
}
} // namespace

TEST(MinMaxGradientTests, ColourInterpolationStopsShortOfTheSecondColour)
{
    // The weight is r * 255 cut to an integer, and the scaled difference is divided by 256, so r =
    // 1 does not quite arrive. Going up, (255 * 255 + 128) >> 8 = 254; going down, (-255 * 255 +
    // 128) >> 8 = -254, which leaves 1.
    struct Case
    {
        ColorRGBA8 a, b;
        float r;
        ColorRGBA8 expected;
    } cases[] = {
        {{0, 0, 0, 0}, {255, 255, 255, 255}, 1.0f, {254, 254, 254, 254}},
        {{255, 255, 255, 255}, {0, 0, 0, 0}, 1.0f, {1, 1, 1, 1}},
        {{10, 200, 0, 255}, {20, 100, 255, 255}, 0.0f, {10, 200, 0, 255}},
        // w = trunc(127.5) = 127: (10 * 127 + 128) >> 8 = 5, (-100 * 127 + 128) >> 8 = -50 (floor, not -49).
        {{10, 200, 0, 255}, {20, 100, 255, 255}, 0.5f, {15, 150, 127, 255}},
        {{7, 7, 7, 7}, {7, 7, 7, 7}, 1.0f, {7, 7, 7, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, LerpColorRGBA8(c.a, c.b, c.r)) << "r " << c.r;
}

TEST(MinMaxGradientTests, ModesSampleWhatTheyName)
{
    const Gradient blend = RampGradient(ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 0, 1, 0), 0);
    const Gradient fixed = RampGradient(ColorRGBA(0, 1, 0, 1), ColorRGBA(1, 1, 0, 0.5f), 1);
    const float times[4] = {0.0f, 0.3f, 0.7f, 1.0f};
    // These differ from the times in each lane, so swapping age and random number changes the
    // expected colours.
    const float randoms[4] = {0.25f, 1.0f, 0.0f, 0.6f};
    ColorRGBA8 blendAtT[4], fixedAtT[4], blendAtR[4];
    Sampled<false>(blend, times, blendAtT);
    Sampled<true>(fixed, times, fixedAtT);
    // Sampled at the random numbers instead of the times, for the random colour mode.
    Sampled<false>(blend, randoms, blendAtR);

    MinMaxGradient colour;
    // Left in its default mode, which uses maxColor alone. The channels outside 0 to 1 show the
    // clamping, and 0.5 becomes 127.5, rounded up to 128.
    colour.maxColor = ColorRGBA(1.5f, -1.0f, 0.5f, 1.0f);
    MinMaxGradient gradient;
    gradient.SetMode(kMinMaxGradientGradient);
    gradient.GetMaxGradient() = blend;
    MinMaxGradient twoColours;
    twoColours.SetMode(kMinMaxGradientTwoColors);
    twoColours.minColor = ColorRGBA(0, 0, 0, 0);
    twoColours.maxColor = ColorRGBA(1, 1, 1, 1);
    MinMaxGradient twoGradients;
    twoGradients.SetMode(kMinMaxGradientTwoGradients);
    // A fixed min with a blended max makes the two flags differ, so mixing up the gradients or the
    // template arguments shows.
    twoGradients.GetMinGradient() = fixed;
    twoGradients.GetMaxGradient() = blend;
    MinMaxGradient random;
    random.SetMode(kMinMaxGradientRandomColor);
    random.GetMaxGradient() = blend;

    ColorRGBA8 out[4];
    EvaluateVariant(colour, times, randoms, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ColorRGBA8(255, 0, 128, 255), out[k]);
    EvaluateVariant(gradient, times, randoms, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(blendAtT[k], out[k]);
    EvaluateVariant(twoColours, times, randoms, out);
    // Expected values go through the same integer blend, so the lane with random number 1 ends at
    // 254 and not at 255.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(LerpColorRGBA8(ColorRGBA8(0, 0, 0, 0), ColorRGBA8(255, 255, 255, 255), randoms[k]), out[k]);
    EvaluateVariant(twoGradients, times, randoms, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(LerpColorRGBA8(fixedAtT[k], blendAtT[k], randoms[k]), out[k]) << k;
    // The random colour depends on the particle's random number, not its age.
    EvaluateVariant(random, times, randoms, out);
    ColorRGBA8 later[4];
    const float otherTimes[4] = {0.9f, 0.0f, 0.5f, 0.1f};
    EvaluateVariant(random, otherTimes, randoms, later);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(blendAtR[k], out[k]);
        EXPECT_EQ(out[k], later[k]);
    }
}

// The min flag counts in the two-gradient mode alone, while the max flag counts wherever a
// gradient is sampled. Colour modes report false for both, even when fixed gradients are stored.
TEST(MinMaxGradientTests, VariantSelectionFollowsTheGradientsInUse)
{
    struct Case
    {
        int mode;
        int minMode, maxMode;
        bool minFixed, maxFixed;
    } cases[] = {
        {kMinMaxGradientColor, 1, 1, false, false},       {kMinMaxGradientGradient, 1, 1, false, true},
        {kMinMaxGradientGradient, 1, 0, false, false},    {kMinMaxGradientTwoColors, 1, 1, false, false},
        {kMinMaxGradientTwoGradients, 1, 0, true, false}, {kMinMaxGradientTwoGradients, 0, 1, false, true},
        {kMinMaxGradientRandomColor, 1, 1, false, true},
    };
    for (const Case& c : cases)
    {
        MinMaxGradient g;
        // The gradients are set up before the mode, so SetMode also has to keep gradients that
        // already exist.
        g.GetMinGradient().m_Mode = c.minMode;
        g.GetMaxGradient().m_Mode = c.maxMode;
        g.SetMode(c.mode);
        const MinMaxGradientVariant v = SelectMinMaxGradientVariant(g);
        EXPECT_EQ(c.minFixed, v.minFixed) << c.mode;
        EXPECT_EQ(c.maxFixed, v.maxFixed) << c.mode;
    }
}

TEST(MinMaxGradientTests, ModesCreateTheirGradientsAndResetKeepsThem)
{
    MinMaxGradient g;
    g.SetMode(kMinMaxGradientTwoColors);
    // Two plain colours need no gradient, so none has been created yet.
    EXPECT_EQ(nullptr, g.GetMaxGradientIfAny());
    g.SetMode(kMinMaxGradientRandomColor);
    ASSERT_NE(nullptr, g.GetMaxGradientIfAny());
    EXPECT_EQ(nullptr, g.GetMinGradientIfAny());
    g.SetMode(kMinMaxGradientTwoGradients);
    ASSERT_NE(nullptr, g.GetMinGradientIfAny());

    g.GetMaxGradient().m_Mode = 1;
    g.GetMaxGradient().m_Keys[0] = ColorRGBA(0, 0, 0, 0);
    g.minColor = ColorRGBA(0, 0, 0, 0);
    // The reset has to undo the three changes above while keeping the gradient objects, even
    // though the plain colour mode does not use them.
    g.ResetToWhite(kMinMaxGradientColor);
    EXPECT_EQ(kMinMaxGradientColor, g.GetMode());
    EXPECT_EQ(ColorRGBA(1, 1, 1, 1), g.minColor);
    ASSERT_NE(nullptr, g.GetMaxGradientIfAny());
    EXPECT_EQ(0, g.GetMaxGradientIfAny()->m_Mode);
    EXPECT_EQ(ColorRGBA(1, 1, 1, 1), g.GetMaxGradientIfAny()->m_Keys[0]);

    GradientBakedTable tables[2];
    // A marker value: a single gradient fills the first table, and the second must be left
    // untouched.
    tables[1].count = -1;
    g.SetMode(kMinMaxGradientGradient);
    g.BuildOptimizedGradients(tables);
    EXPECT_GT(tables[0].count, 0);
    EXPECT_EQ(-1, tables[1].count);
}
