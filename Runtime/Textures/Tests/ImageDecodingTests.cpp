/*
 * Checks picture decoding at two levels. The first tests encode small pictures in memory, run them
 * through a PNG or JPEG decoder by way of one shared helper and compare raw pixels, row order and
 * failure state. The fixture tests then pass encoded bytes to LoadImageIntoTexture and look at the
 * texture and at the uploads recorded by the test device. PNG expectations are mostly exact
 * because the format is lossless, while JPEG ones allow a tolerance. Expected pixels are listed
 * bottom row first unless a test turns flipping off.
 */
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Textures/ImageDecoding/JpegDecoder.h"
#include "Runtime/Textures/ImageDecoding/LoadImageIntoTexture.h"
#include "Runtime/Textures/ImageDecoding/PngDecoder.h"
#include "Runtime/Textures/Testing/EncodedImageWriter.h"
#include "Runtime/Textures/Tests/TextureDeviceFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Decodes into a buffer of width x height pixels of bytesPerPixel, prefilled with 0xEE.
struct Decoded
{
    bool failed;
    uint32_t width, height;
    std::vector<uint8_t> pixels;
};

// Runs the whole sequence the decoders expect: open, read the size from the header, allocate,
// decode. The size argument cuts the file short without copying it; the default SIZE_MAX is
// clamped to the full length.
Decoded DecodeWith(ImageDecoder& decoder, const std::vector<uint8_t>& file, TextureFormat format,
                   bool flip = true, size_t size = SIZE_MAX)
{
    // An empty vector may still return a non-null data(), so the null case is passed explicitly.
    decoder.OpenMemory(file.empty() ? nullptr : file.data(), std::min(size, file.size()));
    // A format whose pixel size is given as 0 still gets four bytes a pixel, so the buffer and the
    // stride are never computed from 0.
    const int32_t bytes = GetBytesFromTextureFormat(format) == 0 ? 4 : GetBytesFromTextureFormat(format);
    // The buffer is sized from what the header says before Decode. The 0xEE fill lets a test tell
    // bytes the decoder wrote from bytes it left alone.
    Decoded out{
        false, decoder.GetWidth(), decoder.GetHeight(),
        std::vector<uint8_t>(static_cast<size_t>(decoder.GetWidth()) * decoder.GetHeight() * bytes, 0xEE)};
    decoder.Decode(out.pixels.data(), static_cast<int32_t>(decoder.GetWidth()) * bytes, flip, format);
    out.failed = decoder.IsFailed();
    // Read a second time because a decode that fails is expected to report a size of 0, which the
    // values taken before Decode would hide.
    out.width = decoder.GetWidth();
    out.height = decoder.GetHeight();
    return out;
}

Decoded DecodePng(const std::vector<uint8_t>& file, TextureFormat format, bool flip = true,
                  size_t size = SIZE_MAX)
{
    PngDecoder decoder;
    return DecodeWith(decoder, file, format, flip, size);
}

Decoded DecodeJpeg(const std::vector<uint8_t>& file, TextureFormat format, bool flip = true,
                   size_t size = SIZE_MAX)
{
    JpegDecoder decoder;
    return DecodeWith(decoder, file, format, flip, size);
}

// Takes ints so that numbers and character literals can be mixed in one list; each value is
// reduced to its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// A 2x2 RGB picture: top row red, green; bottom row blue, grey.
const std::vector<uint8_t> kRGB = Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128});

// One file is decoded into each four-byte layout. The bottom-left pixel is blue, so the first four
// bytes are 255,0,0,255 in ARGB32, 0,0,255,255 in RGBA32 and 255,0,0,255 in BGRA32; the red pixel
// of the top row is what tells ARGB32 and BGRA32 apart.
TEST(PngDecoding, TargetLayoutsOfAnRGBFile)
{
    const std::vector<uint8_t> file = WritePng(2, 2, PngWriteOptions{}, kRGB.data());
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> expected; // bottom row first
    } cases[] = {
        {kTexFormatARGB32, Bytes({255, 0, 0, 255, 255, 128, 128, 128, 255, 255, 0, 0, 255, 0, 255, 0})},
        {kTexFormatRGBA32, Bytes({0, 0, 255, 255, 128, 128, 128, 255, 255, 0, 0, 255, 0, 255, 0, 255})},
        {kTexFormatBGRA32, Bytes({255, 0, 0, 255, 128, 128, 128, 255, 0, 0, 255, 255, 0, 255, 0, 255})},
    };
    for (const Case& c : cases)
    {
        const Decoded decoded = DecodePng(file, c.format);
        EXPECT_FALSE(decoded.failed) << c.format;
        EXPECT_EQ(2u, decoded.width);
        EXPECT_EQ(c.expected, decoded.pixels) << c.format;
    }
    // The PNG decoder writes only four-byte pixels, so the 24-bit formats that the JPEG decoder
    // accepts are refused here.
    for (TextureFormat refused : {kTexFormatRGB24, kTexFormatBGR24, kTexFormatRGB565})
    {
        const Decoded decoded = DecodePng(file, refused);
        EXPECT_TRUE(decoded.failed) << refused;
        EXPECT_EQ(0u, decoded.width);
    }
    // Refused before the destination is touched.
    PngDecoder decoder;
    decoder.OpenMemory(file.data(), file.size());
    // Two rows of 8 bytes: room for the 2x2 picture at four bytes a pixel, so a stray write would
    // land inside the buffer and show up in the comparison.
    std::vector<uint8_t> untouched(16, 0xEE);
    decoder.Decode(untouched.data(), 8, true, kTexFormatRGB24);
    EXPECT_EQ(std::vector<uint8_t>(16, 0xEE), untouched);
    // Without flipping the top row comes first.
    const std::vector<uint8_t> topDown = DecodePng(file, kTexFormatARGB32, false).pixels;
    EXPECT_EQ(Bytes({255, 255, 0, 0, 255, 0, 255, 0}),
              std::vector<uint8_t>(topDown.begin(), topDown.begin() + 8));
}

TEST(PngDecoding, EveryFileLayoutBecomesEightBitColourWithAlpha)
{
    PngWriteOptions grey;
    grey.colorType = 0;
    PngWriteOptions grey2 = grey;
    // Samples below eight bits are stretched over the whole range: two-bit values are multiplied
    // by 85, so 1 gives 85, 2 gives 170 and 3 gives 255.
    grey2.bitDepth = 2;
    PngWriteOptions greyAlpha;
    greyAlpha.colorType = 4;
    PngWriteOptions rgb16;
    // Only the depth changes, as the default options describe 8-bit RGB. The sample 0x12FF must
    // come out as 0x12: rounding to the nearest eight-bit value would give 0x13, so this catches a
    // switch from dropping the low byte to scaling.
    rgb16.bitDepth = 16;
    PngWriteOptions palette;
    palette.colorType = 3;
    palette.bitDepth = 1;
    palette.palette = Bytes({10, 20, 30, 200, 100, 50});
    // One alpha per palette entry. The top row byte 0x40 starts with bits 0 and 1, so it shows
    // entry 0 (10,20,30, alpha 255) and then entry 1 (200,100,50, alpha 77); 0x80 below gives them
    // in the opposite order.
    palette.transparency = Bytes({255, 77});
    PngWriteOptions rgbKey;
    // Names pure green as the transparent colour. The matching pixel gets alpha 0 but keeps its
    // colour, hence 0,0,255,0 at the end of the expected ARGB bytes.
    rgbKey.transparency = Bytes({0, 255, 0});
    PngWriteOptions rgbaInterlaced;
    rgbaInterlaced.colorType = 6;
    rgbaInterlaced.interlaced = true;
    struct Case
    {
        const char* what;
        PngWriteOptions options;
        std::vector<uint8_t> rows; // 2x2, top row first, as stored
        std::vector<uint8_t> argb; // bottom row first
    } cases[] = {
        {"grey 8", grey, Bytes({0, 64, 128, 255}),
         Bytes({255, 128, 128, 128, 255, 255, 255, 255, 255, 0, 0, 0, 255, 64, 64, 64})},
        // Two bits a pixel, one byte a row: 0 and 3 on top, 1 and 2 below.
        {"grey 2", grey2, Bytes({0x30, 0x60}),
         Bytes({255, 85, 85, 85, 255, 170, 170, 170, 255, 0, 0, 0, 255, 255, 255, 255})},
        {"grey and alpha", greyAlpha, Bytes({10, 20, 30, 40, 50, 60, 70, 80}),
         Bytes({60, 50, 50, 50, 80, 70, 70, 70, 20, 10, 10, 10, 40, 30, 30, 30})},
        {"16-bit keeps the high bytes", rgb16,
         Bytes({0x12, 0xFF, 0x34, 0x00, 0x56, 0x80, 0,    0,    0, 0, 0,    0,
                0xAB, 1,    0xCD, 2,    0xEF, 3,    0xFF, 0xFF, 0, 0, 0xFF, 0xFF}),
         Bytes({255, 0xAB, 0xCD, 0xEF, 255, 0xFF, 0, 0xFF, 255, 0x12, 0x34, 0x56, 255, 0, 0, 0})},
        {"1-bit palette with transparency", palette, Bytes({0x40, 0x80}),
         Bytes({77, 200, 100, 50, 255, 10, 20, 30, 255, 10, 20, 30, 77, 200, 100, 50})},
        {"colour key", rgbKey, kRGB,
         Bytes({255, 0, 0, 255, 255, 128, 128, 128, 255, 255, 0, 0, 0, 0, 255, 0})},
        {"interlaced RGBA", rgbaInterlaced, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
         Bytes({12, 9, 10, 11, 16, 13, 14, 15, 4, 1, 2, 3, 8, 5, 6, 7})},
    };
    for (const Case& c : cases)
    {
        const Decoded decoded = DecodePng(WritePng(2, 2, c.options, c.rows.data()), kTexFormatARGB32);
        EXPECT_FALSE(decoded.failed) << c.what;
        EXPECT_EQ(c.argb, decoded.pixels) << c.what;
    }

    // A larger interlaced picture decodes as its plain twin.
    const std::vector<uint8_t> picture = MakeTestPicture(37, 21);
    // PNG interlacing spreads a picture over seven passes, but a 2x2 one has pixels only in passes
    // 1, 6 and 7. At 37x21 every pass holds pixels, and the odd sizes leave partly filled ones at
    // the edges.
    PngWriteOptions interlaced;
    interlaced.interlaced = true;
    EXPECT_EQ(DecodePng(WritePng(37, 21, PngWriteOptions{}, picture.data()), kTexFormatRGBA32).pixels,
              DecodePng(WritePng(37, 21, interlaced, picture.data()), kTexFormatRGBA32).pixels);
}

TEST(PngDecoding, GammaIsCorrectedOnlyForAFileGamma)
{
    const std::vector<uint8_t> grey = Bytes({128});
    PngWriteOptions options;
    options.colorType = 0;
    const uint8_t plain = DecodePng(WritePng(1, 1, options, grey.data()), kTexFormatRGBA32).pixels[0];
    EXPECT_EQ(128, plain);
    // A file gamma of 1/2 against the screen's 2.0 cancels out; 1/2.2 darkens the middle grey.
    options.gamma = 0.5;
    EXPECT_EQ(128, DecodePng(WritePng(1, 1, options, grey.data()), kTexFormatRGBA32).pixels[0]);
    options.gamma = 1.0 / 2.2;
    // The exponent is 1 / (2.0 * 1/2.2) = 1.1, so the result is about 255 * (128/255)^1.1 = 119.
    // The bounds leave four steps either side for rounding in the library's tables.
    const uint8_t corrected = DecodePng(WritePng(1, 1, options, grey.data()), kTexFormatRGBA32).pixels[0];
    EXPECT_GE(corrected, 115);
    EXPECT_LE(corrected, 123);
}

TEST(PngDecoding, DamagedFiles)
{
    const std::vector<uint8_t> file = WritePng(2, 2, PngWriteOptions{}, kRGB.data());
    // Cut anywhere: false, size 0.
    for (size_t size : {size_t(0), size_t(8), size_t(20), size_t(40), file.size() - 13})
    {
        // The cuts fall before the signature, right after it, inside the header chunk, and seven
        // bytes into the next chunk. The last one drops the 12-byte end chunk and one byte of the
        // checksum before it, so even a file missing almost nothing must fail.
        const Decoded decoded = DecodePng(file, kTexFormatARGB32, true, size);
        EXPECT_TRUE(decoded.failed) << size;
        EXPECT_EQ(0u, decoded.width) << size;
    }
    // Null data fails before the library is asked.
    EXPECT_TRUE(DecodePng({}, kTexFormatARGB32).failed);
    // A bad chunk CRC is accepted, for every chunk.
    std::vector<uint8_t> badCrc = file;
    // 8 bytes of signature, 8 of chunk length and type, then 13 of header data: offset 29 is the
    // first checksum byte.
    badCrc[8 + 8 + 13] ^= 0xFF; // the header chunk's CRC
    const Decoded accepted = DecodePng(badCrc, kTexFormatARGB32);
    EXPECT_FALSE(accepted.failed);
    EXPECT_EQ(DecodePng(file, kTexFormatARGB32).pixels, accepted.pixels);
    // A header larger than any texture is refused before anything is allocated.
    std::vector<uint8_t> huge = file;
    // Byte 16 is the top byte of the big-endian width, which turns 2 into 0x7F000002, over two
    // thousand million. The header checksum no longer matches either, but the case above shows
    // that this alone is accepted, so the size must cause the failure.
    huge[16] = 0x7F;
    EXPECT_TRUE(DecodePng(huge, kTexFormatARGB32).failed);
}

TEST(JpegDecoding, TargetLayoutsAreTheLibrarysColourSpaces)
{
    // One flat colour keeps the JPEG loss small, so a tolerance of 3 is enough for the first
    // comparison.
    std::vector<uint8_t> flat(16 * 8 * 3);
    for (size_t i = 0; i < flat.size(); i += 3)
        flat[i] = 200, flat[i + 1] = 100, flat[i + 2] = 50;
    const std::vector<uint8_t> file = WriteJpeg(16, 8, 3, flat.data());
    const Decoded rgb = DecodeJpeg(file, kTexFormatRGB24);
    ASSERT_FALSE(rgb.failed);
    EXPECT_EQ(16u, rgb.width);
    EXPECT_EQ(8u, rgb.height);
    EXPECT_NEAR(200, rgb.pixels[0], 3);
    EXPECT_NEAR(100, rgb.pixels[1], 3);
    EXPECT_NEAR(50, rgb.pixels[2], 3);
    // The other layouts are compared with these decoded values and not with 200, 100, 50: the loss
    // is the same in each, so only the channel order and the alpha of 255 may differ and the match
    // can be exact.
    const uint8_t r = rgb.pixels[0], g = rgb.pixels[1], b = rgb.pixels[2];
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> pixel;
    } cases[] = {
        {kTexFormatBGR24, {b, g, r}},
        {kTexFormatRGBA32, {r, g, b, 255}},
        {kTexFormatBGRA32, {b, g, r, 255}},
        {kTexFormatARGB32, {255, r, g, b}},
    };
    for (const Case& c : cases)
    {
        const Decoded decoded = DecodeJpeg(file, c.format);
        ASSERT_FALSE(decoded.failed) << c.format;
        EXPECT_EQ(c.pixel,
                  std::vector<uint8_t>(decoded.pixels.begin(), decoded.pixels.begin() + c.pixel.size()))
            << c.format;
    }
    // RGB565 has no matching output here. The header was readable, so the buffer has its full
    // size, and each byte must still be 0xEE.
    const Decoded refused = DecodeJpeg(file, kTexFormatRGB565);
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(std::vector<uint8_t>(refused.pixels.size(), 0xEE), refused.pixels);

    // Grey files give R = G = B.
    std::vector<uint8_t> grey(8 * 8);
    // The ramp runs from 0 to 63 * 4 = 252, so it covers most greys without wrapping.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<uint8_t>(i * 4);
    const Decoded greyDecoded = DecodeJpeg(WriteJpeg(8, 8, 1, grey.data()), kTexFormatRGB24);
    ASSERT_FALSE(greyDecoded.failed);
    for (size_t i = 0; i < greyDecoded.pixels.size(); i += 3)
        ASSERT_TRUE(greyDecoded.pixels[i] == greyDecoded.pixels[i + 1] &&
                    greyDecoded.pixels[i] == greyDecoded.pixels[i + 2])
            << i;
}

// CMYK and YCCK files (print work, Photoshop's inverted inks) decode to their colours in every target
// layout, not to the placeholder.
TEST(JpegDecoding, InkColourFilesDecodeToTheirColours)
{
    // 16 x 8: the left half red ink-free white, then red, black and a half-tone grey in 4-pixel columns.
    const struct
    {
        // 255 means no ink and 0 means full ink. Each expected colour is the stored value times K
        // over 255: with C, M and Y at 255 and K at 128, every channel gives 255 * 128 / 255 =
        // 128.
        uint8_t inks[4]; // C, M, Y, K as stored: inverted
        uint8_t rgb[3];
    } columns[] = {
        {{255, 255, 255, 255}, {255, 255, 255}},
        {{255, 0, 0, 255}, {255, 0, 0}},
        {{255, 255, 255, 0}, {0, 0, 0}},
        {{255, 255, 255, 128}, {128, 128, 128}},
    };
    std::vector<uint8_t> inks(16 * 8 * 4);
    // Every row repeats the same four stripes. Pixel 21, for instance, is x = 5 in row 1, and 5 /
    // 4 = 1 picks the red one.
    for (size_t p = 0; p < 16 * 8; ++p)
        std::memcpy(&inks[p * 4], columns[(p % 16) / 4].inks, 4);
    // The same inks are stored directly as CMYK and then with C, M and Y converted to a luma and
    // chroma form as YCCK. Both must give the same colours.
    for (bool ycck : {false, true})
    {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        const std::vector<uint8_t> file = WriteCmykJpeg(16, 8, inks.data(), ycck);
        const struct
        {
            TextureFormat format;
            int r, g, b, a; // byte offsets; -1: none
        } layouts[] = {
            {kTexFormatRGB24, 0, 1, 2, -1}, {kTexFormatBGR24, 2, 1, 0, -1}, {kTexFormatRGBA32, 0, 1, 2, 3},
            {kTexFormatBGRA32, 2, 1, 0, 3}, {kTexFormatARGB32, 1, 2, 3, 0},
        };
        for (const auto& layout : layouts)
        {
            SCOPED_TRACE(layout.format);
            const Decoded decoded = DecodeJpeg(file, layout.format, false);
            ASSERT_FALSE(decoded.failed);
            ASSERT_EQ(16u, decoded.width);
            // Also scales the sample position below: row 3, column 3 is pixel 3 * 16 + 14 = 62,
            // which starts at byte 186 with three bytes a pixel and at 248 with four.
            const int bytes = layout.a < 0 ? 3 : 4;
            for (int column = 0; column < 4; ++column)
            {
                // The middle of each column, away from the blocks' edges.
                const uint8_t* pixel =
                    &decoded.pixels[(static_cast<size_t>(3) * 16 + column * 4 + 2) * bytes];
                // Wider than the 3 allowed for a flat picture: the stripes change at x = 4 and x =
                // 12, inside the 8x8 blocks, so compression error spreads into their middles.
                EXPECT_NEAR(columns[column].rgb[0], pixel[layout.r], 8) << column;
                EXPECT_NEAR(columns[column].rgb[1], pixel[layout.g], 8) << column;
                EXPECT_NEAR(columns[column].rgb[2], pixel[layout.b], 8) << column;
                if (layout.a >= 0)
                    EXPECT_EQ(255, pixel[layout.a]);
            }
        }
    }
}

TEST(JpegDecoding, RowOrderAndDamagedFiles)
{
    // Top half white, bottom half black.
    std::vector<uint8_t> halves(16 * 16 * 3, 0);
    // Half the bytes are rows 0 to 7. The edge then lies on a block boundary, which keeps both
    // halves close to pure white and black.
    std::fill(halves.begin(), halves.begin() + halves.size() / 2, 255);
    const std::vector<uint8_t> file = WriteJpeg(16, 16, 3, halves.data());
    const Decoded flipped = DecodeJpeg(file, kTexFormatRGB24, true);
    const Decoded straight = DecodeJpeg(file, kTexFormatRGB24, false);
    // Flipping puts the black bottom row at the start of the buffer and the white top row at its
    // end.
    EXPECT_GT(flipped.pixels.back(), 240);
    EXPECT_LT(flipped.pixels[0], 15);
    EXPECT_GT(straight.pixels[0], 240);

    // Cut inside the picture data: the library meets an end-of-image marker and completes the picture.
    const std::vector<uint8_t> picture = MakeTestPicture(64, 64);
    const std::vector<uint8_t> big = WriteJpeg(64, 64, 3, picture.data());
    const Decoded cut = DecodeJpeg(big, kTexFormatRGB24, false, big.size() * 2 / 3);
    EXPECT_FALSE(cut.failed);
    EXPECT_EQ(64u, cut.height);
    // Without flipping, the last byte belongs to the bottom row, which the cut removed from the
    // file. A value other than 0xEE shows that the library filled it in.
    EXPECT_NE(0xEE, cut.pixels.back());

    // Cut inside the header, a height of 0, no data, and bytes that are no JPEG: false.
    std::vector<uint8_t> noHeight = big;
    for (size_t i = 0; i + 8 < noHeight.size(); ++i)
        if (noHeight[i] == 0xFF && noHeight[i + 1] == 0xC0)
        {
            // From the 0xFF of the baseline frame marker come two marker bytes, two of length and
            // one of precision, so the height sits at offsets 5 and 6. The loop bound of i + 8
            // keeps the whole size field inside the file.
            noHeight[i + 5] = 0;
            noHeight[i + 6] = 0;
            break;
        }
    std::vector<uint8_t> garbage(100, 0x42);
    // Only the first byte fits a JPEG; the 0x42 after it does not complete a start-of-image
    // marker.
    garbage[0] = 0xFF;
    for (const std::vector<uint8_t>* damaged : {&noHeight, &garbage})
    {
        const Decoded decoded = DecodeJpeg(*damaged, kTexFormatRGB24);
        EXPECT_TRUE(decoded.failed);
        EXPECT_EQ(0u, decoded.width);
    }
    EXPECT_TRUE(DecodeJpeg(big, kTexFormatRGB24, true, 30).failed);
    EXPECT_TRUE(DecodeJpeg({}, kTexFormatRGB24).failed);
}

class LoadImageTest : public TextureDeviceFixture
{
protected:
    // The 4x4 ARGB32 start differs in size from every picture loaded below and from the 8x8
    // placeholder, so the size checks fail if a load leaves the texture as it was. The check
    // inside is EXPECT because ASSERT cannot be used in a function that returns a value.
    Texture2D* MakeTarget(int32_t options = 0)
    {
        Texture2D* texture = Make();
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, options));
        // Forgets whatever the set-up uploaded, so the counts in the tests cover the load alone.
        s_Device->uploads.clear();
        return texture;
    }
};

TEST_F(LoadImageTest, PicturesBecomeTexturesInTheirFormat)
{
    const std::vector<uint8_t> picture = MakeTestPicture(24, 10);
    const std::vector<uint8_t> png = WritePng(24, 10, PngWriteOptions{}, picture.data());
    Texture2D* fromPng = MakeTarget();
    ASSERT_TRUE(LoadImageIntoTexture(*fromPng, png.data(), png.size(), false, false));
    EXPECT_EQ(kTexFormatARGB32, fromPng->GetTextureFormat());
    EXPECT_EQ(24, fromPng->GetDataWidth());
    EXPECT_EQ(10, fromPng->GetDataHeight());
    // Bottom row first: the texture's first pixel is the picture's bottom-left one.
    const uint8_t* pixel = fromPng->GetTextureData()->GetData();
    // Row 9 of the picture starts at byte 9 * 24 * 3 = 648. Its three colour bytes follow an alpha
    // of 255 in ARGB order.
    EXPECT_EQ(Bytes({255, picture[9 * 24 * 3], picture[9 * 24 * 3 + 1], picture[9 * 24 * 3 + 2]}),
              std::vector<uint8_t>(pixel, pixel + 4));
    ASSERT_EQ(1u, s_Device->uploads.size());
    EXPECT_TRUE(fromPng->IsReadable());

    const std::vector<uint8_t> jpeg = WriteJpeg(24, 10, 3, picture.data());
    Texture2D* fromJpeg = MakeTarget();
    // The last argument asks for a texture that is not readable afterwards; the PNG load above
    // passes false and stays readable. Both still upload exactly once.
    ASSERT_TRUE(LoadImageIntoTexture(*fromJpeg, jpeg.data(), jpeg.size(), false, true));
    EXPECT_EQ(kTexFormatRGB24, fromJpeg->GetTextureFormat());
    EXPECT_EQ(24, fromJpeg->GetDataWidth());
    EXPECT_FALSE(fromJpeg->IsReadable());
    EXPECT_EQ(1u, s_Device->uploads.size());
}

// An ink-colour JPEG (CMYK, as print work saves it) becomes a texture of its own size and colour, not the
// placeholder.
TEST_F(LoadImageTest, AnInkColourJpegBecomesATextureOfItsColour)
{
    // Red in inverted inks, as they are stored: C, M, Y, K.
    std::vector<uint8_t> inks;
    for (int p = 0; p < 16 * 8; ++p)
        inks.insert(inks.end(), {255, 0, 0, 255});
    for (bool ycck : {false, true})
    {
        SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
        const std::vector<uint8_t> jpeg = WriteCmykJpeg(16, 8, inks.data(), ycck);
        Texture2D* texture = MakeTarget();
        ASSERT_TRUE(LoadImageIntoTexture(*texture, jpeg.data(), jpeg.size(), false, false));
        EXPECT_EQ(16, texture->GetDataWidth());
        EXPECT_EQ(8, texture->GetDataHeight());
        EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
        // Row 3, column 8, at three bytes a pixel: offset 168. The picture is a single colour, so
        // any pixel away from the edge would do.
        const uint8_t* pixel = texture->GetTextureData()->GetData() + (3 * 16 + 8) * 3;
        EXPECT_NEAR(255, pixel[0], 8);
        EXPECT_NEAR(0, pixel[1], 8);
        EXPECT_NEAR(0, pixel[2], 8);
    }
}

TEST_F(LoadImageTest, WhatDoesNotDecodeBecomesThePlaceholder)
{
    const std::vector<uint8_t> picture = MakeTestPicture(8, 8);
    std::vector<uint8_t> cutPng = WritePng(8, 8, PngWriteOptions{}, picture.data());
    // Removes the 12-byte end chunk and 8 bytes of the chunk before it. The header stays whole, so
    // the failure comes only once decoding is under way.
    cutPng.resize(cutPng.size() - 20);
    // Agrees with the PNG signature in the first four bytes only, which is enough to look like a
    // PNG at first sight.
    std::vector<uint8_t> pngMagicOnly = Bytes({0x89, 'P', 'N', 'G', 0, 0, 0, 0});
    std::vector<uint8_t> jpegMagicOnly = Bytes({0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3});
    // A PNG behind a JPEG's first byte is not offered to the PNG decoder.
    std::vector<uint8_t> pngAfterFF = WritePng(8, 8, PngWriteOptions{}, picture.data());
    pngAfterFF[0] = 0xFF;
    std::vector<uint8_t> gif = Bytes({'G', 'I', 'F', '8', '9', 'a'});
    struct Case
    {
        const char* what;
        const uint8_t* data;
        uint64_t size;
    } cases[] = {
        {"cut PNG", cutPng.data(), cutPng.size()},
        {"PNG signature only", pngMagicOnly.data(), pngMagicOnly.size()},
        {"JPEG start only", jpegMagicOnly.data(), jpegMagicOnly.size()},
        {"PNG behind 0xFF", pngAfterFF.data(), pngAfterFF.size()},
        {"other first byte", gif.data(), gif.size()},
        {"null", nullptr, 100},
        {"empty", gif.data(), 0},
    };
    for (const Case& c : cases)
    {
        // Mip maps and ARGB32 are chosen because the placeholder has neither: size, format and mip
        // setting must all be replaced.
        Texture2D* texture = MakeTarget(kTextureOptionMipMaps);
        // Showing the placeholder counts as success, so a caller cannot tell from the result that
        // the picture was bad.
        ASSERT_TRUE(LoadImageIntoTexture(*texture, c.data, c.size, false, false)) << c.what;
        EXPECT_EQ(8, texture->GetDataWidth()) << c.what;
        EXPECT_EQ(8, texture->GetDataHeight()) << c.what;
        EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat()) << c.what;
        EXPECT_FALSE(texture->HasMipMap()) << c.what;
        EXPECT_EQ(0, std::memcmp(MissingImagePixels, texture->GetTextureData()->GetData(), 192)) << c.what;
        // Guards the back() below, which must not be called on an empty list. The 192 bytes
        // compared are 8 * 8 pixels of three bytes, checked both in the texture's own data and in
        // the last upload.
        ASSERT_FALSE(s_Device->uploads.empty()) << c.what;
        EXPECT_EQ(0, std::memcmp(MissingImagePixels, s_Device->uploads.back().bytes.data(), 192)) << c.what;
    }
    // The stored rows drawn top row last show a question mark.
    const char* const rows[8] = {"..XXXX..", ".XX..XX.", ".XX..XX.", "....XX..",
                                 "...XX...", "........", "...XX...", "...XX..."};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            // The array holds the bottom row first, so the top line of the drawing, y = 0, is read
            // from row 7: its first X, at x = 2, starts at byte (56 + 2) * 3 = 174. The mark shows
            // in the green channel, 0 for X and 255 elsewhere, while red is 255 throughout.
            const uint8_t* p = &MissingImagePixels[((7 - y) * 8 + x) * 3];
            EXPECT_EQ(rows[y][x] == 'X' ? 0 : 255, p[1]) << x << "," << y;
            EXPECT_EQ(255, p[0]);
        }
}

TEST_F(LoadImageTest, MipMapsAreKeptAndRebuiltBeforeTheUpload)
{
    std::vector<uint8_t> halves(16 * 16 * 3, 0);
    // Six bytes are two pixels, and the even width makes the pattern upright stripes, so each 2x2
    // group holds two red and two black pixels.
    for (size_t i = 0; i < halves.size(); i += 6)
        halves[i] = 255; // every other pixel red
    const std::vector<uint8_t> png = WritePng(16, 16, PngWriteOptions{}, halves.data());
    Texture2D* texture = MakeTarget(kTextureOptionMipMaps);
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, false));
    EXPECT_TRUE(texture->HasMipMap());
    // 16, 8, 4, 2 and 1 pixels wide.
    EXPECT_EQ(5, texture->GetMipCount());
    ASSERT_EQ(1u, s_Device->uploads.size());
    // Level 1 averages pairs of red and black.
    const std::vector<uint8_t>& uploaded = s_Device->uploads[0].bytes;
    // Level 1 follows the 16 * 16 * 4 = 1024 bytes of level 0, and the extra 1 steps over alpha to
    // red. The average is 2 * 255 / 4 = 127.5, so either rounding passes. With a single upload
    // recorded, the small levels must have been built before it.
    EXPECT_NEAR(128, uploaded[16 * 16 * 4 + 1], 1);

    // The same size and format keeps the texture's pixels record.
    SharedTextureData* before = texture->GetTextureData();
    // The pointer taken above is compared after a second load, so it must be read before that load
    // starts.
    s_Device->ReleaseHeld();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, false));
    EXPECT_EQ(before, texture->GetTextureData());
}

TEST_F(LoadImageTest, CompressedLoadingIsRefused)
{
    const std::vector<uint8_t> picture = MakeTestPicture(8, 8);
    const std::vector<uint8_t> png = WritePng(8, 8, PngWriteOptions{}, picture.data());
    // Without device support for DXT5 the request is dropped and the load is plain.
    Texture2D* plain = MakeTarget();
    ASSERT_TRUE(LoadImageIntoTexture(*plain, png.data(), png.size(), true, false));
    EXPECT_EQ(kTexFormatARGB32, plain->GetTextureFormat());
    // With it the pixels would need compressing, which this loader does not do: false, nothing uploaded.
    GetGraphicsCaps().formatCaps[GetGraphicsFormatFromTextureFormat(kTexFormatDXT5, false)] = ~0u;
    Texture2D* compressed = MakeTarget();
    // Asks for a non-readable texture too. The texture has already changed to DXT5 when the load
    // gives up, yet it stays readable, so that request takes effect only on a load that goes
    // through.
    EXPECT_FALSE(LoadImageIntoTexture(*compressed, png.data(), png.size(), true, true));
    EXPECT_EQ(kTexFormatDXT5, compressed->GetTextureFormat());
    EXPECT_TRUE(compressed->IsReadable());
    EXPECT_TRUE(s_Device->uploads.empty());
}
} // namespace
