/*
 * Runs a noise module over small particle buffers and checks what it leaves there: module
 * velocities, rotations, noise sums, impulses and scaled sizes. Expected values come from the
 * module's own settings or from a second run with one setting changed, so hardly any depends on
 * the field's actual values. With strength, damping and position amount at their defaults, a
 * particle's module velocity after one step is the noise vector itself, and the rotation and sum
 * checks read it back from there. The size pass needs a step before it, because that step fills
 * the impulses it scales by. The last test goes through a whole particle system instead of a bare
 * buffer.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/NoiseModule.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Particles at rest over a few cells of the field, with rotation arrays zeroed.
struct NoiseParticles : ModuleTestParticles
{
    // The 3D rotation flag is set before the loop because the x and y rotations are written only
    // when it is on. Positions differ per particle, so each one samples another place in the
    // field; z repeats every five particles and stays between 0 and 0.68.
    explicit NoiseParticles(size_t n, bool threeDRotation = false) : ModuleTestParticles(n)
    {
        EXPECT_TRUE(buffer.SetHas3DRotation(threeDRotation));
        for (size_t i = 0; i < n; ++i)
        {
            SetVector(buffer.position, i, Vector3f(0.53f * float(i), -0.29f * float(i), 0.17f * float(i % 5)));
            buffer.rotation.z[i] = 0.0f;
            if (threeDRotation)
                buffer.rotation.x[i] = buffer.rotation.y[i] = 0.0f;
        }
        settings.lengthInSec = 5.0f;
        settings.randomSeed = 9;
    }
    // Covers the whole buffer in one call. Update takes four time steps, one per lane, and here
    // they are equal; a test that needs different steps per lane calls Update itself. With advance
    // true the call also moves the module's scroll offset, so a second Run on the same module
    // samples a shifted field.
    void Run(NoiseModule& m, float dt = 0.1f, bool advance = true, float systemTime = 1.0f)
    {
        const float deltas[4] = {dt, dt, dt, dt};
        m.Update(settings, buffer, 0, Count(), deltas, advance, systemTime);
    }
    // z alone without 3D rotation.
    Vector3f Rotation(size_t i) const
    {
        return buffer.Has3DRotation() ? GetVector(buffer.rotation, i) : Vector3f(0, 0, buffer.rotation.z[i]);
    }
};

// Module velocities of n particles after one step of m.
std::vector<Vector3f> NoiseVelocities(NoiseModule m, size_t n = 12)
{
    // The module arrives by value, so the scroll offset this step moves stays in the copy. A test
    // can therefore call this repeatedly with one module and start from the same state each time.
    NoiseParticles p(n);
    p.Run(m);
    std::vector<Vector3f> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(p.ModuleVelocity(i));
    return out;
}
} // namespace

TEST(NoiseModule, WithoutSeparateAxesTheOtherAxesSettingsHaveNoEffect)
{
    NoiseModule shared;
    shared.remapEnabled = true;
    NoiseModule ignored = shared;
    ignored.strengthY.Init(kMinMaxCurveConstant, 7.0f);
    ignored.strengthZ.Init(kMinMaxCurveConstant, -3.0f);
    ignored.remapY.Init(kMinMaxCurveConstant, 0.25f);
    // Exact equality is meant: with separateAxes off the y and z curves must not enter the
    // arithmetic at all, and even a rounding difference would show that they did.
    EXPECT_EQ(NoiseVelocities(shared), NoiseVelocities(ignored));

    NoiseModule separate = ignored;
    separate.separateAxes = true;
    const std::vector<Vector3f> a = NoiseVelocities(shared), b = NoiseVelocities(separate);
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_FLOAT_EQ(b[i].x, a[i].x) << i;
        // A constant remap curve replaces the field, so y no longer depends on position. The
        // output 0.25 is scaled to the range 2f, multiplied by strength 7 and divided by f for
        // damping: 0.25 * 2 * 7 = 3.5 at any frequency. z keeps the default remap and differs from
        // the shared run by its strength of -3 alone.
        EXPECT_FLOAT_EQ(b[i].y, 0.25f * 2.0f * shared.frequency * 7.0f / shared.frequency) << i;
        EXPECT_NEAR(b[i].z, -3.0f * a[i].z, 1e-4f) << i;
    }
}

// The default remap curve gives the curl back while it lies within [-2f, 2f] and holds it at the bounds
// beyond.
TEST(NoiseModule, TheDefaultRemapLeavesTheFieldWithinItsRangeAndClipsIt)
{
    NoiseModule plain;
    plain.damping = false;
    NoiseModule remapped = plain;
    remapped.remapEnabled = true;
    // Damping is off so that the velocities stay in the field's own units and compare directly
    // with 2f. The count of 64 replaces the default 12 because both branches below have to occur,
    // which the two counters verify at the end.
    const std::vector<Vector3f> a = NoiseVelocities(plain, 64), b = NoiseVelocities(remapped, 64);
    const float bound = 2.0f * plain.frequency;
    int clipped = 0, kept = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
        {
            if (std::fabs(a[i][k]) <= bound)
            {
                EXPECT_NEAR(b[i][k], a[i][k], 1e-5f) << i;
                ++kept;
            }
            else
            {
                EXPECT_NEAR(b[i][k], std::copysign(bound, a[i][k]), 1e-5f) << i;
                ++clipped;
            }
        }
    EXPECT_GT(kept, 0);
    EXPECT_GT(clipped, 0) << "the sample must reach beyond the bounds";
}

TEST(NoiseModule, DampingDividesByTheFrequencyWhichNeverFallsBelowAMillionth)
{
    NoiseModule undamped;
    undamped.damping = false;
    // Damping divides by this value, so the damped run must be 1 / 0.0001 = 10000 times the other.
    // The tolerance grows with the component, plus a small absolute part for components near 0.
    undamped.frequency = 0.0001f;
    NoiseModule damped = undamped;
    damped.damping = true;
    const std::vector<Vector3f> a = NoiseVelocities(undamped), b = NoiseVelocities(damped);
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(b[i][k], a[i][k] * 10000.0f, std::fabs(a[i][k]) * 10000.0f * 1e-5f + 1e-6f) << i;

    // A binding stores 0 unvalidated; the sampling reads it as 0.000001.
    NoiseModule zero = damped, floor = damped;
    // Damping is still on in both copies, so a frequency of 0 used as it stands would divide by
    // zero. Equal results show that both runs use the same floor, and the finite check rules out
    // infinities and NaN, which an equality of two infinities would let through.
    zero.frequency = 0.0f;
    floor.frequency = 0.000001f;
    const std::vector<Vector3f> z = NoiseVelocities(zero);
    EXPECT_EQ(z, NoiseVelocities(floor));
    for (const Vector3f& v : z)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

TEST(NoiseModule, RotationFollowsTheNoiseOnlyWhenItsAmountsScalarIsNotZero)
{
    struct Case
    {
        const char* name;
        bool threeD;
        int mode;
        float minScalar, scalar;
        bool turns;
    };
    // The first case has a minimum of 5 but a scalar of 0: the scalar alone decides whether
    // rotation runs, so the step is skipped although the curve's range is not empty. The other two
    // differ only in the 3D flag, which decides whether x and y turn as well.
    const Case cases[] = {
        {"two constants with scalar 0 skip the step", false, kMinMaxCurveTwoConstants, 5.0f, 0.0f, false},
        {"without 3D rotation only z turns", false, kMinMaxCurveConstant, 2.0f, 2.0f, true},
        {"with 3D rotation every axis turns", true, kMinMaxCurveConstant, 2.0f, 2.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NoiseModule m;
        m.rotationAmount.Init(c.mode, c.scalar);
        m.rotationAmount.SetMinScalar(c.minScalar);
        NoiseParticles p(8, c.threeD);
        p.Run(m, 0.5f);
        for (size_t i = 0; i < 8; ++i)
        {
            const Vector3f v = p.ModuleVelocity(i), r = p.Rotation(i);
            // Strength, damping and position amount 1: the velocity is the noise vector itself.
            const float K = 0.5f * 0.008726646f * c.scalar;
            // With a step of 0.5 and a scalar of 2, K is 0.008726646, so a noise component of 1
            // turns its axis by that much. The rotations began at 0, so the result is the
            // increment itself.
            EXPECT_NEAR(r.z, c.turns ? K * v.z : 0.0f, 1e-6f) << i;
            EXPECT_NEAR(r.x, c.turns && c.threeD ? K * v.x : 0.0f, 1e-6f) << i;
            EXPECT_NEAR(r.y, c.turns && c.threeD ? K * v.y : 0.0f, 1e-6f) << i;
        }
    }
}

// New particles take the field with their own remaining times and leave the scroll where it was.
TEST(NoiseModule, TheMainStepScrollsTheFieldAndTheStepOfNewParticlesDoesNot)
{
    NoiseModule m;
    // The minimum has the opposite sign, so scrolling at the minimum or at a mix of the two would
    // miss the expected 3 * 0.2 = 0.6.
    m.scrollSpeed.Init(kMinMaxCurveTwoConstants, 3.0f);
    m.scrollSpeed.SetMinScalar(-1.0f);
    NoiseParticles p(4);
    ASSERT_TRUE(p.buffer.SetHasNoiseSum(true));
    for (size_t i = 0; i < 4; ++i)
        p.SetVector(p.buffer.noiseSum, i, Vector3f(0, 0, 0));
    p.Run(m, 0.2f);
    EXPECT_FLOAT_EQ(m.scrollOffset, 0.6f) << "two constants scroll at their maximum";
    const float deltas[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const Vector3f before = p.ModuleVelocity(0);
    // Passing false for advance is what marks this as the step of new particles. The repeated
    // vector also requires the first step to have moved the offset before it sampled; otherwise
    // that sampling would have read the field at offset 0 and this one at 0.6.
    m.Update(p.settings, p.buffer, 0, 4, deltas, false, 1.0f);
    EXPECT_FLOAT_EQ(m.scrollOffset, 0.6f);
    // Nothing moved and the field did not scroll: the second sampling adds the same noise vector again,
    // and each lane's sum is that vector times the first step plus the lane's own step.
    EXPECT_VECTOR_NEAR(p.ModuleVelocity(0) - before, before, 1e-6f);
    for (size_t i = 0; i < 4; ++i)
    {
        // Module velocity holds two equal contributions by now, so half of it is one noise vector.
        // Lane 0 then sums to that vector times 0.2 + 0.1 = 0.3, and lane 3 to 0.6 times it.
        const Vector3f noise = p.ModuleVelocity(i) * 0.5f;
        EXPECT_NEAR(p.buffer.noiseSum.x[i], noise.x * (0.2f + deltas[i]), 1e-5f) << i;
    }
    m.ResetScrollOffset();
    EXPECT_EQ(m.scrollOffset, 0.0f);
}

TEST(NoiseModule, TheSizePassScalesByTheImpulseAndNeverBelowZero)
{
    struct Case
    {
        const char* name;
        float amount;
        bool impulses, alreadyScaled;
    };
    const Case cases[] = {
        {"a positive amount from the birth size", 0.8f, true, false},
        {"a large negative amount stops at 0", -50.0f, true, false},
        {"from the size the size modules wrote", 0.8f, true, true},
        {"without impulse arrays nothing changes", 0.8f, false, false},
        {"amount 0 changes nothing", 0.0f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NoiseModule m;
        m.sizeAmount.Init(kMinMaxCurveConstant, c.amount);
        NoiseParticles p(6);
        ASSERT_TRUE(p.buffer.SetHas3DSize(true));
        ASSERT_TRUE(p.buffer.SetHasScaledSize(true));
        ASSERT_TRUE(p.buffer.SetHasNoiseImpulse(c.impulses));
        for (size_t i = 0; i < 6; ++i)
        {
            p.SetVector(p.buffer.birthSize, i, Vector3f(2, 3, 4));
            p.SetVector(p.buffer.scaledSize, i, Vector3f(5, 5, 5));
        }
        // The step has to come first because it writes the noiseImpulse values that ApplySize
        // reads. The scaled size of 5 differs from every birth size component, so the result shows
        // which of the two was the base.
        p.Run(m);
        m.ApplySize(p.buffer, c.alreadyScaled, 0, 6);
        for (size_t i = 0; i < 6; ++i)
        {
            const Vector3f size = p.GetVector(p.buffer.scaledSize, i);
            // In these cases the pass writes nothing: scaledSize keeps its 5s and is not reset to
            // the birth size, although alreadyScaled is false.
            if (!c.impulses || c.amount == 0.0f)
            {
                EXPECT_EQ(size, Vector3f(5, 5, 5)) << i;
                continue;
            }
            const Vector3f base = c.alreadyScaled ? Vector3f(5, 5, 5) : Vector3f(2, 3, 4);
            for (int k = 0; k < 3; ++k)
            {
                const float impulse = p.GetVector(p.buffer.noiseImpulse, i)[k];
                // For an impulse of 0.5 and an amount of 0.8 the factor is 1 + 0.5 * 0.8 * 0.5 =
                // 1.2, so a birth size of 2 becomes 2.4. With amount -50 an impulse of 0.1 gives 1
                // - 2.5 = -1.5, which is held at 0; a negative impulse would enlarge the particle
                // instead.
                const float factor = std::max(0.0f, 1.0f + 0.5f * c.amount * impulse);
                EXPECT_NEAR(size[k], base[k] * factor, 1e-5f) << i << " axis " << k;
                EXPECT_GE(size[k], 0.0f);
            }
        }
    }
}

TEST(NoiseModule, ValidationClampsTheFieldSettingsAndAnUnknownQualityLogsAndAppliesNothing)
{
    NoiseModule m;
    m.strength.Init(kMinMaxCurveConstant, -2e6f);
    m.scrollSpeed.Init(kMinMaxCurveConstant, 3e5f);
    m.frequency = 0.0f;
    m.octaves = 9;
    m.octaveMultiplier = -1.0f;
    m.octaveScale = 0.5f;
    m.quality = 3;
    m.positionAmount.Init(kMinMaxCurveConstant, 1e9f);
    // The copy is taken before Validate, so it keeps quality 3 and exercises the sampling's own
    // handling of an unknown value, apart from the clamping checked below.
    NoiseModule unvalidated = m;
    {
        // The capture has to exist before the step, since it is the step that logs. The inner
        // scope ends it before validation starts.
        LogCapture log;
        NoiseParticles p(4);
        p.Run(unvalidated);
        EXPECT_TRUE(log.Contains("Unexpected number of dimensions passed to particle noise"));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(p.ModuleVelocity(i), Vector3f(0, 0, 0));
    }
    m.Validate();
    EXPECT_EQ(m.strength.GetScalar(), -100000.0f);
    EXPECT_EQ(m.scrollSpeed.GetScalar(), 100000.0f);
    EXPECT_EQ(m.frequency, 0.0001f);
    EXPECT_EQ(m.octaves, 4);
    EXPECT_EQ(m.octaveMultiplier, 0.0f);
    EXPECT_EQ(m.octaveScale, 1.0f);
    EXPECT_EQ(m.quality, 2);
    EXPECT_EQ(m.positionAmount.GetScalar(), 1e9f) << "the amounts are not clamped";
}

// Through the system: noise alone moves particles that start at rest; no position amount moves none.
TEST(NoiseModule, SixHundredParticlesDriftThroughTheFieldOfASystem)
{
    // The amount of 0 is the control run: with the same emission and the same noise strength, no
    // particle may move, so the motion seen with amount 1 comes from the noise.
    for (float amount : {1.0f, 0.0f})
    {
        SCOPED_TRACE(amount);
        ModuleTestSystem s;
        s.Modules().noise.enabled = true;
        s.Modules().noise.strength.Init(kMinMaxCurveConstant, 2.0f);
        s.Modules().noise.positionAmount.Init(kMinMaxCurveConstant, amount);
        s.Modules().shape.enabled = true;
        s.system->Emit(600);
        ASSERT_EQ(s.Buffer().GetParticleCount(), 600u);
        std::vector<Vector3f> start;
        for (size_t i = 0; i < 600; ++i)
            start.push_back(s.Position(i));
        for (int frame = 0; frame < 10; ++frame)
            s.StepOnce(0.02f);
        // Ten steps of 0.02 cover 0.2 seconds. Start and end positions are paired by index, which
        // is meaningful only while no particle dies or is added, hence the second count check.
        ASSERT_EQ(s.Buffer().GetParticleCount(), 600u);
        size_t moved = 0;
        for (size_t i = 0; i < 600; ++i)
        {
            const Vector3f p = s.Position(i);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
            moved += p != start[i] ? 1 : 0;
        }
        EXPECT_EQ(moved, amount != 0.0f ? 600u : 0u);
    }
}
