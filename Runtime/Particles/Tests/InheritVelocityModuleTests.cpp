#include "Runtime/Particles/Bindings/ParticleModuleTables.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/InheritVelocityModule.h"
#include "Runtime/Particles/System/ParticleSystemTransfer.h"
#include "Runtime/Particles/Tests/ParticleCurveTestSupport.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
void SetInherit(InheritVelocityModule& inherit, int32_t mode, float factor)
{
    inherit.enabled = true;
    inherit.m_Mode = mode;
    inherit.m_Curve.Init(kMinMaxCurveConstant, factor);
}

// A factor falling from 1 at birth to 0 at the end of life.
void SetFallingFactor(InheritVelocityModule& inherit)
{
    inherit.enabled = true;
    inherit.m_Mode = 0;
    inherit.m_Curve.Init(kMinMaxCurveCurve, 1.0f);
    inherit.m_Curve.GetMaxCurve() = MakeTestCurve({{0, 1, -1, -1}, {1, 0, -1, -1}});
    inherit.m_Curve.UpdateOptimized();
}
} // namespace

// In a local-space system neither mode changes a velocity, at birth or in a step.
TEST(InheritVelocityModule, ALocalSpaceSystemInheritsNothing)
{
    for (int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        ModuleTestSystem s(kLocalSpace);
        SetInherit(s.Modules().inheritVelocity, mode, 1.0f);
        s.system->Play(false);
        s.State().emitterVelocity = Vector3f(3, 0, 0);
        s.system->Emit(1);
        ASSERT_EQ(s.system->GetParticleCount(), 1u);
        EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), s.Velocity(0), 0.0f);
        ModuleTestParticles p(4);
        p.state.emitterVelocity = Vector3f(3, 0, 0);
        s.Modules().inheritVelocity.Update(p.settings, p.state, p.buffer, 0, 4);
        EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), p.ModuleVelocity(0), 0.0f);
    }
}

// A constant factor in initial mode is given once, at birth: the particle keeps it after the emitter stops
// and no step adds more.
TEST(InheritVelocityModule, AConstantInitialFactorIsGivenAtBirthAndKept)
{
    ModuleTestSystem s;
    SetInherit(s.Modules().inheritVelocity, 0, 1.0f);
    s.system->Play(false);
    s.State().emitterVelocity = Vector3f(3, 0, 0);
    s.system->Emit(1);
    ASSERT_EQ(s.system->GetParticleCount(), 1u);
    EXPECT_VECTOR_NEAR(Vector3f(3, 0, 0), s.Velocity(0), 1e-6f);
    for (int step = 0; step < 3; ++step)
        s.StepOnce(0.1f);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), s.State().emitterVelocity, 0.0f) << "the emitter stands still";
    EXPECT_VECTOR_NEAR(Vector3f(3, 0, 0), s.Velocity(0), 1e-6f);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), s.ModuleVelocity(0), 0.0f);
}

// A curve factor in initial mode scales the birth velocity every step by the factor at the particle's age.
TEST(InheritVelocityModule, AFallingInitialCurveGivesAShrinkingShareOfTheBirthVelocity)
{
    ModuleTestSystem s;
    // Whole steps, not split by the particles' maximum step.
    s.clock.maximumStep = 1.0f;
    SetFallingFactor(s.Modules().inheritVelocity);
    s.Modules().initial.startLifetime.Init(kMinMaxCurveConstant, 1.0f);
    s.system->Play(false);
    s.system->RefreshEmitterFrame();
    s.State().emitterVelocity = Vector3f(3, 0, 0);
    s.system->Emit(1);
    ASSERT_TRUE(s.Buffer().HasInheritedVelocity());
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), s.Velocity(0), 0.0f) << "nothing at birth";
    float previous = 4.0f;
    for (int step = 1; step <= 4; ++step)
    {
        s.StepOnce(0.2f);
        const float age = s.Buffer().agePercent[0] * 0.01f;
        // The step evaluates the factor at the age before it advances.
        EXPECT_NEAR(s.ModuleVelocity(0).x, 3.0f * (1.0f - (age - 0.2f)), 1e-4f) << step;
        EXPECT_LT(s.ModuleVelocity(0).x, previous);
        previous = s.ModuleVelocity(0).x;
    }
}

// Current mode adds factor x the emitter's present velocity every step, nothing while it rests.
TEST(InheritVelocityModule, CurrentModeAddsHalfTheEmittersPresentVelocity)
{
    InheritVelocityModule inherit;
    SetInherit(inherit, 1, 0.5f);
    ModuleTestParticles p(5);
    p.settings.moveWithTransform = kWorldSpace;
    p.state.emitterVelocity = Vector3f(4, -2, 0);
    inherit.Update(p.settings, p.state, p.buffer, 0, 5);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_VECTOR_NEAR(Vector3f(2, -1, 0), p.ModuleVelocity(i), 1e-6f);
    p.state.emitterVelocity = Vector3f(0, 0, 0);
    inherit.Update(p.settings, p.state, p.buffer, 0, 5);
    EXPECT_VECTOR_NEAR(Vector3f(2, -1, 0), p.ModuleVelocity(0), 1e-6f) << "an emitter at rest adds nothing";

    // Two constants: each particle's factor is its first draw.
    inherit.m_Curve.Init(kMinMaxCurveTwoConstants, 1.0f);
    inherit.m_Curve.SetMinScalar(0.0f);
    ModuleTestParticles q(5);
    q.settings.moveWithTransform = kWorldSpace;
    q.state.emitterVelocity = Vector3f(2, 0, 0);
    inherit.Update(q.settings, q.state, q.buffer, 0, 5);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(q.ModuleVelocity(i).x, 2.0f * ModuleRandom01(q.buffer.particleSeed[i], kInheritVelocitySalt));
}

// A mode the engine never writes reads the birth velocity as initial mode does, with no factor skipped.
TEST(InheritVelocityModule, AnUnknownModeReadsTheBirthVelocityEveryStep)
{
    ModuleTestSystem s;
    SetInherit(s.Modules().inheritVelocity, 2, 1.0f);
    s.system->Play(false);
    s.system->RefreshEmitterFrame();
    s.State().emitterVelocity = Vector3f(3, 0, 0);
    s.system->Emit(1);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), s.Velocity(0), 0.0f) << "no birth-time share";
    s.StepOnce(0.1f);
    EXPECT_VECTOR_NEAR(Vector3f(3, 0, 0), s.ModuleVelocity(0), 1e-6f);
}

// The binding stores any scalar; the clamp to 100000 belongs to reading.
TEST(InheritVelocityModule, TheScalarSetThroughTheBindingIsNotClampedUntilARead)
{
    BareParticleSystem bare;
    InheritVelocityModulePropertyBindings table;
    table.SetValue(*bare.system, 1, 250000.0f);
    const MinMaxCurve& curve = bare.system->GetModules().inheritVelocity.m_Curve;
    EXPECT_EQ(curve.GetScalar(), 250000.0f);
    StoredParticleSystem stored(*bare.system);
    dynamic_array<uint8_t> bytes = WriteToBytes(stored);
    BareParticleSystem loaded;
    StoredParticleSystem reading(*loaded.system);
    ReadFromBytes<false>(bytes, reading);
    EXPECT_EQ(loaded.system->GetModules().inheritVelocity.m_Curve.GetScalar(), 100000.0f);
}
