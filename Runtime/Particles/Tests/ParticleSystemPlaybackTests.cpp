/*
 * Drives a ParticleSystem through playing, stopping, prewarming, simulating, culling and
 * reparenting, and checks that play state, particle count and registry listing change together.
 * Each PlaybackFixture owns a GameObject with one system and a test clock whose playing flag and
 * time the test sets by hand; no frame loop runs, so the state moves on through the calls made
 * here. Whether the world plays matters at two points: when the system wakes, and when it is to be
 * culled.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleSystemRegistry.h"
#include "Runtime/Particles/Tests/ParticleTestClock.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <gtest/gtest.h>

namespace
{
// A looping emitter of lifetime 5 and duration 3 on an active GameObject, with a fixed seed.
struct PlaybackFixture
{
    explicit PlaybackFixture(bool worldPlaying = false)
    {
        // Play on awake is decided while the components are created, so the flag is set before
        // that and turned on afterwards for the calls of the test. The settings below are
        // therefore changed after waking.
        clock.playing = worldPlaying;
        gameObject = NewGameObjectWithComponents("Playback", "Transform", "ParticleSystem", nullptr);
        clock.playing = true;
        system = gameObject->QueryComponent<ParticleSystem>();
        Settings().autoRandomSeed = false;
        Settings().randomSeed = 11;
        Settings().lengthInSec = 3.0f;
        system->GetModules().initial.startLifetime.Init(kMinMaxCurveConstant, 5.0f);
    }
    // Runs before the members are destroyed, so the clock is still there while the system goes
    // away.
    ~PlaybackFixture() { DestroyObjectImmediateChecked(gameObject, true); }
    ParticleSystemMainSettings& Settings() { return system->GetSettings(); }
    ParticleRuntimeState& State() { return system->GetState(); }
    bool Listed() const { return system->GetRegistryIndex() >= 0; }

    ParticleTestClock clock;
    GameObject* gameObject;
    ParticleSystem* system;
};
} // namespace

TEST(ParticlePlayback, EmittingNothingChangesNothingAndEmittingIntoAStoppedSystemPlaysOnlyThose)
{
    PlaybackFixture f;
    for (int32_t count : {0, -3})
    {
        f.system->Emit(count);
        EXPECT_EQ(f.State().playState, kParticleStopped);
        EXPECT_FALSE(f.Listed());
    }
    f.system->Emit(4);
    EXPECT_EQ(f.system->GetParticleCount(), 4u);
    EXPECT_EQ(f.State().playState, kParticlePlaying);
    EXPECT_TRUE(f.State().stopEmitting) << "no time-based emission follows";
    EXPECT_TRUE(f.Listed());
}

TEST(ParticlePlayback, PlayOnAwakeStopAndAnInactiveGameObject)
{
    {
        PlaybackFixture awake(true);
        EXPECT_TRUE(awake.system->IsPlaying()) << "woken in a playing world";
        EXPECT_TRUE(awake.Listed());
    }
    PlaybackFixture f;
    EXPECT_FALSE(f.system->IsPlaying()) << "woken in a world that does not play";
    f.system->Play(false);
    EXPECT_TRUE(f.system->IsPlaying());
    EXPECT_TRUE(f.Listed());
    f.system->Emit(3);
    // true ends the emission alone and leaves the system playing with its 3 particles; false also
    // removes them and stops it.
    f.system->Stop(true);
    EXPECT_EQ(f.system->GetParticleCount(), 3u) << "the particles live on";
    EXPECT_EQ(f.State().playState, kParticlePlaying);
    f.system->Stop(false);
    EXPECT_EQ(f.system->GetParticleCount(), 0u);
    EXPECT_EQ(f.State().playState, kParticleStopped);

    f.gameObject->Deactivate(0);
    f.system->Play(false);
    EXPECT_FALSE(f.system->IsPlaying());
    EXPECT_FALSE(f.Listed());
}

// Lifetime 5, duration 3, fixed step 0.02: the window starts at cycle time -5 + 3 x 2 = 1 and lasts 5 s
// over the speed, a speed of 0 counting as 0.001.
TEST(ParticlePlayback, ThePrewarmWindowEndsOnACycleBoundary)
{
    for (const float speed : {1.0f, 2.0f, 0.0f})
    {
        PlaybackFixture f;
        f.Settings().prewarm = true;
        f.Settings().simulationSpeed = speed;
        float length = 0;
        // To end at 0 with a lifetime of 5 the window would start at -5; two durations later that
        // is 1, and 1 + 5 = 6 is the end of the second cycle. Speed 2 halves the length to 2.5,
        // and speed 0 gives 5 / 0.001 = 5000.
        ASSERT_TRUE(f.system->ComputePrewarmWindow(0.0f, length));
        EXPECT_NEAR(f.State().playbackTime, 1.0f, 1e-5f);
        EXPECT_NEAR(length, 5.0f / std::max(speed, 0.001f), 1e-2f) << "speed " << speed;
    }
}

TEST(ParticlePlayback, APrewarmedPlayRestartsTheCycleAndKeepsTheParticles)
{
    PlaybackFixture f;
    f.Settings().prewarm = true;
    f.system->Play(true);
    EXPECT_EQ(f.State().playbackTime, 0.0f);
    EXPECT_GT(f.system->GetParticleCount(), 0u);
    EXPECT_TRUE(f.system->IsPlaying());
}

TEST(ParticlePlayback, SimulatingPastEverythingsDeathOrPastPrecisionEndsStopped)
{
    {
        // Lifetime 5 + duration 3 = 8 < 100: nothing would survive.
        PlaybackFixture f;
        f.Settings().looping = false;
        f.system->Simulate(kSimulateRestart | kSimulateFixedSteps, 100.0f);
        EXPECT_EQ(f.State().playState, kParticleStopped);
        EXPECT_EQ(f.system->GetParticleCount(), 0u);
    }
    {
        PlaybackFixture f;
        f.Settings().prewarm = true;
        // Near 1e8 neighbouring floats lie 8 apart, so adding a step of 0.02 would not move the
        // time at all.
        f.system->GetModules().initial.startLifetime.Init(kMinMaxCurveConstant, 1.0e8f);
        LogCapture log;
        // A plain Simulate ends paused, as in the next test, so the stopped state marks the one
        // that was given up.
        f.system->Simulate(kSimulateRestart | kSimulateFixedSteps, 0.0f);
        EXPECT_EQ(log.Count("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                            "likely a too large value."),
                  1);
        EXPECT_EQ(f.State().playState, kParticleStopped) << "stopped, not paused";
    }
}

TEST(ParticlePlayback, SimulatePausesAndUnlists)
{
    PlaybackFixture f;
    f.system->GetModules().emission.rateOverTime.Init(kMinMaxCurveConstant, 1000.0f);
    f.system->Play(false);
    // No restart and no fixed steps: the time goes on from 0 by the whole 0.025, which at 1000
    // particles a second is enough for some 25.
    f.system->Simulate(0, 0.025f);
    EXPECT_EQ(f.State().playState, kParticlePaused);
    EXPECT_FALSE(f.Listed());
    EXPECT_NEAR(f.State().playbackTime, 0.025f, 1e-6f);
    EXPECT_GT(f.system->GetParticleCount(), 0u);
}

TEST(ParticlePlayback, ACulledSystemCatchesUpByItsCycleWhenSeenAgain)
{
    PlaybackFixture f;
    f.Settings().lengthInSec = 2.0f;
    f.system->Play(false);
    // CullCheck is only a question; Cull does the work, sets the flag and takes the system off the
    // registry.
    EXPECT_TRUE(f.system->CullCheck());
    f.State().proceduralBlocked = true;
    EXPECT_FALSE(f.system->CullCheck()) << "a system that cannot catch up in closed form stays";
    f.State().proceduralBlocked = false;
    f.system->Cull();
    EXPECT_TRUE(f.State().culled);
    EXPECT_FALSE(f.system->CullCheck()) << "culled once";
    EXPECT_FALSE(f.Listed());
    EXPECT_TRUE(f.system->IsPlaying()) << "a looping system stays alive while culled";
    f.clock.time = 7.5;
    // 7.5 s away is three whole cycles of 2 s and 1.5 s into the fourth.
    f.system->ResumeIfVisible();
    EXPECT_FALSE(f.State().culled);
    EXPECT_NEAR(f.State().playbackTime, 1.5f, 1e-3f);
    EXPECT_TRUE(f.Listed());
    EXPECT_TRUE(f.system->IsPlaying());

    // Non-looping and culled past its duration and lifetime: it is found dead and ends.
    PlaybackFixture g;
    g.Settings().looping = false;
    g.system->Play(false);
    g.system->Cull();
    g.clock.time = 9.0;
    // 9 s is past duration plus lifetime, 3 + 5 = 8. IsPlaying tells this already before the
    // system is resumed, and after resuming the play state is stopped as well.
    EXPECT_FALSE(g.system->IsPlaying());
    g.system->ResumeIfVisible();
    EXPECT_EQ(g.State().playState, kParticleStopped);

    // Culling waits for a playing world.
    PlaybackFixture h;
    h.clock.playing = false;
    h.system->Play(false);
    h.system->Cull();
    EXPECT_FALSE(h.State().culled);
}

// Moved under another system, a system and every system below it play on awake as the topmost does; a
// move of an ancestor changes nothing.
TEST(ParticlePlayback, AReparentedSystemTakesPlayOnAwakeFromTheTopmostSystemAbove)
{
    PlaybackFixture top, middle, child;
    top.Settings().playOnAwake = false;
    Transform& topTransform = *static_cast<Transform*>(top.gameObject->GetTransformComponent());
    Transform& middleTransform = *static_cast<Transform*>(middle.gameObject->GetTransformComponent());
    Transform& childTransform = *static_cast<Transform*>(child.gameObject->GetTransformComponent());
    ASSERT_TRUE(childTransform.SetParent(&middleTransform));
    EXPECT_TRUE(child.Settings().playOnAwake) << "the middle system plays on awake";
    // The value of the topmost system is copied down at this moment: middle and child both turn
    // false, although middle's own was true.
    ASSERT_TRUE(middleTransform.SetParent(&topTransform));
    EXPECT_FALSE(middle.Settings().playOnAwake);
    EXPECT_FALSE(child.Settings().playOnAwake) << "the systems below follow";
    top.Settings().playOnAwake = true;
    // top is true again by now, so copying it down once more would turn the child true; the
    // ancestor flag is what keeps it false.
    top.system->TransformChanged(kTransformParentChanged | kTransformChangedThroughAncestor);
    EXPECT_FALSE(child.Settings().playOnAwake);
    // Back to separate roots, so that each fixture destroys a GameObject that has no other
    // fixture's below it.
    ASSERT_TRUE(childTransform.SetParent(nullptr));
    ASSERT_TRUE(middleTransform.SetParent(nullptr));
}
