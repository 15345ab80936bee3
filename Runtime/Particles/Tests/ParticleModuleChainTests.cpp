#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A local system emitting 10 particles a second that live 2 s, moved by a velocity (1, 0, 0) and a force
// (0, 2, 0), both constant.
void MoveByVelocityAndForce(ModuleTestSystem& s)
{
    s.Modules().emission.enabled = true;
    s.Modules().emission.rateOverTime.Init(kMinMaxCurveConstant, 10.0f);
    s.Modules().initial.startLifetime.Init(kMinMaxCurveConstant, 2.0f);
    s.Modules().velocity.enabled = true;
    s.Modules().velocity.x.Init(kMinMaxCurveConstant, 1.0f);
    s.Modules().force.enabled = true;
    s.Modules().force.y.Init(kMinMaxCurveConstant, 2.0f);
}

float AgeSeconds(ParticleBuffer& b, size_t i)
{
    return b.agePercent[i] * 0.01f / b.invStartLifetime[i];
}
} // namespace

// In closed form every particle is where velocity and force take it over its age: a t along x, a^2 along
// y, with the force's velocity and the module velocity of its age.
TEST(ParticleModuleChain, TheClosedFormMovesParticlesByVelocityAndForce)
{
    ModuleTestSystem s(kLocalSpace);
    MoveByVelocityAndForce(s);
    // A one-shot is simulated to the time in closed form alone, with no steps after it.
    s.Settings().looping = false;
    s.system->Simulate(kSimulateRestart, 1.5f);
    ASSERT_TRUE(s.State().supportsProcedural);
    ASSERT_GT(s.system->GetParticleCount(), 10u);
    for (size_t i = 0; i < s.system->GetParticleCount(); ++i)
    {
        const float a = AgeSeconds(s.Buffer(), i);
        EXPECT_VECTOR_NEAR(Vector3f(a, a * a, 0), s.Position(i), 1e-4f) << i;
        EXPECT_VECTOR_NEAR(Vector3f(0, 2 * a, 0), s.Velocity(i), 1e-4f) << i;
        EXPECT_VECTOR_NEAR(Vector3f(1, 0, 0), s.ModuleVelocity(i), 1e-6f) << i;
    }
}

// The closed-form bounds reach as far as the two modules can move a particle in its life: 2 units along x,
// 2 / 2 x 2^2 along y, with the size margin around.
TEST(ParticleModuleChain, TheClosedFormBoundsHoldTheVelocityAndForceExtents)
{
    ModuleTestSystem s(kLocalSpace);
    MoveByVelocityAndForce(s);
    s.system->Simulate(kSimulateRestart, 0.5f);
    ASSERT_TRUE(s.State().supportsProcedural);
    const float margin = 0.71f;
    EXPECT_VECTOR_NEAR(Vector3f(-margin, -margin, -margin), s.State().bounds.m_Min, 1e-4f);
    EXPECT_VECTOR_NEAR(Vector3f(2 + margin, 4 + margin, margin), s.State().bounds.m_Max, 1e-4f);
}

// Particles born during a step run the chain with their own part of it: the force has given each one
// exactly its age's worth of velocity.
TEST(ParticleModuleChain, ParticlesBornInAStepGetTheForceOfTheirOwnAge)
{
    ModuleTestSystem s(kWorldSpace);
    s.clock.maximumStep = 1.0f;
    MoveByVelocityAndForce(s);
    s.Modules().velocity.enabled = false;
    s.system->Play(false);
    s.StepOnce(0.5f);
    ASSERT_EQ(s.system->GetParticleCount(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        const float a = AgeSeconds(s.Buffer(), i);
        EXPECT_NEAR(s.Velocity(i).y, 2.0f * a, 1e-5f) << i;
    }
    EXPECT_NE(AgeSeconds(s.Buffer(), 0), AgeSeconds(s.Buffer(), 4)) << "born apart";
}

// Collisions, triggers and sub-emitters need every particle stepped, so any of them keeps the system off
// the closed form.
TEST(ParticleModuleChain, CollisionTriggersAndSubEmittersKeepTheSystemStepping)
{
    for (int module = 0; module < 4; ++module)
    {
        SCOPED_TRACE(module);
        ModuleTestSystem s(kLocalSpace);
        MoveByVelocityAndForce(s);
        s.Modules().collision.enabled = module == 1;
        s.Modules().trigger.enabled = module == 2;
        s.Modules().sub.enabled = module == 3;
        s.system->Simulate(kSimulateRestart, 0.5f);
        EXPECT_EQ(s.State().supportsProcedural, module == 0);
    }
}
