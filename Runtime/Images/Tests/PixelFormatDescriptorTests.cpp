/*
 * Compares the pixel format descriptors with a table of expected layouts. Each table row gives a
 * format number, its pixel size, the kind of its components and the position of its four channels.
 * One test looks up every row through GetPixelFormatDescriptor, and the other uses the RGBA32 row
 * as the expected answer for numbers that have no row.
 */
#include "Runtime/Images/ImageBlitter.h"

#include <gtest/gtest.h>

namespace
{
// The descriptor has three separate flags for this; ExpectRow turns one Kind into the demand that
// exactly one of them is 1.
enum Kind
{
    kInteger,
    kFloat,
    kHalf
};

// The format is a plain number that is cast to TextureFormat, which ties each layout to the
// numeric value of the enum.
struct Row
{
    int32_t format;
    int32_t bytes;
    Kind kind;
    // Alpha, red, green, blue: bits, shift, mask; all zero when the layout lacks the channel.
    PixelChannel a, r, g, b;
};

constexpr PixelChannel kNone = {0, 0, 0};

// The channel name is added to the failure message, since the same three checks run four times per
// row.
void ExpectChannel(const PixelChannel& got, const PixelChannel& want, const char* channel)
{
    EXPECT_EQ(got.bits, want.bits) << channel;
    EXPECT_EQ(got.shift, want.shift) << channel;
    EXPECT_EQ(got.mask, want.mask) << channel;
}

void ExpectRow(const PixelFormatDescriptor& d, const Row& row)
{
    EXPECT_EQ(d.bytesPerPixel, row.bytes);
    EXPECT_EQ(d.isInteger, row.kind == kInteger ? 1 : 0);
    EXPECT_EQ(d.isFloat, row.kind == kFloat ? 1 : 0);
    EXPECT_EQ(d.isHalf, row.kind == kHalf ? 1 : 0);
    ExpectChannel(d.channels[kChannelA], row.a, "alpha");
    ExpectChannel(d.channels[kChannelR], row.r, "red");
    ExpectChannel(d.channels[kChannelG], row.g, "green");
    ExpectChannel(d.channels[kChannelB], row.b, "blue");
}

// For integer formats the mask is the channel's run of bits moved to its shift: six bits of green
// at shift 5 give 0x3f << 5 = 0x7e0. For float and half formats bits is 1 and the shift is the
// component's index, so alpha {1, 3, 8} is the fourth component, while format 6 has alpha first.
// The fallback test picks its row by index, so rows added before format 4 would move it.
const Row kRows[] = {
    {1, 1, kInteger, {8, 0, 0xff}, kNone, kNone, kNone},
    {2, 2, kInteger, {4, 12, 0xf000}, {4, 8, 0xf00}, {4, 4, 0xf0}, {4, 0, 0xf}},
    {3, 3, kInteger, kNone, {8, 0, 0xff}, {8, 8, 0xff00}, {8, 16, 0xff0000}},
    {4, 4, kInteger, {8, 24, 0xff000000}, {8, 0, 0xff}, {8, 8, 0xff00}, {8, 16, 0xff0000}},
    {5, 4, kInteger, {8, 0, 0xff}, {8, 8, 0xff00}, {8, 16, 0xff0000}, {8, 24, 0xff000000}},
    {6, 16, kFloat, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}, {1, 3, 8}},
    {7, 2, kInteger, kNone, {5, 11, 0xf800}, {6, 5, 0x7e0}, {5, 0, 0x1f}},
    {8, 3, kInteger, kNone, {8, 16, 0xff0000}, {8, 8, 0xff00}, {8, 0, 0xff}},
    {13, 2, kInteger, {4, 0, 0xf}, {4, 12, 0xf000}, {4, 8, 0xf00}, {4, 4, 0xf0}},
    {14, 4, kInteger, {8, 24, 0xff000000}, {8, 16, 0xff0000}, {8, 8, 0xff00}, {8, 0, 0xff}},
    {15, 2, kHalf, kNone, {1, 0, 1}, kNone, kNone},
    {16, 4, kHalf, kNone, {1, 0, 1}, {1, 1, 2}, kNone},
    {17, 8, kHalf, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},
    {18, 4, kFloat, kNone, {1, 0, 1}, kNone, kNone},
    {19, 8, kFloat, kNone, {1, 0, 1}, {1, 1, 2}, kNone},
    {20, 16, kFloat, {1, 3, 8}, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},
    {21, 2, kInteger, kNone, {8, 8, 0xff00}, {8, 0, 0xff}, kNone},
    {62, 2, kInteger, kNone, {8, 8, 0xff00}, {8, 0, 0xff}, kNone},
    {23, 12, kFloat, kNone, {1, 0, 1}, {1, 1, 2}, {1, 2, 4}},
    {63, 1, kInteger, kNone, {8, 0, 0xff}, kNone, kNone},
    {1000, 4, kInteger, {8, 0, 0xff}, {8, 24, 0xff000000}, {8, 16, 0xff0000}, {8, 8, 0xff00}},
    {1002, 2, kInteger, {1, 15, 0x8000}, {5, 10, 0x7c00}, {5, 5, 0x3e0}, {5, 0, 0x1f}},
};
} // namespace

TEST(PixelFormatDescriptor, EveryLayoutReadsItsChannelsFromTheRightBits)
{
    for (const Row& row : kRows)
    {
        // Adds the format number to each failure inside the loop, where the source line alone
        // would not tell the rows apart.
        SCOPED_TRACE(testing::Message() << "format " << row.format);
        ExpectRow(GetPixelFormatDescriptor(static_cast<TextureFormat>(row.format)), row);
    }
}

TEST(PixelFormatDescriptor, FormatsWithoutALayoutReadAsRGBA32)
{
    const Row& rgba32 = kRows[3];
    // Stops the test if the table's order has changed, before another layout is taken for RGBA32.
    ASSERT_EQ(rgba32.format, 4);
    // 9 has no layout of its own, 10 is block compressed, 1001 lies between two layouts.
    for (int32_t format : {9, 10, 1001, 0, 34})
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        // The numbers 0 and 34 have no row in the table either, and must give the same descriptor
        // instead of an empty one.
        ExpectRow(GetPixelFormatDescriptor(static_cast<TextureFormat>(format)), rgba32);
    }
}
