/*
 * Checks the building blocks of clip evaluation one at a time, with inputs small enough to work
 * out by hand. The clip tests use a fixture whose index array says which curve feeds each channel,
 * then read transforms or a human pose from sampled values or from the clip's start and stop
 * values. The remaining tests cover time mapping, repeated loop moves, the conversion between a
 * delta and velocities, and the flags that hold parts of the root motion. No state is shared
 * between the tests.
 */
#include "Runtime/Animation/Kinevra/Clip/ClipMotionOps.h"
#include "Runtime/Animation/Kinevra/Human/HumanPoseOps.h"
#include "Runtime/Animation/Tests/ClipMotionTestSupport.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinevra;
using namespace clip_motion_test;
using kinevra_test::AxisAngle;
using kinevra_test::ExpectNear;
using kinevra_test::ExpectSameRotation;

namespace
{
// One row of the time table: the inputs first, then the two expected outputs, the normalized time
// and the number of whole cycles.
struct ClipTimeCase
{
    const char* name;
    bool loop;
    bool addOne;
    float u;
    float cycleOffset;
    float direction;
    float startTime;
    float stopTime;
    float normalized;
    float whole;
};

TEST(KinevraClipTime, MapsNormalizedTimeOntoTheClip)
{
    // A loop keeps the signed fraction, and add-one puts 1 on top of it: 1.25 gives 0.25 + 1, and
    // -0.25 gives 0.75. Only the sign of the direction counts, so -0.5 turns 0.2 into 0.8 without
    // scaling it. That sign must be read from the sign bit, because -0.0f < 0 is false and the
    // negative zero row would then play forwards.
    const ClipTimeCase cases[] = {
        {"loop takes the fraction", true, false, 1.25f, 0, 1, 0, 1, 0.25f, 1},
        {"loop with add-one", true, true, 1.25f, 0, 1, 0, 1, 1.25f, 1},
        {"no loop clamps above", false, false, 1.25f, 0, 1, 0, 1, 1, 0},
        {"no loop clamps below", false, false, -0.5f, 0, 1, 0, 1, 0, 0},
        {"no loop clamps 1.7", false, false, 1.7f, 0, 1, 0, 1, 1, 0},
        {"negative fraction keeps its sign", true, false, -0.25f, 0, 1, 0, 1, -0.25f, 0},
        {"negative looping time plays from the end", true, true, -0.25f, 0, 1, 0, 1, 0.75f, 0},
        {"cycle offset wraps a loop", true, false, 0.75f, 0.5f, 1, 0, 1, 0.25f, 1},
        {"cycle offset ignored without loop", false, false, 0.25f, 0.5f, 1, 0, 1, 0.25f, 0},
        {"reverse direction", false, false, 0.3f, 0, -1, 0, 1, 0.7f, 0},
        {"reverse direction on a loop", true, false, 0.2f, 0, -0.5f, 0, 1, 0.8f, 0},
        {"negative zero speed plays backwards", false, false, 0.25f, 0, -0.0f, 0, 1, 0.75f, 0},
        {"scaled into start and stop", true, false, 1.25f, 0, 1, 1, 3, 0.25f, 1},
    };
    for (const ClipTimeCase& c : cases)
    {
        // Starting from -9, which no row expects, makes an output that was never written show up.
        float normalized = -9, whole = -9;
        const float time = ClipTimeFromNormalized(c.loop, normalized, whole, c.addOne, c.u, c.startTime,
                                                  c.stopTime, c.cycleOffset, c.direction);
        EXPECT_NEAR(normalized, c.normalized, 1e-6f) << c.name;
        EXPECT_EQ(whole, c.whole) << c.name;
        // The returned time uses the same normalized value: in the last row 1 + (3 - 1) * 0.25 =
        // 1.5. With add-one it may lie beyond the stop time.
        EXPECT_NEAR(time, c.startTime + (c.stopTime - c.startTime) * c.normalized, 1e-6f) << c.name;
    }
}

TEST(KinevraClipGroups, ReadStartStopAndSampledValuesThroughTheIndexArray)
{
    MuscleClipFixture fixture;
    // Nothing bound: every group is the identity.
    const float sampled[7] = {5, 5, 5, 5, 5, 5, 5};
    for (const xform& x : {ClipGroupStartX(*fixture.constant, kRootGroupBase),
                           ClipGroupStopX(*fixture.constant, kRootGroupBase),
                           ClipGroupSampledX(*fixture.constant, sampled, kRootGroupBase)})
    {
        ExpectNear(x.t, float3(0, 0, 0, 0));
        ExpectNear(x.q, float4(0, 0, 0, 1));
        ExpectNear(x.s, float3(1, 1, 1, 1));
    }

    // The root group on curves 2..8 of a clip whose deltas stop at curve 7: the last rotation channel
    // takes its fallback rather than reading past the deltas.
    fixture.BindGroup(kRootGroupBase, 2);
    // Entries 2 to 4 are the translation and 5 to 7 the rotation's x, y and z. Its w would be
    // entry 8, which does not exist and falls back to 1, so the stop rotation is (0, 2, 0, 1)
    // before it is divided by its length, the square root of 5.
    fixture.SetDeltas({{9, 9}, {9, 9}, {1, 4}, {2, 5}, {3, 6}, {0, 0}, {0, 2}, {0, 0}});
    const xform start = ClipGroupStartX(*fixture.constant, kRootGroupBase);
    const xform stop = ClipGroupStopX(*fixture.constant, kRootGroupBase);
    ExpectNear(start.t, float3(1, 2, 3, 0));
    ExpectNear(stop.t, float3(4, 5, 6, 0));
    ExpectNear(start.q, float4(0, 0, 0, 1));
    ExpectNear(stop.q, float4(0, 2 / std::sqrt(5.0f), 0, 1 / std::sqrt(5.0f)));

    // Sampled rotations are normalised.
    const float values[9] = {0, 0, 7, 8, 9, 0, 0, 0, 2};
    const xform x = ClipGroupSampledX(*fixture.constant, values, kRootGroupBase);
    ExpectNear(x.t, float3(7, 8, 9, 0));
    ExpectNear(x.q, float4(0, 0, 0, 1));
}

TEST(KinevraClipGroups, HumanPoseReadsSampledAndInterleavedDeltaValues)
{
    MuscleClipFixture fixture;
    fixture.BindGroup(kRootGroupBase, 0);
    fixture.constant->m_IndexArray[14] = 7;       // left foot goal T.x
    fixture.constant->m_IndexArray[42 + 3] = 8;   // body muscle 3
    fixture.constant->m_IndexArray[97 + 1] = 9;   // left hand muscle 1
    fixture.constant->m_IndexArray[117 + 2] = 10; // right hand muscle 2
    // Translation channels come in threes, so y of the second one sits at 1 * 3 + 1 = 4 from the
    // start of its block.
    fixture.constant->m_IndexArray[137 + 4] = 11; // TDoF 1, y
    std::vector<float> sampled = GroupSample(float3(1, 2, 3), float4(0, 0, 0, 4));
    for (float v : {0.5f, 0.25f, 0.125f, 0.75f, 0.375f})
        sampled.push_back(v);

    HumanPose pose;
    HumanPoseReset(pose);
    // Set beforehand to show that reading a pose overwrites the goal's transform but leaves its
    // weight.
    pose.m_GoalArray[0].m_WeightT = 0.9f;
    HumanPoseFromSampledValues(*fixture.constant, sampled.data(), pose);
    ExpectNear(pose.m_RootX.t, float3(1, 2, 3, 0));
    ExpectNear(pose.m_RootX.q, float4(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(pose.m_GoalArray[0].m_X.t.x, 0.5f);
    EXPECT_FLOAT_EQ(pose.m_GoalArray[0].m_WeightT, 0.9f) << "weights are not the clip's";
    EXPECT_FLOAT_EQ(pose.m_DoFArray[3], 0.25f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[4], 0.0f);
    EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[1], 0.125f);
    EXPECT_FLOAT_EQ(pose.m_RightHandPose.m_DoFArray[2], 0.75f);
    EXPECT_FLOAT_EQ(pose.m_TDoFArray[1].y, 0.375f);

    // The delta form reads every second float from where it starts: the starts or the stops.
    std::vector<ValueDelta> deltas(12);
    for (size_t i = 0; i < deltas.size(); ++i)
        deltas[i] = {float(i), float(100 + i)};
    fixture.SetDeltas(deltas);
    // Each delta is a start and a stop side by side, so stepping two floats from the first stop
    // reaches only stops. Body muscle 3 is bound to curve 8 and therefore reads 108.
    HumanPoseFromDeltaValues(*fixture.constant, &fixture.constant->m_ValueArrayDelta[0].m_Stop, pose);
    ExpectNear(pose.m_RootX.t, float3(100, 101, 102, 0));
    EXPECT_FLOAT_EQ(pose.m_DoFArray[3], 108.0f);
    HumanPoseFromDeltaValues(*fixture.constant, &fixture.constant->m_ValueArrayDelta[0].m_Start, pose);
    EXPECT_FLOAT_EQ(pose.m_TDoFArray[1].y, 11.0f);
}

TEST(KinevraClipMotionOps, RepeatXAppliesTheMoveCountTimes)
{
    const float4 quarter = AxisAngle(0, 1, 0, float(M_PI / 2));
    // Each step is taken in the frame left by the one before: (1, 0, 0), then (0, 0, -1), then
    // (-1, 0, 0), which add up to (0, 0, -1). Zero and negative counts give the identity, so a
    // caller has to handle backwards repeats itself.
    const xform x = RepeatX(float3(1, 0, 0), quarter, 3);
    ExpectNear(x.t, float3(0, 0, -1, 0));
    ExpectSameRotation(x.q, AxisAngle(0, 1, 0, float(3 * M_PI / 2)));
    for (int32_t n : {0, -2})
    {
        const xform identity = RepeatX(float3(1, 0, 0), quarter, n);
        ExpectNear(identity.t, float3(0, 0, 0, 0));
        ExpectNear(identity.q, float4(0, 0, 0, 1));
    }
}

TEST(KinevraClipMotionOps, ApplyLoopCyclesPutsWholeLoopsInFrontOfTheTransform)
{
    xform start, stop, x;
    stop.t = float3(0, 0, 1);
    x.t = float3(1, 0, 0.5f);
    // One loop moves by 1 in z, so two loops in front of 0.5 give 2.5. The signs of the count and
    // the direction multiply, which is why -1 with -1 below adds a loop again.
    ExpectNear(ApplyLoopCycles(x, start, stop, 2, 1).t, float3(1, 0, 2.5f, 0));
    ExpectNear(ApplyLoopCycles(x, start, stop, 0, 1).t, x.t);
    // Backwards cycles, either through their count or through the direction, undo the loop.
    ExpectNear(ApplyLoopCycles(x, start, stop, -1, 1).t, float3(1, 0, -0.5f, 0));
    ExpectNear(ApplyLoopCycles(x, start, stop, 1, -1).t, float3(1, 0, -0.5f, 0));
    ExpectNear(ApplyLoopCycles(x, start, stop, -1, -1).t, float3(1, 0, 1.5f, 0));

    // A turning loop carries the transform around with it.
    stop.q = AxisAngle(0, 1, 0, float(M_PI / 2));
    // The second loop starts after a quarter turn about y, so its step along z points along x: (0,
    // 0, 1) + (1, 0, 0).
    const xform turned = ApplyLoopCycles(xform(), start, stop, 2, 1);
    ExpectNear(turned.t, float3(1, 0, 1, 0));
    ExpectSameRotation(turned.q, AxisAngle(0, 1, 0, float(M_PI)));
}

TEST(KinevraClipMotionOps, VelocitiesAndDeltasConvertBothWays)
{
    MotionDeltaRecord record;
    MotionDeltaRecordReset(record);
    record.elapsedTime = 0.5f;
    xform delta;
    delta.t = float3(1, 2, 0);
    delta.q = AxisAngle(0, 1, 0, float(M_PI / 2));
    // Half a second doubles the rates: (1, 2, 0) becomes (2, 4, 0), and a quarter turn becomes pi
    // radians per second. The way back multiplies by the same elapsed time.
    MotionDeltaToVelocities(record, delta);
    ExpectNear(record.velocity, float4(2, 4, 0, 0));
    ExpectNear(record.angularVelocity, float4(0, float(M_PI), 0, 0), false);
    const xform back = MotionDeltaX(record);
    ExpectNear(back.t, delta.t, false);
    ExpectSameRotation(back.q, delta.q);

    // A delta rotation with negative w reads its vector part as it stands.
    MotionAngularVelocityFromDelta(record, float4(0, 0, 0, -2));
    ExpectNear(record.angularVelocity, float4(0, 0, 0, 0));

    // No time: zero velocities and no rotation, without a division by zero.
    record.elapsedTime = 0;
    MotionDeltaToVelocities(record, delta);
    ExpectNear(record.velocity, float4(0, 0, 0, 0));
    ExpectNear(record.angularVelocity, float4(0, 0, 0, 0));
    ExpectNear(MotionDeltaRotation(record), float4(0, 0, 0, 1));
    // No turn: no rotation.
    record.elapsedTime = 1;
    // The angular velocity is still zero from the step before. A zero vector has no axis to
    // normalise, so this case needs the identity as its answer.
    ExpectNear(MotionDeltaRotation(record), float4(0, 0, 0, 1));
}

// With no flag the move is added unrotated, (1, 1, 1) + (1, 2, 3) = (2, 3, 4), and the turn is
// applied. Each flag takes its part from the reference instead: y becomes 20, x and z become 10
// and 30, or the rotation becomes the reference's.
TEST(KinevraClipMotionOps, RootMotionDeltaKeepsWhatTheFlagsName)
{
    xform reference;
    reference.t = float3(10, 20, 30);
    reference.q = AxisAngle(1, 0, 0, 0.5f);
    const float4 turn = AxisAngle(0, 1, 0, float(M_PI / 2));
    struct Case
    {
        bool orientation, y, xz;
        float3 t;
    } cases[] = {
        {false, false, false, float3(2, 3, 4)},
        {true, false, false, float3(2, 3, 4)},
        {false, true, false, float3(2, 20, 4)},
        {false, false, true, float3(10, 3, 30)},
    };
    for (const Case& c : cases)
    {
        xform x;
        x.t = float3(1, 1, 1);
        ApplyRootMotionDelta(x, float3(1, 2, 3), turn, reference, c.orientation, c.y, c.xz);
        ExpectNear(x.t, c.t, false);
        ExpectSameRotation(x.q, c.orientation ? reference.q : turn);
    }
}
} // namespace
