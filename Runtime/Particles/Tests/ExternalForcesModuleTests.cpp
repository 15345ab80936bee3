#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/Particles/Tests/ParticleModuleTestSupport.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Terrain/Wind/WindSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Wind sources listed for the case on game objects of their own, and a clock at a time the case sets.
struct WindScene
{
    WindScene()
    {
        Now() = 0.0;
        GameTimeSource time;
        time.timeSinceLevelLoad = [] { return Now(); };
        SetGameTimeSource(time);
    }
    ~WindScene()
    {
        for (std::unique_ptr<WindSource>& source : sources)
        {
            RemoveWindSource(*source);
            DestroyObjectImmediateChecked(source->owner, true);
        }
        SetGameTimeSource(GameTimeSource());
    }
    WindScene(const WindScene&) = delete;
    WindScene& operator=(const WindScene&) = delete;

    static double& Now()
    {
        static double now = 0.0;
        return now;
    }
    WindSource& Add(int32_t mode, const Vector3f& position, float strength, float radius = 20.0f)
    {
        sources.push_back(std::make_unique<WindSource>());
        WindSource& source = *sources.back();
        source.owner = NewGameObjectWithComponents("Wind", "Transform", nullptr);
        source.owner->QueryComponent<Transform>()->SetPosition(position);
        source.mode = mode;
        source.mainStrength = strength;
        source.radius = radius;
        source.pulseMagnitude = 0.0f;
        AddWindSource(source);
        return source;
    }

    std::vector<std::unique_ptr<WindSource>> sources;
};

// The particles' records as the step's context holds them, with the current wind gathered.
struct WindStep
{
    explicit WindStep(ModuleTestParticles& p)
    {
        context.settings = &p.settings;
        context.state = &p.state;
        ExternalForcesModule::Gather(context);
    }
    ~WindStep() { context.Clear(); }
    WindStep(const WindStep&) = delete;
    WindStep& operator=(const WindStep&) = delete;
    ParticleUpdateContext context;
};

Vector3f PushOnce(const ExternalForcesModule& module, ModuleTestParticles& p, size_t i, float dt = 0.5f)
{
    const Vector3f before = p.Velocity(i);
    WindStep step(p);
    module.Update(step.context, p.buffer, 0, p.Count(), AllParticlesDelta(dt));
    return p.Velocity(i) - before;
}

// Bounds that hold every particle of a case.
void WideBounds(ModuleTestParticles& p)
{
    p.state.bounds = MinMaxAABB(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
}
} // namespace

// A directional source pushes along its transform's forward axis as the matrix holds it: scaled by 2 along
// z it pushes twice as hard. Each source's push is dt x strength x multiplier.
TEST(ExternalForcesModule, ADirectionalSourcePushesAlongItsScaledForwardAxis)
{
    WindScene scene;
    WindSource& source = scene.Add(0, Vector3f(50, 0, 0), 3.0f);
    ModuleTestParticles p(5);
    p.settings.moveWithTransform = kWorldSpace;
    ExternalForcesModule module;
    module.multiplier = 2.0f;
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 3), PushOnce(module, p, 4), 1e-5f) << "0.5 s x 3 x 2";
    source.owner->QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 2));
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 6), PushOnce(module, p, 4), 1e-5f);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), p.ModuleVelocity(4), 0.0f) << "the particles' own velocity";
}

TEST(ExternalForcesModule, ThePulseFollowsTheTimeSinceTheLevelWasLoaded)
{
    EXPECT_FLOAT_EQ(WindPulseFactor(0.0f, 0.5f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(WindPulseFactor(0.0f, 0.5f, 37.25f), 1.0f) << "no pulse, main strength at every time";
    EXPECT_FLOAT_EQ(WindPulseFactor(1.0f, 0.5f, 0.0f), 1.999f);
    WindScene scene;
    WindSource& source = scene.Add(0, Vector3f(0, 0, 0), 2.0f);
    source.pulseMagnitude = 1.0f;
    source.pulseFrequency = 0.25f;
    ModuleTestParticles p(1);
    {
        WindStep step(p);
        ASSERT_EQ(step.context.windCount, 1u);
        EXPECT_FLOAT_EQ(step.context.windSnapshots[0].strength, 2.0f * 1.999f);
    }
    WindScene::Now() = 3.0;
    WindStep later(p);
    EXPECT_EQ(later.context.windTime, 3.0f);
    EXPECT_FLOAT_EQ(later.context.windSnapshots[0].strength, 2.0f * WindPulseFactor(1.0f, 0.25f, 3.0f));
    EXPECT_NE(later.context.windSnapshots[0].strength, 2.0f * 1.999f);
}

// A spherical source pulls toward its centre, fading as 1 - (d / radius)^2: nothing at the centre or
// beyond the radius, 0.75 of the push at half the radius.
TEST(ExternalForcesModule, ASphericalSourcePullsTowardItsCentreAndFadesToItsRadius)
{
    WindScene scene;
    scene.Add(1, Vector3f(0, 0, 0), 4.0f, 10.0f);
    ModuleTestParticles p(4);
    p.settings.moveWithTransform = kWorldSpace;
    WideBounds(p);
    const Vector3f places[4] = {{0, 0, 0}, {5, 0, 0}, {0, -12, 0}, {0, 0, 10}};
    for (size_t i = 0; i < 4; ++i)
        ModuleTestParticles::SetVector(p.buffer.position, i, places[i]);
    ExternalForcesModule module;
    PushOnce(module, p, 0, 0.5f);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), p.Velocity(0), 0.0f) << "at the centre";
    EXPECT_VECTOR_NEAR(Vector3f(-0.75f * 2.0f, 0, 0), p.Velocity(1), 1e-5f) << "half the radius, pointed in";
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), p.Velocity(2), 0.0f) << "beyond the radius";
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), p.Velocity(3), 1e-6f) << "at the radius";
}

// A system whose bounds the sphere misses is skipped whole, even where a particle lies inside it.
TEST(ExternalForcesModule, ASphereMissingTheBoundsSkipsTheStep)
{
    WindScene scene;
    scene.Add(1, Vector3f(0, 0, 0), 4.0f, 10.0f);
    ModuleTestParticles p(1);
    p.settings.moveWithTransform = kWorldSpace;
    ModuleTestParticles::SetVector(p.buffer.position, 0, Vector3f(5, 0, 0));
    p.state.bounds = MinMaxAABB(Vector3f(20, 20, 20), Vector3f(30, 30, 30));
    ExternalForcesModule module;
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), PushOnce(module, p, 0), 0.0f);
}

// A local-space system under a parent scaled by 2 measures in its own units against the radius as set:
// a source 4 world units away is 2 local units away, inside a radius of 3.
TEST(ExternalForcesModule, ALocalSystemMeasuresInLocalUnitsAgainstTheUnscaledRadius)
{
    WindScene scene;
    scene.Add(1, Vector3f(4, 0, 0), 1.0f, 3.0f);
    ModuleTestParticles p(1);
    p.settings.moveWithTransform = kLocalSpace;
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2, 2, 2));
    p.SetFrame(scaled, Vector3f(2, 2, 2));
    WideBounds(p);
    ExternalForcesModule module;
    const float q = 2.0f / 3.0f;
    EXPECT_VECTOR_NEAR(Vector3f(1.0f * (1 - q * q), 0, 0), PushOnce(module, p, 0, 1.0f), 1e-5f);
}

TEST(ExternalForcesModule, TheMultiplierScalesEveryPushAndOtherModesAreSkipped)
{
    WindScene scene;
    scene.Add(0, Vector3f(0, 0, 0), 1.0f);
    scene.Add(1, Vector3f(0, 0, 5), 1.0f, 10.0f);
    scene.Add(2, Vector3f(0, 0, 0), 100.0f);
    ModuleTestParticles p(1);
    p.settings.moveWithTransform = kWorldSpace;
    WideBounds(p);
    ExternalForcesModule module;
    const Vector3f once = PushOnce(module, p, 0, 1.0f);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 1 + 0.75f), once, 1e-5f) << "mode 2 adds nothing";
    module.multiplier = 0.0f;
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0), PushOnce(module, p, 0, 1.0f), 0.0f);
    module.multiplier = -1.0f;
    EXPECT_VECTOR_NEAR(once * -1.0f, PushOnce(module, p, 0, 1.0f), 1e-5f);
}

// The snapshot lives from the step's preparation to its end: the context's clearing frees it.
TEST(ExternalForcesModule, TheContextsClearingReleasesTheSnapshot)
{
    WindScene scene;
    scene.Add(0, Vector3f(0, 0, 0), 1.0f);
    scene.Add(1, Vector3f(0, 0, 0), 1.0f);
    ModuleTestParticles p(1);
    ParticleUpdateContext context;
    context.settings = &p.settings;
    context.state = &p.state;
    ExternalForcesModule::Gather(context);
    ASSERT_EQ(context.windCount, 2u);
    ASSERT_NE(context.windSnapshots, nullptr);
    ExternalForcesModule::Gather(context);
    EXPECT_EQ(context.windCount, 2u) << "a second gather replaces the first";
    context.Clear();
    EXPECT_EQ(context.windSnapshots, nullptr);
    EXPECT_EQ(context.windCount, 0u);
}

// Through a world-space system's own step: the preparation gathers, the step pushes, the end frees.
TEST(ExternalForcesModule, ASystemsStepGathersAndAppliesTheWind)
{
    WindScene scene;
    scene.Add(0, Vector3f(0, 0, 0), 2.0f);
    ModuleTestSystem s;
    s.clock.maximumStep = 1.0f;
    s.Modules().externalForces.enabled = true;
    s.system->Play(false);
    s.system->Emit(1);
    s.StepOnce(0.25f);
    EXPECT_VECTOR_NEAR(Vector3f(0, 0, 0.5f), s.Velocity(0), 1e-5f);
}
