/*
 * Checks how VelocityModule turns its three axis curves into particle motion: the stepped update,
 * the closed form, the bounds and the state after a read. The particle tests fill a small
 * ModuleTestParticles set, configure the axes, run the module and compare module velocity or
 * position with values worked by hand or by numeric integration. Where random draws matter, the
 * expected value is rebuilt from the particle's seed, so the order of the draws is fixed along
 * with the arithmetic.
 */
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/Tests/ParticleCurveTestSupport.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Repeats the draws for one seed, in x, y, z order. It has to use the module's own salt, or the
// expected values would belong to another random sequence.
Vector3f VelocityFactors(uint32_t seed)
{
    float r[3];
    ModuleRandom01x3(seed, kVelocityModuleSalt, r);
    return Vector3f(r[0], r[1], r[2]);
}

// A rising three-key curve (fast form) or a five-key wave (segmented form) over [0, 1].
AnimationCurveFloat VelocityTestCurve(bool fits)
{
    // The closed form test asserts that IsOptimized() equals the flag passed here, so new keys
    // must keep each curve on its side of that line.
    return fits ? MakeTestCurve({{0, 0.5f, 0, 2}, {0.5f, 2, 0, 0}, {1, 1, -1, 0}})
                : MakeTestCurve({{0, 1, 0, 0}, {0.25f, 3, 0, 0}, {0.5f, 0, 0, 0}, {0.75f, 2, 0, 0}, {1, 1, 0, 0}});
}
} // namespace

TEST(VelocityModule, TheFourSpacesCarryTheVelocityIntoTheSimulation)
{
    for (const ModuleSpaceCase& c : kModuleSpaceCases)
    {
        SCOPED_TRACE(c.name);
        ModuleTestParticles p(5);
        p.SetFrame(QuarterTurnAboutY(2.0f), Vector3f(2, 2, 2));
        // Module space and simulation space vary separately; c.mapped holds the x velocity of 1 as
        // the simulation should see it.
        p.settings.moveWithTransform = c.simulationInWorld ? kWorldSpace : kLocalSpace;
        VelocityModule velocity;
        velocity.inWorldSpace = c.moduleInWorld;
        velocity.x.Init(kMinMaxCurveConstant, 1.0f);
        velocity.UpdateVelocities(p.settings, p.state, p.buffer, 0, 5);
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_VECTOR_NEAR(c.mapped, p.ModuleVelocity(i), 1e-5f);
            EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), p.Velocity(i), 0.0f) << "only the module velocity";
        }
    }
}

// x constant: the whole module takes the constant path, and y gives its scalar, not its curve.
TEST(VelocityModule, XConstantMakesACurveYContributeItsScalar)
{
    ModuleTestParticles p(4, 25.0f);
    VelocityModule velocity;
    velocity.x.Init(kMinMaxCurveConstant, 1.0f);
    velocity.y.Init(kMinMaxCurveCurve, 3.0f);
    velocity.y.GetMaxCurve() = VelocityTestCurve(true);
    // The keys were changed through the reference, so the optimized form is rebuilt before the
    // module runs.
    velocity.y.UpdateOptimized();
    velocity.UpdateVelocities(p.settings, p.state, p.buffer, 0, 4);
    EXPECT_VECTOR_NEAR(Vector3f(1, 3, 0), p.ModuleVelocity(0), 1e-6f);
}

// Two constants: each axis has its own draw of the particle's generator, the same all its life.
TEST(VelocityModule, TwoConstantsTakeThreeStableDrawsPerParticle)
{
    ModuleTestParticles p(7, 10.0f);
    VelocityModule velocity;
    for (MinMaxCurve* c : {&velocity.x, &velocity.y, &velocity.z})
    {
        c->Init(kMinMaxCurveTwoConstants, 1.0f);
        c->SetMinScalar(-1.0f);
    }
    velocity.UpdateVelocities(p.settings, p.state, p.buffer, 0, 7);
    std::vector<Vector3f> first;
    for (size_t i = 0; i < 7; ++i)
    {
        const Vector3f r = VelocityFactors(p.buffer.particleSeed[i]);
        const Vector3f v = p.ModuleVelocity(i);
        // With the range [-1, 1] a draw r gives -1 + r * 2, so 0.75 becomes 0.5.
        EXPECT_VECTOR_NEAR(Vector3f(2 * r.x - 1, 2 * r.y - 1, 2 * r.z - 1), v, 1e-6f);
        // The three axes share one range, so a single draw used for all of them would make the
        // components equal.
        EXPECT_NE(v.x, v.y);
        EXPECT_NE(v.y, v.z);
        first.push_back(v);
        // A new age with the same seed must change nothing. Clearing the result makes the second
        // comparison depend on the second update alone.
        p.buffer.agePercent[i] = 90.0f;
        ModuleTestParticles::SetVector(p.buffer.moduleVelocity, i, Vector3f(0, 0, 0));
    }
    velocity.UpdateVelocities(p.settings, p.state, p.buffer, 0, 7);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_VECTOR_NEAR(first[i], p.ModuleVelocity(i), 0.0f) << "older, the same draws";
}

TEST(VelocityModule, TheClosedFormOfOneUnitPerSecondMovesHalfATwoSecondLifeOneUnit)
{
    // At 50% of a 2 second life the age is 1 second, so 1 unit per second gives a position of 1.
    ModuleTestParticles p(2, 50.0f, 2.0f);
    VelocityModule velocity;
    velocity.x.Init(kMinMaxCurveConstant, 1.0f);
    velocity.UpdateClosedForm(p.settings, p.state, p.buffer);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_VECTOR_NEAR(Vector3f(1, 0, 0), p.Position(i), 1e-6f);
        EXPECT_VECTOR_NEAR(Vector3f(1, 0, 0), p.ModuleVelocity(i), 1e-6f);
    }
}

// The closed form integrates the keyed curve exactly, through the split cubics or the segments, for one
// curve and for two (the particle's draw between them).
TEST(VelocityModule, TheClosedFormIntegratesCurvesOnTheFastAndSegmentedPaths)
{
    for (int mode : {int(kMinMaxCurveCurve), int(kMinMaxCurveTwoCurves)})
        for (bool fits : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (fits ? ", split cubic" : ", segmented"));
            ModuleTestParticles p(3, 70.0f, 3.0f);
            // The two compared ages fall in different parts of the curves: 0.7 lies in the third
            // span of the five-key wave and in the second of the three-key curve, 0.2 in the first
            // span of both.
            p.buffer.agePercent[1] = 20.0f;
            VelocityModule velocity;
            velocity.x.Init(mode, 2.0f);
            velocity.x.GetMaxCurve() = VelocityTestCurve(fits);
            if (mode == kMinMaxCurveTwoCurves)
                velocity.x.GetMinCurve() = MakeTestCurve({{0, -1, 0, 0}, {1, 0.5f, 0, 0}});
            velocity.x.UpdateOptimized();
            // Curve mode with scalar 0 puts y and z in the same mode as x without adding motion.
            velocity.y.Init(kMinMaxCurveCurve, 0.0f);
            velocity.z.Init(kMinMaxCurveCurve, 0.0f);
            velocity.EnsureCurveRecords();
            // One axis that is not optimized makes the whole condition false, so this confirms
            // which path the run below tests.
            ASSERT_EQ(velocity.x.IsOptimized() && velocity.y.IsOptimized() && velocity.z.IsOptimized(), fits);
            velocity.UpdateClosedForm(p.settings, p.state, p.buffer);
            for (size_t i = 0; i < 2; ++i)
            {
                const float t = p.buffer.agePercent[i] * 0.01f;
                const float r = VelocityFactors(p.buffer.particleSeed[i]).x;
                // Reference velocity at age fraction u: the scalar 2 times the blend of both
                // curves by the particle's x draw. With a single curve lo equals hi and the draw
                // drops out.
                const auto value = [&](double u) {
                    const float hi = velocity.x.GetMaxRecord()->curve.Evaluate(float(u));
                    const float lo = mode == kMinMaxCurveTwoCurves ? velocity.x.GetMinRecord()->curve.Evaluate(float(u))
                                                                   : hi;
                    return 2.0 * (lo + r * (hi - lo));
                };
                // The integral runs over the age fraction, so the 3 second lifetime scales it to
                // units: t = 0.7 stands for 2.1 seconds of travel.
                EXPECT_NEAR(p.Position(i).x, 3.0 * NumericIntegral(value, t), 1e-3) << i;
                EXPECT_NEAR(p.ModuleVelocity(i).x, value(t), 1e-4) << i;
            }
        }
}

TEST(VelocityModule, TheBoundsContributionIsTheValueRangeOverTheDuration)
{
    VelocityModule velocity;
    velocity.x.Init(kMinMaxCurveTwoConstants, 2.0f);
    velocity.x.SetMinScalar(-1.0f);
    velocity.y.Init(kMinMaxCurveConstant, -3.0f);
    velocity.z.Init(kMinMaxCurveCurve, 2.0f);
    velocity.z.GetMaxCurve() = MakeTestCurve({{0, 0.5f, 0, 0}, {1, 1.5f, 0, 0}});
    velocity.z.UpdateOptimized();
    Matrix4x4f worldToLocal = QuarterTurnAboutY(1.0f);
    const MinMaxAABB local = velocity.GetBoundsContribution(worldToLocal, 4.0f);
    // Over 4 seconds x covers [-1, 2] * 4 = [-4, 8], y reaches from 0 to -3 * 4 = -12, and z
    // covers [0.5, 1.5] * 2 * 4 = [4, 12]. The matrix has no effect while the module is in local
    // space.
    EXPECT_VECTOR_NEAR(Vector3f(-4, -12, 4), local.m_Min, 1e-5f);
    EXPECT_VECTOR_NEAR(Vector3f(8, 0, 12), local.m_Max, 1e-5f);
    velocity.inWorldSpace = true;
    const MinMaxAABB world = velocity.GetBoundsContribution(worldToLocal, 4.0f);
    // x goes to -z and z to x under the quarter turn.
    EXPECT_VECTOR_NEAR(Vector3f(4, -12, -8), world.m_Min, 1e-5f);
    EXPECT_VECTOR_NEAR(Vector3f(12, 0, 4), world.m_Max, 1e-5f);
}

// x's curve mode has y and z read records: a read gives the constant components flat ones holding their
// scalars.
TEST(VelocityModule, ReadingGivesYAndZTheRecordsTheModeOfXReads)
{
    VelocityModule written;
    written.x.Init(kMinMaxCurveCurve, 1.0f);
    written.x.GetMaxCurve() = VelocityTestCurve(false);
    written.x.UpdateOptimized();
    written.y.Init(kMinMaxCurveConstant, 2.5f);
    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    TypeTree tree;
    // The tree comes from the same object as the bytes, so both describe one layout.
    BuildTree(written, tree);
    VelocityModule read;
    ReadByTree(tree, bytes, read);
    // These stop the test before the update would go through a missing record.
    ASSERT_NE(read.y.GetMaxRecord(), nullptr);
    ASSERT_NE(read.z.GetMaxRecord(), nullptr);
    ModuleTestParticles p(4, 0.0f);
    read.UpdateVelocities(p.settings, p.state, p.buffer, 0, 4);
    // At age 0 the x curve is at its first key, 1; y holds its scalar 2.5 and z stays 0.
    EXPECT_VECTOR_NEAR(Vector3f(1, 2.5f, 0), p.ModuleVelocity(0), 1e-6f);
}
