/*
 * These tests fix the storage contract of ParticleBuffer: a set of arrays that share one particle
 * count, some of them present on request. Several start from the same three particles, switch
 * attributes on, and then check what resizing, removing, clearing or copying to records does to
 * them. The expected numbers come from the values written by the shared helper, so changing those
 * values changes the expectations. The last two tests cover the age limit of a living particle and
 * the share count.
 */
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Three particles with distinct values in the always-present arrays.
void FillThree(ParticleBuffer& buffer)
{
    // A fatal assertion leaves this helper, not the test that called it.
    ASSERT_TRUE(buffer.Resize(3));
    for (size_t i = 0; i < 3; ++i)
    {
        // Starts at 1, so that no particle has zero coordinates that could pass for freshly
        // cleared memory.
        const float f = float(i + 1);
        buffer.position.x[i] = f;
        buffer.position.y[i] = 10 * f;
        buffer.position.z[i] = 100 * f;
        buffer.velocity.x[i] = buffer.velocity.y[i] = buffer.velocity.z[i] = -f;
        buffer.moduleVelocity.x[i] = buffer.moduleVelocity.y[i] = buffer.moduleVelocity.z[i] = 0.5f * f;
        buffer.rotation.z[i] = 0.25f * f;
        buffer.birthSize.x[i] = 2 * f;
        buffer.color[i] = ColorRGBA8(uint8_t(i), 2, 3, 4);
        buffer.particleSeed[i] = 1000 + uint32_t(i);
        // A quarter of a lifetime of 1 / 0.5 = 2 s has passed, which leaves the 1.5 s expected by
        // the record test.
        buffer.agePercent[i] = 25.0f;
        buffer.invStartLifetime[i] = 0.5f;
    }
}
} // namespace

TEST(ParticleBuffer, StartsEmptyWithNoOptionalArrayAndOneShare)
{
    ParticleBuffer buffer;
    EXPECT_EQ(buffer.GetParticleCount(), 0u);
    EXPECT_FALSE(buffer.HasRotationAxis() || buffer.HasAngularVelocity() || buffer.HasScaledSize() ||
                 buffer.Has3DRotation() || buffer.Has3DSize() || buffer.HasInheritedVelocity() ||
                 buffer.HasNoiseSum() || buffer.HasNoiseImpulse() || buffer.HasLightBits() ||
                 buffer.HasTrailHistory() || buffer.HasCustomData(0) || buffer.HasCustomData(1) ||
                 buffer.RecordsCollisionEvents() || buffer.HasTriggerInsideBits());
    EXPECT_EQ(buffer.GetSubEmitterAccumulatorCount(), 0);
    // The creator counts as the first share, without a call to AddShare.
    EXPECT_EQ(buffer.GetShareCount(), 1);
    EXPECT_EQ(buffer.GetMemoryLabel(), kMemDynamicArray);
}

TEST(ParticleBuffer, ReserveRoundsToFourAndEveryArrayFollowsTheCount)
{
    ParticleBuffer buffer;
    // Capacity goes up in steps of four, so 5 becomes 8.
    ASSERT_TRUE(buffer.Reserve(5));
    EXPECT_EQ(buffer.GetCapacity(), 8u);
    ASSERT_TRUE(buffer.Reserve(2));
    EXPECT_EQ(buffer.GetCapacity(), 8u) << "reserve never shrinks";

    ASSERT_TRUE(buffer.SetHasNoiseSum(true));
    // Five are requested but two are kept; the call still succeeds, so a caller has to read the
    // count back.
    ASSERT_TRUE(buffer.SetSubEmitterAccumulatorCount(5));
    EXPECT_EQ(buffer.GetSubEmitterAccumulatorCount(), 2);
    ASSERT_TRUE(buffer.SetHasLightBits(true));
    // Grows past the reserved 8 with optional arrays already on, so they must be reallocated along
    // with the others and end with the same capacity.
    ASSERT_TRUE(buffer.Resize(21));
    EXPECT_EQ(buffer.noiseSum.z.size(), 21u);
    EXPECT_EQ(buffer.subEmitterAccumulator[1].size(), 21u);
    EXPECT_EQ(buffer.lightBits.size(), 21u);
    EXPECT_EQ(buffer.noiseSum.x.capacity(), buffer.GetCapacity());
    EXPECT_EQ(buffer.GetCapacity() % 4, 0u);
    EXPECT_TRUE(buffer.rotation.x.empty()) << "2-D rotation keeps z alone";
}

TEST(ParticleBuffer, SwitchingAttributesOnFillsTheParticlesAlreadyThere)
{
    ParticleBuffer buffer;
    FillThree(buffer);
    ASSERT_TRUE(buffer.SetHasAngularVelocity(true));
    // A marker that switching on 3D rotation must wipe.
    buffer.angularVelocity.z[1] = 7.0f;
    ASSERT_TRUE(buffer.SetHasScaledSize(true));
    // Set before the 3D sizes are switched on and different from the birth size of 6, so the 9
    // found in z at the end proves that the scaled x was copied, not the birth size.
    buffer.scaledSize.x[2] = 9.0f;
    ASSERT_TRUE(buffer.SetHasRotationAxis(true));
    ASSERT_TRUE(buffer.SetHas3DRotation(true));
    ASSERT_TRUE(buffer.SetHas3DSize(true));
    ASSERT_TRUE(buffer.SetHasCustomData(1, true));
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(buffer.rotationAxis.y[i], 1.0f);
        // The default axis is (0, 1, 0).
        EXPECT_EQ(buffer.rotationAxis.x[i] + buffer.rotationAxis.z[i], 0.0f);
        EXPECT_EQ(buffer.rotation.z[i], 0.25f * float(i + 1)) << "the 2-D angle stays in z";
        EXPECT_EQ(buffer.rotation.x[i] + buffer.rotation.y[i], 0.0f);
        EXPECT_EQ(buffer.angularVelocity.z[i], 0.0f) << "3-D rotation zeroes all angular velocities";
        EXPECT_EQ(buffer.birthSize.y[i], buffer.birthSize.x[i]);
        EXPECT_EQ(buffer.birthSize.z[i], buffer.birthSize.x[i]);
        EXPECT_EQ(buffer.scaledSize.y[i], buffer.scaledSize.x[i]);
        EXPECT_EQ(buffer.customData[1].w[i], 0.0f);
    }
    EXPECT_EQ(buffer.scaledSize.z[2], 9.0f);

    ASSERT_TRUE(buffer.SetHas3DRotation(false));
    EXPECT_TRUE(buffer.rotation.x.empty() && buffer.angularVelocity.y.empty());
    // Growing after the switch back shows that the z arrays still follow the count while x and y
    // stay empty.
    ASSERT_TRUE(buffer.Resize(4));
    EXPECT_EQ(buffer.rotation.z.size(), 4u);
    EXPECT_EQ(buffer.angularVelocity.z.size(), 4u);
    EXPECT_TRUE(buffer.rotation.x.empty()) << "only z is maintained once 3-D rotation is off";
}

TEST(ParticleBuffer, RemovingMovesTheLastParticleWithEveryAttribute)
{
    ParticleBuffer buffer;
    FillThree(buffer);
    ASSERT_TRUE(buffer.SetHasLightBits(true));
    ASSERT_TRUE(buffer.SetHasTrailHistory(true));
    ASSERT_TRUE(buffer.SetSubEmitterAccumulatorCount(1));
    buffer.lightBits.set(2);
    buffer.trailHistory.count[2] = 3;
    // Point 1 of the last particle. After the removal it is read as points[1], because the points
    // of particle 0 come first in the flat array.
    buffer.trailHistory.PointAt(2, 1).time = 4.5f;
    buffer.subEmitterAccumulator[0][2] = 0.75f;

    // The hole is filled with particle 2, so order is not kept. A loop that removes while walking
    // forward has to look at the same index again.
    buffer.RemoveParticle(0);
    ASSERT_EQ(buffer.GetParticleCount(), 2u);
    EXPECT_EQ(buffer.position.y[0], 30.0f);
    EXPECT_EQ(buffer.particleSeed[0], 1002u);
    EXPECT_EQ(buffer.color[0].r, 2);
    EXPECT_TRUE(buffer.lightBits.test(0));
    EXPECT_EQ(buffer.trailHistory.count[0], 3u);
    EXPECT_EQ(buffer.trailHistory.points[1].time, 4.5f);
    EXPECT_EQ(buffer.subEmitterAccumulator[0][0], 0.75f);
    EXPECT_EQ(buffer.position.y[1], 20.0f) << "the other particle is untouched";
    EXPECT_EQ(buffer.lightBits.size(), 2u);
}

TEST(ParticleBuffer, ClearEmptiesParticlesTriggerListsAndInsideBits)
{
    ParticleBuffer buffer;
    FillThree(buffer);
    ASSERT_TRUE(buffer.SetHasTriggerInsideBits(true));
    buffer.triggerInsideBits.set(1);
    buffer.triggerEnter.push_back(1);
    buffer.SetRecordsCollisionEvents(true);
    buffer.collisionEvents.push_back(ParticleCollisionRecord{});
    buffer.Clear();
    EXPECT_EQ(buffer.GetParticleCount(), 0u);
    EXPECT_TRUE(buffer.triggerEnter.empty());
    // Brings index 1 back into range, to show that its old inside bit does not return with the new
    // particle.
    ASSERT_TRUE(buffer.Resize(2));
    EXPECT_FALSE(buffer.triggerInsideBits.test(1));
    // Switching the recording off leaves the event list empty; the check follows this switch, not
    // Clear.
    buffer.SetRecordsCollisionEvents(false);
    EXPECT_TRUE(buffer.collisionEvents.empty());
}

TEST(ParticleBuffer, RecordsOfThirtyWordsFillWhatIsAbsent)
{
    static_assert(sizeof(ParticleRecord) == 120);
    ParticleBuffer buffer;
    FillThree(buffer);
    ASSERT_TRUE(buffer.SetSubEmitterAccumulatorCount(1));
    buffer.subEmitterAccumulator[0][2] = 0.5f;

    ParticleRecord records[2];
    // Fills the records with a known pattern, so that a field the copy skips can be told from one
    // written as zero.
    std::memset(records, 0xFF, sizeof(records));
    // Copies two particles starting at index 1, so records[1] holds particle 2, whose values were
    // made with the factor 3.
    buffer.CopyToRecords(records, 1, 2);
    const ParticleRecord& r = records[1];
    EXPECT_EQ(r.position[0], 3.0f);
    EXPECT_EQ(r.position[2], 300.0f);
    EXPECT_EQ(r.moduleVelocity[1], 1.5f);
    EXPECT_EQ(r.inheritedVelocity[0] + r.inheritedVelocity[1] + r.inheritedVelocity[2], 0.0f);
    EXPECT_EQ(r.rotationAxis[1], 1.0f);
    EXPECT_EQ(r.rotation[0], 0.0f);
    EXPECT_EQ(r.rotation[2], 0.75f);
    uint32_t untouched;
    // The bits are compared as an integer because this pattern is a NaN, which as a float is not
    // even equal to itself.
    std::memcpy(&untouched, &r.angularVelocity[0], 4);
    EXPECT_EQ(untouched, 0xFFFFFFFFu) << "absent angular velocity is not written";
    EXPECT_EQ(r.birthSize[1], 6.0f);
    EXPECT_EQ(r.birthSize[2], 6.0f);
    EXPECT_EQ(r.particleSeed, 1002u);
    // 75 percent of the 2 s lifetime is left. Both times are derived from the age and the inverse
    // lifetime.
    EXPECT_FLOAT_EQ(r.remainingLifetime, 1.5f);
    EXPECT_EQ(r.startLifetime, 2.0f);
    EXPECT_EQ(r.subEmitterAccumulator[0], 0.5f);
    // The buffer has one accumulator, so the record's second one is filled with zero.
    EXPECT_EQ(r.subEmitterAccumulator[1], 0.0f);
}

TEST(ParticleBuffer, AgeHundredIsAliveAndTheStoredCeilingIsDead)
{
    EXPECT_TRUE(IsParticleAlive(100.0f));
    EXPECT_FALSE(IsParticleAlive(ParticleDeadAgePercent()));
    EXPECT_FLOAT_EQ(ParticleDeadAgePercent(), 100.00001f);
    // The strict comparison is needed because EXPECT_FLOAT_EQ accepts a few neighbouring floats,
    // and 100.00001f is the very next float after 100.
    EXPECT_GT(ParticleDeadAgePercent(), 100.0f);
}

TEST(ParticleBuffer, TheLastReleaseOfTheShareCountReportsIt)
{
    ParticleBuffer buffer;
    buffer.AddShare();
    // The count goes from 2 to 1 here and to 0 on the next call. The release reports the end and
    // leaves destruction to the caller; this buffer is a local variable.
    EXPECT_FALSE(buffer.ReleaseShare());
    EXPECT_TRUE(buffer.ReleaseShare());
}
