/*
 * Packs rotation curves, unpacks them again and compares the keys within the precision that the
 * packing keeps. Other tests look at the packed streams themselves, send a packed curve through
 * both ways of reading serialized data, or damage its fields before unpacking. Curves are built by
 * MakeCurve from a list of keys, and two fixed slopes serve throughout so that the slope range,
 * and with it the tolerance, is known.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Compression/CompressedAnimationCurve.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
typedef AnimationCurveQuat::KeyframeType Key;

// The four components must not all be zero, as the length is the divisor.
Quaternionf Normalized(float x, float y, float z, float w)
{
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    return Quaternionf(x / length, y / length, z / length, w / length);
}

Key MakeKey(float time, const Quaternionf& value, const Quaternionf& inSlope, const Quaternionf& outSlope)
{
    Key key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// The two infinity modes get different values, so a mix-up between them would show after a round
// trip.
QuaternionCurve MakeCurve(const std::vector<Key>& keys, const char* path = "Hips/Spine")
{
    QuaternionCurve curve;
    curve.curve.Assign(keys.data(), keys.size());
    curve.curve.SetPreInfinity(1);
    curve.curve.SetPostInfinity(0);
    curve.path = path;
    return curve;
}

// Components are compared with their signs, so a quaternion and its negative count as different
// although they describe the same rotation.
void ExpectNear(const Quaternionf& actual, const Quaternionf& expected, float tolerance, const char* what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " component " << c;
}

// Together the two slopes span -1 to 1. Six bits divide that width of 2 into 63 steps, which gives
// the 2 / 63 tolerance, about 0.032, used for slopes below.
const Quaternionf kSlopeA(0.5f, -0.25f, 0.0f, 1.0f);
const Quaternionf kSlopeB(-1.0f, 0.75f, 0.125f, 0.0f);
} // namespace

TEST(CompressedAnimationCurve, RoundTrips)
{
    struct Case
    {
        const char* name;
        std::vector<Key> keys;
        // Slopes take four items per key when each out-slope equals its in-slope, and eight per
        // key as soon as one differs: three keys give 12, while two keys with a single difference
        // give 16.
        uint32_t slopeItems;
        // Times come back relative to a first key that lies before 0: keys at -1 and 0.5 return at
        // 0 and 1.5, a shift of 1.
        float timeShift;
    };
    const Case cases[] = {
        {"out-slopes equal to in-slopes",
         {MakeKey(0, Quaternionf::Identity(), kSlopeA, kSlopeA),
          MakeKey(0.5f, Normalized(0.3f, 0.1f, -0.2f, 0.9f), kSlopeB, kSlopeB),
          MakeKey(1.25f, Normalized(-0.7f, 0.1f, 0.1f, -0.2f), kSlopeA, kSlopeA)},
         12, 0},
        {"one out-slope differs",
         {MakeKey(0, Normalized(0, 0, 0.6f, -0.8f), kSlopeA, kSlopeA),
          MakeKey(2, Normalized(0.1f, 0.9f, 0, 0.1f), kSlopeA, kSlopeB)},
         16, 0},
        {"first key at -1", {MakeKey(-1, Quaternionf::Identity(), kSlopeA, kSlopeA), MakeKey(0.5f, Normalized(0, 1, 0, 1), kSlopeB, kSlopeB)}, 8, 1},
        {"no keys", {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        const QuaternionCurve source = MakeCurve(c.keys);
        CompressedAnimationCurve packed;
        packed.CompressQuaternionCurve(source);
        EXPECT_EQ(packed.m_Times.m_NumItems, c.keys.size()) << c.name;
        // Each rotation takes four bytes, whatever its value.
        EXPECT_EQ(packed.m_Values.m_Data.size(), 4 * c.keys.size()) << c.name;
        EXPECT_EQ(packed.m_Slopes.m_NumItems, c.slopeItems) << c.name;
        EXPECT_EQ(packed.m_Slopes.m_BitSize, c.keys.empty() ? 0 : 6) << c.name;
        EXPECT_EQ(packed.m_Path, "Hips/Spine") << c.name;

        QuaternionCurve rebuilt;
        // The rotation order is not part of the packed curve, so a value set beforehand must
        // survive the unpacking.
        rebuilt.curve.SetRotationOrder(7);
        ASSERT_TRUE(packed.DecompressQuaternionCurve(rebuilt)) << c.name;
        EXPECT_EQ(rebuilt.path, "Hips/Spine") << c.name;
        EXPECT_EQ(rebuilt.curve.GetPreInfinity(), 1) << c.name;
        EXPECT_EQ(rebuilt.curve.GetPostInfinity(), 0) << c.name;
        EXPECT_EQ(rebuilt.curve.GetRotationOrder(), 7) << c.name;
        ASSERT_EQ(rebuilt.curve.GetKeyCount(), int(c.keys.size())) << c.name;
        for (size_t i = 0; i < c.keys.size(); ++i)
        {
            const Key& key = rebuilt.curve.GetKey(int(i));
            // Times are kept in hundredths, so the tolerance is one hundredth and a little room
            // for float rounding.
            EXPECT_NEAR(key.time, c.keys[i].time + c.timeShift, 0.0101f) << c.name << " key " << i;
            // Rotation components keep 9 or 10 bits, the dropped one comes back from the unit length.
            ExpectNear(key.value, c.keys[i].value, 0.01f, c.name);
            // Six bits over the slopes' range.
            ExpectNear(key.inSlope, c.keys[i].inSlope, 2.0f / 63, c.name);
            ExpectNear(key.outSlope, c.keys[i].outSlope, 2.0f / 63, c.name);
        }
    }
}

// Each stored number is the distance from the key before: 0.5 - 0 gives 50 and 1.25 - 0.5 gives
// 75. The largest, 75, lies between 64 and 127, so seven bits are needed.
TEST(CompressedAnimationCurve, TimesAreStoredAsHundredthsBetweenKeys)
{
    const QuaternionCurve source = MakeCurve({MakeKey(0, Quaternionf::Identity(), kSlopeA, kSlopeA),
                                              MakeKey(0.5f, Quaternionf::Identity(), kSlopeA, kSlopeA),
                                              MakeKey(1.25f, Quaternionf::Identity(), kSlopeA, kSlopeA)});
    CompressedAnimationCurve packed;
    packed.CompressQuaternionCurve(source);
    uint32_t steps[3];
    packed.m_Times.Unpack32(steps);
    EXPECT_EQ(steps[0], 0u);
    EXPECT_EQ(steps[1], 50u);
    EXPECT_EQ(steps[2], 75u);
    EXPECT_EQ(packed.m_Times.m_BitSize, 7);

    // The identity rotation drops w with code 3, the rest stored at their middle codes.
    Quaternionf value;
    // Three rotations are packed but there is room for one, so the count is cut before unpacking.
    packed.m_Values.m_NumItems = 1;
    packed.m_Values.Unpack(&value);
    EXPECT_EQ(packed.m_Values.m_Data[0] & 7, 3);
    ExpectNear(value, Quaternionf::Identity(), 0.005f, "identity");
}

// The packed curve is read back once directly as a stream and once by way of its type tree. Both
// must consume every byte and yield the same keys.
TEST(CompressedAnimationCurve, StreamedAndByTreeReadsGiveTheSameCurve)
{
    const QuaternionCurve source =
        MakeCurve({MakeKey(0, Normalized(0.2f, 0.4f, 0.1f, 0.8f), kSlopeA, kSlopeB),
                   MakeKey(0.75f, Normalized(-0.5f, 0.5f, 0.5f, 0.5f), kSlopeB, kSlopeA)},
                  "abc");
    CompressedAnimationCurve packed;
    packed.CompressQuaternionCurve(source);
    dynamic_array<uint8_t> bytes = WriteToBytes(packed);
    // The path's three bytes are padded to four.
    ASSERT_GE(bytes.size(), 8u);
    // The record starts with the path: a four-byte length whose low byte is 3, the letters at 4 to
    // 6, and a zero pad at 7.
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[7], 0);

    CompressedAnimationCurve streamed;
    // Starting from true shows that the reader itself reported success.
    bool error = true;
    EXPECT_EQ(ReadFromBytes<false>(bytes, streamed, 0, &error), bytes.size());
    EXPECT_FALSE(error);
    TypeTree tree;
    BuildTree(packed, tree);
    CompressedAnimationCurve byTree;
    EXPECT_EQ(ReadByTree(tree, bytes, byTree), bytes.size());

    QuaternionCurve expected, fromStream, fromTree;
    // The reference is the unpacked original and not the source curve, because packing loses
    // precision. Equal packed data must unpack to equal bits, so the keys can be compared with
    // memcmp.
    ASSERT_TRUE(packed.DecompressQuaternionCurve(expected));
    ASSERT_TRUE(streamed.DecompressQuaternionCurve(fromStream));
    ASSERT_TRUE(byTree.DecompressQuaternionCurve(fromTree));
    for (const QuaternionCurve* read : {&fromStream, &fromTree})
    {
        EXPECT_EQ(read->path, "abc");
        ASSERT_EQ(read->curve.GetKeyCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(std::memcmp(&read->curve.GetKey(i), &expected.curve.GetKey(i), sizeof(Key)), 0) << i;
    }
}

// A damaged record must be refused with a single message naming its path, and the target must keep
// its old path and key. The target is therefore filled with recognisable content before each
// attempt.
TEST(CompressedAnimationCurve, DamagedRecordsLeaveTheCurve)
{
    struct Case
    {
        const char* name;
        std::function<void(CompressedAnimationCurve&)> damage;
    };
    // The undamaged record has two keys, so its rotations need 8 bytes; 5 cover only the first.
    // Bit sizes of 33 and 40 exceed what a 32-bit item can hold.
    const Case cases[] = {
        {"fewer rotations than times", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems -= 1; }},
        {"rotation bytes short", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize_uninitialized(5); }},
        {"time bit size above 32", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 33; }},
        {"time bytes short", [](CompressedAnimationCurve& c) { c.m_Times.m_Data.resize_uninitialized(0); }},
        {"slope bit size above 32", [](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 40; }},
        // Constant time steps store no bits: the count alone must not decide what is allocated.
        {"a billion keys of no bits",
         [](CompressedAnimationCurve& c)
         {
             c.m_Times.m_NumItems = 1000000000;
             c.m_Times.m_BitSize = 0;
             c.m_Times.m_Data.clear();
         }},
    };
    for (const Case& c : cases)
    {
        CompressedAnimationCurve packed;
        // Each case packs a fresh record, since the damage is done in place.
        packed.CompressQuaternionCurve(MakeCurve({MakeKey(0, Quaternionf::Identity(), kSlopeA, kSlopeA),
                                                  MakeKey(1, Normalized(1, 0, 0, 1), kSlopeB, kSlopeB)}));
        c.damage(packed);
        QuaternionCurve target = MakeCurve({MakeKey(3, Quaternionf::Identity(), kSlopeB, kSlopeB)}, "kept");
        LogCapture log;
        EXPECT_FALSE(packed.DecompressQuaternionCurve(target)) << c.name;
        EXPECT_EQ(log.Count("Corrupt compressed animation curve 'Hips/Spine'"), 1) << c.name;
        EXPECT_EQ(target.path, "kept") << c.name;
        ASSERT_EQ(target.curve.GetKeyCount(), 1) << c.name;
        EXPECT_EQ(target.curve.GetKey(0).time, 3) << c.name;
    }
}

// Unlike bad times or rotations, a bad slope stream does not make unpacking fail. A wrong item
// count falls back to the in-slopes, and missing bytes give zero slopes.
TEST(CompressedAnimationCurve, OddOrShortSlopeStreamsReuseInSlopesAndReadZero)
{
    CompressedAnimationCurve packed;
    packed.CompressQuaternionCurve(MakeCurve({MakeKey(0, Quaternionf::Identity(), kSlopeA, kSlopeB),
                                              MakeKey(1, Quaternionf::Identity(), kSlopeB, kSlopeA)}));
    ASSERT_EQ(packed.m_Slopes.m_NumItems, 16u);

    // Not 8 per key: the in-slopes serve as out-slopes.
    CompressedAnimationCurve odd = packed;
    odd.m_Slopes.m_NumItems = 15;
    QuaternionCurve curve;
    ASSERT_TRUE(odd.DecompressQuaternionCurve(curve));
    // The second key was packed with kSlopeA as its out-slope, so finding kSlopeB here proves that
    // the in-slope was reused.
    ExpectNear(curve.curve.GetKey(1).outSlope, kSlopeB, 2.0f / 63, "reused");

    // Items beyond the stored bytes read as zero, never past the bytes.
    CompressedAnimationCurve shortened = packed;
    shortened.m_Slopes.m_Data.resize_uninitialized(3); // four 6-bit items
    // Three bytes hold 24 bits, just the four components of the first key's in-slope. The count is
    // still 16, so out-slopes are read from the stream and not reused; the second key's slopes lie
    // beyond the data and must be exactly 0.
    ASSERT_TRUE(shortened.DecompressQuaternionCurve(curve));
    ExpectNear(curve.curve.GetKey(0).inSlope, kSlopeA, 2.0f / 63, "stored");
    ExpectNear(curve.curve.GetKey(1).inSlope, Quaternionf(0, 0, 0, 0), 0, "missing");
    ExpectNear(curve.curve.GetKey(1).outSlope, Quaternionf(0, 0, 0, 0), 0, "missing out");
}
