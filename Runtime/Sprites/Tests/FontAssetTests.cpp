/*
 * Checks how fonts are read from current and old layouts, how they answer glyph requests, and how
 * dynamic fonts load their faces through FreeType. Old layouts are imitated by small structs
 * written together with a type tree, from which a current Font is then read. Tests that fill a
 * glyph table by hand run post-load before asking for glyphs, because that step completes the
 * records and builds the glyph index. Setting m_ConvertCase to kDynamicFontConvertCase is what
 * turns a font dynamic here.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace TextRendering;

namespace
{
// Owns the objects a test creates: New records each one and TearDown destroys them, so tests hold
// plain references and must not free them.
class FontAssetTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
    }

    template <typename T>
    T& New(MemLabelIdentifier label = kMemBaseObject)
    {
        // Made by type record, as the object system makes them, then given its defaults before the
        // test changes fields.
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, label));
        object->ResetDefaults();
        m_Objects.push_back(object);
        return *object;
    }

    Texture2D& NewTexture(int32_t width)
    {
        // The texture is square, four bytes a pixel. Tests that need one not yet initialized call
        // New directly.
        Texture2D& texture = New<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture.InitTexture(width, width, kTexFormatRGBA32, 0));
        return texture;
    }

    // The rectangles are the same for every glyph, so tests tell records apart by index and
    // advance. The quad's height is negative: it starts at y 12 and runs down to 0. Size 0 leaves
    // the size to be filled in from the font at post-load.
    static CharacterInfo Glyph(int32_t index, float advance, int32_t size = 0, int32_t style = 0)
    {
        CharacterInfo info;
        info.index = index;
        info.uv = Rectf(0.25f, 0.5f, 0.125f, 0.0625f);
        info.vert = Rectf(1, 12, 8, -12);
        info.advance = advance;
        info.size = size;
        info.style = style;
        return info;
    }

    std::vector<Object*> m_Objects;
};

// A font as the first versions stored it; the grid fields only as the oldest did.
template <int kVersion>
struct OldFontLayout
{
    // Stored under the type name of the real class, so the written tree looks like that of a Font.
    DECLARE_SERIALIZE_TYPE("Font")
    core::string m_Name = core::string("old");
    float m_LineSpacing = 2;
    float m_FontSize = 16;
    PPtr<Texture> m_Texture;
    int32_t m_AsciiStartOffset = 32;
    float m_Ascent = 10;
    // Deliberately far from anything the conversion computes, so a test can tell a stored descent
    // from a derived one.
    float m_Descent = 99;
    bool m_GridFont = false;
    int32_t m_FontCountX = 16;
    int32_t m_FontCountY = 16;
    dynamic_array<std::pair<int32_t, float>> m_PerCharacterKerning{kMemTempAlloc};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        TRANSFER(m_Name);
        transfer.Align();
        TRANSFER(m_LineSpacing);
        TRANSFER(m_FontSize);
        TRANSFER(m_Texture);
        TRANSFER(m_AsciiStartOffset);
        TRANSFER(m_Ascent);
        TRANSFER(m_Descent);
        // The version is a template argument, so one struct writes both shapes: up to version 3
        // with the grid fields, from version 4 without them.
        if (kVersion <= 3)
        {
            TRANSFER(m_GridFont);
            transfer.Align();
            TRANSFER(m_FontCountX);
            TRANSFER(m_FontCountY);
            TRANSFER(m_PerCharacterKerning);
        }
    }
};

template <int kVersion>
void ReadOldFont(OldFontLayout<kVersion>& old, Font& font)
{
    // The tree is filled while the old layout is written and describes those bytes to the reader.
    // Post-load follows as it would for a font from a file, so the tests see the finished result
    // of both steps.
    TypeTree tree(kMemTypeTree);
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
    ReadObjectByTypeTree(font, tree, bytes);
    font.PostLoad(kPostLoadFromFile);
}

// A glyph record stored with its advance under the old name.
template <int kVersion>
struct RenamedCharacterInfo
{
    DECLARE_SERIALIZE_TYPE("CharacterInfo")
    uint32_t index = 3;
    Rectf uv = Rectf(0, 0, 0, 0);
    // The quad's width of 7 differs from the stored advance of 5, so the value that comes back
    // shows which of the two was used.
    Rectf vert = Rectf(0, 0, 7, -7);
    float width = 5;
    bool flipped = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        TRANSFER(index);
        TRANSFER(uv);
        TRANSFER(vert);
        TRANSFER(width);
        TRANSFER(flipped);
        transfer.Align();
    }
};

template <int kVersion>
struct FontWithRenamedGlyphs
{
    DECLARE_SERIALIZE_TYPE("Font")
    core::string m_Name = core::string("renamed");
    dynamic_array<RenamedCharacterInfo<kVersion>> m_CharacterRects{kMemTempAlloc};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The font's version stays at 5 whatever kVersion is, so only the glyph record's version
        // differs between the two cases.
        transfer.SetVersion(5);
        TRANSFER(m_Name);
        transfer.Align();
        TRANSFER(m_CharacterRects);
    }
};
} // namespace

// Line spacing gains 1 at version 1, and up to version 4 the descent is the ascent less the spacing.
TEST_F(FontAssetTest, EarlyVersionsConvertLineSpacingAndDescent)
{
    Font& first = New<Font>();
    OldFontLayout<1> v1;
    ReadOldFont(v1, first);
    // The stored 2 becomes 2 + 1 = 3, and the descent uses the converted spacing: 10 - 3 = 7, not
    // 10 - 2 = 8.
    EXPECT_EQ(3.0f, first.GetLineSpacing());
    EXPECT_EQ(7.0f, first.GetBody().m_Descent);
    EXPECT_EQ(16, first.GetFontSize());

    Font& fourth = New<Font>();
    OldFontLayout<4> v4;
    ReadOldFont(v4, fourth);
    // Version 4 keeps the spacing of 2 but still derives the descent, 10 - 2 = 8, and drops the
    // stored 99.
    EXPECT_EQ(2.0f, fourth.GetLineSpacing());
    EXPECT_EQ(8.0f, fourth.GetBody().m_Descent);

    Font& current = New<Font>();
    OldFontLayout<5> v5;
    ReadOldFont(v5, current);
    EXPECT_EQ(2.0f, current.GetLineSpacing());
    EXPECT_EQ(99.0f, current.GetBody().m_Descent) << "a stored descent is kept";
}

// A 16 × 16 grid over a 256-pixel texture: cells of 16 pixels, spacing times 16, the last advance wins.
TEST_F(FontAssetTest, LegacyGridFontsBecomeCharacterTables)
{
    Texture2D& texture = NewTexture(256);
    Font& font = New<Font>();
    OldFontLayout<3> grid;
    grid.m_Texture = &texture;
    grid.m_LineSpacing = 1;
    grid.m_GridFont = true;
    // The key is a character code: less the start offset of 32 it names cell 5. It is given twice
    // to show which entry counts.
    grid.m_PerCharacterKerning.push_back(std::make_pair(32 + 5, 0.5f));
    grid.m_PerCharacterKerning.push_back(std::make_pair(32 + 5, 0.75f));
    ReadOldFont(grid, font);
    const FontBody& body = font.GetBody();
    // 16 cells across 256 pixels make 16 pixels a cell, hence a scale of 1/16 and a line spacing
    // of 1 * 16.
    EXPECT_FLOAT_EQ(1.0f / 16, body.m_PixelScale);
    EXPECT_FLOAT_EQ(16.0f, font.GetLineSpacing());
    ASSERT_EQ(256u, body.m_CharacterRects.size());
    // Cell 17 is column 1 of row 1, since 17 = 1 * 16 + 1. Rows count from the top while v counts
    // from the bottom, so the cell's lower edge lies at 1 - 2/16.
    const CharacterInfo& cell = body.m_CharacterRects[17];
    EXPECT_EQ(17, cell.index);
    EXPECT_FLOAT_EQ(1.0f / 16, cell.uv.x);
    EXPECT_FLOAT_EQ(1 - 2.0f / 16, cell.uv.y);
    EXPECT_FLOAT_EQ(16.0f, cell.vert.width);
    EXPECT_FLOAT_EQ(-16.0f, cell.vert.height);
    // A cell without an entry advances by its full width of 16; cell 5 advances by 0.75 * 16 = 12.
    EXPECT_FLOAT_EQ(16.0f, cell.advance);
    EXPECT_FLOAT_EQ(12.0f, body.m_CharacterRects[5].advance);
    // Found by the code before the start offset.
    EXPECT_FLOAT_EQ(12.0f, font.GlyphAdvance(32 + 5, 0, 0, nullptr, 1));
}

// Index -1 takes the position, size 0 the font's size, the first of one key wins; codes are mapped.
TEST_F(FontAssetTest, TheGlyphIndexComesFromTheTable)
{
    Font& font = New<Font>();
    font.SetFontSize(16);
    FontBody& body = font.GetBody();
    // The four records cover a missing index, a size left at 0, a duplicate that only shows once
    // that size is filled in, and a negative index for codes above 127.
    body.m_CharacterRects.push_back(Glyph(-1, 4));
    body.m_CharacterRects.push_back(Glyph('Q', 9));
    body.m_CharacterRects.push_back(Glyph('Q', 10, 16));
    body.m_CharacterRects.push_back(Glyph(-23, 6));
    font.PostLoad(kPostLoadFromFile);
    EXPECT_EQ(0, body.m_CharacterRects[0].index);
    EXPECT_EQ(16, body.m_CharacterRects[1].size);
    // Four records give three entries: the first 'Q' takes the font's size of 16 and so has the
    // same key as the second.
    EXPECT_EQ(3u, body.m_GlyphIndex.size());
    EXPECT_EQ(9.0f, font.GlyphAdvance('Q', 0, 0, nullptr, 1)) << "the first of two equal keys";
    EXPECT_EQ(4.0f, font.GlyphAdvance(0, 16, 0, nullptr, 1));
    // Without case conversion 'q' is not found, and a missing glyph advances by 0.
    EXPECT_EQ(0.0f, font.GlyphAdvance('q', 0, 0, nullptr, 1));

    // Case 1 maps to upper case, so 'q' now finds the record of 'Q'. Changing the mode needs no
    // new post-load, because codes are mapped at each request.
    body.m_ConvertCase = 1;
    EXPECT_EQ(9.0f, font.GlyphAdvance('q', 0, 0, nullptr, 1));
    // 233 - 256 = -23, the index of the last record.
    EXPECT_EQ(-23, font.MapCharacter(233)) << "taken as a signed 8-bit code";
    EXPECT_EQ(6.0f, font.GlyphAdvance(233, 0, 0, nullptr, 1));
    // Case 2 maps to lower case first and takes the start offset off afterwards: 'Q' becomes 'q',
    // then 'q' - 32.
    body.m_ConvertCase = 2;
    body.m_AsciiStartOffset = 32;
    EXPECT_EQ('q' - 32, font.MapCharacter('Q'));
    // Both are put back so that the lookups below use plain codes again.
    body.m_ConvertCase = 0;
    body.m_AsciiStartOffset = 0;

    // The advance is scaled by the tracking; the lookup gives the rectangles and a missing glyph none.
    body.m_Tracking = 1.5f;
    // 9 * 1.5 = 13.5.
    EXPECT_EQ(13.5f, font.GlyphAdvance('Q', 16, 0, nullptr, 1));
    Rectf uv, vert;
    // Starts as true so that the check below proves the lookup wrote it.
    bool flipped = true;
    EXPECT_TRUE(font.LookupGlyph('Q', 0, 0, nullptr, 1, uv, vert, flipped));
    EXPECT_EQ(0.25f, uv.x);
    EXPECT_EQ(-12.0f, vert.height);
    EXPECT_FALSE(flipped);
    EXPECT_FALSE(font.LookupGlyph('Z', 0, 0, nullptr, 1, uv, vert, flipped));
    EXPECT_EQ(0.0f, uv.width);
    // Touching a missing glyph fails and adds nothing. Touching 'Q' records frame 7 and leaves it
    // at the back of the index.
    EXPECT_FALSE(font.TouchGlyph('Z', 0, 0, nullptr, 1, 7));
    EXPECT_TRUE(font.TouchGlyph('Q', 0, 0, nullptr, 1, 7));
    EXPECT_EQ('Q', body.m_GlyphIndex.back().index);
    EXPECT_EQ(7, body.m_GlyphIndex.back().lastUsedFrame);
}

// A static font serves its one size and no style: other requests say so and still find the glyph.
TEST_F(FontAssetTest, StaticFontsDropOtherSizesAndStyles)
{
    Font& font = New<Font>();
    font.SetFontSize(16);
    font.GetBody().m_CharacterRects.push_back(Glyph('A', 9));
    font.PostLoad(kPostLoadFromFile);
    // Size 0 stands for the font's own size, so neither 0 nor 16 counts as an override. The last
    // case shows that the two flags combine.
    const struct
    {
        int32_t size, style;
        uint32_t overrides;
    } kCases[] = {{0, 0, 0},
                  {16, 0, 0},
                  {20, 0, kFontOverrideSize},
                  {0, kFontStyleBold, kFontOverrideStyle},
                  {900, kFontStyleItalic, kFontOverrideSize | kFontOverrideStyle}};
    for (const auto& c : kCases)
    {
        // Cleared for each case so that no flag is carried over from the one before.
        uint32_t overrides = 0;
        EXPECT_EQ(9.0f, font.GlyphAdvance('A', c.size, c.style, &overrides, 1)) << c.size << " " << c.style;
        EXPECT_EQ(c.overrides, overrides) << c.size << " " << c.style;
    }

    // Its glyphs are made at scale 1 alone: every scale finds, touches and advances them.
    for (const float scale : {1.0f, 2.0f, 1.5f})
    {
        // Only one record exists, so a lookup that took the scale literally would fail at 2 and
        // 1.5.
        Rectf uv, vert;
        bool flipped = true;
        EXPECT_TRUE(font.LookupGlyph('A', 0, 0, nullptr, scale, uv, vert, flipped)) << scale;
        EXPECT_FALSE(flipped) << scale;
        EXPECT_TRUE(font.TouchGlyph('A', 0, 0, nullptr, scale, 3)) << scale;
        EXPECT_EQ(9.0f, font.GlyphAdvance('A', 20, kFontStyleBold, nullptr, scale)) << scale;
    }

    // A dynamic font keeps the request, no larger than 500, and its glyphs' scale.
    font.GetBody().m_ConvertCase = kDynamicFontConvertCase;
    // The font was post-loaded while static and keeps its table, so 'A' is still there at size 16
    // and scale 1, while scale 2 is now a key of its own.
    EXPECT_EQ(9.0f, font.GlyphAdvance('A', 16, 0, nullptr, 1));
    EXPECT_EQ(0.0f, font.GlyphAdvance('A', 16, 0, nullptr, 2)) << "no glyph made at scale 2";
    // The size is cut from 900 to 500 without an override being reported, and the bold style
    // passes through unchanged.
    int32_t size = 900, style = kFontStyleBold;
    uint32_t overrides = 0;
    font.NormaliseRequest(size, style, &overrides);
    EXPECT_EQ(500, size);
    EXPECT_EQ(int32_t(kFontStyleBold), style);
    EXPECT_EQ(0u, overrides);
}

// What is written is what every reader gives back; a dynamic font stores no character table.
TEST_F(FontAssetTest, StoredFontsRoundTripAndDynamicOnesStoreNoGlyphs)
{
    Texture2D& texture = NewTexture(64);
    Font& stored = New<Font>();
    // Each field gets a value of its own, so a field that is skipped or read in the wrong place
    // shows up in the comparison.
    stored.SetName("stored");
    stored.SetFontSize(24);
    stored.SetLineSpacing(30);
    stored.SetTexture(&texture);
    FontBody& body = stored.GetBody();
    body.m_Tracking = 1.25f;
    body.m_CharacterSpacing = 2;
    body.m_CharacterPadding = 3;
    body.m_AsciiStartOffset = 4;
    body.m_CharacterRects.push_back(Glyph('x', 11, 24));
    // Stored with 'V' before 'A', out of key order, so the kerning lookups further down depend on
    // the sorting.
    body.m_KerningValues.push_back(KerningEntry(std::make_pair(uint16_t('V'), uint16_t('A')), -2.0f));
    body.m_KerningValues.push_back(KerningEntry(std::make_pair(uint16_t('A'), uint16_t('V')), -1.0f));
    body.m_PixelScale = 0.5f;
    body.m_FontData.push_back('t');
    body.m_Ascent = 20;
    body.m_Descent = -5;
    body.m_DefaultStyle = kFontStyleItalic;
    body.m_FontNames.push_back(core::string("Serif", kMemTempAlloc));
    // The font names itself as its fallback, which gives the reference a live target without a
    // second font.
    body.m_FallbackFonts.push_back(PPtr<Font>(&stored));
    body.m_FontRenderingMode = 2;

    // The same bytes are read twice, once directly and once through the type tree, each time into
    // a new font so that nothing is left over from the first reading.
    for (bool byTree : {false, true})
    {
        Font& read = New<Font>();
        dynamic_array<uint8_t> bytes = WriteObject(stored);
        if (byTree)
            ReadObjectByTypeTree(read, stored, bytes);
        else
            ReadObject(read, bytes);
        read.PostLoad(kPostLoadFromFile);
        SCOPED_TRACE(byTree ? "type tree" : "streamed");
        const FontBody& got = read.GetBody();
        EXPECT_STREQ("stored", read.GetName());
        EXPECT_EQ(24, read.GetFontSize());
        EXPECT_EQ(30.0f, read.GetLineSpacing());
        EXPECT_EQ(&texture, read.GetTexture());
        EXPECT_EQ(1.25f, got.m_Tracking);
        EXPECT_EQ(2, got.m_CharacterSpacing);
        EXPECT_EQ(3, got.m_CharacterPadding);
        EXPECT_EQ(4, got.m_AsciiStartOffset);
        ASSERT_EQ(1u, got.m_CharacterRects.size());
        EXPECT_EQ(11.0f, got.m_CharacterRects[0].advance);
        EXPECT_EQ(0.5f, got.m_PixelScale);
        ASSERT_EQ(1u, got.m_FontData.size());
        EXPECT_EQ(20.0f, got.m_Ascent);
        EXPECT_EQ(-5.0f, got.m_Descent);
        EXPECT_EQ(uint32_t(kFontStyleItalic), got.m_DefaultStyle);
        ASSERT_EQ(1u, got.m_FontNames.size());
        EXPECT_STREQ("Serif", got.m_FontNames[0].c_str());
        ASSERT_EQ(1u, got.m_FallbackFonts.size());
        // Compared by instance ID: the reference still leads to the font that was written, not to
        // the copy just read.
        EXPECT_EQ(stored.GetInstanceID(), got.m_FallbackFonts[0].GetInstanceID());
        EXPECT_EQ(2, got.m_FontRenderingMode);
        // Read kerning is sorted whatever the stored order.
        float amount = 0;
        EXPECT_TRUE(read.LookupKerning('A', 'V', amount));
        EXPECT_EQ(-1.0f, amount);
        EXPECT_TRUE(read.LookupKerning('V', 'A', amount));
        EXPECT_EQ(-2.0f, amount);
        // A pair that was not stored is reported as missing.
        EXPECT_FALSE(read.LookupKerning('A', 'A', amount));
    }

    // The same font is made dynamic and written again. The new copy is not post-loaded, so its
    // table and names are exactly what the stream held.
    body.m_ConvertCase = kDynamicFontConvertCase;
    Font& dynamic = New<Font>();
    dynamic_array<uint8_t> bytes = WriteObject(stored);
    ReadObject(dynamic, bytes);
    EXPECT_TRUE(dynamic.IsDynamic());
    EXPECT_TRUE(dynamic.GetBody().m_CharacterRects.empty());
    EXPECT_EQ(1u, body.m_CharacterRects.size()) << "the writer keeps its rendered glyphs";
    EXPECT_EQ(1u, dynamic.GetBody().m_FontNames.size());
}

// A glyph stored with its advance as "width" keeps it; an older glyph record takes the quad's width.
TEST_F(FontAssetTest, GlyphRecordsStoredUnderTheOldNameOrVersion)
{
    FontWithRenamedGlyphs<2> renamed;
    // The default record is used as it stands: index 3, width 5 and a quad 7 wide.
    renamed.m_CharacterRects.push_back(RenamedCharacterInfo<2>());
    FontWithRenamedGlyphs<1> older;
    older.m_CharacterRects.push_back(RenamedCharacterInfo<1>());
    Font& fromRenamed = New<Font>();
    Font& fromOlder = New<Font>();
    // Each layout needs its own tree, since the two differ in the version of the glyph record.
    TypeTree renamedTree(kMemTypeTree), olderTree(kMemTypeTree);
    dynamic_array<uint8_t> renamedBytes = WriteOldLayout(renamed, renamedTree);
    dynamic_array<uint8_t> olderBytes = WriteOldLayout(older, olderTree);
    ReadObjectByTypeTree(fromRenamed, renamedTree, renamedBytes);
    ReadObjectByTypeTree(fromOlder, olderTree, olderBytes);
    ASSERT_EQ(1u, fromRenamed.GetBody().m_CharacterRects.size());
    ASSERT_EQ(1u, fromOlder.GetBody().m_CharacterRects.size());
    // Version 2 carries the stored width of 5 over as the advance; version 1 ignores it and takes
    // 7 from the quad. The index comes through in the older record too.
    EXPECT_EQ(5.0f, fromRenamed.GetBody().m_CharacterRects[0].advance);
    EXPECT_EQ(7.0f, fromOlder.GetBody().m_CharacterRects[0].advance);
    EXPECT_EQ(3, fromOlder.GetBody().m_CharacterRects[0].index);
}

// The texture when it is live, else the default material's main texture, else none.
TEST_F(FontAssetTest, TheTextureResolvesThroughTheDefaultMaterial)
{
    Font& font = New<Font>();
    // With neither a texture nor a material the answer is the ID 0.
    EXPECT_EQ(0, font.ResolveTexture());
    // Two separate textures, so the returned ID shows which source was chosen.
    Texture2D& own = NewTexture(32);
    Texture2D& materials = NewTexture(32);
    Material& material = New<Material>();
    // As a loaded material holds it.
    material.GetSavedProperties()
        .GetOrCreateTexEnv(FastPropertyName::IDFromString("_MainTex"))
        .m_Texture.SetInstanceID(materials.GetInstanceID());
    font.SetDefaultMaterial(&material);
    EXPECT_EQ(materials.GetInstanceID(), font.ResolveTexture());
    // The material stays set, so this shows that the font's own texture goes before it.
    font.SetTexture(&own);
    EXPECT_EQ(own.GetInstanceID(), font.ResolveTexture());
}

// A dynamic font without names says so once and looks its face up as "Arial".
TEST_F(FontAssetTest, ADynamicFontWithoutNamesFallsBackToArial)
{
    Font& font = New<Font>();
    font.GetBody().m_ConvertCase = kDynamicFontConvertCase;
    LogCapture log;
    font.PostLoad(kPostLoadFromFile);
    // The first post-load adds the fallback name itself, so the second finds a name and the count
    // stays at 1.
    EXPECT_EQ(1, log.Count("Font does not contain font names!"));
    ASSERT_EQ(1u, font.GetBody().m_FontNames.size());
    EXPECT_STREQ("Arial", font.GetBody().m_FontNames[0].c_str());
    font.PostLoad(kPostLoadFromFile);
    EXPECT_EQ(1, log.Count("Font does not contain font names!"));

    // A static font in the same state gets no name, as its glyphs come from its table.
    Font& staticFont = New<Font>();
    staticFont.PostLoad(kPostLoadFromFile);
    EXPECT_TRUE(staticFont.GetBody().m_FontNames.empty());
}

// A font loaded from a file is a dynamic font over the file's bytes, as one loaded from data: its face
// named by its family, measured at its size, drawing glyphs into its texture.
TEST_F(FontAssetTest, AFontLoadedFromAFileIsADynamicFontOverItsBytes)
{
    Font& font = New<Font>();
    // Left uninitialized, so the width checked below can only come from loading the font.
    Texture2D& texture = New<Texture2D>(kMemTexture);
    font.SetTexture(&texture);
    ASSERT_TRUE(font.LoadFromFile(PLIMO_DEJAVU_SANS_FONT, 16));
    // A reference to the font's own body, so the checks after the second load see the new state.
    const FontBody& body = font.GetBody();
    EXPECT_TRUE(font.IsDynamic());
    EXPECT_GT(body.m_FontData.size(), 1000u);
    ASSERT_EQ(1u, body.m_FontNames.size());
    EXPECT_STREQ("DejaVu Sans", body.m_FontNames[0].c_str());
    EXPECT_GT(body.m_Ascent, 10.0f);
    EXPECT_GT(font.GetLineSpacing(), 16.0f);
    EXPECT_EQ(256, texture.GetDataWidth()) << "the texture is rebuilt as post-load rebuilds it";
    // The euro sign lies outside the 8-bit codes, so its glyph has to come from the face.
    const uint16_t euro[] = {0x20AC};
    ASSERT_TRUE(font.EnsureGlyphs(euro, 1, 0, 0, nullptr, 0, 1));
    EXPECT_GT(font.GlyphAdvance(0x20AC, 16, 0, nullptr, 1), 0.0f);

    // Loaded again at another size: the old glyphs and face go, the family is named once.
    ASSERT_TRUE(font.LoadFromFile(PLIMO_DEJAVU_SANS_FONT, 20));
    EXPECT_EQ(1u, body.m_FontNames.size());
    // Asked for at the old size of 16, to show that the glyph drawn before the reload is no longer
    // found.
    EXPECT_EQ(0.0f, font.GlyphAdvance(0x20AC, 16, 0, nullptr, 1));
    EXPECT_EQ(20, font.GetFontSize());

    const std::string notAFont = testing::TempDir() + "FontAssetNotAFont.ttf";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the font tries to load it.
    std::ofstream(notAFont, std::ios::binary) << "not the bytes of a font";
    struct Case
    {
        const char* path;
        int32_t size;
        bool unread;
    };
    // The flag picks the expected message: a missing file and a size of 0 are refused as
    // unreadable, while a file that can be read but holds no font fails later, when its bytes are
    // opened as a face.
    const Case cases[] = {
        {"/nonexistent/Font.ttf", 16, true},
        {PLIMO_DEJAVU_SANS_FONT, 0, true},
        {notAFont.c_str(), 16, false},
    };
    for (const Case& c : cases)
    {
        Font& failed = New<Font>();
        LogCapture log;
        EXPECT_FALSE(failed.LoadFromFile(c.path, c.size)) << c.path;
        const std::string message =
            c.unread ? std::string("Font: '") + c.path + "' is not a font that can be read."
                     : std::string("Failed to load font from memory");
        EXPECT_TRUE(log.Contains(message, kLogModeError)) << c.path;
        // Exactly one entry, so a failure is not reported a second time further up.
        EXPECT_EQ(1u, log.Entries().size()) << c.path;
    }
    std::remove(notAFont.c_str());
}

// FreeType goes with the font class, but a face still open keeps it until the face closes.
TEST_F(FontAssetTest, FreeTypeOutlivesTheClassWhileAFaceIsOpen)
{
    Font& font = New<Font>();
    font.SetTexture(&New<Texture2D>(kMemTexture));
    ASSERT_TRUE(font.LoadFromFile(PLIMO_DEJAVU_SANS_FONT, 16));
    // Called twice to show that a repeated shutdown does not take FreeType away from the open face
    // either.
    FontEngine::Shutdown();
    FontEngine::Shutdown();
    const uint16_t euro[] = {0x20AC};
    // The glyph is requested only after the shutdown, so it has to be drawn by the face that is
    // still open.
    ASSERT_TRUE(font.EnsureGlyphs(euro, 1, 0, 0, nullptr, 0, 1));
    EXPECT_GT(font.GlyphAdvance(0x20AC, 16, 0, nullptr, 1), 0.0f) << "the face still draws its glyphs";
    // After a new start a second font can open its face while the first one still has its own.
    EXPECT_TRUE(FontEngine::Startup());
    Font& second = New<Font>();
    EXPECT_TRUE(second.LoadFromFile(PLIMO_DEJAVU_SANS_FONT, 16));
}
