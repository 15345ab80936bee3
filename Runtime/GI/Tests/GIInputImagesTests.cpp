/*
 * Feeds small hand-made images through the steps that follow a GI render and compares the texels
 * that come out. DilateAndDownsampleImage is tested one step at a time, with its halving and
 * dilation counts set to 1 and 0 or the reverse, and FinishGIInputImage then runs both together.
 * Output buffers are filled with 0xEE beforehand, so bytes that were not written can be told from
 * real results. The last test checks the refusal when there is no usable device.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GI/Enlighten/GITexelIdMap.h"
#include "Runtime/GI/Rendering/GIInputImages.h"
#include "Runtime/GI/Rendering/GIMetaPassRendering.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Images/ImageReference.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// The rendered GI inputs after read-back: coverage-weighted dilation, chart-aware with an identifier map,
// and the 2 x 2 halving to the system's size.

namespace
{
typedef std::array<uint8_t, 4> Texel;

// An RGBA image with tightly packed rows that starts as all zero, so a texel that is not set
// counts as uncovered. View points into the bytes without copying, so the image must outlive the
// reference.
struct TestImage
{
    int w, h;
    std::vector<uint8_t> bytes;
    TestImage(int width, int height) : w(width), h(height), bytes(size_t(width) * height * 4, 0) {}
    void Set(int x, int y, Texel t) { std::copy(t.begin(), t.end(), bytes.begin() + (size_t(y) * w + x) * 4); }
    ImageReference View() { return ImageReference(w, h, w * 4, kTexFormatRGBA32, bytes.data()); }
};

Texel At(const std::vector<uint8_t>& bytes, int w, int x, int y)
{
    const uint8_t* t = bytes.data() + (size_t(y) * w + x) * 4;
    return {t[0], t[1], t[2], t[3]};
}

// One dilation step and no halving, so the output has the input's size.
std::vector<uint8_t> DilateOnce(TestImage& image, const GITexelIdMap* ids = nullptr)
{
    std::vector<uint8_t> out(image.bytes.size(), 0xEE);
    DilateAndDownsampleImage(image.View(), 0, 1, out.data(), ids);
    return out;
}

TEST(GIInputImages, DilationFillsUncoveredTexelsFromTheirCoveredNeighboursByCoverage)
{
    TestImage image(5, 4);
    image.Set(1, 1, {200, 40, 10, 255});
    image.Set(4, 3, {10, 20, 30, 255});
    image.Set(3, 3, {100, 100, 100, 51});
    const std::vector<uint8_t> out = DilateOnce(image);
    const struct
    {
        int x, y;
        // Colours are cut, not rounded: the blue of (4, 2) is (30 * 1 + 100 * 0.2) / 1.2 = 41.67
        // and gives 41. Alpha is the mean coverage of the covered neighbours, so a single full
        // neighbour gives 255.
        Texel expected;
        const char* why;
    } rows[] = {
        {1, 1, {200, 40, 10, 255}, "a covered texel is kept"},
        {3, 3, {100, 100, 100, 51}, "a partly covered texel is kept too"},
        {0, 0, {200, 40, 10, 255}, "one fully covered neighbour gives its colour exactly (corner, 2 x 2)"},
        {2, 0, {200, 40, 10, 255}, "top row, 3 x 2: only the one covered neighbour counts"},
        // (200 * 1 + 100 * 0.2) / 1.2 = 183.3, alpha (1.2 / 2) * 255 = 153.
        {2, 2, {183, 50, 25, 153}, "interior, 3 x 3: two neighbours weighted by their alpha"},
        {0, 3, {0, 0, 0, 0}, "no covered neighbour: left as it was"},
        // (10 * 1 + 100 * 0.2) / 1.2 = 25, alpha (1.2 / 2) * 255 = 153.
        {4, 2, {25, 33, 41, 153}, "right column, 2 x 3"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.expected, At(out, 5, row.x, row.y)) << row.x << ", " << row.y;
    }
}

TEST(GIInputImages, WithATexelIdentifierMapColourStaysInsideItsChart)
{
    // Chart 1 on the left, chart 2 on the right; the middle column is uncovered and named chart 2.
    TestImage image(3, 3);
    uint32_t identifiers[9];
    for (int y = 0; y < 3; ++y)
    {
        image.Set(0, y, {255, 0, 0, 255});
        image.Set(2, y, {0, 255, 0, 255});
        identifiers[y * 3 + 0] = 1;
        identifiers[y * 3 + 1] = 2;
        identifiers[y * 3 + 2] = 2;
    }
    // The middle texel has three red and three green neighbours. With the map the green ones alone
    // share its identifier; without it the mix is 3 * 255 / 6 = 127.5, cut to 127.
    GITexelIdMap map = {identifiers, 3, 3};
    EXPECT_EQ((Texel{0, 255, 0, 255}), At(DilateOnce(image, &map), 3, 1, 1)) << "only its own chart";
    EXPECT_EQ((Texel{127, 127, 0, 255}), At(DilateOnce(image), 3, 1, 1)) << "without a map both charts mix";
    GITexelIdMap wrongSize = {identifiers, 3, 2};
    EXPECT_EQ((Texel{127, 127, 0, 255}), At(DilateOnce(image, &wrongSize), 3, 1, 1))
        << "a map of another size is not read";
}

TEST(GIInputImages, HalvingAveragesEach2x2BlockByShiftingEveryValue)
{
    TestImage image(2, 2);
    image.Set(0, 0, {1, 4, 255, 255});
    image.Set(1, 0, {1, 4, 255, 255});
    image.Set(0, 1, {1, 4, 255, 255});
    // The one differing texel makes the cut visible: green sums to 19, which is 4.75, and blue to
    // 1019, which is 254.75. Rounding would give 5 and 255.
    image.Set(1, 1, {2, 7, 254, 255});
    std::vector<uint8_t> out(4);
    DilateAndDownsampleImage(image.View(), 1, 0, out.data(), nullptr);
    // (1+1+1+2) >> 2 = 1, (4+4+4+7) >> 2 = 4, (255 * 3 + 254) >> 2 = 254.
    EXPECT_EQ((Texel{1, 4, 254, 255}), At(out, 1, 0, 0));
}

TEST(GIInputImages, A16x16RenderWithOneStepWrites8x8Texels)
{
    TestImage image(16, 16);
    // Full alpha everywhere means dilation has nothing to fill, so the result shows the halving
    // alone. The first block holds x values 0 and 16 twice each, and 32 >> 2 = 8.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.Set(x, y, {uint8_t(x * 16), uint8_t(y * 16), 7, 255});
    // Sized for the full image although 8 x 8 texels are expected, so a write past the 256th byte
    // lands in the marked part and is found.
    std::vector<uint8_t> out(16 * 16 * 4, 0xEE);
    FinishGIInputImage(image.View(), out.data(), 1, 1, true, nullptr);
    EXPECT_EQ((Texel{8, 8, 7, 255}), At(out, 8, 0, 0));
    EXPECT_EQ((Texel{(224 + 240) / 2, (224 + 240) / 2, 7, 255}), At(out, 8, 7, 7));
    for (size_t i = 8 * 8 * 4; i < out.size(); ++i)
        ASSERT_EQ(0xEE, out[i]) << "written past 8 x 8 x 4 bytes at " << i;

    std::vector<uint8_t> copy(16 * 16 * 4, 0xEE);
    // The step counts are the same as above, so the flag alone switches off both the halving and
    // the dilation.
    FinishGIInputImage(image.View(), copy.data(), 1, 1, false, nullptr);
    EXPECT_EQ(image.bytes, copy) << "without post-processing the image is copied as it is";
}

TEST(GIInputImages, TheReadBackRotatesARGBIntoRGBA)
{
    uint8_t texels[8] = {1, 2, 3, 4, 9, 8, 7, 6};
    // The count is in texels, not bytes, and the change is made in place. The first byte of a
    // texel moves to its end and the other three move up.
    SwizzleARGBToRGBA(texels, 2);
    const uint8_t expected[8] = {2, 3, 4, 1, 8, 7, 6, 9};
    EXPECT_TRUE(std::equal(texels, texels + 8, expected));
}

TEST(GIInputImages, AlbedoNeedsARealGraphicsDevice)
{
    const char* const kMessage = "Error: Global Illumination requires a graphics device to render albedo.";
    uint8_t output[16] = {};
    GIRendererInputs none(kMemTempAlloc);
    {
        // A capture for each case, so the count of one entry does not include the message of the
        // other.
        LogCapture log;
        EXPECT_FALSE(RenderGIAlbedo(2, 2, none, output, 1, 1, kGIMetaAlbedo, true, nullptr)) << "no device";
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ(kMessage, log.Entries()[0].message);
        EXPECT_EQ(kLogModeError, log.Entries()[0].mode & kLogModeError);
    }
    // Unlike a test that draws, this one selects no rendering API before creating the device, and
    // the render call must refuse just as it did without one.
    SetGfxDeviceFactory([](int) -> GfxDevice* { return PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)(); });
    CreateGfxDevice(0);
    {
        LogCapture log;
        EXPECT_FALSE(RenderGIAlbedo(2, 2, none, output, 1, 1, kGIMetaAlbedo, true, nullptr)) << "the null device";
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_EQ(kMessage, log.Entries()[0].message);
    }
    DestroyGfxDevice();
    SetGfxDeviceFactory(nullptr);
}
} // namespace
