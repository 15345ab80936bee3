/*
 * Checks the functions that blend arrays of animated values, using numbers small enough to work
 * out by hand. Accumulation adds weighted inputs to the output and records what it touched in the
 * written mask and the weights; completion then reads both to fill up with a default, so it has to
 * come second. Layer blending instead combines a base and an input in a single call, as an
 * override or additively. Subtracting and adding a difference change the array they are given in
 * place. The last test runs these operations with empty masks and compares the output byte for
 * byte.
 */
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayBlend.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"
#include "Runtime/Animation/Tests/KinevraValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace kinevra;
using namespace kinevra_test;

namespace
{
// Both turns have unit length, since 0.36 + 0.64 = 1, so an unblended result can be compared with
// them directly, without normalizing first.
const float4 kTurnZ(0, 0, 0.6f, 0.8f);
const float4 kTurnX(0.6f, 0, 0, 0.8f);

// An input, a default and an output over the fixture's constant, with every value different.
struct BlendFixture : ValueFixture
{
    ValueArray* input = NewValues();
    ValueArray* other = NewValues();
    ValueArray* output = NewValues();
    // This mask lets every value of an input through; the written mask below starts empty and is
    // filled by the calls under test.
    ValueArrayMask* inputMask = NewMask(true);
    ValueArrayMask* written = NewMask(false);
    ValueArrayWeight* weights = NewWeights();
    BlendFixture()
    {
        input->m_PositionValues[0] = float3(4, 0, 0);
        input->m_PositionValues[1] = float3(0, 8, 0);
        input->m_QuaternionValues[0] = kTurnZ;
        input->m_QuaternionValues[1] = kTurnX;
        input->m_ScaleValues[0] = float3(2, 2, 2);
        input->m_FloatValues[0] = 1;
        input->m_FloatValues[1] = -2;
        input->m_IntValues[0] = 7;
        input->m_IntValues[1] = 9;
        // Entries left out here keep what CreateValueArray gives them, and the tests count on
        // that: int 1 is expected to read 0, and quaternion 0 to act as no rotation.
        other->m_PositionValues[0] = float3(0, 0, 8);
        other->m_FloatValues[0] = 5;
        other->m_IntValues[0] = 3;
        other->m_ScaleValues[0] = float3(1, 1, 1);
        other->m_QuaternionValues[1] = float4(0, 0.8f, 0, 0.6f);
        // Output values that no blend would produce.
        std::memset(output->m_PositionValues.Get(), 0x7F, 16 * 5 + 4 * 4);
    }
};

// Copies the raw storage so that two states can be compared exactly. The size is five 16-byte
// vectors (two positions, two quaternions, one scale), four 4-byte numbers and one bool, 97 bytes
// in all. It starts at the positions and reads on, so it needs the typed arrays to lie in one
// block without gaps. The explicit length keeps zero bytes from ending the string early.
std::string Bytes(const ValueArray& values)
{
    const uint8_t* start = reinterpret_cast<const uint8_t*>(values.m_PositionValues.Get());
    return std::string(reinterpret_cast<const char*>(start), 16 * 5 + 4 * 4 + 1);
}
} // namespace

TEST(KinevraValueBlend, AccumulateThenCompleteFillsWithTheDefault)
{
    // Weight 1 leaves no share for the default, while 0.25 leaves it 0.75.
    for (float w : {1.0f, 0.25f})
    {
        SCOPED_TRACE(w);
        BlendFixture f;
        ValueArrayAccumulate(*f.input, *f.inputMask, *f.output, *f.written, *f.weights, w);
        EXPECT_EQ(f.weights->m_PositionValues[0], w);
        EXPECT_EQ(f.weights->m_IntValues[0], w);
        EXPECT_TRUE(f.written->m_FloatValues[1]);
        ValueArrayCompleteWithDefault(f.other, *f.written, *f.weights, *f.output);
        // At w = 0.25 this is a quarter of (4, 0, 0) plus three quarters of (0, 0, 8), giving (1,
        // 0, 6).
        ExpectNear(f.output->m_PositionValues[0], float3(4 * w, 0, 8 * (1 - w)), false);
        EXPECT_NEAR(f.output->m_FloatValues[0], w + 5 * (1 - w), kMathTolerance);
        // Ints are not mixed: the accumulated 7 stays even at w = 0.25, where the default's share
        // of 0.75 is the larger one.
        EXPECT_EQ(f.output->m_IntValues[0], 7);
        const float4 q = f.output->m_QuaternionValues[0];
        // A weighted sum of quaternions is shorter than 1 unless they agree, so completion has to
        // normalize it.
        EXPECT_NEAR(math::Dot(q, q), 1, kMathTolerance);
        if (w == 1)
        {
            ExpectNear(q, kTurnZ);
            ExpectNear(f.output->m_ScaleValues[0], float3(2, 2, 2), false);
        }
        else
        {
            // The default rotation here is the identity, which adds its 0.75 to w alone: (0, 0,
            // 0.15, 0.95) before normalizing.
            ExpectNear(q, math::Normalize(float4(0, 0, 0.25f * 0.6f, 0.25f * 0.8f + 0.75f)));
            // The scale is 0.25 × 2 + 0.75 × 1 = 1.25.
            ExpectNear(f.output->m_ScaleValues[0], float3(1.25f, 1.25f, 1.25f), false);
        }
    }
}

TEST(KinevraValueBlend, OppositeQuaternionsAlignInsteadOfCancelling)
{
    BlendFixture f;
    ValueArrayAccumulate(*f.input, *f.inputMask, *f.output, *f.written, *f.weights, 0.5f);
    // A quaternion and its negative are the same rotation. Summed as they stand, the two halves
    // would give zero, which has no direction to normalize, so the second has to be flipped to the
    // side of the first.
    f.input->m_QuaternionValues[0] = math::Scale(kTurnZ, -1.0f);
    ValueArrayAccumulate(*f.input, *f.inputMask, *f.output, *f.written, *f.weights, 0.5f);
    ExpectNear(f.output->m_QuaternionValues[0], kTurnZ);
    // The two weights already add up to 1, and the default may be null: the rotation comes through
    // completion unchanged.
    ValueArrayCompleteWithDefault(nullptr, *f.written, *f.weights, *f.output);
    ExpectNear(f.output->m_QuaternionValues[0], kTurnZ);
}

TEST(KinevraValueBlend, IntsTakeTheStrongestInputAndTheFirstOnTies)
{
    BlendFixture f;
    ValueArrayAccumulate(*f.input, *f.inputMask, *f.output, *f.written, *f.weights, 0.4f);
    // An equal weight does not displace the earlier input, so the 7 from the first call stays.
    ValueArrayAccumulate(*f.other, *f.inputMask, *f.output, *f.written, *f.weights, 0.4f);
    EXPECT_EQ(f.output->m_IntValues[0], 7);
    ValueArrayAccumulate(*f.other, *f.inputMask, *f.output, *f.written, *f.weights, 0.6f);
    EXPECT_EQ(f.output->m_IntValues[0], 3);
    // For ints the weight holds the strongest single input, 0.6, and not the sum of 1.4.
    EXPECT_EQ(f.weights->m_IntValues[0], 0.6f);
    // A weight of 0 still beats the start weight of -1.
    BlendFixture g;
    ValueArrayAccumulate(*g.input, *g.inputMask, *g.output, *g.written, *g.weights, 0);
    EXPECT_EQ(g.output->m_IntValues[1], 9);
}

TEST(KinevraValueBlend, OverrideLayer)
{
    BlendFixture f;
    ValueArrayBlendLayer(*f.other, *f.input, *f.inputMask, false, *f.output, *f.written, 1);
    // At full weight the override has to be an exact copy, not merely a close one. The 96 bytes
    // cover everything but the bool.
    EXPECT_EQ(std::memcmp(f.output->m_PositionValues.Get(), f.input->m_PositionValues.Get(), 16 * 5 + 4 * 4),
              0);
    EXPECT_TRUE(f.written->m_IntValues[1] && f.written->m_QuaternionValues[0]);

    BlendFixture h;
    // Marks int 0 as already written by an earlier layer, with a value found in neither the base
    // nor the input, so its origin can be told afterwards.
    h.output->m_IntValues[0] = 1;
    h.written->m_IntValues[0] = true;
    ValueArrayBlendLayer(*h.other, *h.input, *h.inputMask, false, *h.output, *h.written, 0.5f);
    // Previous is the output where written, the base elsewhere.
    EXPECT_EQ(h.output->m_IntValues[0], 1);
    // Int 1 was not written before, so it comes from the base, which holds 0, and not from the
    // input's 9.
    EXPECT_EQ(h.output->m_IntValues[1], 0);
    // At half weight the ints keep their previous value and end up unmarked, even int 0, which was
    // marked before the call. The blended position below is marked.
    EXPECT_FALSE(h.written->m_IntValues[0]);
    EXPECT_FALSE(h.written->m_IntValues[1]);
    ExpectNear(h.output->m_PositionValues[0], float3(2, 0, 4), false);
    EXPECT_NEAR(h.output->m_FloatValues[0], 3, kMathTolerance);
    // Half of (0, 0.8, 0, 0.6) plus half of (0.6, 0, 0, 0.8), then normalized.
    ExpectNear(h.output->m_QuaternionValues[1], math::Normalize(float4(0.3f, 0.4f, 0, 0.7f)));
    EXPECT_TRUE(h.written->m_PositionValues[0]);
}

TEST(KinevraValueBlend, AdditiveLayer)
{
    BlendFixture f;
    // An additive layer of weight 0 has to leave the base: position, float, rotation and scale are
    // all compared with the values of other.
    ValueArrayBlendLayer(*f.other, *f.input, *f.inputMask, true, *f.output, *f.written, 0);
    ExpectNear(f.output->m_PositionValues[0], f.other->m_PositionValues[0]);
    EXPECT_EQ(f.output->m_FloatValues[0], 5);
    // QuatWeight of weight 0 is a rotation by nothing.
    const float4 q = f.output->m_QuaternionValues[1];
    // The result may come back with either sign, so it is turned to a non-negative w, which the
    // expected quaternion with its w of 0.6 has too.
    ExpectNear(math::Scale(q, std::signbit(q.w) ? -1.0f : 1.0f), f.other->m_QuaternionValues[1]);
    ExpectNear(f.output->m_ScaleValues[0], float3(1, 1, 1), false);

    BlendFixture g;
    ValueArrayBlendLayer(*g.other, *g.input, *g.inputMask, true, *g.output, *g.written, 1);
    ExpectNear(g.output->m_PositionValues[0], float3(4, 0, 8), false);
    // The order of the product matters: the base is on the left and the added turn on the right.
    ExpectNear(g.output->m_QuaternionValues[1], math::Mul(g.other->m_QuaternionValues[1], kTurnX));
    // Ints are not added up, which would give 3 + 7 = 10; at full weight the layer's own value is
    // taken.
    EXPECT_EQ(g.output->m_IntValues[0], 7);
    EXPECT_TRUE(g.written->m_IntValues[0]);
}

TEST(KinevraValueBlend, SubtractAndAddDifferenceUndoEachOther)
{
    BlendFixture f;
    ValueArray* values = f.NewValues();
    // Subtraction overwrites its last argument, so it works on a copy and leaves the input intact
    // for the steps below.
    ValueArrayCopy(*f.input, *values);
    ValueArraySubtract(*f.other, *f.inputMask, *values);
    ExpectNear(values->m_PositionValues[0], float3(4, 0, -8), false);
    // The difference of two rotations is the conjugate of the reference times the value, so
    // multiplying the reference by it from the left gives the value back.
    ExpectNear(values->m_QuaternionValues[1],
               math::Normalize(math::Mul(math::Conj(f.other->m_QuaternionValues[1]), kTurnX)));
    EXPECT_EQ(values->m_FloatValues[0], -4);
    // Ints have no difference here; the 7 stays as it was copied.
    EXPECT_EQ(values->m_IntValues[0], 7);

    // output = other + 1 × (input − other) gives the input back.
    ValueArray* output = f.NewValues();
    ValueArrayCopy(*f.other, *output);
    ValueArrayAddDifference(*f.input, *f.other, *f.inputMask, *output, 1);
    ExpectNear(output->m_PositionValues[0], f.input->m_PositionValues[0]);
    ExpectNear(output->m_QuaternionValues[1], kTurnX);
    EXPECT_NEAR(output->m_FloatValues[1], -2, kMathTolerance);

    // The triple twins do the same with transforms and no mask.
    xform reference;
    reference.t = float3(1, 1, 1);
    reference.q = kTurnZ;
    reference.s = float3(0.5f, 0.5f, 0.5f);
    ValueArray* triple = f.NewValues();
    ValueArrayCopy(*f.input, *triple);
    // The three numbers are the indices of position, quaternion and scale. An index of -1 skips
    // that part, which is why the scale below is still 2 in spite of the reference's 0.5.
    SubtractTransform(0, 0, -1, reference, *triple);
    ExpectNear(triple->m_PositionValues[0], float3(3, -1, -1), false);
    ExpectNear(triple->m_QuaternionValues[0], float4(0, 0, 0, 1));
    ExpectNear(triple->m_ScaleValues[0], float3(2, 2, 2), false);
    xform a;
    a.t = float3(2, 0, 0);
    a.q = kTurnX;
    a.s = float3(3, 3, 3);
    xform b;
    // The default-made b acts as the identity. Half the difference is added: position x goes from
    // 0 to 0 + 0.5 × 2 = 1, and scale from 2 to 2 + 0.5 × (3 - 1) = 3.
    AddTransformDifference(1, 1, 0, a, b, *triple, 0.5f);
    ExpectNear(triple->m_PositionValues[1], float3(1, 8, 0), false);
    ExpectNear(triple->m_QuaternionValues[1],
               math::Normalize(math::Mul(kTurnX, math::QuatWeight(kTurnX, 0.5f))));
    ExpectNear(triple->m_ScaleValues[0], float3(3, 3, 3), false);
}

TEST(KinevraValueBlend, UnmaskedValuesStayExactlyAsTheyWere)
{
    struct Case
    {
        const char* what;
        // Gets a fixture of its own for each case, so no case sees what another one changed.
        std::function<void(BlendFixture&)> run;
    };
    const Case cases[] = {
        {"accumulate", [](BlendFixture& f)
         { ValueArrayAccumulate(*f.input, *f.inputMask, *f.output, *f.written, *f.weights, 0.5f); }},
        {"accumulate floats", [](BlendFixture& f)
         { ValueArrayAccumulateFloats(*f.input, *f.inputMask, *f.output, *f.written, *f.weights, 0.5f); }},
        {"accumulate triple", [](BlendFixture& f)
         { AccumulateTransform(0, 0, 0, *f.input, *f.inputMask, *f.output, *f.written, *f.weights, 0.5f); }},
        {"complete",
         [](BlendFixture& f) { ValueArrayCompleteWithDefault(f.other, *f.written, *f.weights, *f.output); }},
        {"complete floats", [](BlendFixture& f)
         { ValueArrayCompleteFloatsWithDefault(f.other, *f.written, *f.weights, *f.output); }},
        {"complete triple", [](BlendFixture& f)
         { CompleteTransformWithDefault(0, 0, 0, f.other, *f.written, *f.weights, *f.output); }},
        {"layer", [](BlendFixture& f)
         { ValueArrayBlendLayer(*f.other, *f.input, *f.inputMask, false, *f.output, *f.written, 0.5f); }},
        {"additive layer floats",
         [](BlendFixture& f) {
             ValueArrayBlendLayerFloats(*f.other, *f.input, *f.inputMask, true, *f.output, *f.written, 0.5f);
         }},
        {"layer triple",
         [](BlendFixture& f) {
             BlendLayerTransform(0, 0, 0, *f.other, *f.input, *f.inputMask, false, *f.output, *f.written,
                                 0.5f);
         }},
        {"subtract", [](BlendFixture& f) { ValueArraySubtract(*f.other, *f.inputMask, *f.output); }},
        {"subtract floats",
         [](BlendFixture& f) { ValueArraySubtractFloats(*f.other, *f.inputMask, *f.output); }},
        {"add difference",
         [](BlendFixture& f) { ValueArrayAddDifference(*f.input, *f.other, *f.inputMask, *f.output, 0.5f); }},
        {"add difference floats", [](BlendFixture& f)
         { ValueArrayAddDifferenceFloats(*f.input, *f.other, *f.inputMask, *f.output, 0.5f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BlendFixture f;
        ClearValueArrayMask(*f.inputMask);
        // The completing functions go by the written mask and take no input mask, so both have to
        // be empty for the whole table to be tested.
        ClearValueArrayMask(*f.written);
        const std::string before = Bytes(*f.output);
        c.run(f);
        EXPECT_EQ(Bytes(*f.output), before);
        // Walks the mask as one run of flags: two positions, two quaternions, one scale, two
        // floats and two ints make 9. The bool's flag is not among them.
        for (const bool* p = f.written->m_PositionValues.Get(); p != f.written->m_PositionValues.Get() + 9;
             ++p)
            EXPECT_FALSE(*p);
    }
}
