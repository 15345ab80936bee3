#include "Runtime/Particles/Bindings/ParticleModuleTables.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleSystemTransfer.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One particle moving with own velocity v and module velocity m through one clamp step.
Vector3f ClampedVelocity(const ClampVelocityModule& clamp, ModuleTestParticles& p, const Vector3f& v,
                         const Vector3f& m, float dt)
{
    ModuleTestParticles::SetVector(p.buffer.velocity, 0, v);
    ModuleTestParticles::SetVector(p.buffer.moduleVelocity, 0, m);
    clamp.Update(p.settings, p.state, p.buffer, 0, 1, AllParticlesDelta(dt));
    return p.Velocity(0);
}

ClampVelocityModule SpeedLimit(float limit, float dampen)
{
    ClampVelocityModule clamp;
    clamp.magnitude.Init(kMinMaxCurveConstant, limit);
    clamp.dampen = dampen;
    return clamp;
}
} // namespace

// The speed limit pulls the total velocity (own plus module) toward the limit by 1 - (1 - dampen)^(30 dt)
// of the excess, and leaves the module velocity alone.
TEST(ClampVelocityModule, TheSpeedLimitPullsTheTotalVelocityByAFrameRateIndependentFraction)
{
    struct Case
    {
        const char* name;
        float limit, dampen, dt;
        Vector3f velocity, moduleVelocity, expected;
    };
    const float halfStep = 5.0f * std::sqrt(0.5f);
    const Case cases[] = {
        {"dampen 1 removes the whole excess", 5, 1, 1 / 30.0f, {0, 10, 0}, {0, 2, 0}, {0, 3, 0}},
        {"dampen 0.5 halves it in 1/30 s", 5, 0.5f, 1 / 30.0f, {0, 10, 0}, {0, 0, 0}, {0, 7.5f, 0}},
        {"at 1/60 s it shrinks by 1 - sqrt(0.5)", 5, 0.5f, 1 / 60.0f, {0, 10, 0}, {0, 0, 0}, {0, 5 + halfStep, 0}},
        {"dampen 0 changes nothing", 5, 0, 1 / 30.0f, {0, 10, 0}, {0, 0, 0}, {0, 10, 0}},
        {"a step of 0 changes nothing", 5, 1, 0, {0, 10, 0}, {0, 0, 0}, {0, 10, 0}},
        {"a speed equal to the limit stays", 5, 1, 1 / 30.0f, {3, 4, 0}, {0, 0, 0}, {3, 4, 0}},
        {"a negative limit reverses the direction", -2, 1, 1 / 30.0f, {0, 10, 0}, {0, 0, 0}, {0, -2, 0}},
        {"zero velocity stays zero", 0, 1, 1 / 30.0f, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"a dampen above 1 acts as 1", 5, 3, 1 / 45.0f, {0, 10, 0}, {0, 2, 0}, {0, 3, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleTestParticles p(1);
        const ClampVelocityModule clamp = SpeedLimit(c.limit, c.dampen);
        EXPECT_VECTOR_NEAR(c.expected, ClampedVelocity(clamp, p, c.velocity, c.moduleVelocity, c.dt), 1e-4f);
        EXPECT_VECTOR_NEAR(c.moduleVelocity, p.ModuleVelocity(0), 0.0f);
    }
    // Two 1/60 s steps halve the excess as one 1/30 s step does.
    ModuleTestParticles p(1);
    const ClampVelocityModule clamp = SpeedLimit(5, 0.5f);
    const Vector3f once = ClampedVelocity(clamp, p, Vector3f(0, 10, 0), Vector3f(0, 0, 0), 1 / 60.0f);
    EXPECT_NEAR(ClampedVelocity(clamp, p, once, Vector3f(0, 0, 0), 1 / 60.0f).y, 7.5f, 1e-4f);
}

// The bindings store a dampen outside [0, 1] as it is; the step takes it as the nearest end.
TEST(ClampVelocityModule, ADampenOfThreeSetThroughTheBindingIsStoredAndActsAsOne)
{
    BareParticleSystem bare;
    ClampVelocityModulePropertyBindings table;
    ClampVelocityModule& clamp = bare.system->GetModules().clampVelocity;
    clamp.magnitude.Init(kMinMaxCurveConstant, 5.0f);
    table.SetValue(*bare.system, 9, 3.0f);
    EXPECT_EQ(clamp.dampen, 3.0f);
    ModuleTestParticles p(1);
    for (float dt : {1 / 30.0f, 1 / 50.0f, 0.1f})
        EXPECT_VECTOR_NEAR(Vector3f(0, 5, 0), ClampedVelocity(clamp, p, Vector3f(0, 10, 0), Vector3f(0, 0, 0), dt),
                           1e-4f)
            << dt;
}

// Per-axis limits keep each component's sign, in the module's axes.
TEST(ClampVelocityModule, PerAxisLimitsKeepTheSignInTheModulesAxes)
{
    ClampVelocityModule clamp;
    clamp.separateAxis = true;
    clamp.x.Init(kMinMaxCurveConstant, 1.0f);
    clamp.y.Init(kMinMaxCurveConstant, 100.0f);
    clamp.z.Init(kMinMaxCurveConstant, 100.0f);
    ModuleTestParticles p(1);
    EXPECT_VECTOR_NEAR(Vector3f(-1, 0, 0), ClampedVelocity(clamp, p, Vector3f(-3, 0, 0), Vector3f(0, 0, 0), 0.1f),
                       1e-5f);

    // A world-space system turned a quarter about y: local x runs along world -z, so its limit bounds
    // world z, and world x (local z) keeps its speed.
    ModuleTestParticles turned(1);
    turned.settings.moveWithTransform = kWorldSpace;
    turned.SetFrame(QuarterTurnAboutY(1.0f), Vector3f(1, 1, 1));
    EXPECT_VECTOR_NEAR(Vector3f(3, 0, -1),
                       ClampedVelocity(clamp, turned, Vector3f(3, 0, -3), Vector3f(0, 0, 0), 0.1f), 1e-5f);
    clamp.inWorldSpace = true;
    EXPECT_VECTOR_NEAR(Vector3f(1, 0, -3),
                       ClampedVelocity(clamp, turned, Vector3f(3, 0, -3), Vector3f(0, 0, 0), 0.1f), 1e-5f)
        << "world limits on a world system";
}

// Each particle gets its own limit from its first draw, along its age.
TEST(ClampVelocityModule, TwoConstantLimitsUseEachParticlesFirstDraw)
{
    ClampVelocityModule clamp;
    clamp.magnitude.Init(kMinMaxCurveTwoConstants, 4.0f);
    clamp.magnitude.SetMinScalar(2.0f);
    ModuleTestParticles p(6);
    for (size_t i = 0; i < 6; ++i)
        ModuleTestParticles::SetVector(p.buffer.velocity, i, Vector3f(10, 0, 0));
    clamp.Update(p.settings, p.state, p.buffer, 0, 6, AllParticlesDelta(0.1f));
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(p.Velocity(i).x, 2.0f + 2.0f * ModuleRandom01(p.buffer.particleSeed[i], kClampVelocityModuleSalt),
                    1e-5f);
}

// A stored dampen of 2 and a negative limit are brought back into range when the system is read.
TEST(ClampVelocityModule, ReadingClampsDampenAndTheLimitScalars)
{
    ClampVelocityModule written;
    written.dampen = 2.0f;
    written.magnitude.Init(kMinMaxCurveConstant, -1.0f);
    written.magnitude.SetMinScalar(-3.0f);
    dynamic_array<uint8_t> bytes = WriteToBytes(written);
    BareParticleSystem bare;
    ParticleSystem& system = *bare.system;
    ReadFromBytes<false>(bytes, system.GetModules().clampVelocity);
    EXPECT_EQ(system.GetModules().clampVelocity.dampen, 2.0f) << "the module reads what is stored";
    StoredParticleSystem stored(system);
    dynamic_array<uint8_t> systemBytes = WriteToBytes(stored);
    BareParticleSystem loaded;
    StoredParticleSystem reading(*loaded.system);
    ReadFromBytes<false>(systemBytes, reading);
    const ClampVelocityModule& clamp = loaded.system->GetModules().clampVelocity;
    EXPECT_EQ(clamp.dampen, 1.0f);
    EXPECT_EQ(clamp.magnitude.GetScalar(), 0.0f);
    EXPECT_EQ(clamp.magnitude.GetMinScalar(), -3.0f) << "the min scalar is not clamped";
}
