/*
 * Draws fonts laid out as a grid of character cells and compares them with FreeType's own
 * rendering, with a texture layer of the same grid and with the objects a data description
 * produces. MakeGridFont runs the generator directly on JSON, and its result serves as the
 * reference for the other paths. CellInk and GridFontAdvanceOf read that result back per
 * character. The tests that go through ParseDataDescription register the test types first.
 */
#include "Runtime/Sprites/Text/FontFaceCache.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/Generators/GridFontGenerator.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The "gridFont" argument is the path under which the generator names bad keys, as in
// "gridFont.size". JSON that does not parse is reported here, before the generator is reached.
bool MakeGridFont(const std::string& json, GridFont& font, std::string& error)
{
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (document.HasParseError())
    {
        error = "the test's JSON does not parse";
        return false;
    }
    return GenerateGridFont(document, "gridFont", font, error);
}

// The advance a BitmapFont answers for the character, as the text layout asks for it.
float GridFontAdvanceOf(const GridFont& font, int code)
{
    // Characters that are not listed share the default advance, so the list may be shorter than
    // the grid.
    for (const auto& [listed, advance] : font.advances)
        if (listed == code)
            return advance;
    return font.defaultAdvance;
}

// The coverage inside the cell of character k, counted from the texture's top row.
double CellInk(const GridFont& font, int k, int cellWidth, int cellHeight, double* centreX = nullptr)
{
    // Cells are numbered row by row from the top, while the image's rows are counted from the
    // bottom, hence the flipped y below. For 'A', k is 33: column 1, row 2 in a grid of 16
    // columns. With 16 x 16 cells its top pixel row is 32 from the top, which is y = 96 - 1 - 32 =
    // 63 in the image.
    const int column = k % font.columns, rowFromTop = k / font.columns;
    double sum = 0, weightedX = 0;
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
        {
            const float alpha =
                font.image.At(column * cellWidth + x, font.image.height - 1 - (rowFromTop * cellHeight + y))[3];
            sum += alpha;
            // Weighs by the pixel's middle, so that ink spread evenly over a 16-pixel cell has its
            // centre at exactly 8.
            weightedX += alpha * (x + 0.5);
        }
    // An empty cell has no centre; it reports 0 instead of dividing by zero.
    if (centreX != nullptr)
        *centreX = sum > 0 ? weightedX / sum : 0;
    return sum;
}

// 256 / 16 and 96 / 6 both give 16, so the cells are 16 x 16 pixels, the size passed to CellInk
// throughout. The 96 cells hold the codes 32 to 127, which is why cell numbers are written as the
// code minus 32.
const char kGridFontDescription[] = R"({"texture": {"localIdentifier": 41, "name": "HUD Font", "width": 256,
    "height": 96}, "gridColumns": 16, "gridRows": 6, "firstCharCode": 32, "size": 11})";
} // namespace

// Each character sits in its own cell, counted from the top-left, drawn as FreeType draws it; its advance
// is FreeType's over the cell's width.
TEST(GridFontGenerator, CellsHoldTheirCharactersWithFreeTypesAdvances)
{
    GridFont font;
    std::string error;
    ASSERT_TRUE(MakeGridFont(kGridFontDescription, font, error)) << error;
    EXPECT_EQ(font.columns, 16);
    EXPECT_EQ(font.rows, 6);
    EXPECT_EQ(font.firstCharCode, 32);
    EXPECT_EQ(font.textureIdentifier, 41);
    EXPECT_EQ(font.textureName, "HUD Font");
    ASSERT_EQ(font.image.width, 256);
    ASSERT_EQ(font.image.height, 96);

    // The description names no font, so this comparison relies on the generator's default being
    // this same file.
    FT_Face face = TextRendering::OpenFontFile(PLIMO_DEJAVU_SANS_FONT, 0);
    ASSERT_NE(face, nullptr);
    // A width of 0 tells FreeType to use the height for both; 11 must match "size" in the
    // description.
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 11), 0);
    // Covers the visible ASCII characters; the space is checked on its own below and 127 is left
    // out.
    for (int code = 33; code < 127; ++code)
    {
        SCOPED_TRACE(code);
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER), 0);
        // FreeType gives advances in 64ths of a pixel, and the font stores them as a share of the
        // cell's width. An advance of 7 pixels is 448, and 448 / 64 / 16 = 0.4375.
        EXPECT_FLOAT_EQ(GridFontAdvanceOf(font, code), float(face->glyph->advance.x / 64.0 / 16));
        double ink = 0;
        // Rows are stepped by the pitch, which can differ from the width and is signed, so the
        // index is computed in int. Bytes are scaled to 0..1 to match the image's alpha.
        for (unsigned y = 0; y < face->glyph->bitmap.rows; ++y)
            for (unsigned x = 0; x < face->glyph->bitmap.width; ++x)
                ink += face->glyph->bitmap.buffer[int(y) * face->glyph->bitmap.pitch + int(x)] / 255.0;
        // Comparing the sum over the whole cell catches a glyph that is clipped at the edge as
        // well as ink that spills in from a neighbour.
        EXPECT_NEAR(CellInk(font, code - 32, 16, 16), ink, 0.05);
    }
    TextRendering::CloseFontFace(face);
    EXPECT_EQ(CellInk(font, 0, 16, 16), 0); // the space
    EXPECT_LT(GridFontAdvanceOf(font, 'i'), GridFontAdvanceOf(font, 'W'));
    EXPECT_FALSE(font.advances.empty());
    // The glyph is cut from the middle of its cell, so a symmetric one is centred in it.
    double centre = 0;
    CellInk(font, 'A' - 32, 16, 16, &centre);
    EXPECT_NEAR(centre, 8, 1.0);
    CellInk(font, 'o' - 32, 16, 16, &centre);
    EXPECT_NEAR(centre, 8, 1.0);
}

TEST(GridFontGenerator, OutlinesAndShadowsWidenTheInk)
{
    GridFont plain, outlined;
    std::string error;
    ASSERT_TRUE(MakeGridFont(kGridFontDescription, plain, error)) << error;
    // This font is drawn at size 10, not 11, so the extra ink cannot come from larger letters. It
    // gives no firstCharCode, and looking up 'H' by its code minus 32 relies on the default being
    // 32.
    ASSERT_TRUE(MakeGridFont(R"({"texture": {"localIdentifier": 41, "width": 256, "height": 96}, "gridColumns": 16,
        "gridRows": 6, "size": 10, "outline": {"width": 1, "color": "000000"}, "shadow": {"offset": [1, -1]}})",
                             outlined, error))
        << error;
    EXPECT_GT(CellInk(outlined, 'H' - 32, 16, 16), CellInk(plain, 'H' - 32, 16, 16) * 1.5);
    // The outline is dark around white letters.
    bool dark = false;
    // The pixels are a flat list of four floats each, with alpha last. Nearly opaque pixels are
    // required because the colour of a transparent one says nothing about what is seen.
    for (size_t p = 0; p < outlined.image.pixels.size(); p += 4)
        dark = dark || (outlined.image.pixels[p + 3] > 0.9f && outlined.image.pixels[p] < 0.1f);
    EXPECT_TRUE(dark);
}

// A texture layer of kind "glyphs" draws the same cells as the grid font, at the texture's size, for text
// cut from the texture without a BitmapFont; a grid that does not divide it is named.
TEST(GridFontGenerator, AGlyphsLayerDrawsTheGridFontsCells)
{
    GridFont font;
    std::string error;
    ASSERT_TRUE(MakeGridFont(kGridFontDescription, font, error)) << error;
    rapidjson::Document layer;
    // These values repeat those of kGridFontDescription and have to change with them, since the
    // pixels are compared for exact equality.
    layer.Parse(R"({"kind": "glyphs", "gridColumns": 16, "gridRows": 6, "firstCharCode": 32, "size": 11})");
    GeneratedImage image;
    ASSERT_TRUE(GenerateImage(layer, "texture.generate", 256, 96, image, error)) << error;
    EXPECT_EQ(image.pixels, font.image.pixels);

    // 250 / 16 is 15.625, so the cells would not be whole pixels wide. The message starts from the
    // path passed in and quotes the width.
    EXPECT_FALSE(GenerateImage(layer, "texture.generate", 250, 96, image, error));
    EXPECT_NE(error.find("\"texture.generate.gridColumns\" must divide the picture's width (250)"), std::string::npos)
        << error;
    // Parsing again replaces the layer's content. The picture is back at 256 x 96, which leaves
    // the unknown key as the thing to report.
    layer.Parse(R"({"kind": "glyphs", "gridRows": 6, "colour": "ffffff"})");
    EXPECT_FALSE(GenerateImage(layer, "texture.generate", 256, 96, image, error));
    EXPECT_NE(error.find("\"texture.generate.colour\""), std::string::npos) << error;
}

TEST(GridFontGenerator, BadGridFontsNameTheObjectAndTheKey)
{
    RegisterDataWriterTestTypes();
    // Holds the fields that the grid font's values go into, so that each case in the table fails
    // for its "gridFont" value and not for a missing field.
    const char* const fields = R"([{"name": "m_Name", "type": "string", "value": ""},
        {"name": "gridColumns", "type": "int"}, {"name": "gridRows", "type": "int"},
        {"name": "defaultAdvance", "type": "float"}, {"name": "firstCharCode", "type": "int"}])";
    const struct
    {
        const char* gridFont;
        // A part of the message, without the object prefix, which is checked separately for all
        // cases. The two "fontFile" cases tell a name that is not plain from a plain name that
        // cannot be opened.
        const char* message;
    } cases[] = {
        {R"({"texture": {"localIdentifier": 41, "width": 256, "height": 96}, "gridRows": 6, "size": 30})",
         "\"gridFont.size\" makes character"},
        {R"({"texture": {"localIdentifier": 41, "width": 250, "height": 96}, "gridRows": 6})",
         "\"gridFont.texture.width\" must be a multiple of gridColumns (16)"},
        {R"({"texture": {"width": 256, "height": 96}})", "\"gridFont.texture.localIdentifier\" is required"},
        {R"({"texture": {"localIdentifier": 41}, "fontFile": "../../etc/passwd"})",
         "\"gridFont.fontFile\" must be a plain file name"},
        {R"({"texture": {"localIdentifier": 41}, "fontFile": "NoSuchFont.ttf"})",
         "\"gridFont.fontFile\" cannot be opened as a font"},
        {R"({"texture": {"localIdentifier": 41}, "font": "Nope"})", "\"gridFont.font\" names no input file"},
        {R"({"texture": {"localIdentifier": 41}, "colour": "ffffff"})", "\"gridFont.colour\" is not a key"},
        {R"({"texture": {"localIdentifier": 41}, "outline": {"width": 20}})", "\"gridFont.outline.width\""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.gridFont);
        const std::string json = std::string(R"({"objects": [{"localIdentifier": 7, "classID": 114,
            "className": "MonoBehaviour", "fields": )") +
                                 fields + R"(, "gridFont": )" + test.gridFont + "}]}";
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(json, description, error));
        // Searching backwards from position 0 can match at the very start only, so this tests that
        // the message begins with the object's identifier.
        EXPECT_EQ(error.rfind("object 7: ", 0), 0u) << error;
        EXPECT_NE(error.find(test.message), std::string::npos) << error;
    }
    // Kept out of the table because the fault lies in the component's own fields: "gridRows" is
    // not among them, so the generated value has no place to go.
    DataDescription description;
    std::string error;
    EXPECT_FALSE(ParseDataDescription(R"({"objects": [{"localIdentifier": 7, "classID": 114, "className": "MonoBehaviour",
        "fields": [{"name": "gridColumns", "type": "int"}], "gridFont": {"texture": {"localIdentifier": 41}}}]})",
                                      description, error));
    EXPECT_NE(error.find("sets the BitmapFont's \"gridRows\""), std::string::npos) << error;
}

// Through the writer: the component's fields hold the grid and the advances, and its texture is a second
// object; the same description gives the same bytes.
TEST(GridFontGenerator, TheComponentGetsItsValuesAndItsTexture)
{
    RegisterDataWriterTestTypes();
    const std::string json = std::string(R"({"objects": [{"localIdentifier": 7, "classID": 114,
        "className": "MonoBehaviour", "fields": [{"name": "m_Name", "type": "string", "value": ""},
        {"name": "gridColumns", "type": "int"}, {"name": "gridRows", "type": "int"},
        {"name": "defaultAdvance", "type": "float"}, {"name": "firstCharCode", "type": "int"}],
        "gridFont": )") + kGridFontDescription + "}]}";
    dynamic_array<uint8_t> first(kMemSerialization), second(kMemSerialization);
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(json, description, error)) << error;
    ASSERT_TRUE(WriteDataDescription(description, first, error)) << error;
    // Parsing starts over from the text, so the comparison covers the drawing of the font as well
    // as the writing of the bytes.
    DataDescription again;
    ASSERT_TRUE(ParseDataDescription(json, again, error)) << error;
    ASSERT_TRUE(WriteDataDescription(again, second, error)) << error;
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()));

    // One object was described; the second is the texture, added while parsing.
    ASSERT_EQ(description.objects.size(), 2u);
    const DescribedObject& behaviour = description.objects[0];
    // Five fields come from the description and the sixth, "advances", is appended behind them.
    // The indices below follow that order.
    ASSERT_EQ(behaviour.fields.size(), 6u);
    // The description gives these fields a name and a type but no value; the numbers come from the
    // "gridFont" block.
    EXPECT_EQ(behaviour.fields[1].integer, 16);
    EXPECT_EQ(behaviour.fields[2].integer, 6);
    EXPECT_EQ(behaviour.fields[4].integer, 32);
    GridFont font;
    ASSERT_TRUE(MakeGridFont(kGridFontDescription, font, error)) << error;
    EXPECT_FLOAT_EQ(float(behaviour.fields[3].real), font.defaultAdvance);
    const DescribedField& advances = behaviour.fields[5];
    EXPECT_EQ(advances.name, "advances");
    // There is one child per listed character, holding the code first and the advance second.
    ASSERT_EQ(advances.children.size(), font.advances.size());
    EXPECT_EQ(advances.children[0].children[0].integer, font.advances[0].first);
    EXPECT_FLOAT_EQ(float(advances.children[0].children[1].real), font.advances[0].second);
    const DescribedObject& texture = description.objects[1];
    EXPECT_EQ(texture.localIdentifier, 41);
    EXPECT_EQ(texture.className, "Texture2D");
    bool found = false;
    for (const DescribedField& field : texture.fields)
        if (field.name == "image data")
        {
            found = true;
            EXPECT_EQ(field.bytes, font.image.Bytes());
        }
    // Without this the loop would pass silently if the texture had no "image data" field at all.
    EXPECT_TRUE(found);

    // The README's example: the component with its texture, and a texture of the cells alone.
    std::ifstream example(std::string(PLIMO_DATAWRITER_EXAMPLES) + "/grid-font.json");
    std::stringstream text;
    text << example.rdbuf();
    DataDescription described;
    ASSERT_TRUE(ParseDataDescription(text.str(), described, error)) << error;
    EXPECT_EQ(described.objects.size(), 3u);
}
