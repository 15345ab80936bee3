/*
 * The tests spawn particles through InitialModule and recompute the expected values with a second
 * XorShiftRandom4 given the same seed, drawing in the same order. Values that hang on a particle's
 * own seed, such as the rotation sign and the gravity modifier, are recomputed from the buffer
 * with ModuleRandom01 and a salt. The gravity tests share the global physics interface: one
 * installs a fake and clears it again, the other needs none to be installed. The last test checks
 * the limits set by Validate and reads bytes written by a stand-alone struct with a plain float
 * gravity.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Every start value a random choice between two constants, so each draw shows in the results.
InitialModule RandomStarts(uint32_t seed)
{
    InitialModule module;
    module.startLifetime.Init(kMinMaxCurveTwoConstants, 4.0f);
    module.startLifetime.SetMinScalar(2.0f);
    module.startSize.Init(kMinMaxCurveTwoConstants, 2.0f);
    module.startSize.SetMinScalar(1.0f);
    module.startSizeY.Init(kMinMaxCurveTwoConstants, 6.0f);
    module.startSizeY.SetMinScalar(5.0f);
    module.startSizeZ.Init(kMinMaxCurveTwoConstants, 8.0f);
    module.startSizeZ.SetMinScalar(7.0f);
    module.startRotation.Init(kMinMaxCurveTwoConstants, 1.0f);
    module.startRotation.SetMinScalar(0.5f);
    // With the maximum white and the minimum transparent black, a draw u gives about 255 * u in
    // each channel, so a shifted colour draw shows at once.
    module.startColor.ResetToWhite(kMinMaxGradientTwoColors);
    module.startColor.minColor = ColorRGBA(0, 0, 0, 0);
    // Seeding puts the module's generator in a known state, which a reference generator with the
    // same seed can follow draw by draw.
    module.ResetSeed(seed);
    return module;
}

// Returns void because the ASSERT macros can be used only in functions without a return value.
// Optional streams such as 3D size are switched on by the callers before the buffer is sized.
void MakeParticles(ParticleBuffer& buffer, size_t count)
{
    ASSERT_TRUE(buffer.Reserve(count));
    ASSERT_TRUE(buffer.Resize(count));
}

// Maps a raw generator word to a value between two constants: a word worth 0.25 in the range 2 to
// 4 gives 2.5.
float Lerp(float lo, float hi, uint32_t word)
{
    return lo + XorShiftRandom::ToFloat01(word) * (hi - lo);
}

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Pulls along -z, so a result cannot be mistaken for the built-in default, which pulls along -y.
struct GravityPhysics : IPhysics
{
    Vector3f GetGravity() override { return gravity; }
    Vector3f gravity{0, 0, -2};
};

// Writes the stored layout in which gravity was one float. It carries the type name InitialModule
// so that its bytes and type tree can be read into the current class.
struct OldGravityModule
{
    DECLARE_SERIALIZE_TYPE("InitialModule")
    bool enabled = true;
    float gravityModifier = 0.5f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(enabled);
        // The bool takes one byte; the padding puts the float after it on an aligned offset.
        transfer.Align();
        TRANSFER(gravityModifier);
    }
};
} // namespace

// Each Next fills four words, one per particle, so particle k uses word k of each draw. Rotation
// comes from the fourth draw with a uniform size, but from the sixth with size3D, since the y and
// z sizes are drawn in between; colour moves from the fifth to the seventh.
TEST(InitialModuleSpawn, DrawsInAFixedOrderAndPerAxisSizeShiftsEveryLaterValue)
{
    const ParticleSystemMainSettings settings;
    for (bool size3D : {false, true})
    {
        SCOPED_TRACE(size3D);
        InitialModule module = RandomStarts(100);
        module.size3D = size3D;
        ParticleBuffer buffer;
        // The y and z streams exist in both passes, so the uniform case can also be checked: there
        // both must equal x.
        ASSERT_TRUE(buffer.SetHas3DSize(true));
        MakeParticles(buffer, 4);
        module.Spawn(settings, buffer, Identity(), 0, 0.0f);

        XorShiftRandom4 ref;
        ref.Seed(100);
        uint32_t seeds[4], life[4], size[4], sizeY[4], sizeZ[4], rotation[4], color[4];
        ref.Next(seeds);
        ref.Next(life);
        ref.Next(size);
        if (size3D)
        {
            ref.Next(sizeY);
            ref.Next(sizeZ);
        }
        ref.Next(rotation);
        ref.Next(color);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(buffer.particleSeed[k], seeds[k]);
            // The buffer holds the reciprocal of the lifetime: 4 seconds is stored as 0.25.
            EXPECT_FLOAT_EQ(buffer.invStartLifetime[k], 1.0f / Lerp(2, 4, life[k]));
            EXPECT_FLOAT_EQ(buffer.birthSize.x[k], Lerp(1, 2, size[k]));
            EXPECT_FLOAT_EQ(buffer.birthSize.y[k], size3D ? Lerp(5, 6, sizeY[k]) : buffer.birthSize.x[k]);
            EXPECT_FLOAT_EQ(buffer.birthSize.z[k], size3D ? Lerp(7, 8, sizeZ[k]) : buffer.birthSize.x[k]);
            EXPECT_FLOAT_EQ(buffer.rotation.z[k], Lerp(0.5f, 1, rotation[k]));
            EXPECT_EQ(buffer.color[k], LerpColorRGBA8(ColorRGBA8(0, 0, 0, 0), ColorRGBA8(255, 255, 255, 255),
                                                      XorShiftRandom::ToFloat01(color[k])));
            EXPECT_EQ(buffer.agePercent[k], 0.0f);
            EXPECT_EQ(buffer.velocity.z[k], 1.0f) << "the emitter's third column, a unit direction";
        }
    }
}

// SpawnBatch draws in another order than Spawn: lifetimes before seeds. A group whose members are
// too old can thus be dropped after a single draw.
TEST(InitialModuleSpawn, BatchesDrawTheLifetimeFirstAndDropGroupsDeadAtBirth)
{
    const ParticleSystemMainSettings settings;
    InitialModule module = RandomStarts(7);
    ParticleBuffer buffer;
    MakeParticles(buffer, 12);
    // SpawnBatch advances this count by the particles it keeps; the buffer itself is already sized
    // for 12.
    size_t count = 0;
    // Lifetimes lie in 2..4: a base age of 1 leaves all alive; the spread adds 0.5 s per particle.
    const EmissionBatch batch{0.0f, 1.0f, 0.0f, 0.5f, 6, 6.0f};
    module.SpawnBatch(settings, buffer, Identity(), Vector3f(0, 0, 0), batch, count);
    EXPECT_EQ(count, 6u);
    XorShiftRandom4 ref;
    ref.Seed(7);
    uint32_t life[4], seeds[4], skip[4];
    ref.Next(life);
    ref.Next(seeds);
    for (int k = 0; k < 4; ++k)
    {
        const float lifetime = Lerp(2, 4, life[k]);
        EXPECT_EQ(buffer.particleSeed[k], seeds[k]);
        EXPECT_FLOAT_EQ(buffer.invStartLifetime[k], 1.0f / lifetime);
        // Age is stored as a percentage of the lifetime: for k = 2 and a lifetime of 4 the age is
        // 1 + 2 * 0.5 = 2 seconds, stored as 50.
        EXPECT_NEAR(buffer.agePercent[k], (1.0f + 0.5f * float(k)) / lifetime * 100.0f, 1e-3f);
    }

    // Every particle older than any lifetime: only the lifetime draws are made, one per group of four.
    InitialModule dead = RandomStarts(7);
    // An age of 10 seconds exceeds the longest lifetime of 4. Nine particles make three groups, 4
    // + 4 + 1, hence the three draws below.
    const EmissionBatch old{0.0f, 10.0f, 0.0f, 0.0f, 9, 0.0f};
    size_t none = 0;
    dead.SpawnBatch(settings, buffer, Identity(), Vector3f(0, 0, 0), old, none);
    EXPECT_EQ(none, 0u);
    XorShiftRandom4 three;
    three.Seed(7);
    for (int g = 0; g < 3; ++g)
        three.Next(skip);
    // Equal state after three draws shows that the dropped groups took no seed, size, rotation or
    // colour draws, which would have moved the generator further.
    EXPECT_EQ(dead.startRandom.w[2], three.w[2]);
}

// The first part covers the two extremes of the rotation flip together with a zero lifetime, the
// second the emit overrides, which Spawn applies and SpawnBatch ignores.
TEST(InitialModuleSpawn, RotationSignOverridesAndZeroLifetimes)
{
    const ParticleSystemMainSettings settings;
    for (float flip : {0.0f, 1.0f})
    {
        SCOPED_TRACE(flip);
        InitialModule module;
        module.startRotation.Init(kMinMaxCurveConstant, 1.0f);
        module.startLifetime.Init(kMinMaxCurveConstant, 0.0f);
        module.randomizeRotationDirection = flip;
        module.ResetSeed(3);
        ParticleBuffer buffer;
        MakeParticles(buffer, 8);
        module.Spawn(settings, buffer, Identity(), 0, 0.0f);
        for (size_t i = 0; i < 8; ++i)
        {
            const float unit = ModuleRandom01(buffer.particleSeed[i], kStartRotationSignSalt);
            // The sign is positive when the particle's unit random exceeds the flip share. No unit
            // value exceeds 1, so a share of 1 turns the whole buffer negative; a share of 0
            // leaves it positive.
            EXPECT_EQ(buffer.rotation.z[i], unit > flip ? 1.0f : -1.0f);
            EXPECT_EQ(buffer.rotation.z[i], flip == 0.0f ? 1.0f : -1.0f);
            // A zero lifetime is raised to 1/100000 of a second here, so the reciprocal stays
            // finite. SpawnBatch uses a floor ten times smaller, as checked below.
            EXPECT_FLOAT_EQ(buffer.invStartLifetime[i], 100000.0f);
        }
        size_t count = 0;
        module.SpawnBatch(settings, buffer, Identity(), Vector3f(0, 0, 0), EmissionBatch{0, 0, 0, 0, 4, 0}, count);
        ASSERT_EQ(count, 4u) << "born with a millionth of a second to live";
        EXPECT_FLOAT_EQ(buffer.invStartLifetime[3], 1000000.0f);
    }

    InitialModule module;
    ParticleBuffer buffer;
    ASSERT_TRUE(buffer.SetHas3DSize(true));
    ASSERT_TRUE(buffer.SetHasRotationAxis(true));
    MakeParticles(buffer, 4);
    // The start size is 1, so the scale (2, 3, 4) gives x = 2, y = 2 * 3 = 6 and z = 2 * 4 = 8.
    module.SetEmitOverrides(ColorRGBA8(128, 255, 0, 255), Vector3f(2, 3, 4), Vector3f(0, 0, 0.5f), Vector3f(0, 1, 0));
    module.Spawn(settings, buffer, Identity(), 0, 0.0f);
    EXPECT_EQ(buffer.color[1], ColorRGBA8(128, 255, 0, 255));
    EXPECT_EQ(buffer.birthSize.x[1], 2.0f);
    EXPECT_EQ(buffer.birthSize.y[1], 6.0f) << "y and z follow the scaled x, times their own scale";
    EXPECT_EQ(buffer.birthSize.z[1], 8.0f);
    EXPECT_EQ(buffer.rotation.z[1], 0.5f);
    EXPECT_EQ(buffer.rotationAxis.y[1], 1.0f);
    // The count starts at 0 again, so the batch overwrites the same four particles while the
    // overrides are still set; the values below must come from the module's own settings.
    size_t count = 0;
    module.SpawnBatch(settings, buffer, Identity(), Vector3f(0, 0, 0), EmissionBatch{0, 0, 0, 0, 4, 0}, count);
    EXPECT_EQ(buffer.color[1], ColorRGBA8(255, 255, 255, 255)) << "batches take no overrides";
    EXPECT_EQ(buffer.birthSize.y[1], 1.0f);
    EXPECT_EQ(buffer.rotation.z[1], 0.0f);
    EXPECT_EQ(buffer.rotationAxis.z[1], 1.0f);
    // The default lifetime of 5 seconds, as a reciprocal.
    EXPECT_FLOAT_EQ(buffer.invStartLifetime[1], 0.2f);
    module.ResetEmitOverrides();
    EXPECT_EQ(module.emitTint, ColorRGBA8(255, 255, 255, 255));
    EXPECT_EQ(module.emitSizeScale, Vector3f(1, 1, 1));
}

// Relies on no physics interface being installed. A zero modifier returns before the fallback and
// its warning are reached; the second read with a modifier of 1 returns the same default but adds
// no log entry.
TEST(InitialModuleGravity, WithoutPhysicsTheDefaultIsWarnedOnce)
{
    LogCapture log;
    InitialModule module;
    EXPECT_EQ(module.GetGravity(), Vector3f(0, 0, 0)) << "a zero modifier needs no gravity";
    EXPECT_TRUE(log.Entries().empty());
    module.gravityModifier.Init(kMinMaxCurveConstant, 1.0f);
    EXPECT_EQ(module.GetGravity(), Vector3f(0, -9.81f, 0));
    EXPECT_EQ(module.GetGravity(), Vector3f(0, -9.81f, 0));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].mode, kLogModeWarning);
    EXPECT_EQ(log.Entries()[0].message,
              "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default "
              "value  of 9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.");
}

TEST(InitialModuleGravity, OneModifierOrOnePerParticleInTheSimulationSpace)
{
    GravityPhysics physics;
    SetIPhysics(&physics);
    ParticleSystemMainSettings settings;
    ParticleRuntimeState state;
    // A local system turned a quarter about y: world -z is local +x.
    state.worldToLocal.SetBasisColumns(Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0));
    // Four different steps show that each particle is advanced by its own time and not by a shared
    // one.
    const float dt[4] = {0.5f, 1.0f, 0.25f, 2.0f};
    for (int32_t space : {kWorldSpace, kLocalSpace})
    {
        SCOPED_TRACE(space);
        settings.moveWithTransform = space;
        InitialModule module;
        module.ResetSeed(9);
        for (uint16_t mode : {kMinMaxCurveConstant, kMinMaxCurveTwoConstants})
        {
            module.gravityModifier.Init(mode, 3.0f);
            // The minimum matters only in the two-constants mode, where modifiers lie in 1 to 3;
            // in constant mode the modifier stays 3.
            module.gravityModifier.SetMinScalar(1.0f);
            ParticleBuffer buffer;
            ASSERT_TRUE(buffer.SetHasAngularVelocity(true));
            MakeParticles(buffer, 4);
            module.Spawn(settings, buffer, Identity(), 0, 0.0f);
            for (size_t i = 0; i < 4; ++i)
            {
                // Non-zero values left as if from an earlier step, so that the clearing done by
                // UpdateGravity can be seen.
                buffer.moduleVelocity.y[i] = 5.0f;
                buffer.angularVelocity.z[i] = 2.0f;
            }
            module.UpdateGravity(settings, state, buffer, 0, 4, ParticleDeltaTimes{dt, 0.0f}, true);
            for (size_t i = 0; i < 4; ++i)
            {
                // The modifier depends on the particle's seed and a salt, not on the generator's
                // position, so a particle keeps the same modifier from step to step.
                const float m = mode == kMinMaxCurveConstant
                                    ? 3.0f
                                    : 1.0f + 2.0f * ModuleRandom01(buffer.particleSeed[i], kGravityModifierSalt);
                // With modifier 3 and a step of 0.5 the pull is -2 * 3 * 0.5 = -3, which takes the
                // world-space z velocity from 1 to -2.
                const float pull = -2.0f * m * dt[i];
                if (space == kWorldSpace)
                {
                    EXPECT_FLOAT_EQ(buffer.velocity.z[i], 1.0f + pull);
                    EXPECT_EQ(buffer.velocity.x[i], 0.0f);
                }
                else
                {
                    EXPECT_FLOAT_EQ(buffer.velocity.x[i], -pull);
                    EXPECT_FLOAT_EQ(buffer.velocity.z[i], 1.0f);
                }
                EXPECT_EQ(buffer.moduleVelocity.y[i], 0.0f);
                EXPECT_EQ(buffer.angularVelocity.z[i], 0.0f);
            }
        }
    }
    // The fake lives on this test's stack; the global pointer must not outlast it, and the test
    // without physics needs it null.
    SetIPhysics(nullptr);
}

// Each value starts outside its limit and must land exactly on it. The second half reads a stored
// float gravity of 0.5 and expects a constant curve with that scalar.
TEST(InitialModule, ValidateAndTheStoredFloatGravity)
{
    InitialModule module;
    module.startLifetime.Init(kMinMaxCurveConstant, 0.01f);
    module.maxNumParticles = -5;
    module.startSize.Init(kMinMaxCurveConstant, -1.0f);
    module.gravityModifier.Init(kMinMaxCurveConstant, 1e7f);
    module.Validate();
    EXPECT_EQ(module.startLifetime.GetScalar(), 0.05f);
    EXPECT_EQ(module.maxNumParticles, 0);
    EXPECT_EQ(module.startSize.GetScalar(), 0.0f);
    EXPECT_EQ(module.gravityModifier.GetScalar(), 100000.0f);

    OldGravityModule old;
    TypeTree tree;
    // The tree describes the old layout; reading by it lets the current class meet a float where
    // it now keeps a curve.
    BuildTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteToBytes(old);
    InitialModule read;
    ReadByTree(tree, bytes, read);
    EXPECT_EQ(read.gravityModifier.GetMode(), kMinMaxCurveConstant);
    EXPECT_EQ(read.gravityModifier.GetScalar(), 0.5f);
}
