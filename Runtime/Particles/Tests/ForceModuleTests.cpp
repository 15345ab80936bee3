/*
 * Checks the velocity the force module adds to particles, the closed form used for newborn
 * particles, the bounds extent, and the curve records made when a module is read. Most tests run
 * Update on a small hand-made set of particles and compare it with values worked out from the
 * keyed curves and repeated random draws. Two rules run through them: the mode of x decides how x,
 * y and z are evaluated, and the fast polynomial form is used only when the curves of all three
 * qualify. Per-frame factors come from a generator inside the module, so their tests depend on
 * seeding and call order.
 */
#include "Runtime/Particles/Bindings/ParticleModuleTables.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Tests/ParticleCurveTestSupport.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
void SetConstants(ForceModule& force, const Vector3f& f)
{
    force.x.Init(kMinMaxCurveConstant, f.x);
    force.y.Init(kMinMaxCurveConstant, f.y);
    force.z.Init(kMinMaxCurveConstant, f.z);
}

void SetTwoConstants(MinMaxCurve& curve, float lo, float hi)
{
    // Init takes the upper constant, and the lower one is set separately afterwards.
    curve.Init(kMinMaxCurveTwoConstants, hi);
    curve.SetMinScalar(lo);
}

// A three-key curve (fits the split cubic form) or a five-key one (does not), both over [0, 1].
void SetKeyedCurve(MinMaxCurve& curve, int mode, float scalar, bool fits, float phase = 0.0f)
{
    // The phase shifts the first key and one later key, so that axes given different phases get
    // different curves and a mix-up between them shows.
    curve.Init(mode, scalar);
    const AnimationCurveFloat keyed =
        fits ? MakeTestCurve({{0, 1 + phase, 0, 1}, {0.5f, 2, 0, 0}, {1, phase, -1, 0}})
             : MakeTestCurve({{0, 1 + phase, 0, 0}, {0.25f, 2, 0, 0}, {0.5f, phase, 0, 0}, {0.75f, 3, 0, 0},
                              {1, 1, 0, 0}});
    curve.GetMaxCurve() = keyed;
    if (mode == kMinMaxCurveTwoCurves)
        curve.GetMinCurve() = fits ? MakeTestCurve({{0, -1, 0, 0}, {1, 0.5f, 0, 0}})
                                   : MakeTestCurve({{0, -1, 0, 0}, {0.2f, 0, 0, 0}, {0.4f, -2, 0, 0},
                                                    {0.6f, 1, 0, 0}, {1, 0, 0, 0}});
    // Has to follow the edits above: the fast form is worked out from the keys and does not follow
    // a later change to them.
    curve.UpdateOptimized();
}

// What the keyed curve itself gives at t with factor r, as a component evaluated in mode.
float ReferenceValue(const MinMaxCurve& curve, uint16_t mode, float t, float r)
{
    // The mode is passed in instead of being taken from the curve, because y and z are evaluated
    // in the mode of x. With constants -1 and 2, a factor of 0.25 gives -1 + 0.25 x 3 = -0.25.
    if (mode == kMinMaxCurveConstant)
        return curve.GetScalar();
    if (mode == kMinMaxCurveTwoConstants)
        return curve.GetMinScalar() + r * (curve.GetScalar() - curve.GetMinScalar());
    const float hi = curve.GetMaxRecord()->curve.Evaluate(t) * curve.GetScalar();
    if (mode != kMinMaxCurveTwoCurves)
        return hi;
    // The one scalar scales both curves. The factor then blends from the minimum curve at 0 to the
    // maximum curve at 1.
    const float lo = curve.GetMinRecord()->curve.Evaluate(t) * curve.GetScalar();
    return lo + r * (hi - lo);
}

class ForceModuleKeepsReferences : public GenerateIDFunctor
{
public:
    // Hands back every ID as it came, so a remap pass visits the module without changing its
    // references.
    int32_t GenerateInstanceID(int32_t id, uint32_t) override { return id; }
};

// The factors of a particle: the three draws of its own generator.
Vector3f ParticleFactors(uint32_t seed)
{
    // The salt has to be the module's own, as another one would give other factors for the same
    // seed. The draws belong to x, y and z in that order.
    float r[3];
    ModuleRandom01x3(seed, kForceModuleSalt, r);
    return Vector3f(r[0], r[1], r[2]);
}
} // namespace

TEST(ForceModule, TheFourSpacesScaleAndTurnTheForceIntoTheSimulation)
{
    for (const ModuleSpaceCase& c : kModuleSpaceCases)
    {
        SCOPED_TRACE(c.name);
        ModuleTestParticles p(4);
        // A quarter turn together with a scale of 2, so a missing rotation and a missing scale
        // lead to different wrong answers.
        p.SetFrame(QuarterTurnAboutY(2.0f), Vector3f(2, 2, 2));
        p.settings.moveWithTransform = c.simulationInWorld ? kWorldSpace : kLocalSpace;
        ForceModule force;
        force.inWorldSpace = c.moduleInWorld;
        SetConstants(force, Vector3f(1, 0, 0));
        force.Update(p.settings, p.state, p.buffer, 0, 4, AllParticlesDelta(0.5f));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_VECTOR_NEAR(c.mapped * 0.5f, p.Velocity(i), 1e-5f);
    }
}

TEST(ForceModule, WorldGravityOnAnEmitterScaledByTwoPullsTwiceAsHardEveryStep)
{
    // Force and simulation are both in world space here, yet the emitter's scale still counts:
    // 9.81 x 2 = 19.62.
    ModuleTestParticles p(3);
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2, 2, 2));
    p.SetFrame(scaled, Vector3f(2, 2, 2));
    p.settings.moveWithTransform = kWorldSpace;
    ForceModule force;
    force.inWorldSpace = true;
    SetConstants(force, Vector3f(0, -9.81f, 0));
    const float dt = 0.02f;
    for (int step = 1; step <= 3; ++step)
    {
        // The same particles are stepped again each time, so the velocity adds up: after three
        // steps of 0.02 s it is -19.62 x 0.06 = -1.1772.
        force.Update(p.settings, p.state, p.buffer, 0, 3, AllParticlesDelta(dt));
        for (size_t i = 0; i < 3; ++i)
            EXPECT_VECTOR_NEAR(Vector3f(0, -19.62f * dt * float(step), 0), p.Velocity(i), 1e-5f);
    }
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), p.ModuleVelocity(0), 0.0f) << "the particle's own velocity only";
}

// Each particle's delta time counts on its own, as for particles emitted during the step.
TEST(ForceModule, EachParticleTakesItsOwnDeltaTime)
{
    ModuleTestParticles p(4);
    ForceModule force;
    SetConstants(force, Vector3f(2, 0, 0));
    const float deltas[4] = {0.0f, 0.1f, 0.2f, 0.5f};
    // The value beside the array is 0, so if it were used in place of the array no particle would
    // move.
    force.Update(p.settings, p.state, p.buffer, 0, 4, ParticleDeltaTimes{deltas, 0.0f});
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(p.Velocity(i).x, 2.0f * deltas[i]);
}

// x's mode is the mode of all three: with x two constants the curves y and z hold are not read, and each
// component takes its own constants with its own draw.
TEST(ForceModule, XInTwoConstantsEvaluatesEveryComponentAsTwoConstants)
{
    ModuleTestParticles p(6, 30.0f);
    ForceModule force;
    // The ranges differ so that swapped draws or constants show: x runs from 1 to 3, y from -4 to
    // 5, and z backwards from 10 to 2.
    SetTwoConstants(force.x, 1.0f, 3.0f);
    SetKeyedCurve(force.y, kMinMaxCurveCurve, 5.0f, true);
    force.y.SetMinScalar(-4.0f);
    SetKeyedCurve(force.z, kMinMaxCurveTwoCurves, 2.0f, false);
    force.z.SetMinScalar(10.0f);
    // Called once the modes are set, since the mode of x decides which records y and z need.
    force.EnsureCurveRecords();
    force.Update(p.settings, p.state, p.buffer, 0, 6, AllParticlesDelta(1.0f));
    for (size_t i = 0; i < 6; ++i)
    {
        const Vector3f r = ParticleFactors(p.buffer.particleSeed[i]);
        EXPECT_FLOAT_EQ(p.Velocity(i).x, 1.0f + r.x * 2.0f);
        EXPECT_FLOAT_EQ(p.Velocity(i).y, -4.0f + r.y * 9.0f);
        EXPECT_FLOAT_EQ(p.Velocity(i).z, 10.0f + r.z * -8.0f);
    }
}

// With one component's curve outside the split cubic form all three take the keyed curves: y's fast form,
// left behind by an edit, is then not what is read.
TEST(ForceModule, OneUnqualifiedCurveSendsAllThreeToTheKeyedCurves)
{
    for (bool zFits : {true, false})
    {
        SCOPED_TRACE(zFits ? "all three qualify" : "z does not qualify");
        // An age of 40% makes every curve be read at 0.4.
        ModuleTestParticles p(4, 40.0f);
        ForceModule force;
        SetKeyedCurve(force.x, kMinMaxCurveCurve, 1.0f, true);
        SetKeyedCurve(force.y, kMinMaxCurveCurve, 1.0f, true);
        SetKeyedCurve(force.z, kMinMaxCurveCurve, 1.0f, zFits);
        ASSERT_TRUE(force.y.IsOptimized());
        // Replaces the keys by a flat 7 without refreshing the fast form, which still describes
        // the old curve. The value of y then tells which of the two was read.
        force.y.GetMaxCurve() = MakeTestCurve({{0, 7, 0, 0}, {1, 7, 0, 0}});
        force.Update(p.settings, p.state, p.buffer, 0, 4, AllParticlesDelta(1.0f));
        const float fast = force.y.GetMaxRecord()->polynomial.Evaluate(0.4f);
        EXPECT_FLOAT_EQ(p.Velocity(0).y, zFits ? fast : 7.0f);
        // The curve of x was not edited, so both forms agree and x must match on either path.
        EXPECT_NEAR(p.Velocity(0).x, force.x.GetMaxRecord()->curve.Evaluate(0.4f), 1e-5f);
    }
}

// Every specialised loop, with and without per-frame factors, gives what the keyed curves give.
TEST(ForceModule, EverySpecialisedLoopAgreesWithTheKeyedCurves)
{
    struct Case
    {
        const char* name;
        int mode;
        bool fits;
    };
    const Case cases[] = {{"constant", kMinMaxCurveConstant, true},
                          {"two constants", kMinMaxCurveTwoConstants, true},
                          {"curve, polynomial", kMinMaxCurveCurve, true},
                          {"curve, general", kMinMaxCurveCurve, false},
                          {"two curves, polynomial", kMinMaxCurveTwoCurves, true},
                          {"two curves, general", kMinMaxCurveTwoCurves, false}};
    for (const Case& c : cases)
        for (bool perFrame : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (perFrame ? ", per frame" : ""));
            // Ten particles make two full groups of four and a rest of two, so the handling of an
            // incomplete group is checked as well.
            ModuleTestParticles p(10);
            for (size_t i = 0; i < 10; ++i)
                p.buffer.agePercent[i] = float(i) * 10.0f;
            ForceModule force;
            force.randomizePerFrame = perFrame;
            // The generator gets a fixed start, and its state is copied below before Update moves
            // it on.
            force.SeedFrameRandom(99);
            MinMaxCurve* axes[3] = {&force.x, &force.y, &force.z};
            for (int a = 0; a < 3; ++a)
            {
                if (c.mode == kMinMaxCurveConstant || c.mode == kMinMaxCurveTwoConstants)
                {
                    axes[a]->Init(c.mode, 2.0f + float(a));
                    // Set for plain constants too, where it must have no effect on the result.
                    axes[a]->SetMinScalar(-1.0f - float(a));
                }
                else
                    SetKeyedCurve(*axes[a], c.mode, 1.5f + float(a), c.fits, 0.5f * float(a));
            }
            // The copy has to be taken before Update, which advances the module's generator.
            // Stepping it in the same order below gives the factors Update used.
            XorShiftRandom4 frame = force.frameRandom;
            force.Update(p.settings, p.state, p.buffer, 0, 10, AllParticlesDelta(1.0f));
            for (size_t group = 0; group < 3; ++group)
            {
                float words[3][4];
                for (int a = 0; a < 3; ++a)
                {
                    uint32_t w[4];
                    // One step yields four words, one for each particle of the group. A group
                    // takes three steps: x for its four particles, then y, then z.
                    frame.Next(w);
                    for (int k = 0; k < 4; ++k)
                        words[a][k] = XorShiftRandom::ToFloat01(w[k]);
                }
                // The last group covers particles 8 to 11, of which only 8 and 9 exist, so its
                // other two words go unused.
                for (size_t k = 0; k < 4 && group * 4 + k < 10; ++k)
                {
                    const size_t i = group * 4 + k;
                    const float t = p.buffer.agePercent[i] * 0.01f;
                    const Vector3f own = ParticleFactors(p.buffer.particleSeed[i]);
                    // Without per-frame factors the words above are ignored and the factors come
                    // from the particle's seed, which stays the same from step to step.
                    const Vector3f r = perFrame ? Vector3f(words[0][k], words[1][k], words[2][k]) : own;
                    EXPECT_NEAR(p.Velocity(i).x, ReferenceValue(force.x, c.mode, t, r.x), 2e-5f) << i;
                    EXPECT_NEAR(p.Velocity(i).y, ReferenceValue(force.y, c.mode, t, r.y), 2e-5f) << i;
                    EXPECT_NEAR(p.Velocity(i).z, ReferenceValue(force.z, c.mode, t, r.z), 2e-5f) << i;
                }
            }
        }
}

// Per-frame factors come from the module's generator in group order: two sets of particles with other
// seeds get the same ones, the next step other ones, and even a constant force steps the generator.
TEST(ForceModule, PerFrameFactorsFollowTheGroupsNotTheSeedsAndChangeEveryStep)
{
    ForceModule force;
    // From 0 to 1 over a step of 1 s, the velocity along x is the random factor itself.
    SetTwoConstants(force.x, 0.0f, 1.0f);
    force.randomizePerFrame = true;
    ModuleTestParticles a(8), b(8);
    for (size_t i = 0; i < 8; ++i)
        b.buffer.particleSeed[i] = a.buffer.particleSeed[i] * 31u + 7u;
    force.SeedFrameRandom(5);
    force.Update(a.settings, a.state, a.buffer, 0, 8, AllParticlesDelta(1.0f));
    // Reseeding puts the generator back to where it stood for the first set. The third update
    // below is not reseeded and so continues the sequence.
    force.SeedFrameRandom(5);
    force.Update(b.settings, b.state, b.buffer, 0, 8, AllParticlesDelta(1.0f));
    ModuleTestParticles second(8);
    force.Update(second.settings, second.state, second.buffer, 0, 8, AllParticlesDelta(1.0f));
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(a.Velocity(i).x, b.Velocity(i).x) << i;
        EXPECT_NE(a.Velocity(i).x, second.Velocity(i).x) << i;
    }
    // Particles 0 and 4 hold the same place in neighbouring groups, so equal values would mean one
    // set of factors was used twice.
    EXPECT_NE(a.Velocity(0).x, a.Velocity(4).x) << "each group its own factors";

    ForceModule constant;
    constant.randomizePerFrame = true;
    constant.SeedFrameRandom(5);
    XorShiftRandom4 expected = constant.frameRandom;
    uint32_t words[4];
    // Eight particles are two groups, and three axes for each make six steps. Words are drawn even
    // though a constant force has no use for them, so the length of the sequence does not depend
    // on the mode.
    for (int step = 0; step < 6; ++step)
        expected.Next(words);
    ModuleTestParticles c(8);
    constant.Update(c.settings, c.state, c.buffer, 0, 8, AllParticlesDelta(1.0f));
    EXPECT_EQ(0, std::memcmp(&expected, &constant.frameRandom, sizeof expected))
        << "three steps for each of the two groups";
}

TEST(ForceModule, NewbornParticlesGetTheVelocityAndDisplacementOfTheirAge)
{
    // The lifetime is 4 s, so ages of 0, 50 and 100% mean 0, 2 and 4 s already lived.
    ModuleTestParticles p(3, 0.0f, 4.0f);
    p.buffer.agePercent[1] = 50.0f;
    p.buffer.agePercent[2] = 100.0f;
    ForceModule force;
    SetConstants(force, Vector3f(2, 0, -1));
    force.ApplyToNewborn(p.settings, p.state, p.buffer);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), p.Velocity(0), 0.0f) << "age 0 receives nothing";
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), p.Position(0), 0.0f);
    for (size_t i : {size_t(1), size_t(2)})
    {
        // At 2 s the velocity is (4, 0, -2) and the displacement 0.5 x 4 = 2 times the force, also
        // (4, 0, -2). At 4 s they are (8, 0, -4) and (16, 0, -8).
        const float a = p.buffer.agePercent[i] * 0.01f * 4.0f;
        EXPECT_VECTOR_NEAR(Vector3f(2, 0, -1) * a, p.Velocity(i), 1e-5f) << "c a";
        EXPECT_VECTOR_NEAR(Vector3f(2, 0, -1) * (0.5f * a * a), p.Position(i), 1e-5f) << "c a^2 / 2";
    }
}

// The closed form of a curve force matches the stepped one: its integrals, fast or segmented, of the
// keyed curve.
TEST(ForceModule, NewbornCurveForcesIntegrateTheKeyedCurveOnBothPaths)
{
    for (bool fits : {true, false})
    {
        SCOPED_TRACE(fits ? "split cubic" : "segmented");
        ModuleTestParticles p(4, 60.0f, 3.0f);
        ForceModule force;
        SetKeyedCurve(force.x, kMinMaxCurveCurve, 2.0f, fits);
        // x is in curve mode, so y and z need records as well, although their own curves were
        // never set.
        force.EnsureCurveRecords();
        ASSERT_EQ(force.x.IsOptimized(), fits);
        force.ApplyToNewborn(p.settings, p.state, p.buffer);
        const AnimationCurveFloat& keyed = force.x.GetMaxRecord()->curve;
        // Uses the keyed curve on both paths, times the scalar 2, so the fast form is not checked
        // against itself.
        const auto f = [&](double u) { return double(keyed.Evaluate(float(u))) * 2.0; };
        const double once = NumericIntegral(f, 0.6);
        const double twice = NumericIntegral([&](double v) { return NumericIntegral(f, v, 200); }, 0.6, 200);
        // The curve runs over normalised age, so one integration brings a factor of the lifetime 3
        // and the second another: 3 for velocity, 9 for position.
        EXPECT_NEAR(p.Velocity(0).x, 3.0 * once, 1e-3);
        EXPECT_NEAR(p.Position(0).x, 9.0 * twice, 2e-3);
    }
}

TEST(ForceModule, TheBoundsExtentIsTheDoubleIntegralRangeTurnedIntoLocalAxesForWorldForces)
{
    ForceModule force;
    SetConstants(force, Vector3f(2, 0, 0));
    Matrix4x4f worldToLocal = QuarterTurnAboutY(1.0f);
    // A translation that must not reach the result, since a force is a direction and not a point.
    worldToLocal.Get(0, 3) = 5.0f;
    const MinMaxAABB local = force.GetBoundsExtent(worldToLocal, 3.0f);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), local.m_Min, 1e-5f);
    // A force of 2 over 3 s moves a particle by 2 / 2 x 9 = 9, and the box also keeps the start at
    // 0.
    EXPECT_VECTOR_NEAR(Vector3f(9, 0, 0), local.m_Max, 1e-5f) << "c / 2 T^2";
    force.inWorldSpace = true;
    const MinMaxAABB world = force.GetBoundsExtent(worldToLocal, 3.0f);
    // The turn sends +x to -z, so the far end of the range becomes the minimum and 0 the maximum.
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, -9), world.m_Min, 1e-5f) << "turned, the translation left out";
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), world.m_Max, 1e-5f);
}

// x's mode makes y and z read curve records their own constant mode never made; every read gives them
// flat ones, so the step reads their scalars instead of nothing.
TEST(ForceModule, ReadingGivesYAndZTheRecordsTheModeOfXReads)
{
    ForceModule written;
    SetKeyedCurve(written.x, kMinMaxCurveTwoCurves, 1.0f, false);
    // y and z stay constant, the case in which their own mode gives them no curve records.
    written.y.Init(kMinMaxCurveConstant, 4.0f);
    written.z.Init(kMinMaxCurveConstant, -2.0f);
    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    ForceModule read;
    ReadFromBytes<false>(bytes, read);
    for (const MinMaxCurve* c : {&read.y, &read.z})
    {
        EXPECT_NE(c->GetMaxRecord(), nullptr);
        EXPECT_NE(c->GetMinRecord(), nullptr);
        EXPECT_EQ(c->GetMode(), kMinMaxCurveConstant) << "no mode is changed";
    }
    ModuleTestParticles p(4);
    read.Update(p.settings, p.state, p.buffer, 0, 4, AllParticlesDelta(1.0f));
    // A flat record times the scalar gives the scalar back, so over 1 s the velocity equals the
    // constant of y.
    EXPECT_FLOAT_EQ(p.Velocity(0).y, 4.0f);
    EXPECT_FLOAT_EQ(p.Velocity(0).z, -2.0f);

    ForceModule remapped;
    SetKeyedCurve(remapped.x, kMinMaxCurveCurve, 1.0f, true);
    ForceModuleKeepsReferences functor;
    ReferenceRemapTransfer remap(0, &functor, true);
    // The remap pass goes through the same transfer code without loading any bytes, and the
    // missing records must be made there too.
    remap.Transfer(remapped, "Base");
    EXPECT_NE(remapped.y.GetMaxRecord(), nullptr);
    EXPECT_EQ(remapped.y.GetMinRecord(), nullptr) << "one curve needs only the max record";
}

TEST(ForceModule, TheEnabledBindingNeedsMoreThanAThousandth)
{
    BareParticleSystem bare;
    ForceModulePropertyBindings table;
    ForceModule& force = bare.system->GetModules().force;
    // Index 0 is the enabled flag, written as a float. Half a thousandth counts as off.
    table.SetValue(*bare.system, 0, 0.0005f);
    EXPECT_FALSE(force.enabled);
    // The sign is ignored: -1 lies below the threshold as a number but switches the module on by
    // its size.
    table.SetValue(*bare.system, 0, -1.0f);
    EXPECT_TRUE(force.enabled);
}
