/*
 * Checks the helpers that the particle modules share, by calling them directly on hand-made
 * matrices, buffers and update contexts instead of stepping a system. The tests that need
 * particles create bare systems with a fixed seed, emit one particle, overwrite its buffer entries
 * and then fill a context from the parent. Emission has to come first, because the entries at
 * index 0 belong to a particle only after it. Expected values follow from small round inputs, so
 * each can be worked out by hand. Every system is freed by the test that created it.
 */
#include "Runtime/Core/Containers/DynamicBitset.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <gtest/gtest.h>

namespace
{
// The expected values are written row by row, so a basis vector of the matrix reads down a column
// of the literal. Taking the array by reference to its full size lets a braced 3 by 3 list be
// passed directly.
void ExpectMatrix3(const Matrix3x3f& m, const float (&rows)[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(m.Get(r, c), rows[r][c]) << "row " << r << " column " << c;
}

// A quarter turn about y (x to -z, z to x) placed at (10, 0, 0), and its inverse.
struct SupportSpaces
{
    SupportSpaces()
    {
        localToWorld.SetBasisColumns(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0));
        // Row 0, column 3 holds the x translation. It moves positions but must not leak into
        // directions, which the tests on velocities and 3x3 matrices rely on.
        localToWorld.Get(0, 3) = 10.0f;
        InvertAffineMatrix4x4(localToWorld, worldToLocal);
    }
    Matrix4x4f localToWorld, worldToLocal;
};

// The caller owns the result and must pass it to Object::DestroyAndFree. With the shape off, an
// emitted particle starts at the emitter and moves along local z at 5 units/s, which later
// expectations count on.
ParticleSystem* NewSupportSystem()
{
    ParticleSystem* system = static_cast<ParticleSystem*>(
        Object::CreateObjectOfType(ParticleSystem::GetClassTypeRecord(), 0, kMemBaseObject));
    system->GetModules().initial.ResetSeed(5);
    system->GetModules().shape.enabled = false;
    return system;
}
} // namespace

TEST(ParticleModuleSupport, RangeScaleAndOffsetMapTheRangeOntoZeroToOne)
{
    float scale = 0, offset = 0;
    // The scale is 1 / (6 - 2) = 0.25 and the offset -2 x 0.25 = -0.5, so 2 maps to 0, 6 to 1 and
    // the midpoint 4 to 0.5.
    ComputeRangeScaleOffset(Vector2f(2, 6), scale, offset);
    EXPECT_EQ(scale, 0.25f);
    EXPECT_EQ(offset, -0.5f);
    EXPECT_EQ(4.0f * scale + offset, 0.5f);
}

TEST(ParticleModuleSupport, ModuleToSimulationMatricesForTheFourSpacePairs)
{
    const SupportSpaces s;
    const Vector3f scale(2, 3, 4);
    Matrix3x3f m;
    GetModuleToSimulationMatrix(m, true, false, s.localToWorld, s.worldToLocal, scale);
    ExpectMatrix3(m, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}});
    // The scale acts on the module vector before the rotation, so it multiplies columns, not rows:
    // world x is first doubled and then turned to local z, giving (0, 0, 2) in the first column.
    GetModuleToSimulationMatrix(m, false, true, s.localToWorld, s.worldToLocal, scale);
    ExpectMatrix3(m, {{0, 0, -4}, {0, 3, 0}, {2, 0, 0}});
    // With both spaces in the world there is no rotation left, only the scale on the diagonal.
    // With both local, below, the scale is not applied either.
    GetModuleToSimulationMatrix(m, true, true, s.localToWorld, s.worldToLocal, scale);
    ExpectMatrix3(m, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}});
    GetModuleToSimulationMatrix(m, false, false, s.localToWorld, s.worldToLocal, scale);
    ExpectMatrix3(m, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});

    Matrix3x3f toSimulation, toModule;
    // These matrices carry rotation alone, without the scale, and each is the inverse of the
    // other. The result tells whether the two spaces differ.
    EXPECT_TRUE(GetSpaceConversionMatrices(toSimulation, toModule, true, false, s.localToWorld, s.worldToLocal));
    ExpectMatrix3(toSimulation, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}});
    ExpectMatrix3(toModule, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}});
    EXPECT_TRUE(GetSpaceConversionMatrices(toSimulation, toModule, false, true, s.localToWorld, s.worldToLocal));
    ExpectMatrix3(toSimulation, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}});
    // Even when it returns false the matrices are written: toModule held a quarter turn from the
    // call before and must now be the identity.
    EXPECT_FALSE(GetSpaceConversionMatrices(toSimulation, toModule, true, true, s.localToWorld, s.worldToLocal));
    ExpectMatrix3(toModule, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
}

TEST(ParticleModuleSupport, AParentParticleIsCarriedIntoWorldSpace)
{
    const SupportSpaces s;
    ParticleSystem* parent = NewSupportSystem();
    parent->GetState().localToWorld = s.localToWorld;
    parent->Emit(1);
    ParticleBuffer& b = parent->GetBuffer();
    b.position.x[0] = 1.0f;
    b.moduleVelocity.x[0] = 2.0f;
    ParticleUpdateContext context;
    context.Init(*parent);
    Vector3f position, velocity;
    GetParticleWorldPositionAndVelocity(context, b, 0, position, velocity);
    // Local (1, 0, 0) turns to (0, 0, -1), and the translation then adds 10 along x.
    EXPECT_EQ(position, Vector3f(10, 0, -1));
    // The velocity (0, 0, 5) turns to (5, 0, 0) and the module velocity (2, 0, 0) to (0, 0, -2);
    // the result is their sum.
    EXPECT_EQ(velocity, Vector3f(5, 0, -2)) << "velocity and module velocity, turned but not moved";
    // A world-space system already stores world values, so they come back unturned. The context is
    // not initialised again, so the space has to be read from the settings at the time of the
    // call.
    parent->GetSettings().moveWithTransform = kWorldSpace;
    GetParticleWorldPositionAndVelocity(context, b, 0, position, velocity);
    EXPECT_EQ(position, Vector3f(1, 0, 0));
    EXPECT_EQ(velocity, Vector3f(2, 0, 5));
    Object::DestroyAndFree(parent);
}

TEST(ParticleModuleSupport, SubEmittersInheritByFlagsAndDrawTheFirstBurst)
{
    struct Case
    {
        int32_t flags;
        SubEmitterKind kind;
        uint32_t minCount, maxCount, expected;
    };
    // The second case has a minimum above its maximum; the count is then the minimum, 5.
    const Case cases[] = {{0, kSubEmitterCollision, 3, 3, 3},
                          {kSubEmitterInheritColor | kSubEmitterInheritSize | kSubEmitterInheritRotation,
                           kSubEmitterDeath, 5, 4, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        ParticleSystem* parent = NewSupportSystem();
        ParticleSystem* child = NewSupportSystem();
        ParticleSystem* other = NewSupportSystem();
        EmissionModule& emission = child->GetModules().emission;
        emission.m_BurstCount = 1;
        emission.m_Bursts[0].minCount = c.minCount;
        emission.m_Bursts[0].maxCount = c.maxCount;
        parent->Emit(1);
        ParticleBuffer& b = parent->GetBuffer();
        b.color[0] = ColorRGBA8(10, 20, 30, 40);
        b.birthSize.x[0] = 3.0f;
        b.rotation.z[0] = 0.75f;
        // One record of each kind, so the kind picks its place in the list.
        const SubEmitterRecord records[3] = {{0, 0, 0, 0, other}, {0, 0, 0, c.flags, child},
                                             {0, 0, 0, c.flags, child}};
        ParticleUpdateContext context;
        context.Init(*parent);
        // The context points at the records, so they must outlive the spawn call. In the collision
        // case one birth record stands in front, aimed at the other system: index 0 among
        // collisions must skip it and reach the child.
        context.subEmitters = c.kind == kSubEmitterCollision ? records : records + 1;
        context.birthCount = c.kind == kSubEmitterCollision ? 1 : 0;
        context.collisionCount = 1;
        context.deathCount = c.kind == kSubEmitterDeath ? 1 : 0;
        EmissionAccumulator generator;
        generator.random.Seed(8);
        SpawnSubEmitterParticles(generator, context, b, c.kind, 0, 0, 0.0001f, 0.0001f);
        ASSERT_EQ(child->GetParticleCount(), c.expected);
        EXPECT_EQ(other->GetParticleCount(), 0u);
        const ParticleBuffer& spawned = child->GetBuffer();
        // Without flags the spawned particle keeps the child's own start values: white, size 1 and
        // no rotation. The parent's values were chosen to differ from all of these.
        if (c.flags == 0)
        {
            EXPECT_EQ(spawned.color[0], ColorRGBA8(255, 255, 255, 255));
            EXPECT_EQ(spawned.birthSize.x[0], 1.0f);
            EXPECT_EQ(spawned.rotation.z[0], 0.0f);
        }
        else
        {
            EXPECT_EQ(spawned.color[0], ColorRGBA8(10, 20, 30, 40));
            EXPECT_EQ(spawned.birthSize.x[0], 3.0f);
            EXPECT_EQ(spawned.rotation.z[0], 0.75f);
        }
        for (ParticleSystem* s : {parent, child, other})
            Object::DestroyAndFree(s);
    }
}

TEST(ParticleModuleSupport, CollisionRecordingSwitchesAndBitsCopy)
{
    ParticleBuffer buffer;
    buffer.collisionEvents.push_back(ParticleCollisionRecord{});
    // Only a real change from on to off empties the list. The record added by hand while recording
    // is off therefore survives this call and both calls that switch it on.
    buffer.SetRecordsCollisionEvents(false);
    EXPECT_EQ(buffer.collisionEvents.size(), 1u) << "setting the value it has does nothing";
    buffer.SetRecordsCollisionEvents(true);
    buffer.SetRecordsCollisionEvents(true);
    EXPECT_EQ(buffer.collisionEvents.size(), 1u);
    buffer.SetRecordsCollisionEvents(false);
    EXPECT_TRUE(buffer.collisionEvents.empty());
    EXPECT_FALSE(buffer.RecordsCollisionEvents());

    dynamic_bitset from(kMemTempAlloc), to(kMemTempAlloc);
    ASSERT_TRUE(from.resize(40) && to.resize(40));
    from.set(33, true);
    to.set(2, true);
    // Source bit 34 is clear, so the copy must clear a target bit that was set; merging the bits
    // with an or would leave it on. The second copy sets one, with different source and target
    // indices.
    CopyParticleBit(to, 2, from, 34);
    CopyParticleBit(to, 39, from, 33);
    EXPECT_FALSE(to.test(2));
    EXPECT_TRUE(to.test(39));
}

TEST(ParticleModuleSupport, BirthSubEmittersCountTheTargetsRatesOverTheParentsLife)
{
    ParticleSystem* parent = NewSupportSystem();
    ParticleSystem* child = NewSupportSystem();
    child->GetModules().emission.rateOverTime.Init(kMinMaxCurveConstant, 10.0f);
    child->GetModules().emission.rateOverDistance.Init(kMinMaxCurveConstant, 1.0f);
    parent->Emit(1);
    ParticleBuffer& b = parent->GetBuffer();
    // Age is stored as a percentage of life, from 0 to 100.
    b.agePercent[0] = 20.0f; // one second of five
    // Starting after a quarter of a second, the target emits over the last half second of the parent's
    // life: 5 by time, and 2.5 by the parent's 5 units/s over it with the half carried.
    const SubEmitterRecord birth{5.0f, 0.25f, 3.4028235e38f, 0, child};
    ParticleUpdateContext context;
    context.Init(*parent);
    context.subEmitters = &birth;
    context.birthCount = 1;
    EmissionAccumulator carry;
    carry.random.Seed(3);
    // The half-second step gives 10 x 0.5 = 5 particles by time and 5 x 0.5 x 1 = 2.5 by distance.
    // Of the 7.5 in total, 7 are spawned and 0.5 stays in the accumulator, which therefore has to
    // be kept between calls for the same parent particle.
    SpawnSubEmitterParticles(carry, context, b, kSubEmitterBirth, 0, 0, 0.5f, 0.0f);
    EXPECT_EQ(child->GetParticleCount(), 7u);
    EXPECT_FLOAT_EQ(carry.carry, 0.5f) << "the parent particle keeps the fraction";
    Object::DestroyAndFree(parent);
    Object::DestroyAndFree(child);
}
