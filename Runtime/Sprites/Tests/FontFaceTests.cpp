#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/FontFaceCache.h"
#include "Runtime/Sprites/Tests/FontFaceTestFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TextRendering;

namespace
{
// A name with " Bold" or " Italic" is also tried as the family with that style; a name nobody has
// falls back to the fallback families; a style the system lacks falls back to the plain face.
TEST_F(FontFaceTest, NamesFindFacesByFamilyAndStyleWord)
{
    Font& bold = NewDynamicFont({"DejaVu Sans Bold"});
    EXPECT_TRUE(IsBold(FontFaceCache::FindFaceForCharacter(bold.GetBody(), 0, 'A')));

    Font& plain = NewDynamicFont({"DejaVu Sans"});
    FT_FaceRec_* face = FontFaceCache::FindFaceForCharacter(plain.GetBody(), 0, 'A');
    ASSERT_NE(nullptr, face);
    EXPECT_FALSE(IsBold(face));
    EXPECT_TRUE(IsBold(FontFaceCache::FindFaceForCharacter(plain.GetBody(), kFontStyleBold, 'A')));
    // No bold italic face: the family's plain face, so the styles are made by the renderer.
    EXPECT_FALSE(
        IsBold(FontFaceCache::FindFaceForCharacter(plain.GetBody(), kFontStyleBold | kFontStyleItalic, 'A')));

    Font& unknown = NewDynamicFont({"Nobody's Font Italic"});
    FT_FaceRec_* fallback = FontFaceCache::FindFaceForCharacter(unknown.GetBody(), 0, 'A');
    ASSERT_NE(nullptr, fallback);
    EXPECT_STREQ("DejaVu Sans", fallback->family_name);
    // A character no face has finds none.
    EXPECT_EQ(nullptr, FontFaceCache::FindFaceForCharacter(unknown.GetBody(), 0, 0x10FFFD));

    const dynamic_array<core::string>& names = FontEngine::GetFallbackFontNames();
    ASSERT_EQ(11u, names.size());
    EXPECT_STREQ("Arial", names[0].c_str());
    EXPECT_STREQ("Nirmala UI", names[8].c_str());
    EXPECT_STREQ("DejaVu Sans", names[9].c_str());
    EXPECT_STREQ("LastResort", names[10].c_str());
}

// FreeType reads the path it was given again from the face's stream, so the text must outlive the open.
TEST_F(FontFaceTest, ASystemFaceKeepsItsPathAlive)
{
    Font& plain = NewDynamicFont({"DejaVu Sans"});
    FT_FaceRec_* face = FontFaceCache::FindFaceForCharacter(plain.GetBody(), 0, 'A');
    ASSERT_NE(nullptr, face);
    ASSERT_NE(nullptr, face->stream);
    EXPECT_EQ(m_Regular, std::string(static_cast<const char*>(face->stream->pathname.pointer)));
}

// The embedded face's family goes first among the names, and a missing ascent is measured from it.
TEST_F(FontFaceTest, ADynamicFontOpensItsEmbeddedFace)
{
    std::ifstream file(PLIMO_DEJAVU_SANS_FONT, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    Font& font = NewDynamicFont({"Arial"});
    font.SetFontSize(16);
    font.GetBody().m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
    font.PostLoad(kPostLoadFromFile);
    const FontBody& body = font.GetBody();
    ASSERT_EQ(2u, body.m_FontNames.size());
    EXPECT_STREQ("DejaVu Sans", body.m_FontNames[0].c_str());
    EXPECT_STREQ("Arial", body.m_FontNames[1].c_str());
    EXPECT_TRUE(body.m_FaceCache.HasSlot(FontFaceKey{core::string("DejaVu Sans"), 0}));
    EXPECT_GT(body.m_Ascent, 10.0f);
    EXPECT_LT(body.m_Ascent, 16.0f);
    EXPECT_GT(font.GetLineSpacing(), 16.0f);

    // Reading the font again closes the face over the old bytes; post-load opens it anew.
    dynamic_array<uint8_t> stored = WriteObject(font);
    ReadObject(font, stored);
    EXPECT_TRUE(font.GetBody().m_FaceCache.IsEmpty());
    font.PostLoad(kPostLoadDefault);
    FT_FaceRec_* reopened = FontFaceCache::FindFaceForCharacter(font.GetBody(), 0, 'A');
    ASSERT_NE(nullptr, reopened);
    EXPECT_NE(0u, FT_Get_Char_Index(reopened, 'A'));

    // Bytes that are no font: said once, and the names stay.
    Font& broken = NewDynamicFont({"DejaVu Sans"});
    broken.GetBody().m_FontData.assign(bytes.data(), bytes.data() + 64);
    LogCapture log;
    broken.PostLoad(kPostLoadFromFile);
    EXPECT_EQ(1, log.Count("Failed to load font from memory"));
    EXPECT_EQ(1u, broken.GetBody().m_FontNames.size());
    EXPECT_TRUE(broken.GetBody().m_FaceCache.IsEmpty());
}

// The width FreeType draws a character of a file with, without any transform.
int32_t PlainWidth(const std::string& path, uint32_t code, int32_t size)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int32_t width = -1;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path.c_str(), 0, &face) == 0 &&
        FT_Set_Char_Size(face, 0, size * 64, 72, 72) == 0 &&
        FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0)
        width = int32_t(face->glyph->bitmap.width);
    if (face != nullptr)
        FT_Done_Face(face);
    if (library != nullptr)
        FT_Done_FreeType(library);
    return width;
}

// A bold face draws bold text as it is; only a family without one widens its plain face.
TEST_F(FontFaceTest, BoldIsMadeOnlyWithoutABoldFace)
{
    Font& font = NewDynamicFont({"DejaVu Sans"});
    font.SetFontSize(32);
    RenderedGlyph glyph;
    ASSERT_TRUE(FontFaceCache::RenderGlyph(font.GetBody(), 'M', 0, 1, kFontStyleBold, glyph));
    EXPECT_EQ(PlainWidth(m_Bold, 'M', 32), glyph.width);
    EXPECT_NE(nullptr, glyph.pixels);
    EXPECT_EQ(float(glyph.width), glyph.vert.width);
    EXPECT_EQ(-float(glyph.rows), glyph.vert.height);

    // The same family with no bold face on the system.
    SetSystemFontTable(m_Faces, 1, kFallbacks);
    FontEngine::Shutdown();
    FontEngine::Startup();
    Font& widened = NewDynamicFont({"DejaVu Sans"});
    widened.SetFontSize(32);
    ASSERT_TRUE(FontFaceCache::RenderGlyph(widened.GetBody(), 'M', 0, 1, kFontStyleBold, glyph));
    EXPECT_NEAR(1.25 * PlainWidth(m_Regular, 'M', 32), glyph.width, 2.0);
    // The font's default style joins every request.
    widened.GetBody().m_DefaultStyle = kFontStyleBold;
    RenderedGlyph byDefault;
    ASSERT_TRUE(FontFaceCache::RenderGlyph(widened.GetBody(), 'M', 0, 1, 0, byDefault));
    EXPECT_EQ(glyph.width, byDefault.width);
}

// A space has an advance and no pixels; a monochrome target still gives full-range coverage; a
// rendering mode out of range is reported and drawn unhinted; a character nobody has is no glyph.
TEST_F(FontFaceTest, GlyphsAreDrawnAsEightBitCoverage)
{
    Font& font = NewDynamicFont({"DejaVu Sans"});
    font.SetFontSize(16);
    RenderedGlyph glyph;
    ASSERT_TRUE(FontFaceCache::RenderGlyph(font.GetBody(), ' ', 0, 1, 0, glyph));
    EXPECT_EQ(nullptr, glyph.pixels);
    EXPECT_GT(glyph.advance, 0.0f);

    font.GetBody().m_FontRenderingMode = 2;
    ASSERT_TRUE(FontFaceCache::RenderGlyph(font.GetBody(), 'A', 0, 2, 0, glyph));
    ASSERT_NE(nullptr, glyph.pixels);
    int inked = 0;
    for (int32_t r = 0; r < glyph.rows; ++r)
        for (int32_t c = 0; c < glyph.width; ++c)
        {
            const uint8_t value = glyph.pixels[r * glyph.pitch + c];
            EXPECT_TRUE(value == 0 || value == 255) << int(value);
            inked += value == 255;
        }
    EXPECT_GT(inked, 0);
    // At scale 2 the quad is in the font's pixel units.
    EXPECT_FLOAT_EQ(float(glyph.width) / 2, glyph.vert.width);

    font.GetBody().m_FontRenderingMode = 7;
    LogCapture log;
    EXPECT_TRUE(FontFaceCache::RenderGlyph(font.GetBody(), 'A', 0, 1, 0, glyph));
    EXPECT_EQ(1, log.Count("Unknown font rendering mode."));
    EXPECT_FALSE(FontFaceCache::RenderGlyph(font.GetBody(), 0x10FFFD, 0, 1, 0, glyph));
}
} // namespace
