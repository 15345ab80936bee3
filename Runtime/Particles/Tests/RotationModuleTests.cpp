/*
 * Checks how the two rotation modules turn particles: the rate read from a curve, its sign from a
 * per-particle draw, the mapping of speed onto curve time, and the rotation gathered since birth.
 * Several tests run a module directly on a SpinParticles buffer, whose arrays start at zero so
 * that the result is the module's own share. Two tests step a full system instead, and one of them
 * shows the modules' rates adding up to a single turn. Expected signs and random rates are
 * recomputed from the particle seeds with the modules' own salts.
 */
#include "Runtime/Particles/Bindings/ParticleModuleTables.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/RotationBySpeedModule.h"
#include "Runtime/Particles/Modules/RotationModule.h"
#include "Runtime/Particles/Tests/ParticleCurveTestSupport.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Particles with angular velocity arrays, all of them zero; 3D rotation where asked.
struct SpinParticles : ModuleTestParticles
{
    explicit SpinParticles(size_t count, bool threeD = false, float agePercent = 50.0f, float lifetime = 2.0f)
        : ModuleTestParticles(count, agePercent, lifetime)
    {
        EXPECT_TRUE(buffer.SetHasAngularVelocity(true));
        EXPECT_TRUE(buffer.SetHas3DRotation(threeD));
        for (size_t i = 0; i < count; ++i)
        {
            buffer.angularVelocity.z[i] = buffer.rotation.z[i] = 0;
            if (threeD)
                buffer.angularVelocity.x[i] = buffer.angularVelocity.y[i] = buffer.rotation.x[i] =
                    buffer.rotation.y[i] = 0;
        }
    }
    // z alone without 3D rotation.
    Vector3f Angular(size_t i) const
    {
        const ParticleVectorArrays& a = buffer.angularVelocity;
        return buffer.Has3DRotation() ? GetVector(a, i) : Vector3f(0, 0, a.z[i]);
    }
    float Sign(size_t i, float flip) const
    {
        // The comparison is strict: a draw equal to flip gives -1. With flip 0.3 a draw of 0.3 or
        // less turns back and 0.31 turns forward.
        return ModuleRandom01(buffer.particleSeed[i], kStartRotationSignSalt) > flip ? 1.0f : -1.0f;
    }
};

// A ramp from 0 at time 0 to 1 at time 1, times scale.
void SetRamp(MinMaxCurve& curve, float scale)
{
    // Init comes first to set mode and scale, and UpdateOptimized last, as it works from the keys
    // just written. With scale 3 the curve reads 1.5 at time 0.5.
    curve.Init(kMinMaxCurveCurve, scale);
    curve.GetMaxCurve() = MakeTestCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
    curve.UpdateOptimized();
}
} // namespace

TEST(RotationModule, RowsFollowSeparateAxesAndEachParticlesSign)
{
    struct Case
    {
        const char* name;
        bool separateAxes, threeD;
        float flip;
        Vector3f unsigned_;
    };
    const Case cases[] = {
        {"without separate axes only z turns", false, true, 0.5f, {0, 0, 3}},
        {"with separate axes x, y and z turn", true, true, 0.5f, {1, 2, 3}},
        {"separate axes without 3D arrays keep to z", true, false, 0.5f, {0, 0, 3}},
        {"flip 1 turns every particle back", true, true, 1.0f, {1, 2, 3}},
        {"flip 0 turns every particle forward", true, true, 0.0f, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpinParticles p(9, c.threeD);
        RotationModule rotation;
        rotation.separateAxes = c.separateAxes;
        rotation.x.Init(kMinMaxCurveConstant, 1.0f);
        rotation.y.Init(kMinMaxCurveConstant, 2.0f);
        rotation.curve.Init(kMinMaxCurveConstant, 3.0f);
        rotation.Update(p.buffer, c.flip, 0, 9);
        int negative = 0;
        for (size_t i = 0; i < 9; ++i)
        {
            const float s = p.Sign(i, c.flip);
            negative += s < 0 ? 1 : 0;
            // Constants times 1 or -1 are exact in floating point, so no tolerance is needed; a
            // flipped zero reads -0, whose difference from 0 is still 0.
            EXPECT_VECTOR_NEAR(c.unsigned_ * s, p.Angular(i), 0.0f) << i;
        }
        if (c.flip == 1.0f)
            EXPECT_EQ(negative, 9);
        if (c.flip == 0.0f)
            EXPECT_EQ(negative, 0);
        if (c.flip == 0.5f)
            EXPECT_TRUE(negative > 0 && negative < 9) << "the seeds give both directions";
    }
}

// A particle whose sign draw is exactly 0 is not above a flip probability of 0, so it turns back even
// then; every other particle turns forward. Both modules agree on it.
TEST(RotationModule, AUnitNumberOfZeroTurnsBackUnderEveryFlipProbability)
{
    // Checked before use: if this seed stopped drawing 0, particle 2 below would be like the
    // others and the test would prove nothing.
    constexpr uint32_t kSeedDrawingZero = 4746533u;
    ASSERT_EQ(ModuleRandom01(kSeedDrawingZero, kStartRotationSignSalt), 0.0f);
    for (float flip : {0.0f, 1.0f})
        for (bool bySpeedModule : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "flip " << flip << (bySpeedModule ? " by speed" : " over age"));
            SpinParticles p(6);
            p.buffer.particleSeed[2] = kSeedDrawingZero;
            if (bySpeedModule)
            {
                RotationBySpeedModule module;
                module.curve.Init(kMinMaxCurveConstant, 2.0f);
                module.Update(p.buffer, flip, 0, 6);
            }
            else
            {
                RotationModule module;
                module.curve.Init(kMinMaxCurveConstant, 2.0f);
                module.Update(p.buffer, flip, 0, 6);
            }
            for (size_t i = 0; i < 6; ++i)
            {
                // Flip 0 leaves five particles at 2 and particle 2 at -2; flip 1 turns all six to
                // -2.
                const float expected = (flip == 1.0f || i == 2) ? -2.0f : 2.0f;
                EXPECT_EQ(p.buffer.angularVelocity.z[i], expected) << i;
            }
        }
}

TEST(RotationModule, WithoutAngularVelocityArraysTheUpdatesDoNothing)
{
    ModuleTestParticles p(4);
    RotationModule rotation;
    RotationBySpeedModule bySpeed;
    rotation.Update(p.buffer, 0.5f, 0, 4);
    bySpeed.Update(p.buffer, 0.5f, 0, 4);
    EXPECT_FALSE(p.buffer.HasAngularVelocity());
}

// Both modules draw the sign from one offset: a flipped particle turns back in both.
TEST(RotationModule, BothModulesAddWithOneSignAndTurnTheParticleByTheirSumTimesTheStep)
{
    ModuleTestSystem s;
    s.Modules().rotation.enabled = true;
    s.Modules().rotation.curve.Init(kMinMaxCurveConstant, 1.5f);
    s.Modules().rotationBySpeed.enabled = true;
    s.Modules().rotationBySpeed.curve.Init(kMinMaxCurveConstant, 0.25f);
    s.Modules().initial.randomizeRotationDirection = 0.5f;
    // A seed of its own, so that the eight signs are not all alike whatever ran before.
    s.Modules().initial.ResetSeed(7);
    s.system->Emit(8);
    ASSERT_EQ(s.Buffer().GetParticleCount(), 8u);
    ASSERT_TRUE(s.Buffer().HasAngularVelocity());
    float before[8];
    for (size_t i = 0; i < 8; ++i)
        before[i] = s.Buffer().rotation.z[i];
    s.StepOnce(0.1f);
    // A second step shows that the rate is built anew each time: it stays at 1.5 + 0.25 = 1.75
    // instead of growing to 3.5, while the rotation grows by 1.75 x 0.1 per step to 0.35.
    s.StepOnce(0.1f);
    int negative = 0;
    for (size_t i = 0; i < 8; ++i)
    {
        const float sign =
            ModuleRandom01(s.Buffer().particleSeed[i], kStartRotationSignSalt) > 0.5f ? 1.0f : -1.0f;
        negative += sign < 0 ? 1 : 0;
        EXPECT_NEAR(s.Buffer().angularVelocity.z[i], sign * 1.75f, 1e-6f) << i;
        EXPECT_NEAR(s.Buffer().rotation.z[i] - before[i], sign * 1.75f * 0.2f, 1e-5f) << i;
    }
    EXPECT_TRUE(negative > 0 && negative < 8);
}

TEST(RotationBySpeedModule, TheSpeedMapsThroughTheRangeOntoCurveTime)
{
    struct Case
    {
        const char* name;
        Vector2f range;
        Vector3f velocity, moduleVelocity;
        // Curve time expected from (speed - start) / (end - start), held within 0 to 1; speed 3 in
        // (2, 4) gives 1 / 2.
        float time;
    };
    // For the equal range (2, 2) the update works with an end of 2.001, so speed 2.0005 gives
    // 0.0005 / 0.001 = 0.5 instead of a division by zero.
    const Case cases[] = {
        {"at rest, time 0", {0, 1}, {0, 0, 0}, {0, 0, 0}, 0.0f},
        {"speed 2 clamps to time 1", {0, 1}, {0, 2, 0}, {0, 0, 0}, 1.0f},
        {"speed 3 in (2, 4) is halfway", {2, 4}, {0, 0, 0}, {0, 3, 0}, 0.5f},
        {"own and module velocity add before the length", {2, 4}, {3, 0, 0}, {0, 0, 0}, 0.5f},
        {"equal speeds map as validation would raise the end", {2, 2}, {0, 2.0005f, 0}, {0, 0, 0}, 0.5f},
        {"a velocity that is not a number reads time 0", {0, 1}, {std::nanf(""), 0, 0}, {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpinParticles p(1);
        ModuleTestParticles::SetVector(p.buffer.velocity, 0, c.velocity);
        ModuleTestParticles::SetVector(p.buffer.moduleVelocity, 0, c.moduleVelocity);
        RotationBySpeedModule bySpeed;
        bySpeed.range = c.range;
        SetRamp(bySpeed.curve, 2.0f);
        bySpeed.Update(p.buffer, 0.0f, 0, 1);
        // The magnitude alone is compared, as the sign is not under test. The tolerance is wide
        // because the range (2, 2) divides float rounding errors of about 1e-7 by 0.001.
        EXPECT_NEAR(std::fabs(p.Angular(0).z), 2.0f * c.time, 2e-3f);
        EXPECT_TRUE(std::isfinite(p.Angular(0).z));
        // Update widens a narrow range for its own calculation only; raising the stored end is
        // left to Validate.
        EXPECT_EQ(bySpeed.range.y, c.range.y) << "the stored range stays as set";
    }
}

TEST(RotationBySpeedModule, ValidationRaisesTheEndOfANarrowRange)
{
    const struct
    {
        // The start stays put: the end is raised to start + 0.001 when it lies below that, so (2,
        // 1) becomes (2, 2.001), while (0, 1) is wide enough to stay.
        Vector2f in, out;
    } cases[] = {{{5, 5}, {5, 5.001f}}, {{2, 1}, {2, 2.001f}}, {{0, 1}, {0, 1}}};
    for (const auto& c : cases)
    {
        RotationBySpeedModule m;
        m.range = c.in;
        m.Validate();
        EXPECT_EQ(m.range.x, c.out.x);
        EXPECT_FLOAT_EQ(m.range.y, c.out.y);
    }
}

// Equal speeds written through the bindings, which do not validate, still give a finite rate in a step.
TEST(RotationBySpeedModule, EqualSpeedsSetThroughTheBindingsGiveAFiniteRate)
{
    ModuleTestSystem s;
    s.Modules().rotationBySpeed.enabled = true;
    SetRamp(s.Modules().rotationBySpeed.curve, 1.0f);
    RotationBySpeedModulePropertyBindings bindings;
    bindings.SetValue(*s.system, 7, 3.0f);
    bindings.SetValue(*s.system, 8, 3.0f);
    // Confirms that properties 7 and 8 are the two ends of the range and that the second write did
    // not raise the end to 3.001.
    EXPECT_EQ(s.Modules().rotationBySpeed.range, Vector2f(3, 3));
    s.system->Emit(4);
    s.StepOnce(0.1f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(s.Buffer().angularVelocity.z[i])) << i;
}

// Every mode variant of the loop gives the general evaluation's value, also past the whole groups.
TEST(RotationModule, EachModeVariantMatchesTheGeneralEvaluation)
{
    // One curve per way of evaluating: a constant, a draw between two constants (-1 + 3r, so 0.5
    // for r = 0.5), a polynomial curve, a draw between two curves, and a keyed curve.
    MinMaxCurve curves[5];
    curves[0].Init(kMinMaxCurveConstant, 0.7f);
    curves[1].Init(kMinMaxCurveTwoConstants, 2.0f);
    curves[1].SetMinScalar(-1.0f);
    SetRamp(curves[2], 3.0f);
    SetRamp(curves[3], 3.0f);
    curves[3].Init(kMinMaxCurveTwoCurves, 3.0f);
    curves[3].GetMaxCurve() = MakeTestCurve({{0, 1, 0, 0}, {1, 0.5f, 0, 0}});
    curves[3].GetMinCurve() = MakeTestCurve({{0, -1, 0, 0}, {1, 1, 0, 0}});
    curves[3].UpdateOptimized();
    // Five keys do not fit the polynomial form.
    curves[4].Init(kMinMaxCurveCurve, 2.0f);
    curves[4].GetMaxCurve() =
        MakeTestCurve({{0, 0, 0, 0}, {0.25f, 1, 0, 0}, {0.5f, 0, 0, 0}, {0.75f, 1, 0, 0}, {1, 0, 0, 0}});
    curves[4].UpdateOptimized();
    EXPECT_FALSE(curves[4].IsOptimized());
    EXPECT_TRUE(curves[2].IsOptimized());
    for (int v = 0; v < 5; ++v)
    {
        SCOPED_TRACE(v);
        // Seven particles with ages from 0 to 90 percent reach different parts of each curve, and
        // three of them fall past the first group of four.
        SpinParticles p(7);
        for (size_t i = 0; i < 7; ++i)
            p.buffer.agePercent[i] = float(i) * 15.0f;
        RotationModule rotation;
        rotation.curve = curves[v];
        rotation.Update(p.buffer, 0.3f, 0, 7);
        for (size_t i = 0; i < 7; ++i)
        {
            const float t = p.buffer.agePercent[i] * 0.01f;
            const float r = ModuleRandom01(p.buffer.particleSeed[i], kRotationModuleSalt);
            // The general evaluation takes four inputs at once; the same time and draw fill all
            // four lanes and the first result is read.
            const float times[4] = {t, t, t, t}, randoms[4] = {r, r, r, r};
            float expected[4];
            EvaluateMinMaxCurve4(curves[v], times, randoms, expected);
            EXPECT_NEAR(p.Angular(i).z, p.Sign(i, 0.3f) * expected[0], 1e-5f) << i;
        }
    }
}

TEST(RotationModule, RotationSinceBirthIsTheRateIntegratedOverTheAge)
{
    // A quarter turn per two seconds for a particle of age 2 s (half of a 4 s life).
    {
        // The untouched curve must supply the rate here: age 2 s at a rate of 0.7853982 gives
        // 1.5707964 radians.
        SpinParticles p(5, false, 50.0f, 4.0f);
        RotationModule rotation;
        rotation.AddRotationSinceBirth(p.buffer, 0.5f);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(p.buffer.rotation.z[i], p.Sign(i, 0.5f) * 1.5707964f, 1e-6f) << i;
    }
    // A ramp rate over the life integrates to L x scale x t² / 2, on both the polynomial and the keyed path.
    for (bool optimized : {true, false})
    {
        SCOPED_TRACE(optimized);
        // 80 percent of 2 s is an age of 1.6 s. The z ramp gives 2 x 4 x 0.8² / 2 = 2.56; x has a
        // fixed rate of 1 + 2r, so r = 0.5 gives 1.6 x 2 = 3.2.
        SpinParticles p(3, true, 80.0f, 2.0f);
        RotationModule rotation;
        rotation.separateAxes = true;
        rotation.x.Init(kMinMaxCurveTwoConstants, 3.0f);
        rotation.x.SetMinScalar(1.0f);
        SetRamp(rotation.curve, 4.0f);
        if (!optimized)
        {
            // Five keys on the same straight line keep the curve's values but rule out the
            // polynomial form, so one expected result serves both paths.
            rotation.curve.GetMaxCurve() = MakeTestCurve(
                {{0, 0, 1, 1}, {0.25f, 0.25f, 1, 1}, {0.5f, 0.5f, 1, 1}, {0.75f, 0.75f, 1, 1}, {1, 1, 1, 1}});
            rotation.curve.UpdateOptimized();
            ASSERT_FALSE(rotation.curve.IsOptimized());
        }
        rotation.AddRotationSinceBirth(p.buffer, 0.0f);
        for (size_t i = 0; i < 3; ++i)
        {
            const float r = ModuleRandom01(p.buffer.particleSeed[i], kRotationModuleSalt);
            EXPECT_NEAR(p.buffer.rotation.x[i], p.Sign(i, 0.0f) * 2.0f * 0.8f * (1.0f + 2.0f * r), 1e-5f);
            EXPECT_EQ(p.buffer.rotation.y[i], 0.0f);
            EXPECT_NEAR(p.buffer.rotation.z[i], p.Sign(i, 0.0f) * 2.0f * 4.0f * 0.32f, 1e-4f);
        }
    }
}
