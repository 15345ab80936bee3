/*
 * Checks that clip curves land in the right slots of a value array. The Euler test compares six
 * rotation orders with products of single-axis quaternions. Most later tests share a fixture that
 * ties twelve samples to slots through index bindings and gives the defaults recognisable values,
 * so an assertion can tell a clip value from a default or an untouched slot. They then vary the
 * samples, the table stride, the selection mask or the slots asked for. The last test reads start,
 * stop and reference values from a clip's deltas instead of from samples.
 */
#include "Runtime/Animation/Kinevra/Clip/ClipValues.h"
#include "Runtime/Animation/Tests/ClipMotionTestSupport.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"
#include "Runtime/Animation/Tests/KinevraValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kinevra;
using kinevra_test::AxisAngle;
using kinevra_test::ExpectNear;

namespace
{
// Components are stored x, y, z, w. In the product a * b the rotation b acts first, so a chain of
// products is a sequence of turns read from right to left.
float4 HamiltonProduct(const float4& a, const float4& b)
{
    return float4(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

TEST(KinevraEulerToQuaternion, EachOrderComposesTheAxisTurnsInItsOwnSequence)
{
    // Row k composes the three axis rotations left to right as named (the rightmost turns first).
    const char* orders[6] = {"zyx", "yzx", "xzy", "zxy", "yxz", "xyz"};
    // Three unequal, non-zero angles keep the six orders apart; with two of them zero, every order
    // would give the same rotation.
    const float3 degrees(20, -35, 110);
    const float4 axes[3] = {AxisAngle(1, 0, 0, degrees.x * float(M_PI / 180)),
                            AxisAngle(0, 1, 0, degrees.y * float(M_PI / 180)),
                            AxisAngle(0, 0, 1, degrees.z * float(M_PI / 180))};
    for (int32_t k = 0; k < 6; ++k)
    {
        // Subtracting 'x' turns a letter into an index into axes: x is 0, y is 1, z is 2. For k =
        // 0 the name zyx gives axes[2] * axes[1] * axes[0], so x turns first, then y, then z.
        const std::string order = orders[k];
        const float4 expected = HamiltonProduct(HamiltonProduct(axes[order[0] - 'x'], axes[order[1] - 'x']),
                                                axes[order[2] - 'x']);
        const float4 q = EulerDegreesToQuaternion(degrees, k);
        // The comparison goes component by component, so the sign counts too: -q is the same
        // rotation as q but would fail here.
        EXPECT_NEAR(q.x, expected.x, 1e-5f) << order;
        EXPECT_NEAR(q.y, expected.y, 1e-5f) << order;
        EXPECT_NEAR(q.z, expected.z, 1e-5f) << order;
        EXPECT_NEAR(q.w, expected.w, 1e-5f) << order;
        ExpectNear(EulerDegreesToQuaternion(float3(0, 0, 0), k), float4(0, 0, 0, 1));
    }
    // A 90 degree turn has a half angle of 45 degrees, and sin 45 = cos 45 = sqrt(0.5), about
    // 0.7071.
    const float half = std::sqrt(0.5f);
    ExpectNear(EulerDegreesToQuaternion(float3(90, 0, 0), 0), float4(half, 0, 0, half));
}

// Curves: 0..2 a position, 3..6 a quaternion, 7..9 Euler angles, 10 a float, 11 an int sample.
struct ClipValueCase : kinevra_test::ValueFixture
{
    // An entry is the first curve of that slot's value, and -1 leaves the slot unbound. Slot 0
    // reads curves 0, 1 and 2.
    int16_t positions[2] = {0, -1};
    int16_t quaternions[2] = {3, -1};
    // Euler and quaternion bindings address the same rotation slots: slot 0 comes from the
    // quaternion at curve 3, slot 1 from the angles at curve 7.
    int16_t eulers[2] = {-1, 7};
    int16_t eulerOrders[2] = {0, 0};
    int16_t scales[1] = {-1};
    int16_t floats[2] = {10, -1};
    int16_t ints[2] = {11, -1};
    int32_t table[3] = {70, 71, 72};
    // The quaternion at 3..6 is (0, 0, 0, 2), not of unit length, so reading back (0, 0, 0, 1)
    // shows that it was normalised.
    float samples[12] = {1, 2, 3, 0, 0, 0, 2, 90, 0, 0, 0.5f, 2.9f};
    // Tests change samples after construction and expect the readers to see it, so the buffer has
    // to refer to this array, not to a copy.
    ClipValueBuffer buffer{samples};
    ClipValueBindings bindings;
    ValueArray* defaults = NewValues();
    ValueArray* values = NewValues();
    ValueArrayMask* written = NewMask(false);

    // The bindings take the addresses of this object's own arrays, so a copied case would still
    // point into the one it was copied from.
    ClipValueCase()
    {
        bindings.positions = positions;
        bindings.quaternions = quaternions;
        bindings.eulers = eulers;
        bindings.eulerOrders = eulerOrders;
        bindings.scales = scales;
        bindings.floats = floats;
        bindings.ints = ints;
        // The table is passed as raw bytes because the distance between entries is a separate
        // argument of the readers: 4 for this table, 8 for the two-word entries of the stride
        // test.
        bindings.intTable = reinterpret_cast<const uint8_t*>(table);
        bindings.intTableCount = 3;
        defaults->m_PositionValues[1] = float3(7, 7, 7);
        defaults->m_ScaleValues[0] = float3(2, 2, 2);
        defaults->m_FloatValues[1] = 9;
        defaults->m_IntValues[0] = -5;
        defaults->m_IntValues[1] = -6;
    }
};

TEST(KinevraClipValues, BoundSlotsTakeTheClipAndUnboundOnesTheDefaults)
{
    for (bool defaultWritten : {false, true})
    {
        // A new case per pass keeps the written flags of the first pass from leaking into the
        // second.
        ClipValueCase c;
        // The 4 is the table stride in bytes, one int32_t per entry. The null selection leaves no
        // slot out.
        ValuesFromClipSamples(*c.defaults, c.buffer, c.bindings, 4, *c.values, *c.written, defaultWritten,
                              nullptr);
        ExpectNear(c.values->m_PositionValues[0], float3(1, 2, 3), false);
        ExpectNear(c.values->m_PositionValues[1], float3(7, 7, 7), false);
        ExpectNear(c.values->m_QuaternionValues[0], float4(0, 0, 0, 1));
        const float half = std::sqrt(0.5f);
        ExpectNear(c.values->m_QuaternionValues[1], float4(half, 0, 0, half));
        ExpectNear(c.values->m_ScaleValues[0], float3(2, 2, 2), false);
        EXPECT_FLOAT_EQ(c.values->m_FloatValues[0], 0.5f);
        EXPECT_FLOAT_EQ(c.values->m_FloatValues[1], 9.0f);
        EXPECT_EQ(c.values->m_IntValues[0], 72) << "2.9 truncates to the third entry";
        EXPECT_EQ(c.values->m_IntValues[1], -6);
        // A bound slot is marked written whatever defaultWritten says; for an unbound slot the
        // flag is copied from it.
        for (const bool* bound :
             {&c.written->m_PositionValues[0], &c.written->m_QuaternionValues[0],
              &c.written->m_QuaternionValues[1], &c.written->m_FloatValues[0], &c.written->m_IntValues[0]})
            EXPECT_TRUE(*bound);
        for (const bool* unbound : {&c.written->m_PositionValues[1], &c.written->m_ScaleValues[0],
                                    &c.written->m_FloatValues[1], &c.written->m_IntValues[1]})
            EXPECT_EQ(*unbound, defaultWritten);
    }
}

TEST(KinevraClipValues, QuaternionSamplesAreNormalisedAndZeroIsTheIdentity)
{
    // The sample (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8). A zero sample has no
    // length to divide by, so it must be replaced by the identity.
    struct Case
    {
        float4 sample, expected;
    } cases[] = {
        {float4(0, 0, 0, 0), float4(0, 0, 0, 1)},
        {float4(0, 0, 0, 2), float4(0, 0, 0, 1)},
        {float4(0, 3, 0, 4), float4(0, 0.6f, 0, 0.8f)},
    };
    for (const Case& q : cases)
    {
        ClipValueCase c;
        c.samples[3] = q.sample.x;
        c.samples[4] = q.sample.y;
        c.samples[5] = q.sample.z;
        c.samples[6] = q.sample.w;
        // A quaternion binding wins over an Euler binding of the same slot.
        c.eulers[0] = 7;
        // If the Euler binding won, slot 0 would hold the 90 degree turn about x, which matches
        // none of the expected values.
        ValuesFromClipSamples(*c.defaults, c.buffer, c.bindings, 4, *c.values, *c.written, false, nullptr);
        ExpectNear(c.values->m_QuaternionValues[0], q.expected);
    }
}

TEST(KinevraClipValues, IntSamplesReadTheTableByStrideAndNeverPastIt)
{
    // Two words per entry, the value first.
    const int32_t wide[6] = {40, 0, 41, 0, 42, 0};
    // The sample is truncated to an entry index: 1.99 gives 1, at byte offset 8, which holds 41. A
    // negative sample takes the first entry. From 3.0 on, the index is past the three entries, so
    // the slot gets its default of -5. The range has to be settled while the sample is a float,
    // because converting 1e20 to an int32_t is undefined.
    struct Case
    {
        float sample;
        int32_t expected;
        bool written;
    } cases[] = {{0.0f, 40, true}, {-3.0f, 40, true}, {1.99f, 41, true},
                 {2.0f, 42, true}, {3.0f, -5, false}, {1e20f, -5, false}};
    for (const Case& k : cases)
    {
        ClipValueCase c;
        // intTableCount stays 3 for this six-word array, since it counts entries and not words.
        c.bindings.intTable = reinterpret_cast<const uint8_t*>(wide);
        c.samples[11] = k.sample;
        IntValuesFromClipSamples(*c.defaults, c.buffer, c.bindings, 8, *c.values, *c.written, false);
        EXPECT_EQ(c.values->m_IntValues[0], k.expected) << k.sample;
        EXPECT_EQ(c.written->m_IntValues[0], k.written) << k.sample;
    }
}

TEST(KinevraClipValues, ASelectionMaskLeavesClearedSlotsAsTheyWere)
{
    ClipValueCase c;
    ValueArrayMask* selection = c.NewMask(true);
    selection->m_PositionValues[0] = false;
    selection->m_FloatValues[0] = false;
    selection->m_IntValues[0] = false;
    c.values->m_PositionValues[0] = float3(5, 5, 5);
    c.values->m_FloatValues[0] = 5;
    // The position flag starts true and the float flag starts false, so the checks below show that
    // a cleared slot keeps its flag in either state.
    c.written->m_PositionValues[0] = true;
    ValuesFromClipSamples(*c.defaults, c.buffer, c.bindings, 4, *c.values, *c.written, false, selection);
    ExpectNear(c.values->m_PositionValues[0], float3(5, 5, 5), false);
    EXPECT_TRUE(c.written->m_PositionValues[0]);
    EXPECT_FLOAT_EQ(c.values->m_FloatValues[0], 5.0f);
    EXPECT_FALSE(c.written->m_FloatValues[0]);
    EXPECT_EQ(c.values->m_IntValues[0], 72) << "ints are not selected";
    // Slot 1 is still selected but unbound, so it receives the default as usual.
    ExpectNear(c.values->m_PositionValues[1], float3(7, 7, 7), false);
}

TEST(KinevraClipValues, BoneValuesFillOneTransformAndSkipMissingSlots)
{
    ClipValueCase c;
    c.values->m_PositionValues[1] = float3(8, 8, 8);
    // The first three arguments are the position, rotation and scale slots of one bone, and -1
    // means that the bone has no such slot.
    BoneValuesFromClipSamples(0, 1, -1, *c.defaults, c.buffer, c.bindings, *c.values, *c.written, false);
    ExpectNear(c.values->m_PositionValues[0], float3(1, 2, 3), false);
    ExpectNear(c.values->m_PositionValues[1], float3(8, 8, 8), false);
    const float half = std::sqrt(0.5f);
    ExpectNear(c.values->m_QuaternionValues[1], float4(half, 0, 0, half));
    // The scale default is (2, 2, 2), so finding (1, 1, 1) shows that the missing scale slot did
    // not even receive its default.
    ExpectNear(c.values->m_ScaleValues[0], float3(1, 1, 1), false);
    EXPECT_FALSE(c.written->m_ScaleValues[0]);
    EXPECT_FALSE(c.written->m_QuaternionValues[0]);
}

TEST(KinevraClipDeltaValues, StartStopAndReferenceWithAndWithoutAReferencePose)
{
    for (bool withReference : {false, true})
    {
        ClipValueCase c;
        clip_motion_test::MuscleClipFixture clip;
        std::vector<ValueDelta> deltas(11);
        // Curve i starts at i and stops at i + 0.5, so a value read back names its curve: a
        // position start of (0, 1, 2) came from curves 0 to 2. The Euler curves are replaced below
        // to give a plain 0 to 90 degree turn.
        for (size_t i = 0; i < deltas.size(); ++i)
            deltas[i] = {float(i), float(i) + 0.5f};
        deltas[7] = {0, 90};
        deltas[8] = deltas[9] = {0, 0};
        clip.SetDeltas(deltas);
        if (withReference)
            clip.SetReferencePose({-1, -2, -3, 0, 0, 0, 1, 180, 0, 0, -10});
        ValueArray* stop = c.NewValues();
        ValueArray* reference = c.NewValues();
        ValueArrayMask* selection = c.NewMask(true);
        c.values->m_PositionValues[1] = float3(6, 6, 6);
        DeltaValuesFromClip(*clip.constant, c.bindings, *selection, *c.values, *stop, *reference);

        ExpectNear(c.values->m_PositionValues[0], float3(0, 1, 2), false);
        ExpectNear(stop->m_PositionValues[0], float3(0.5f, 1.5f, 2.5f), false);
        // Without a reference pose the start values serve as the reference.
        ExpectNear(reference->m_PositionValues[0], withReference ? float3(-1, -2, -3) : float3(0, 1, 2),
                   false);
        // Unbound slots are skipped.
        ExpectNear(c.values->m_PositionValues[1], float3(6, 6, 6), false);
        // Quaternion deltas are taken as they stand; Euler deltas are converted.
        ExpectNear(c.values->m_QuaternionValues[0], float4(3, 4, 5, 6));
        // These are not of unit length; unlike sampled quaternions, deltas are not normalised.
        ExpectNear(stop->m_QuaternionValues[0], float4(3.5f, 4.5f, 5.5f, 6.5f));
        const float half = std::sqrt(0.5f);
        ExpectNear(c.values->m_QuaternionValues[1], float4(0, 0, 0, 1));
        ExpectNear(stop->m_QuaternionValues[1], float4(half, 0, 0, half));
        // The reference angle of 180 degrees about x has a half angle of 90, hence (1, 0, 0, 0).
        ExpectNear(reference->m_QuaternionValues[1], withReference ? float4(1, 0, 0, 0) : float4(0, 0, 0, 1));
        EXPECT_FLOAT_EQ(c.values->m_FloatValues[0], 10.0f);
        EXPECT_FLOAT_EQ(stop->m_FloatValues[0], 10.5f);
        EXPECT_FLOAT_EQ(reference->m_FloatValues[0], withReference ? -10.0f : 10.0f);

        // One transform: a missing, unselected or unbound part is the identity's.
        selection->m_QuaternionValues[0] = false;
        xform start, end, ref;
        // A stale translation shows that the call overwrites the output. The second call checks
        // this again: its missing position slot must turn (0, 1, 2) back into zero.
        start.t = float3(9, 9, 9);
        BoneDeltaValuesFromClip(0, 0, 0, *clip.constant, c.bindings, *selection, start, end, ref);
        ExpectNear(start.t, float3(0, 1, 2), false);
        ExpectNear(end.q, float4(0, 0, 0, 1));
        ExpectNear(ref.s, float3(1, 1, 1, 1));
        BoneDeltaValuesFromClip(-1, 1, -1, *clip.constant, c.bindings, *selection, start, end, ref);
        ExpectNear(start.t, float3(0, 0, 0, 0));
        ExpectNear(end.q, float4(half, 0, 0, half));
    }
}
} // namespace
