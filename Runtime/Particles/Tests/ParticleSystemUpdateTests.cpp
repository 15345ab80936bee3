#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/Particles/System/ParticleSystemUpdate.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/Particles/Tests/ParticleTestClock.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
struct TenDownGravity : IPhysics
{
    Vector3f GetGravity() override { return Vector3f(0, -10, 0); }
};

// An emitter on an active GameObject with a fixed seed and a clock the case sets.
struct UpdateFixture
{
    UpdateFixture()
    {
        clock.playing = false;
        gameObject = NewGameObjectWithComponents("Emitter", "Transform", "ParticleSystem", nullptr);
        clock.playing = true;
        system = gameObject->QueryComponent<ParticleSystem>();
        Settings().autoRandomSeed = false;
        Settings().randomSeed = 7;
        // Heights and counts are those of particles born at the emitter.
        Modules().shape.enabled = false;
        SetIPhysics(&gravity);
    }
    ~UpdateFixture()
    {
        SetIPhysics(nullptr);
        DestroyObjectImmediateChecked(gameObject, true);
    }
    ParticleSystemMainSettings& Settings() { return system->GetSettings(); }
    ParticleSystemModules& Modules() { return system->GetModules(); }
    ParticleRuntimeState& State() { return system->GetState(); }
    void StepOnce(float dt, int flags = 0)
    {
        ParticleUpdateContext context;
        context.Init(*system);
        ParticleSystem::Step(context, flags, 0, dt);
    }
    // One particle at rest at the emitter that falls for its long life.
    void DropOneParticle()
    {
        Modules().emission.enabled = false;
        Modules().initial.startSpeed.Init(kMinMaxCurveConstant, 0.0f);
        Modules().initial.startLifetime.Init(kMinMaxCurveConstant, 100.0f);
        Modules().initial.gravityModifier.Init(kMinMaxCurveConstant, 1.0f);
        system->Play(false);
        system->Emit(1);
    }
    float Height() { return system->GetBuffer().position.y[0]; }

    ParticleTestClock clock;
    TenDownGravity gravity;
    GameObject* gameObject;
    ParticleSystem* system;
};

class ParticleFrameUpdate : public testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};
} // namespace

// Gravity integrates step by step (velocity first, then position), so the fall after T seconds in steps of
// w is 10 T (T + w) / 2: the height tells the step size the update took.
TEST(ParticleSystemStep, LongDeltasAreSplitAndVeryLongOnesCaughtUpInCoarseSteps)
{
    const struct
    {
        float delta;
        float maximumStep;
        float duration;
        float step;
    } cases[] = {
        {0.1f, 0.03f, 5.0f, 0.025f}, // 0.1 in four steps of 0.025
        {0.02f, 0.03f, 5.0f, 0.02f}, // within the maximum: one step
        {12.0f, 0.03f, 2.0f, 1.0f},  // over 10 s at once: steps of min(duration, 1)
        {7.0f, 0.03f, 2.0f, 0.2f},   // over 5 s: steps of min(duration, 0.2)
        {7.0f, 0.03f, 0.1f, 0.1f},   // bounded by a short cycle
    };
    for (const auto& c : cases)
    {
        UpdateFixture f;
        f.clock.maximumStep = c.maximumStep;
        f.Settings().lengthInSec = c.duration;
        f.DropOneParticle();
        f.StepOnce(c.delta);
        const float expected = -10.0f * c.delta * (c.delta + c.step) / 2.0f;
        EXPECT_NEAR(f.Height(), expected, std::fabs(expected) * 1e-3f) << "delta " << c.delta;
    }
}

TEST(ParticleSystemStep, ANegativeSpeedAccumulatesNothingAndEmitsNothing)
{
    UpdateFixture f;
    f.Settings().simulationSpeed = -1.0f;
    f.system->Play(false);
    for (int i = 0; i < 10; ++i)
        f.StepOnce(0.1f);
    EXPECT_EQ(f.State().accumulatedTime, 0.0f);
    EXPECT_EQ(f.State().playbackTime, 0.0f);
    EXPECT_EQ(f.system->GetParticleCount(), 0u);
}

TEST(ParticleSystemStep, TheStartDelayIsUsedUpBeforeTheCycleAdvancesOrEmits)
{
    UpdateFixture f;
    f.Settings().startDelay.Init(kMinMaxCurveConstant, 0.05f);
    f.Modules().emission.rateOverTime.Init(kMinMaxCurveConstant, 1000.0f);
    f.system->Play(false);
    EXPECT_FLOAT_EQ(f.State().remainingStartDelay, 0.05f);
    f.StepOnce(0.02f);
    f.StepOnce(0.02f);
    EXPECT_EQ(f.State().playbackTime, 0.0f);
    EXPECT_NEAR(f.State().remainingStartDelay, 0.01f, 1e-6f);
    EXPECT_EQ(f.system->GetParticleCount(), 0u);
    f.StepOnce(0.02f);
    EXPECT_EQ(f.State().remainingStartDelay, 0.0f);
    f.StepOnce(0.02f);
    EXPECT_NEAR(f.State().playbackTime, 0.02f, 1e-6f);
    EXPECT_GT(f.system->GetParticleCount(), 0u);
}

// A short non-looping emitter runs through the jobs frame by frame: it stops emitting at its duration, its
// particles age away, and the end of the frame ends it and takes it off the list.
TEST_F(ParticleFrameUpdate, AShortSystemStopsAtItsDurationAndLeavesWhenItsParticlesDie)
{
    const auto run = [](std::vector<size_t>& counts) {
        UpdateFixture f;
        f.Settings().looping = false;
        f.Settings().lengthInSec = 0.1f;
        f.Modules().initial.startLifetime.Init(kMinMaxCurveConstant, 0.05f);
        f.Modules().emission.rateOverTime.Init(kMinMaxCurveConstant, 100.0f);
        f.system->Play(false);
        ParticleSystemRegistry& registry = *GetParticleSystemRegistry();
        EXPECT_EQ(registry.systems[size_t(f.system->GetRegistryIndex())], f.system);
        int frame = 0;
        while (f.system->GetRegistryIndex() >= 0 && frame < 50)
        {
            f.clock.time += f.clock.delta;
            ParticleSystemFrameUpdate();
            ParticleSystemEndOfFrame();
            counts.push_back(f.system->GetParticleCount());
            ++frame;
        }
        EXPECT_EQ(f.State().playState, kParticleStopped);
        EXPECT_TRUE(f.State().stopEmitting);
        EXPECT_EQ(f.system->GetParticleCount(), 0u);
        return frame;
    };
    std::vector<size_t> first, second;
    const int frames = run(first);
    EXPECT_EQ(run(second), frames) << "the same frames on every run";
    EXPECT_EQ(first, second);
    // Emission ends after 0.1 s (5 frames); the last particles live 0.05 s (2.5 frames) more.
    EXPECT_GE(frames, 7);
    EXPECT_LE(frames, 9);
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 0u);
}

TEST_F(ParticleFrameUpdate, ManySystemsStepOnTheWorkersAndAZeroDeltaSkipsThePostStep)
{
    std::vector<std::unique_ptr<UpdateFixture>> fixtures;
    for (int i = 0; i < 6; ++i)
    {
        fixtures.push_back(std::make_unique<UpdateFixture>());
        fixtures.back()->Modules().emission.rateOverTime.Init(kMinMaxCurveConstant, 50.0f);
        fixtures.back()->system->Play(false);
    }
    UpdateFixture& f = *fixtures.front();
    // The last fixture's clock is the one installed.
    ParticleTestClock& clock = *ParticleTestClock::Current();
    for (int frame = 0; frame < 10; ++frame)
    {
        clock.time += clock.delta;
        ParticleSystemFrameUpdate();
        // Main-thread readers take the job over first.
        for (auto& each : fixtures)
        {
            ParticleSystem::SyncJobs(*each->system, false);
            EXPECT_FALSE(each->system->IsJobPending());
        }
        ParticleSystemEndOfFrame();
    }
    for (auto& each : fixtures)
        EXPECT_EQ(each->system->GetParticleCount(), fixtures.front()->system->GetParticleCount());
    EXPECT_GT(f.system->GetParticleCount(), 0u);

    f.State().transformChangePending = true;
    clock.delta = 0.0f;
    ParticleSystemFrameUpdate();
    ParticleSystem::SyncJobs(*f.system, false);
    EXPECT_TRUE(f.State().transformChangePending) << "a paused frame leaves the post-step out";
    clock.delta = 0.02f;
    ParticleSystemFrameUpdate();
    ParticleSystem::SyncJobs(*f.system, false);
    EXPECT_FALSE(f.State().transformChangePending);
    ParticleSystemEndOfFrame();
}

TEST_F(ParticleFrameUpdate, TheAfterSceneLoadRunEndsASystemWithNothingLeft)
{
    UpdateFixture f;
    f.system->Emit(1);
    ASSERT_GE(f.system->GetRegistryIndex(), 0);
    f.system->GetBuffer().agePercent[0] = 99.99f;
    ParticleSystemAfterSceneLoad(nullptr, nullptr, 0);
    EXPECT_EQ(f.system->GetRegistryIndex(), -1);
    EXPECT_EQ(f.State().playState, kParticleStopped);
}

// The renderer culls by the box the system hands it after each step: particles simulated in the emitter's
// space are carried to the world.
TEST_F(ParticleFrameUpdate, TheRendererTakesTheBoundsInWorldSpace)
{
    for (int32_t space : {kLocalSpace, kWorldSpace})
    {
        UpdateFixture f;
        auto* renderer = f.gameObject->QueryComponent<ParticleSystemRenderer>();
        ASSERT_NE(renderer, nullptr) << "added with the system";
        f.gameObject->QueryComponent<Transform>()->SetLocalPosition(Vector3f(10, 0, 0));
        f.Settings().moveWithTransform = space;
        f.Modules().initial.startSize.Init(kMinMaxCurveConstant, 2.0f);
        f.Modules().initial.gravityModifier.Init(kMinMaxCurveConstant, 0.0f);
        f.Modules().emission.enabled = false;
        f.Modules().initial.startSpeed.Init(kMinMaxCurveConstant, 0.0f);
        f.system->Play(false);
        f.system->Emit(1);
        ParticleSystemFrameUpdate();
        ParticleSystem::SyncJobs(*f.system, false);
        const AABB& stored = renderer->GetStoredBounds();
        EXPECT_NEAR(stored.m_Center.x, 10.0f, 1e-4f) << "space " << space;
        // Half the size's diagonal around the particle.
        EXPECT_NEAR(stored.m_Extent.y, 1.42f, 1e-3f) << "space " << space;
        EXPECT_NEAR(renderer->GetUpdatedWorldAABB().m_Center.x, 10.0f, 1e-4f) << "space " << space;
        ParticleSystemEndOfFrame();
    }
}

// Two emitters whose dying particles feed one target, listed before them: the target steps after both and
// the emitters never write it at the same time.
TEST_F(ParticleFrameUpdate, SubEmitterTargetsStepAfterTheSystemsThatFeedThem)
{
    std::vector<std::unique_ptr<UpdateFixture>> fixtures;
    for (int i = 0; i < 3; ++i)
        fixtures.push_back(std::make_unique<UpdateFixture>());
    UpdateFixture& target = *fixtures[0];
    target.Modules().emission.enabled = false;
    target.Modules().emission.m_BurstCount = 1;
    target.Modules().emission.m_Bursts[0] = ParticleSystemEmissionBurst{0.0f, 2, 2, 1, 0.01f};
    target.Modules().initial.startLifetime.Init(kMinMaxCurveConstant, 100.0f);
    target.system->Play(false);
    for (int i = 1; i < 3; ++i)
    {
        UpdateFixture& emitter = *fixtures[size_t(i)];
        emitter.Modules().emission.rateOverTime.Init(kMinMaxCurveConstant, 200.0f);
        emitter.Modules().initial.startLifetime.Init(kMinMaxCurveConstant, 0.03f);
        SubEmitterData entry;
        entry.emitter.SetInstanceID(target.system->GetInstanceID());
        entry.type = kSubEmitterDeath;
        emitter.Modules().sub.subEmitters.push_back(entry);
        emitter.Modules().sub.enabled = true;
        emitter.system->Play(false);
    }
    ParticleTestClock& clock = *ParticleTestClock::Current();
    LogCapture log;
    for (int frame = 0; frame < 20; ++frame)
    {
        clock.time += clock.delta;
        ParticleSystemFrameUpdate();
        for (auto& each : fixtures)
            ParticleSystem::SyncJobs(*each->system, false);
        EXPECT_TRUE(target.State().isSubEmitter);
        ParticleSystemEndOfFrame();
    }
    EXPECT_GT(target.system->GetParticleCount(), 20u) << "two for every death of either emitter";
    // The second emitter finds the target already in the first one's chain, every frame.
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 20u);
    for (const LogCapture::Entry& entry : entries)
    {
        EXPECT_EQ(entry.message, "Sub-emitters must be children of the system that spawns them");
        EXPECT_EQ(entry.mode & kLogModeError, kLogModeError);
        EXPECT_TRUE(entry.instanceID == fixtures[1]->system->GetInstanceID() ||
                    entry.instanceID == fixtures[2]->system->GetInstanceID());
    }
}
