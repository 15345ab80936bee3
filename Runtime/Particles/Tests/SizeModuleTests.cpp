/*
 * Checks how the two size modules turn birth sizes into scaled sizes, one by age and the other by
 * speed. SizedParticles supplies particles with known birth sizes and marked results, SetLine
 * supplies straight curves, and each table row expects a product that can be worked out by hand.
 * When both modules act, the size module has to run first, because the speed module then
 * multiplies its result. The last test runs the whole system step to see when scaled sizes exist.
 */
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/SizeBySpeedModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"
#include "Runtime/Particles/Tests/ParticleCurveTestSupport.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Particles of birth size (1, 2, 4) (x alone without 3D sizes) with scaled size arrays set to a marker.
struct SizedParticles : ModuleTestParticles
{
    // The marker -9 cannot be a valid result, as sizes are never negative, so an element still
    // holding it was not written.
    explicit SizedParticles(size_t count, bool threeD, float agePercent = 50.0f)
        : ModuleTestParticles(count, agePercent)
    {
        EXPECT_TRUE(buffer.SetHas3DSize(threeD));
        EXPECT_TRUE(buffer.SetHasScaledSize(true));
        for (size_t i = 0; i < count; ++i)
        {
            buffer.birthSize.x[i] = 1;
            buffer.scaledSize.x[i] = -9;
            if (threeD)
            {
                buffer.birthSize.y[i] = 2;
                buffer.birthSize.z[i] = 4;
                buffer.scaledSize.y[i] = buffer.scaledSize.z[i] = -9;
            }
        }
    }
    Vector3f Scaled(size_t i) const
    {
        const ParticleVectorArrays& s = buffer.scaledSize;
        // Without 3D sizes y and z are not read but filled in with the marker, so one expected
        // vector serves both kinds of buffer.
        return buffer.Has3DSize() ? GetVector(s, i) : Vector3f(s.x[i], -9, -9);
    }
};

// A ramp from `from` at time 0 to `to` at time 1.
void SetLine(MinMaxCurve& curve, float from, float to)
{
    curve.Init(kMinMaxCurveCurve, 1.0f);
    // Each key holds a time, a value and two slopes. The keys lie one time unit apart, so the
    // slope of the line is simply to - from. UpdateOptimized follows because the curve was
    // replaced after Init.
    curve.GetMaxCurve() = MakeTestCurve({{0, from, to - from, to - from}, {1, to, to - from, to - from}});
    curve.UpdateOptimized();
}
} // namespace

// Particles are at half their life. A line from 0 to 1 gives 0.5 there, so (1, 2, 4) becomes (0.5,
// 1, 2). With separate axes y uses 0.25, giving 0.5, and z uses -1.5, which is raised to 0.
TEST(SizeModule, TheBirthSizeIsScaledByTheCurveAtTheAgeAndNeverMirrored)
{
    struct Case
    {
        const char* name;
        bool threeD, separateAxes;
        int mode;
        float scalar;
        Vector3f expected;
    };
    const Case cases[] = {
        {"a constant scales every axis", true, false, kMinMaxCurveConstant, 3.0f, {3, 6, 12}},
        {"a negative constant gives 0", true, false, kMinMaxCurveConstant, -1.0f, {0, 0, 0}},
        {"a curve at half the life", true, false, kMinMaxCurveCurve, 1.0f, {0.5f, 1, 2}},
        {"separate axes take y and z from their own curves", true, true, kMinMaxCurveCurve, 1.0f,
         {0.5f, 2 * 0.25f, 0}},
        {"without 3D sizes only x is written, even with separate axes", false, true, kMinMaxCurveCurve, 1.0f,
         {0.5f, -9, -9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SizedParticles p(5, c.threeD);
        SizeModule size;
        size.separateAxes = c.separateAxes;
        if (c.mode == kMinMaxCurveConstant)
            size.curve.Init(kMinMaxCurveConstant, c.scalar);
        else
            SetLine(size.curve, 0, 1);
        // Set in each case, so the rows without separate axes also show that these curves are then
        // ignored.
        SetLine(size.y, 0, 0.5f);
        SetLine(size.z, -1, -2);
        size.UpdateSizes(p.buffer, 5);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_VECTOR_NEAR(c.expected, p.Scaled(i), 1e-5f) << i;
    }
}

// The curve is a line from 0 to 1, so the result shows the speed's place in the range: speed 3 in
// (2, 4) is 0.5. After the size module's 0.25 that becomes 0.125.
TEST(SizeBySpeedModule, SpeedScalesTheBirthSizeOrTheSizeModulesResult)
{
    struct Case
    {
        const char* name;
        Vector2f range;
        float speed;
        bool afterSize;
        float expected;
    };
    const Case cases[] = {
        {"at rest with range (0, 1) time 0", {0, 1}, 0, false, 0.0f},
        {"at rest with range (-1, 1) time 0.5", {-1, 1}, 0, false, 0.5f},
        {"a speed past the range clamps to 1", {0, 1}, 7, false, 1.0f},
        {"halfway through (2, 4)", {2, 4}, 3, false, 0.5f},
        {"after the size module it scales that result", {2, 4}, 3, true, 0.5f * 0.25f},
        {"equal speeds map as the consistency check would lower the start", {2, 2}, 1.9995f, false, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SizedParticles p(3, false);
        for (size_t i = 0; i < 3; ++i)
            p.buffer.moduleVelocity.y[i] = c.speed;
        SizeModule size;
        size.curve.Init(kMinMaxCurveConstant, 0.25f);
        if (c.afterSize)
            size.UpdateSizes(p.buffer, 3);
        SizeBySpeedModule bySpeed;
        bySpeed.range = c.range;
        SetLine(bySpeed.curve, 0, 1);
        bySpeed.UpdateSizes(p.buffer, 3, c.afterSize);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(p.buffer.scaledSize.x[i], c.expected, 2e-3f) << i;
        EXPECT_EQ(bySpeed.range, c.range) << "the stored range stays as set";
    }
}

// (5, 2) read from a file becomes (1.999, 2): the curve runs from speed 1.999 to speed 2.
TEST(SizeBySpeedModule, AnInvertedRangeIsLoweredToAThousandthBelowItsEnd)
{
    SizeBySpeedModule bySpeed;
    bySpeed.range = Vector2f(5, 2);
    bySpeed.CheckConsistency();
    EXPECT_FLOAT_EQ(bySpeed.range.x, 1.999f);
    EXPECT_EQ(bySpeed.range.y, 2.0f);
    SetLine(bySpeed.curve, 0, 1);
    SizedParticles p(2, false);
    p.buffer.velocity.x[0] = 1.9995f;
    // Below the lowered start, so it clamps to time 0 and the size is exactly 0.
    p.buffer.velocity.x[1] = 1.5f;
    bySpeed.UpdateSizes(p.buffer, 2, false);
    EXPECT_NEAR(p.buffer.scaledSize.x[0], 0.5f, 2e-3f);
    EXPECT_EQ(p.buffer.scaledSize.x[1], 0.0f);
}

// The step runs the size pass; switching both modules off gives the renderers the birth sizes again.
TEST(SizeModule, TheStepWritesScaledSizesWhileAModuleIsOn)
{
    ModuleTestSystem s;
    // Birth size and module are set before Emit, which gives new particles their sizes. The step
    // then writes 2 * 0.5 = 1.
    s.Modules().initial.startSize.Init(kMinMaxCurveConstant, 2.0f);
    s.Modules().size.enabled = true;
    // A curve, flat at one half: only a curve that can vary asks for scaled sizes.
    SetLine(s.Modules().size.curve, 0.5f, 0.5f);
    s.system->Emit(5);
    // Stops the test on failure, as the next line reads the array this asks about.
    ASSERT_TRUE(s.Buffer().HasScaledSize());
    EXPECT_EQ(s.Buffer().scaledSize.x[0], 2.0f) << "a new particle starts at its birth size";
    s.StepOnce(0.1f);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(s.Buffer().scaledSize.x[i], 1.0f) << i;
    s.Modules().size.enabled = false;
    s.StepOnce(0.1f);
    EXPECT_FALSE(s.Buffer().HasScaledSize());
}
