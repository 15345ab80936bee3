/*
 * Draws pictures from JSON and probes single pixels, seams and coverage, then follows textures
 * through the description parser, the writer and the serialized file reader. Picture runs the
 * generator directly for most tests, and ExpectPixel compares its float channels; row 0 is the
 * bottom of the picture throughout. Refusals are checked through the parser, by the key path in
 * the message. The PNG tests write a temporary file and register it under a name that the JSON
 * uses, then forget the name and delete the file.
 */
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Images/SharedTextureData.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Textures/ImageDecoding/PngDecoder.h"
#include "Runtime/Textures/Testing/EncodedImageWriter.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/FontBuilder.h"
#include "Tools/DataWriter/Generators/TextureGenerator.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace
{
GeneratedImage Picture(const char* json, int width, int height)
{
    rapidjson::Document document;
    document.Parse(json);
    GeneratedImage image;
    std::string error;
    EXPECT_FALSE(document.HasParseError()) << json;
    EXPECT_TRUE(GenerateImage(document, "generate", width, height, image, error)) << error;
    // After a failed generation the image gets its size anyway, so the pixel checks that follow
    // report mismatches instead of reading out of range.
    if (image.pixels.empty())
        image.Resize(width, height);
    return image;
}

// rgba needs four values from 0 to 1. The default tolerance is about two and a half steps of an
// 8-bit channel.
void ExpectPixel(const GeneratedImage& image, int x, int y, std::vector<float> rgba, float tolerance = 0.01f)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(image.At(x, y)[c], rgba[size_t(c)], tolerance) << "pixel " << x << ", " << y << " channel " << c;
}

// The largest change between neighbouring columns, and across the wrap from the last to the first.
void ColumnSteps(const GeneratedImage& image, float& inside, float& acrossWrap)
{
    inside = 0;
    acrossWrap = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            // The modulo makes column 0 the right neighbour of the last column, so each row has
            // exactly one step across the wrap. Only red is compared, and the conditional below
            // picks the reference to update.
            const float step = std::fabs(image.At((x + 1) % image.width, y)[0] - image.At(x, y)[0]);
            (x + 1 == image.width ? acrossWrap : inside) =
                std::max(x + 1 == image.width ? acrossWrap : inside, step);
        }
}
} // namespace

TEST(TextureGenerator, PatternsPutTheirColoursWhereTheyBelong)
{
    const GeneratedImage flat = Picture(R"({"kind": "flat", "color": "ff800040"})", 4, 4);
    // Colours are red, green, blue and an optional alpha, two hex digits each: 80 is 128 and 40 is
    // 64. Six digits give an alpha of 1, as the cases below expect.
    ExpectPixel(flat, 3, 2, {1, 128 / 255.0f, 0, 64 / 255.0f});

    // Bottom row is the first stored: a vertical gradient starts there.
    const GeneratedImage vertical = Picture(R"({"kind": "gradient", "from": "000000", "to": "ffffff"})", 2, 64);
    // The margin leaves room for sampling at pixel centres, where the first of 64 rows lies at 0.5
    // / 64 = 0.008.
    EXPECT_LT(vertical.At(0, 0)[0], 0.02f);
    EXPECT_GT(vertical.At(0, 63)[0], 0.98f);
    const GeneratedImage radial =
        Picture(R"({"kind": "gradient", "from": "ff0000", "to": "0000ff", "direction": "radial"})", 64, 64);
    EXPECT_GT(radial.At(32, 32)[0], 0.95f);
    EXPECT_GT(radial.At(0, 0)[2], 0.99f);

    const GeneratedImage checker =
        Picture(R"({"kind": "checker", "cells": [2, 2], "colors": ["000000", "ffffff"]})", 4, 4);
    // Cells are 2 pixels wide and high. One step to the side changes the colour, and a further
    // step up changes it back.
    ExpectPixel(checker, 0, 0, {0, 0, 0, 1});
    ExpectPixel(checker, 2, 0, {1, 1, 1, 1});
    ExpectPixel(checker, 2, 2, {0, 0, 0, 1});

    // Two rows of two bricks on 64 x 64: joints at the rows' edges, every other row shifted by half.
    const GeneratedImage bricks = Picture(R"({"kind": "bricks", "rows": 2, "columns": 2, "mortar": 0.125,
        "brick": "a04020", "mortarColor": "c0c0c0", "variation": 0})",
                                          64, 64);
    // Brick rows are 32 pixels high and bricks 32 wide, so joints lie at y = 0 and 32, and at x =
    // 0 in the bottom row. The half shift moves the upper row's joint to x = 16 and puts a brick
    // at x = 0.
    ExpectPixel(bricks, 10, 0, {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1});
    ExpectPixel(bricks, 10, 32, {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1});
    ExpectPixel(bricks, 0, 16, {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1});
    // Bricks are checked by limits, not exact values: the described red is 160 / 255 = 0.63 and
    // the blue 32 / 255 = 0.13.
    EXPECT_GT(bricks.At(16, 16)[0], 0.5f); // a brick's middle in the bottom row
    EXPECT_LT(bricks.At(16, 16)[2], 0.25f);
    ExpectPixel(bricks, 16, 48, {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1}); // the joint, shifted
    EXPECT_GT(bricks.At(0, 48)[0], 0.5f);

    const GeneratedImage planks = Picture(R"({"kind": "planks", "planks": 4, "gap": 0.04, "color": "9a6a3c",
        "gapColor": "000000"})",
                                          64, 64);
    // Four planks on 64 rows are 16 pixels high each and run along x, with a gap at the first row
    // of each.
    for (int boundary : {0, 16, 32, 48})
        ExpectPixel(planks, 20, boundary, {0, 0, 0, 1});
    EXPECT_GT(planks.At(20, 8)[0], 0.3f);
}

TEST(TextureGenerator, NoiseTilesAndFollowsItsSeed)
{
    // The planks have neither gaps nor variation, which leaves the grain as the source of
    // contrast.
    for (const char* json : {R"({"kind": "noise", "scale": 4, "seed": 3})",
                             R"({"kind": "cellular", "cells": 5, "seed": 3})",
                             R"({"kind": "cellular", "cells": 5, "mode": "edges", "seed": 3})",
                             R"({"kind": "planks", "seed": 3, "gap": 0, "variation": 0, "grain": 0.8})"})
    {
        SCOPED_TRACE(json);
        const GeneratedImage image = Picture(json, 64, 64);
        float low = 1, high = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4)
        {
            low = std::min(low, image.pixels[i]);
            high = std::max(high, image.pixels[i]);
        }
        // Guards the wrap check below, which a picture of one colour would pass without proving
        // anything.
        EXPECT_GT(high - low, 0.2f);
        float inside = 0, acrossWrap = 0;
        ColumnSteps(image, inside, acrossWrap);
        // The seam may be slightly rougher than the roughest step inside: with 0.1 inside, up to
        // 0.16 passes. Only the wrap from right to left is measured, not the one from top to
        // bottom.
        EXPECT_LE(acrossWrap, inside * 1.5f + 0.01f);
        EXPECT_EQ(image.Bytes(), Picture(json, 64, 64).Bytes());
    }
    EXPECT_NE(Picture(R"({"kind": "noise", "seed": 3})", 32, 32).Bytes(),
              Picture(R"({"kind": "noise", "seed": 4})", 32, 32).Bytes());
}

TEST(TextureGenerator, NormalMapsTiltAgainstTheSlope)
{
    const GeneratedImage level = Picture(R"({"kind": "normalMap", "height": {"kind": "flat", "color": "808080"}})", 8, 8);
    // A normal is stored as n * 0.5 + 0.5, so one pointing straight out, (0, 0, 1), becomes (0.5,
    // 0.5, 1).
    ExpectPixel(level, 3, 3, {0.5f, 0.5f, 1, 1});
    // Rising towards +u: the normal leans to -u, and stays unit long.
    const GeneratedImage slope = Picture(R"({"kind": "normalMap", "strength": 8,
        "height": {"kind": "gradient", "direction": "horizontal"}})",
                                         32, 32);
    const float* p = slope.At(16, 16);
    EXPECT_LT(p[0], 0.45f);
    EXPECT_NEAR(p[1], 0.5f, 0.01f);
    // Undoes that packing, so 0.45 means a lean of -0.1. The length is taken from the float
    // pixels, before any rounding to bytes.
    const float nx = p[0] * 2 - 1, ny = p[1] * 2 - 1, nz = p[2] * 2 - 1;
    EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1, 1e-4);
}

TEST(TextureGenerator, LayersBlendInOrder)
{
    const GeneratedImage multiplied = Picture(R"({"kind": "layers", "layers": [
        {"generate": {"kind": "flat", "color": "ffffff"}},
        {"generate": {"kind": "flat", "color": "804020"}, "blend": "multiply"}]})",
                                              2, 2);
    // White under a multiply leaves the upper colour unchanged.
    ExpectPixel(multiplied, 0, 0, {128 / 255.0f, 64 / 255.0f, 32 / 255.0f, 1});
    const GeneratedImage half = Picture(R"({"kind": "layers", "layers": [
        {"generate": {"kind": "flat", "color": "000000"}},
        {"generate": {"kind": "flat", "color": "ffffff"}, "opacity": 0.5}]})",
                                        2, 2);
    // Mixing works on the stored values as they are, so half white over black is 0.5 and not the
    // brighter value that mixing in linear light would store.
    ExpectPixel(half, 1, 1, {0.5f, 0.5f, 0.5f, 1});
    const GeneratedImage added = Picture(R"({"kind": "layers", "layers": [
        {"generate": {"kind": "flat", "color": "604020"}},
        {"generate": {"kind": "flat", "color": "604020"}, "blend": "add"}]})",
                                         2, 2);
    // Each channel doubles, 0x60 + 0x60 = 192 for red. The sums stay below 255, so the colours
    // show no clamping, while alpha must stay 1.
    ExpectPixel(added, 0, 1, {192 / 255.0f, 128 / 255.0f, 64 / 255.0f, 1});
}

TEST(TextureGenerator, IconsDrawTheirShapesFromTheTopWithSmoothEdges)
{
    const GeneratedImage icon = Picture(R"({"kind": "icon", "background": "00000000", "shapes": [
        {"shape": "rect", "min": [0, 0], "max": [1, 0.25], "color": "ff0000"},
        {"shape": "circle", "center": [0.5, 0.625], "radius": 0.25, "color": "00ff00"},
        {"shape": "path", "points": [[0, 1], [0.25, 1], [0, 0.75]], "color": "0000ff"},
        {"shape": "circle", "center": [0.875, 0.875], "radius": 0.1, "stroke": 0.02, "color": "ffffff"}]})",
                                        64, 64);
    // Shape coordinates count down from the top and pixel rows up from the bottom: the circle's
    // centre at 0.625 lies at row 64 * (1 - 0.625) = 24, and the bar from 0 to 0.25 covers rows 48
    // to 63.
    ExpectPixel(icon, 32, 60, {1, 0, 0, 1}); // the bar along the top
    ExpectPixel(icon, 32, 24, {0, 1, 0, 1}); // the circle's middle
    ExpectPixel(icon, 2, 2, {0, 0, 1, 1});   // the triangle in the bottom-left corner
    // The ring's centre, (0.875, 0.875), is pixel (56, 8). Its radius is 6.4 pixels and its stroke
    // 1.28, so the middle must show the clear background.
    ExpectPixel(icon, 56, 8, {0, 0, 0, 0});  // inside the ring: clear
    ExpectPixel(icon, 60, 30, {0, 0, 0, 0});
    int partial = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            partial += icon.At(x, y)[3] > 0.05f && icon.At(x, y)[3] < 0.95f ? 1 : 0;
    // Hard edges would leave every alpha at 0 or 1 and the count at 0.
    EXPECT_GT(partial, 20); // edges are blended, not stepped
}

TEST(TextureGenerator, FlipbookFramesRunFromTopLeftAndStayInsideTheirCells)
{
    for (const char* effect : {"explosion", "muzzleFlash", "smoke", "sparks"})
    {
        SCOPED_TRACE(effect);
        const std::string json = std::string(R"({"kind": "flipbook", "columns": 4, "rows": 2, "effect": ")") + effect + "\"}";
        // Clear borders matter when a frame is drawn with filtering, which also takes in the
        // neighbouring pixels: a mark on the edge would show up in the next frame.
        const GeneratedImage sheet = Picture(json.c_str(), 128, 64);
        // The edge pixels of every 32 x 32 frame are clear.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                if (x % 32 == 0 || x % 32 == 31 || y % 32 == 0 || y % 32 == 31)
                    ASSERT_LT(sheet.At(x, y)[3], 0.01f) << x << ", " << y;
        // Frame 0 (top left) shows more than the last frame (bottom right), the effect dying away.
        auto coverage = [&](int frame) {
            // Frames are numbered from the top while rows are stored from the bottom, so frame 0
            // starts at (0, 32) and frame 7 at (96, 0).
            const int x0 = (frame % 4) * 32, y0 = 32 - (frame / 4) * 32;
            float sum = 0;
            for (int y = y0; y < y0 + 32; ++y)
                for (int x = x0; x < x0 + 32; ++x)
                    sum += sheet.At(x, y)[3];
            return sum;
        };
        // The sum is in units of fully opaque pixels out of 1024. This floor keeps the next
        // comparison from being won by an almost empty first frame.
        EXPECT_GT(coverage(0), 2.0f);
        EXPECT_GT(coverage(0), coverage(7) * 2);
        EXPECT_EQ(sheet.Bytes(), Picture(json.c_str(), 128, 64).Bytes());
    }
}

// Laid upwards, frame i sits where the game's flipbook effect points for it: row i div columns counted up
// from the first stored row, so the rows swap places against the sheet laid from the top.
TEST(TextureGenerator, FlipbookFramesLaidUpwardsStartInTheFirstStoredRow)
{
    const GeneratedImage down = Picture(R"({"kind": "flipbook", "columns": 4, "rows": 2, "effect": "explosion"})", 128, 64);
    const GeneratedImage up =
        Picture(R"({"kind": "flipbook", "columns": 4, "rows": 2, "effect": "explosion", "upwards": true})", 128, 64);
    // Only whole rows of frames change places: row 0 of one sheet equals row 32 of the other, 32
    // being the frame height. The picture inside a frame is not flipped, and the pixels must match
    // exactly.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(up.At(x, y)[c], down.At(x, (y + 32) % 64)[c]) << x << ", " << y;
}

// The panel meshes cut the texture into thirds: the border fills the outer third of each side exactly.
TEST(TextureGenerator, FramesFillExactlyTheOuterThirds)
{
    // Without shade the border has a single flat colour, which allows exact checks.
    const GeneratedImage frame = Picture(R"({"kind": "frame", "border": "804000", "fill": "102030",
        "outline": "000000", "outlineWidth": 0.25, "corner": 0.5, "shade": 0})",
                                         48, 48);
    // A third of 48 is 16. Columns 15 and 32 are the last and first border pixels beside the
    // middle, and 16 and 31 below are the fill's outermost, so a boundary off by one pixel fails.
    for (int x : {8, 15, 32, 39})
        ExpectPixel(frame, x, 24, {128 / 255.0f, 64 / 255.0f, 0, 1});
    for (int x : {16, 24, 31})
        ExpectPixel(frame, x, 24, {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1});
    ExpectPixel(frame, 24, 8, {128 / 255.0f, 64 / 255.0f, 0, 1});
    ExpectPixel(frame, 24, 16, {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1});
    ExpectPixel(frame, 1, 24, {0, 0, 0, 1}); // the outline along the outer edge
    EXPECT_LT(frame.At(0, 0)[3], 0.05f);     // the rounded corner's outside
    EXPECT_LT(frame.At(47, 47)[3], 0.05f);
    const GeneratedImage open = Picture(R"({"kind": "frame"})", 48, 48);
    // With no fill described, the middle stays fully clear rather than getting a default colour.
    ExpectPixel(open, 24, 24, {0, 0, 0, 0});
}

TEST(TextureGenerator, BadTextureDescriptionsNameTheObjectAndTheKey)
{
    RegisterDataWriterTestTypes();
    // Messages are fragments of the expected error, most of them the full path of the key. The
    // octaves case shows that the path follows nested generators through the layer's index. Others
    // depend on two settings together: 50 is no multiple of 3 although 48 is, and 3 columns do not
    // divide a width of 100.
    const struct
    {
        const char* texture;
        const char* message;
    } cases[] = {
        {R"({"width": 8, "height": 8})", "\"texture.generate\" is required"},
        {R"({"width": 0, "generate": {"kind": "flat"}})", "\"texture.width\" must be from 1 to 4096"},
        {R"({"generate": {"kind": "flat"}, "wrap": "mirror"})", "\"texture.wrap\" must be one of"},
        {R"({"generate": {"kind": "flat"}, "colour": "ffffff"})", "\"texture.colour\" is not a key"},
        {R"({"generate": {"kind": "plaid"}})", "\"texture.generate.kind\" must be one of"},
        {R"({"generate": {"kind": "flat", "color": "fff"}})", "\"texture.generate.color\" must be a colour"},
        {R"({"generate": {"kind": "bricks", "mortar": 0.7}})", "\"texture.generate.mortar\" must be from 0 to 0.5"},
        {R"({"generate": {"kind": "layers", "layers": [{"generate": {"kind": "flat"}},
             {"generate": {"kind": "noise", "octaves": 12}}]}})",
         "\"texture.generate.layers[1].generate.octaves\""},
        {R"({"generate": {"kind": "icon", "shapes": [{"shape": "circle", "radius": -0.1}]}})",
         "\"texture.generate.shapes[0].radius\" must be above 0"},
        {R"({"generate": {"kind": "icon", "shapes": [{"shape": "path", "points": [[0, 0], [1, 1]], "closed": false}]}})",
         "\"texture.generate.shapes[0].stroke\" must be above 0 for an open path"},
        {R"({"width": 50, "height": 48, "generate": {"kind": "frame"}})",
         "\"texture.generate\" needs a width and height that are multiples of 3"},
        {R"({"width": 100, "generate": {"kind": "flipbook", "effect": "smoke", "columns": 3}})",
         "\"texture.generate.columns\" must divide the texture's width (100)"},
        {R"({"generate": {"kind": "flipbook", "effect": "rain"}})", "\"texture.generate.effect\" must be one of"},
        {R"({"generate": {"kind": "normalMap"}})", "\"texture.generate.height\" is required"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.texture);
        const std::string json =
            std::string(R"({"objects": [{"localIdentifier": 4, "classID": 28, "className": "Texture2D", "version": 2,
            "texture": )") +
            test.texture + "}]}";
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(json, description, error));
        // The error has to begin with the object's identifier; rfind from position 0 finds nothing
        // further along.
        EXPECT_EQ(error.rfind("object 4: ", 0), 0u) << error;
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
}

// Through the writer: a Texture2D in its stored layout with the generated pixels and their mip chain,
// the same bytes each time.
TEST(TextureGenerator, GeneratedTexturesAreReadBackAsTextures)
{
    RegisterDataWriterTestTypes();
    // Made before any parsing, because the last line expects that nothing was logged during the
    // whole test, the example file included.
    LogCapture log;
    const char* const json = R"({"objects": [{"localIdentifier": 4, "classID": 28, "className": "Texture2D", "version": 2,
        "texture": {"name": "Bricks", "width": 64, "height": 32, "wrap": "clamp", "filter": "trilinear",
                    "generate": {"kind": "bricks", "seed": 9}}},
      {"localIdentifier": 5, "classID": 28, "className": "Texture2D", "version": 2,
        "texture": {"name": "Bricks Normal", "width": 16, "height": 16, "mipMaps": false, "readable": true,
                    "generate": {"kind": "normalMap", "height": {"kind": "bricks", "seed": 9}}}}]})";
    dynamic_array<uint8_t> first(kMemSerialization), second(kMemSerialization);
    // Each pass parses into a new description, so equal bytes show that parsing and writing both
    // repeat exactly.
    for (dynamic_array<uint8_t>* bytes : {&first, &second})
    {
        DataDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
        ASSERT_TRUE(WriteDataDescription(description, *bytes, error)) << error;
    }
    // Must stop the test on a mismatch: std::equal below takes its length from the first range
    // alone and would run past a shorter second one.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));

    rapidjson::Document bricksDescription;
    bricksDescription.Parse(R"({"kind": "bricks", "seed": 9})");
    GeneratedImage expected;
    std::string error;
    // The same generator run without the writer supplies the reference, at the size given in the
    // JSON, 64 x 32.
    ASSERT_TRUE(GenerateImage(bricksDescription, "generate", 64, 32, expected, error));
    const std::vector<uint8_t> expectedBytes = expected.Bytes();

    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(first);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    // One object serves for both reads; the second ReadObject replaces the first texture's values,
    // so all checks on Bricks come before it.
    auto* texture =
        static_cast<Texture2D*>(Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemBaseObject));
    bool found = false;
    EXPECT_TRUE(file->ReadObject(4, 0, false, nullptr, &found, *texture));
    EXPECT_STREQ(texture->GetName(), "Bricks");
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(texture->GetDataHeight(), 32);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    // The chain halves the longer side down to a single pixel: 64, 32, 16, 8, 4, 2, 1.
    EXPECT_EQ(texture->GetMipCount(), 7);
    EXPECT_FALSE(texture->IsReadable());
    // The pixels are there to compare even though the texture is not marked readable.
    ASSERT_NE(texture->GetTextureData(), nullptr);
    // The stored data may be larger because it holds the smaller levels too. Only the first 64 *
    // 32 * 4 = 8192 bytes, the full-size level, are compared.
    ASSERT_GE(texture->GetTextureData()->GetDataSize(), expectedBytes.size());
    EXPECT_EQ(std::memcmp(texture->GetTextureData()->GetData(), expectedBytes.data(), expectedBytes.size()), 0);
    EXPECT_TRUE(file->ReadObject(5, 0, false, nullptr, &found, *texture));
    EXPECT_EQ(texture->GetMipCount(), 1);
    EXPECT_TRUE(texture->IsReadable());
    EXPECT_EQ(texture->GetStoredColorSpace(), 0);
    // Each type recorded in the file must have the layout this program uses itself, so a mismatch
    // cannot hide behind a conversion on loading.
    for (const SerializedTypeEntry& type : file->GetTypes())
        EXPECT_EQ(type.conversionState, kTypeEqualsRunningLayout) << type.GetClassID();
    Object::DestroyAndFree(texture);
    file->Release();

    std::ifstream example(std::string(PLIMO_DATAWRITER_EXAMPLES) + "/generated-textures.json");
    std::stringstream text;
    text << example.rdbuf();
    DataDescription description;
    ASSERT_TRUE(ParseDataDescription(text.str(), description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(WriteDataDescription(description, bytes, error)) << error;
    EXPECT_TRUE(log.Entries().empty());
}

// A PNG drawn elsewhere is still taken, by its input file's name, bottom row first as textures store it.
TEST(TextureGenerator, PNGInputFilesAreStillTaken)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/plimo-texture-png-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/sign.png";
    // Two rows: red on top, blue below.
    const uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128};
    std::string error;
    ASSERT_TRUE(EAGLWritePNG(path.c_str(), pixels, 2, 2, error)) << error;
    // From here the JSON refers to the picture by this name and not by its path.
    SetDataWriterInputFile("TextureGeneratorSign", path);
    const GeneratedImage sign = Picture(R"({"kind": "png", "file": "TextureGeneratorSign"})", 2, 2);
    // The PNG's rows run from the top, the image's from the bottom: red, written first, ends up at
    // y = 1.
    ExpectPixel(sign, 0, 1, {1, 0, 0, 1});
    ExpectPixel(sign, 1, 0, {0, 0, 1, 128 / 255.0f});
    rapidjson::Document document;
    GeneratedImage image;
    document.Parse(R"({"kind": "png", "file": "TextureGeneratorSign"})");
    EXPECT_FALSE(GenerateImage(document, "texture.generate", 4, 4, image, error));
    // A picture of another size is refused rather than scaled.
    EXPECT_EQ(error, "\"texture.generate.file\" is a 2 x 2 picture, not the texture's 4 x 4");
    document.Parse(R"({"kind": "png", "file": "NoSuchInput"})");
    EXPECT_FALSE(GenerateImage(document, "texture.generate", 2, 2, image, error));
    EXPECT_NE(error.find("\"texture.generate.file\" names no input file"), std::string::npos) << error;
    // Forgotten before the file goes, so that the name never points at a deleted file.
    ForgetDataWriterInputFile("TextureGeneratorSign");
    // The file goes first because rmdir removes only empty folders.
    unlink(path.c_str());
    rmdir(folder);
}

// An input PNG gives the texture the pixels the engine's decoder gives for the same file: a 16-bit or a
// gamma-tagged file is not taken as linear light and brightened.
TEST(TextureGenerator, PNGInputFilesGiveTheEngineDecodersPixels)
{
    char folder[] = "/tmp/plimo-texture-png16-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/input.png";
    // 2 x 1: grey 0x8080 and 0x4000 at 16 bits; mid grey at 8 bits with and without a file gamma.
    PngWriteOptions grey16;
    grey16.colorType = 0;
    grey16.bitDepth = 16;
    PngWriteOptions rgb16;
    rgb16.bitDepth = 16;
    PngWriteOptions tagged;
    tagged.colorType = 0;
    tagged.gamma = 1.0 / 2.2;
    PngWriteOptions untagged = tagged;
    untagged.gamma = 0.0;
    // PNG stores 16-bit samples with the high byte first, so these are 0x8080 and 0x4000, and the
    // RGB row holds two pixels of six bytes each.
    const uint8_t grey16Rows[] = {0x80, 0x80, 0x40, 0x00};
    const uint8_t rgb16Rows[] = {0x80, 0x80, 0x20, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0x40, 0xC0, 0xC0};
    const uint8_t greyRows[] = {128, 64};
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"16-bit grey", WritePng(2, 1, grey16, grey16Rows)},
        {"16-bit RGB", WritePng(2, 1, rgb16, rgb16Rows)},
        {"8-bit grey with a file gamma", WritePng(2, 1, tagged, greyRows)},
        {"8-bit grey", WritePng(2, 1, untagged, greyRows)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Picture reads it. Truncating clears the previous case's bytes, as all cases share one
        // path.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
        PngDecoder decoder;
        decoder.OpenMemory(c.file.data(), c.file.size());
        std::vector<uint8_t> expected(2 * 4);
        // The picture is one row high, so the order of rows cannot affect the comparison.
        decoder.Decode(expected.data(), 2 * 4, true, kTexFormatRGBA32);
        ASSERT_FALSE(decoder.IsFailed());
        SetDataWriterInputFile("TextureGeneratorInput", path);
        const GeneratedImage image = Picture(R"({"kind": "png", "file": "TextureGeneratorInput"})", 2, 1);
        // Channels are rounded back to bytes before comparing. Agreement alone would also hold if
        // both sides brightened the grey, so two cases are then held to the fixed value: 0x8080 /
        // 257 = 128.
        for (int x = 0; x < 2; ++x)
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(std::lround(image.At(x, 0)[channel] * 255.0f),
                          expected[size_t(x) * 4 + size_t(channel)])
                    << x << " " << channel;
        // The 16-bit middle grey is 128, not a brightened 186; an untagged 8-bit grey stays itself.
        if (c.file == cases[0].file || c.file == cases[3].file)
            EXPECT_EQ(std::lround(image.At(0, 0)[0] * 255.0f), 128);
        ForgetDataWriterInputFile("TextureGeneratorInput");
    }
    unlink(path.c_str());
    rmdir(folder);
}
