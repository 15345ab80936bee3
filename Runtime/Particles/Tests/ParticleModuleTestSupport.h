#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/Particles/Tests/ParticleTestClock.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

// Records and particles for calling one per-step module directly: count particles at the origin, at rest and
// unturned, halfway through lives of lifetime seconds, each with its own seed.
struct ModuleTestParticles
{
    explicit ModuleTestParticles(size_t count, float agePercent = 50.0f, float lifetime = 2.0f)
    {
        EXPECT_TRUE(buffer.Reserve(count));
        EXPECT_TRUE(buffer.Resize(count));
        for (size_t i = 0; i < count; ++i)
        {
            SetVector(buffer.position, i, Vector3f(0, 0, 0));
            SetVector(buffer.velocity, i, Vector3f(0, 0, 0));
            SetVector(buffer.moduleVelocity, i, Vector3f(0, 0, 0));
            // The buffer leaves a grown array as it finds it; the modules add to the rotation.
            buffer.rotation.z[i] = 0.0f;
            buffer.agePercent[i] = agePercent;
            buffer.invStartLifetime[i] = 1.0f / lifetime;
            buffer.particleSeed[i] = uint32_t(i * 2654435761u + 12345u);
        }
    }
    static void SetVector(ParticleVectorArrays& v, size_t i, const Vector3f& value)
    {
        v.x[i] = value.x;
        v.y[i] = value.y;
        v.z[i] = value.z;
    }
    static Vector3f GetVector(const ParticleVectorArrays& v, size_t i) { return Vector3f(v.x[i], v.y[i], v.z[i]); }
    Vector3f Velocity(size_t i) const { return GetVector(buffer.velocity, i); }
    Vector3f ModuleVelocity(size_t i) const { return GetVector(buffer.moduleVelocity, i); }
    Vector3f Position(size_t i) const { return GetVector(buffer.position, i); }
    size_t Count() const { return buffer.GetParticleCount(); }
    // The system's frame: local-to-world, its inverse and the emitter scale it carries.
    void SetFrame(const Matrix4x4f& localToWorld, const Vector3f& emitterScale)
    {
        state.localToWorld = localToWorld;
        EXPECT_TRUE(InvertMatrix4x4Full(localToWorld, state.worldToLocal));
        state.emitterScale = emitterScale;
    }

    ParticleSystemMainSettings settings;
    ParticleRuntimeState state;
    ParticleBuffer buffer;
};

inline ParticleDeltaTimes AllParticlesDelta(float dt)
{
    return ParticleDeltaTimes{nullptr, dt};
}

// A quarter turn about y (local x along world -z) with a uniform scale.
inline Matrix4x4f QuarterTurnAboutY(float scale)
{
    const float h = std::sqrt(0.5f);
    Matrix4x4f m;
    m.SetTRS(Vector3f(0, 0, 0), Quaternionf(0, h, 0, h), Vector3f(scale, scale, scale));
    return m;
}

// Component by component within tolerance.
inline testing::AssertionResult VectorsNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
        std::fabs(expected.z - actual.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << "), got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}
#define EXPECT_VECTOR_NEAR(expected, actual, tolerance) EXPECT_TRUE(VectorsNear(expected, actual, tolerance))

// The four pairings of simulation and module space, for a module vector (1, 0, 0) on a system turned a
// quarter about y and scaled by 2: what the module-to-simulation matrix makes of it.
struct ModuleSpaceCase
{
    const char* name;
    bool simulationInWorld;
    bool moduleInWorld;
    Vector3f mapped;
};
inline const ModuleSpaceCase kModuleSpaceCases[] = {
    // The local axes as the world sees them: local x is world -z, twice as long.
    {"world simulation, local module", true, false, Vector3f(0, 0, -2)},
    // World x is local z at half the length, then scaled back by the emitter's 2.
    {"local simulation, world module", false, true, Vector3f(0, 0, 1)},
    {"world simulation, world module", true, true, Vector3f(2, 0, 0)},
    {"local simulation, local module", false, false, Vector3f(1, 0, 0)},
};

// A particle system object with no game object, for the modules' binding tables.
struct BareParticleSystem
{
    BareParticleSystem()
        : system(static_cast<ParticleSystem*>(
              Object::CreateObjectOfType(ParticleSystem::GetClassTypeRecord(), 0, kMemBaseObject)))
    {
    }
    ~BareParticleSystem() { Object::DestroyAndFree(system); }
    BareParticleSystem(const BareParticleSystem&) = delete;
    BareParticleSystem& operator=(const BareParticleSystem&) = delete;
    ParticleSystem* system;
};

// A playing system on an active game object, stepped by hand: fixed seed, particles born at the emitter
// at rest with long lives, no gravity, no emission unless a case asks for it.
struct ModuleTestSystem
{
    explicit ModuleTestSystem(SimulationSpace space = kWorldSpace)
    {
        clock.playing = false;
        gameObject = NewGameObjectWithComponents("Emitter", "Transform", "ParticleSystem", nullptr);
        clock.playing = true;
        system = gameObject->QueryComponent<ParticleSystem>();
        Settings().autoRandomSeed = false;
        Settings().randomSeed = 11;
        Settings().moveWithTransform = space;
        Modules().shape.enabled = false;
        Modules().emission.enabled = false;
        Modules().initial.startSpeed.Init(kMinMaxCurveConstant, 0.0f);
        Modules().initial.startLifetime.Init(kMinMaxCurveConstant, 100.0f);
        Modules().initial.gravityModifier.Init(kMinMaxCurveConstant, 0.0f);
    }
    ~ModuleTestSystem() { DestroyObjectImmediateChecked(gameObject, true); }
    ModuleTestSystem(const ModuleTestSystem&) = delete;
    ModuleTestSystem& operator=(const ModuleTestSystem&) = delete;

    ParticleSystemMainSettings& Settings() { return system->GetSettings(); }
    ParticleSystemModules& Modules() { return system->GetModules(); }
    ParticleRuntimeState& State() { return system->GetState(); }
    ParticleBuffer& Buffer() { return system->GetBuffer(); }
    Transform& GetTransform() { return *gameObject->QueryComponent<Transform>(); }
    // One step as the frame update runs it: the emitter frame, the preparation, the step.
    void StepOnce(float dt, int flags = 0)
    {
        system->RefreshEmitterFrame();
        ParticleUpdateContext context;
        context.Init(*system);
        system->PrepareStep(context);
        ParticleSystem::Step(context, flags, 0, dt);
    }
    Vector3f Velocity(size_t i) { return ModuleTestParticles::GetVector(Buffer().velocity, i); }
    Vector3f ModuleVelocity(size_t i) { return ModuleTestParticles::GetVector(Buffer().moduleVelocity, i); }
    Vector3f Position(size_t i) { return ModuleTestParticles::GetVector(Buffer().position, i); }

    ParticleTestClock clock;
    GameObject* gameObject;
    ParticleSystem* system;
};
