/*
 * Packs small known arrays of floats, integers and quaternions into bit streams and checks what
 * comes back. The first tests work out the stored bit size, start, range or bytes by hand and
 * compare them with the packed object. The later ones run through many bit sizes, widths and
 * starting items and take the single-item reads, Get and Value, as the yardstick for the bulk
 * reads. Packing has to come first, since it sets the bit size and item count that unpacking goes
 * by.
 */
#include "Runtime/Meshes/Compression/PackedBitVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(PackedBitVector, FloatPackingTable)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        int bits;
        // With adjust set, the stored size moves by the base-two logarithm of the range: 16 bits
        // become 16 + 2 = 18 at range 4 and 16 - 1 = 15 at range 0.5.
        bool adjust;
        uint8_t storedBits;
        float start, range;
        // Not always the input: two bits give codes 0 to 3, so 0.5 becomes code 2 and comes back
        // as 2/3.
        std::vector<float> unpacked;
    };
    // A constant array has range 0 and needs no bits: the stream is empty and each value is
    // rebuilt from the start alone.
    const Case cases[] = {
        {"three codes", {0, 0.5f, 1}, 2, false, 2, 0, 1, {0, 2.0f / 3.0f, 1}},
        {"constant", {7, 7, 7}, 8, false, 0, 7, 0, {7, 7, 7}},
        {"range 4 adds two bits", {0, 4, 1}, 16, true, 18, 0, 4, {0, 4, 1}},
        {"range 0.5 takes one bit off", {0, 0.5f}, 16, true, 15, 0, 0.5f, {0, 0.5f}},
        {"tiny range keeps one bit", {0, 1e-9f}, 1, true, 1, 0, 1e-9f, {0, 1e-9f}},
        {"sizes clamp to 24", {-1, 1}, 30, false, 24, -1, 2, {-1, 1}},
    };
    for (const Case& c : cases)
    {
        PackedBitVectorFloat packed;
        packed.Pack(c.values.data(), 1, sizeof(float), uint32_t(c.values.size()), c.bits, c.adjust);
        EXPECT_EQ(packed.m_BitSize, c.storedBits) << c.name;
        EXPECT_EQ(packed.m_Start, c.start) << c.name;
        EXPECT_EQ(packed.m_Range, c.range) << c.name;
        EXPECT_EQ(packed.m_Data.size(), PackedByteCount(c.values.size(), c.storedBits)) << c.name;
        // -99 lies outside the table's values, so an item that Unpack skips fails the comparison.
        std::vector<float> out(c.values.size(), -99);
        EXPECT_EQ(packed.Unpack(out.data(), 1, sizeof(float), 0), c.values.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.unpacked[i], 1e-4f * (1 + std::fabs(c.unpacked[i]))) << c.name << " " << i;
    }
    PackedBitVectorFloat three;
    const float values[] = {0, 0.5f, 1};
    three.Pack(values, 1, sizeof(float), 3, 2, false);
    // Codes fill each byte from its low bits upwards: 0, 2 and 3 at two bits each give 0 + 8 + 48
    // = 56.
    EXPECT_EQ(three.m_Data[0], 0 | (2 << 2) | (3 << 4));
}

// Pack takes components per vector, a stride in bytes and a vector count, but the stream counts
// single floats, so three vectors make nine items. The last call starts at item 8, where one item
// is left; that cannot fill a vector of two, so nothing is unpacked.
TEST(PackedBitVector, FloatVectorsAtAStrideFromAnOffset)
{
    const float xyz[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    PackedBitVectorFloat packed;
    packed.Pack(xyz, 3, 3 * sizeof(float), 3, 16, false);
    EXPECT_EQ(packed.m_NumItems, 9u);
    float out[8] = {};
    // Two vectors of two components into a stride of four floats, from item 3.
    EXPECT_EQ(packed.Unpack(out, 2, 4 * sizeof(float), 3, 2), 2u);
    // Item 3 holds the value 4. The source items run on without a gap while the output jumps four
    // floats per vector, so 6 and 7 land at out[4] and out[5].
    EXPECT_NEAR(out[0], 4, 1e-3);
    EXPECT_NEAR(out[1], 5, 1e-3);
    EXPECT_EQ(out[2], 0);
    EXPECT_NEAR(out[4], 6, 1e-3);
    EXPECT_NEAR(out[5], 7, 1e-3);
    // Never past the stream.
    EXPECT_EQ(packed.Unpack(out, 2, 2 * sizeof(float), 8, -1), 0u);
}

TEST(PackedBitVector, IntegersAndShortStreams)
{
    const uint32_t values[] = {0, 5, 3};
    PackedBitVectorInt packed;
    packed.Pack32(values, 3);
    // The largest value sets the size: 5 needs three bits, and three items take 9 bits, hence two
    // bytes.
    EXPECT_EQ(packed.m_BitSize, 3);
    ASSERT_EQ(packed.m_Data.size(), 2u);
    // 5 << 3 is 40 and the low two bits of 3 at bit 6 are 192, together 0xE8. The third bit of 3
    // is zero and goes into the next byte.
    EXPECT_EQ(packed.m_Data[0], 0xE8);
    EXPECT_EQ(packed.m_Data[1], 0x00);
    uint32_t out[3];
    packed.Unpack32(out);
    EXPECT_EQ(out[1], 5u);
    EXPECT_EQ(out[2], 3u);

    const uint16_t shorts[] = {65535, 1, 40000};
    PackedBitVectorInt wide;
    wide.Pack16(shorts, 3);
    EXPECT_EQ(wide.m_BitSize, 16);
    uint16_t shortOut[3];
    wide.Unpack16(shortOut);
    EXPECT_EQ(shortOut[0], 65535);
    EXPECT_EQ(shortOut[2], 40000);

    PackedBitVectorInt zeros;
    const uint32_t none[] = {0, 0};
    zeros.Pack32(none, 2);
    EXPECT_EQ(zeros.m_BitSize, 0);
    EXPECT_TRUE(zeros.m_Data.empty());

    // A stored stream shorter than its count reads zeros past its bytes.
    packed.m_Data.resize_uninitialized(1);
    packed.m_NumItems = 5;
    uint32_t damaged[5];
    packed.Unpack32(damaged);
    // Item 1 lies in bits 3 to 5 of the one byte kept; item 4 would start at bit 12, past its end.
    EXPECT_EQ(damaged[1], 5u);
    EXPECT_EQ(damaged[4], 0u);
}

TEST(PackedBitVector, QuaternionCodes)
{
    struct Case
    {
        Quaternionf q;
        // The low three bits of the stored code: two for the index of the largest component, the
        // first one on a tie, and 4 added when that component is negative. (0, -1, 0, 0) gives 1 +
        // 4 = 5.
        uint32_t code;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {Quaternionf(0, 0, 0, 1), 3}, {Quaternionf(0, 0, 0, -1), 7},
        {Quaternionf(1, 0, 0, 0), 0}, {Quaternionf(0, -1, 0, 0), 5},
        {Quaternionf(0, 0, h, h), 2}, {Quaternionf(-0.5f, 0.5f, 0.5f, 0.5f), 4},
    };
    for (const Case& c : cases)
    {
        PackedBitVectorQuat packed;
        packed.Pack(&c.q, 1);
        ASSERT_EQ(packed.m_Data.size(), 4u);
        EXPECT_EQ(packed.m_Data[0] & 7u, c.code) << c.q.x << c.q.y << c.q.z << c.q.w;
        Quaternionf out;
        packed.Unpack(&out);
        // The components are compared with their signs, so getting back the negated quaternion,
        // though the same rotation, would fail.
        EXPECT_NEAR(out.x, c.q.x, 4e-3f);
        EXPECT_NEAR(out.y, c.q.y, 4e-3f);
        EXPECT_NEAR(out.z, c.q.z, 4e-3f);
        EXPECT_NEAR(out.w, c.q.w, 4e-3f);
    }
}

// Whole-stream unpacking reads eight fields per group with fixed offsets; every size must agree with the
// field-by-field reads, at the stream's end too, and a stream cut inside a group reads zeros from the cut.
TEST(PackedBitVector, EveryBitSizeUnpacksLikeSingleReads)
{
    for (uint32_t bits = 1; bits <= 32; ++bits)
    {
        SCOPED_TRACE(bits);
        const uint32_t count = 45; // five groups and a tail
        // The shift is done in 64 bits because shifting a 32-bit one by 32 is undefined.
        const uint64_t top = (1ull << bits) - 1;
        std::vector<uint32_t> values(count);
        for (uint32_t i = 0; i < count; ++i)
            values[i] = uint32_t((uint64_t(i) * 2654435761u + 12345u) & top);
        // Pack32 sizes the stream by its largest value, so one item must use the full width for
        // m_BitSize to equal bits.
        values[7] = uint32_t(top);
        PackedBitVectorInt packed;
        packed.Pack32(values.data(), count);
        ASSERT_EQ(packed.m_BitSize, bits);
        std::vector<uint32_t> out(count);
        packed.Unpack32(out.data());
        EXPECT_EQ(out, values);
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(packed.Get(i), values[i]) << i;

        const size_t cut = packed.m_Data.size() / 2;
        packed.m_Data.resize_uninitialized(cut);
        packed.Unpack32(out.data());
        for (uint32_t i = 0; i < count; ++i)
        {
            // An item wholly before the cut keeps its value and one wholly after it reads zero. At
            // 13 bits the cut falls at bit 296, inside item 22 (bits 286 to 298); such an item is
            // only compared with Get.
            const uint64_t end = uint64_t(i + 1) * bits;
            if (end <= cut * 8)
                EXPECT_EQ(out[i], values[i]) << i;
            else if (uint64_t(i) * bits >= cut * 8)
                EXPECT_EQ(out[i], 0u) << i;
            EXPECT_EQ(out[i], packed.Get(i)) << i;
        }
    }
}

// Rows from any item, at any width: the floats are the codes' values, and the codes the stored ones.
TEST(PackedBitVector, FloatRowsFromUnalignedItemsMatchTheirCodes)
{
    std::vector<float> values(3000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::sin(float(i) * 0.37f) * 3.0f;
    // At the odd bit sizes, starts 1, 3 and 7 fall inside a byte: item 3 at 5 bits begins at bit
    // 15.
    for (int bits : {1, 5, 7, 13, 24})
        for (int width : {1, 3, 4, 5})
            for (uint32_t first : {0u, 1u, 3u, 7u})
            {
                SCOPED_TRACE(::testing::Message() << bits << " bits, width " << width << ", from " << first);
                PackedBitVectorFloat packed;
                packed.Pack(values.data(), 1, sizeof(float), uint32_t(values.size()), bits, false);
                // The division drops an unfinished last row: width 4 from item 1 gives 2999 / 4 =
                // 749 rows.
                const uint32_t rows = (packed.m_NumItems - first) / uint32_t(width);
                const uint32_t stride = uint32_t(width + 1) * sizeof(float);
                std::vector<float> out(size_t(rows) * (width + 1), -100.0f);
                ASSERT_EQ(packed.Unpack(out.data(), width, stride, first), rows);
                std::vector<uint32_t> codes(size_t(rows) * width);
                packed.UnpackCodes(codes.data(), first, uint32_t(codes.size()));
                // The distance between neighbouring codes. Packing rounds to the nearest code, so
                // a value may be off by half a step.
                const float step = packed.m_Range / float((1u << packed.m_BitSize) - 1);
                for (uint32_t r = 0; r < rows; ++r)
                {
                    for (int c = 0; c < width; ++c)
                    {
                        const float value = out[size_t(r) * (width + 1) + c];
                        ASSERT_EQ(value, packed.Value(codes[size_t(r) * width + c]));
                        ASSERT_NEAR(value, values[first + size_t(r) * width + c], step * 0.5f + 1e-5f);
                    }
                    // The stride's gap is left alone.
                    ASSERT_EQ(out[size_t(r) * (width + 1) + width], -100.0f);
                }
            }
}
