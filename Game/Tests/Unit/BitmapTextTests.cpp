/*
 * Checks text drawing from the bottom up: how a character code becomes a cell of the font texture,
 * how glyphs gather into words and lines, and how a component turns the result into a mesh. The
 * layout tests drive TextLayout directly and compare glyph centres written out as a string; the
 * component tests read the mesh back from the MeshFilter. Several of those first write a mark into
 * the mesh and then see whether a call overwrote it, which tells a rebuild from a skipped one. A
 * Scene owns the game objects of each test and destroys them at its end.
 */
#include "Game/Interface/BitmapFont.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/TextLayout.h"
#include "Game/Interface/TextPanel.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

// Bitmap text: glyph cells and advances, words and lines with wrap and '#', the mesh written in place
// for a text of the same length, colours only on change; the label over it and the text panel that
// grows with it.

using brenic::Ref;
using Marrowtide::BitmapFont;
using Marrowtide::BitmapText;
using Marrowtide::TextGlyph;
using Marrowtide::TextLayout;
namespace PE = PlimoEngine;

namespace GameBitmapTextTests
{
// The bytes are read as UTF-8, so a test can spell a character beyond ASCII as hex escapes.
Ref<System::String> Text(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// Objects must be made through Object() to be cleaned up. The Ref copies handed to a test do not
// own anything, so they must not be used after the Scene ends.
struct Scene
{
    std::vector<Ref<PE::GameObject>> made;
    ~Scene()
    {
        // Newest first: a label is made after the font it points to, so it goes before that font.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    // With the default first code of 32 a character's cell index is its code minus 32, a
    // subtraction the tests spell out.
    Ref<BitmapFont> Font(int32_t firstCode = 32)
    {
        Ref<BitmapFont> font = Object("Font")->AddComponent<BitmapFont>();
        font->firstCharCode = firstCode;
        return font;
    }
    // The filter is added by hand before the text, because the component tests read the mesh from
    // it.
    Ref<BitmapText> Label(Ref<BitmapFont> font)
    {
        Ref<PE::GameObject> object = Object("Text");
        object->AddComponent<PE::MeshFilter>();
        Ref<BitmapText> text = object->AddComponent<BitmapText>();
        text->font = font;
        return text;
    }
};

// With these arguments a full glyph is 10 wide, a space 1 wide, and lines lie 10 apart. The
// expected centres rest on those numbers, so changing one here changes the tables below.
Ref<TextLayout> LayoutOf(Ref<BitmapFont> font, const char* text, bool wrap = false, float maxWidth = 0)
{
    Ref<TextLayout> layout = TextLayout::New(font, wrap, maxWidth, 0, 10, 1, 10);
    layout->Layout(Text(text));
    return layout;
}

// Glyph centres, line by line: "x,y x,y | x,y".
std::string Centres(Ref<TextLayout> layout)
{
    // Each glyph puts a space before itself, so expected strings start with one, and a text
    // without glyphs gives an empty string.
    std::string out;
    Ref<Marrowtide::TextLineList> lines = layout->block->lines;
    for (int32_t i = 0; i < lines->get_Count(); ++i)
    {
        if (i > 0)
            out += " |";
        Ref<Marrowtide::TextWordList> words = lines->get_Item(i)->words;
        for (int32_t j = 0; j < words->get_Count(); ++j)
            for (int32_t k = 0; k < words->get_Item(j)->glyphs->get_Count(); ++k)
            {
                // The casts cut towards zero, so a fractional offset would pass as a whole one.
                // The texts used with this helper have centres on whole numbers.
                const TextGlyph g = words->get_Item(j)->glyphs->get_Item(k);
                out += " " + std::to_string(static_cast<int>(g.offset.x)) + "," +
                       std::to_string(static_cast<int>(g.offset.y));
            }
    }
    return out;
}

TEST(BitmapText, GlyphCellsAndAdvances)
{
    Scene scene;
    Ref<BitmapFont> font = scene.Font();
    Ref<TextLayout> layout = LayoutOf(font, "");
    // 'A' (65) from first code 32 is cell 33: column 1, row 2.
    const TextGlyph a = layout->MakeGlyph(65 - 32);
    EXPECT_FLOAT_EQ(a.uvRect.x, 0.0625f);
    // uvRect.y is the top edge of the cell, counted from the top of the texture: 1 - 2/16 = 0.875.
    // The bottom corner is one cell height lower, at 0.875 - 0.0625 = 0.8125.
    EXPECT_FLOAT_EQ(a.uvRect.y, 0.875f);
    EXPECT_FLOAT_EQ(a.uvRect.width, 0.0625f);
    EXPECT_FLOAT_EQ(a.uvRect.height, 0.0625f);
    EXPECT_EQ(a.width, 10.0f);
    EXPECT_FLOAT_EQ(a.GetUv(0).y, 0.8125f) << "corner 0 is the bottom left";
    EXPECT_FLOAT_EQ(a.GetUv(2).x, 0.125f);
    // Corner 1 is the top left of a 10 by 10 glyph centred on the origin, hence (-5, 5).
    EXPECT_EQ(a.GetVertex(1).x, -5.0f);
    EXPECT_EQ(a.GetVertex(1).y, 5.0f);
    EXPECT_EQ(a.GetVertex(4).x, 0.0f) << "no fifth corner";

    // A half advance: 5 wide, cut from the middle half of its cell.
    Ref<Marrowtide::BitmapFontAdvance> half = brenic::New<Marrowtide::BitmapFontAdvance>();
    half->charCode = 'i';
    half->advance = 0.5f;
    // The table is set after the layout was built, so MakeGlyph has to look at the font's present
    // advances and not at those it started with.
    font->advances = brenic::NewArrayOf<Ref<Marrowtide::BitmapFontAdvance>>(1);
    (*font->advances)[0] = half;
    const TextGlyph i = layout->MakeGlyph('i' - 32);
    // 'i' is code 105, so cell 73; 73 % 16 = column 9, which starts at 0.5625.
    const float cellX = static_cast<float>(('i' - 32) % 16) / 16.0f;
    EXPECT_EQ(i.width, 5.0f);
    EXPECT_FLOAT_EQ(i.uvRect.width, 0.03125f);
    // Half a cell is 0.03125 wide; centring it leaves a quarter cell, 0.015625, on the left, so
    // the cut starts at 0.578125.
    EXPECT_FLOAT_EQ(i.uvRect.x, cellX + 0.015625f);
    // Two half-wide i's, a space of 3 and a full A make 23.
    EXPECT_FLOAT_EQ(TextLayout::MeasureWidth(Text("ii A"), font, 10, 3), 5 + 5 + 3 + 10);
}

TEST(BitmapText, WordsLinesWrapAndBreaks)
{
    struct Case
    {
        // In text a '#' ends the line. The expected centres list the glyphs in reading order with
        // " |" between lines.
        const char* text;
        bool wrap;
        float maxWidth;
        const char* centres;
        int lines;
    };
    // Wrapping compares the word widths without the space: at 40 the test 20 + 20 > 40 fails, so
    // both words share a line that is really 41 wide. ABCDEF is 60 wide against 30 but is not
    // split, because a word on an empty line stays whole. A '#' at the end opens no further line,
    // and a text with no glyphs still counts as one line.
    const Case cases[] = {
        {"AB CD", false, 0, " 5,0 15,0 26,0 36,0", 1},
        // At the space the line is empty, so the first word stays; at the end 20 + 20 > 30.
        {"AB CD", true, 30, " 5,0 15,0 | 5,-10 15,-10", 2},
        {"AB CD", true, 40, " 5,0 15,0 26,0 36,0", 1},
        {"ABCDEF G", true, 30, " 5,0 15,0 25,0 35,0 45,0 55,0 | 5,-10", 2},
        {"AB#CD", false, 0, " 5,0 15,0 | 5,-10 15,-10", 2},
        {"AB#", false, 0, " 5,0 15,0", 1},
        {"#", false, 0, "", 1},
        {"   ", false, 0, "", 1},
    };
    Scene scene;
    Ref<BitmapFont> font = scene.Font();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Ref<TextLayout> layout = LayoutOf(font, c.text, c.wrap, c.maxWidth);
        EXPECT_EQ(Centres(layout), c.centres);
        EXPECT_EQ(layout->block->lines->get_Count(), c.lines);
    }
    Ref<TextLayout> layout = LayoutOf(font, "AB CD");
    // 20 for AB, 1 for the space and 20 for CD: the finished line does count the space.
    EXPECT_EQ(layout->block->lines->get_Item(0)->width, 41.0f);
    // Laid out again, the same layout gives the same result from its pools.
    layout->Layout(Text("AB#CD"));
    // The text before this one filled two lines, so anything left over from it would show up as
    // extra centres.
    layout->Layout(Text("AB CD"));
    EXPECT_EQ(Centres(layout), " 5,0 15,0 26,0 36,0");
}

TEST(BitmapText, Alignments)
{
    Scene scene;
    Ref<BitmapFont> font = scene.Font();
    // AB is 20 wide and C is 10. Horizontal 0 leaves x alone; 1 centres each line by its own
    // width, moving AB by -10 and C by -5; 2 moves them by -20 and -10, so both end at x = 0.
    // Vertical 0 and 1 raise this text by 5, and 2 raises it by 15, so its lower edge rests on y =
    // 0. The unknown value 7 moves nothing.
    const struct
    {
        int vertical, horizontal;
        const char* centres;
    } cases[] = {
        {0, 0, " 5,5 15,5 | 5,-5"},
        {1, 1, " -5,5 5,5 | 0,-5"},
        {2, 2, " -15,15 -5,15 | -5,5"},
        {7, 7, " 5,0 15,0 | 5,-10"},
    };
    for (const auto& c : cases)
    {
        // Aligning changes the glyph offsets that Centres reads, so each case starts from a fresh
        // layout.
        Ref<TextLayout> layout = LayoutOf(font, "AB#C");
        layout->block->AlignVertically(c.vertical);
        layout->block->AlignHorizontally(c.horizontal);
        EXPECT_EQ(Centres(layout), c.centres) << c.vertical << " " << c.horizontal;
    }
}

// Searches for the fixed wording inside each entry, so the rest of a message is free to vary.
int MissingCharacterLines(const LogCapture& log)
{
    int lines = 0;
    for (const LogCapture::Entry& entry : log.Entries())
        lines += entry.message.find(TextLayout::kMissingCharacterLine) != std::string::npos ? 1 : 0;
    return lines;
}

// Characters below the first code or past the last cell take the "?" cell, the same size as "?", and the
// text says so once, however often it is laid out.
TEST(BitmapText, CharactersOutsideTheCellsDrawTheQuestionMarkAndLogOnce)
{
    Scene scene;
    Ref<BitmapFont> font = scene.Font();
    font->gridRows = 6; // 96 cells: 32 to 127
    Ref<TextLayout> layout = LayoutOf(font, "");
    const TextGlyph question = layout->MakeGlyph('?' - 32);
    // A tab is code 9, below 32. U+0080 is code 128, whose cell 96 is the first one past the grid.
    // U+263A lies thousands of cells further on. The literals are split before the B because it is
    // a hex digit and would otherwise be read as part of the escape.
    const struct
    {
        const char* label;
        const char* text;
    } cases[] = {{"below the first code", "A\tB"}, {"past the last cell", "A\xC2\x80" "B"},
                 {"far past it", "A\xE2\x98\xBA" "B"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new capture for each case counts only that case's lines. The layout is shared, so the
        // expected 1 also shows that a new text is reported again after an earlier one was.
        LogCapture log;
        Ref<System::String> text = Text(c.text);
        layout->Layout(text);
        layout->Layout(text);
        Ref<Marrowtide::TextWordList> words = layout->block->lines->get_Item(0)->words;
        // One word of three glyphs: the odd character neither breaks the word nor drops out. The
        // assertion also guards the read of glyph 1 below.
        ASSERT_EQ(words->get_Item(0)->glyphs->get_Count(), 3);
        const TextGlyph drawn = words->get_Item(0)->glyphs->get_Item(1);
        EXPECT_FLOAT_EQ(drawn.uvRect.x, question.uvRect.x);
        EXPECT_FLOAT_EQ(drawn.uvRect.y, question.uvRect.y);
        // y is the top edge, so the lowest point of the cell is y minus the height.
        EXPECT_GE(drawn.uvRect.y - drawn.uvRect.height, 0.0f) << "inside the texture";
        EXPECT_EQ(MissingCharacterLines(log), 1);
        // Measuring gives the replaced character the width of "?", so 3 * 10.
        EXPECT_FLOAT_EQ(TextLayout::MeasureWidth(text, font, 10, 1), 30.0f);
    }
    // A glyph asked for by a cell index outside the grid is the "?" cell too.
    EXPECT_FLOAT_EQ(layout->MakeGlyph(-3).uvRect.x, question.uvRect.x);
    // The grid has cells 0 to 95, so 96 is the first index outside it.
    EXPECT_FLOAT_EQ(layout->MakeGlyph(96).uvRect.y, question.uvRect.y);
    {
        LogCapture log;
        layout->Layout(Text("AB?"));
        EXPECT_EQ(MissingCharacterLines(log), 0) << "a drawn '?' is no fault";
    }
    // Through the component: the rebuilt mesh shows the "?" cell.
    Ref<BitmapText> label = scene.Label(font);
    LogCapture log;
    label->set_Text(Text("x\xC3\xA9"));
    // set_Text has already laid the text out, and this does it again; one line in the log is still
    // expected.
    label->Rebuild();
    Ref<PE::Mesh> mesh = label->get_gameObject()->GetComponent<PE::MeshFilter>()->get_sharedMesh();
    ASSERT_EQ(mesh->get_vertexCount(), 8);
    // Four vertices a glyph, so index 4 is the first corner of the second glyph, the one outside
    // the grid.
    EXPECT_FLOAT_EQ((*mesh->get_uv())[4].x, question.GetUv(0).x);
    EXPECT_EQ(MissingCharacterLines(log), 1);
}

TEST(BitmapText, TheMeshIsRewrittenInPlaceForTheSameLength)
{
    Scene scene;
    Ref<BitmapText> text = scene.Label(scene.Font());
    text->set_Text(Text("AB"));
    Ref<PE::MeshFilter> filter = text->get_gameObject()->GetComponent<PE::MeshFilter>();
    Ref<PE::Mesh> mesh = filter->get_sharedMesh();
    ASSERT_TRUE(PE::Object::op_Implicit(mesh));
    EXPECT_EQ(mesh->get_vertexCount(), 8);
    EXPECT_EQ(text->GetHeight(), 10.0f);
    // Colours set on the mesh behind the component's back survive a same-length text.
    Ref<brenic::Array<PE::Color>> marked = mesh->get_colors();
    (*marked)[0] = PE::Color::New(0, 1, 0, 1);
    // Red 0 differs from the component's own red of 1, so the mark vanishes as soon as the colours
    // are written again.
    mesh->set_colors(marked);
    text->set_Text(Text("CD"));
    // The same Mesh object must stay on the filter; a new one would make the held reference stale.
    EXPECT_EQ(filter->get_sharedMesh(), mesh);
    EXPECT_EQ((*mesh->get_colors())[0].r, 0.0f) << "colours untouched";
    const float cu = (*mesh->get_uv())[0].x;
    // 'C' is cell 35, column 3, so its left edge is 3/16 = 0.1875.
    EXPECT_FLOAT_EQ(cu, static_cast<float>(('C' - 32) % 16) / 16.0f) << "UVs rewritten";
    // Another length builds new arrays with the component's colour.
    text->set_Text(Text("ABC"));
    EXPECT_EQ(mesh->get_vertexCount(), 12);
    EXPECT_EQ((*mesh->get_colors())[0].r, 1.0f);
    // Only spaces clear the mesh.
    text->set_Text(Text("   "));
    // The mesh object stays and is emptied, so the glyphs of ABC do not linger on screen.
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    EXPECT_EQ(text->GetHeight(), 10.0f) << "one line of empty words";
}

TEST(BitmapText, RebuildsAndColourRefreshesOnlyOnChange)
{
    Scene scene;
    Ref<BitmapText> text = scene.Label(scene.Font());
    // On an empty text a colour changes the field but not the mesh.
    text->set_TextColor(PE::Color::New(1, 0, 0, 1));
    EXPECT_FALSE(
        PE::Object::op_Implicit(text->get_gameObject()->GetComponent<PE::MeshFilter>()->get_sharedMesh()));
    EXPECT_EQ(text->get_TextColor().g, 0.0f);
    text->set_Text(Text("AB"));
    Ref<PE::Mesh> mesh = text->get_gameObject()->GetComponent<PE::MeshFilter>()->get_sharedMesh();
    EXPECT_EQ((*mesh->get_colors())[3].g, 0.0f) << "built in the stored colour";

    // Changes made to the mesh show whether the component wrote to it.
    auto markVertices = [&]
    {
        // The component writes z as 0, so a 9 that survives proves that the vertices were left
        // alone.
        Ref<brenic::Array<PE::Vector3>> vertices = mesh->get_vertices();
        (*vertices)[0].z = 9.0f;
        mesh->set_vertices(vertices);
    };
    auto markColours = [&]
    {
        // The stored colour has no blue, so 0.5 stays only while no refresh happens.
        Ref<brenic::Array<PE::Color>> colors = mesh->get_colors();
        (*colors)[0].b = 0.5f;
        mesh->set_colors(colors);
    };
    markVertices();
    text->set_Text(Text("AB"));
    EXPECT_EQ((*mesh->get_vertices())[0].z, 9.0f) << "the same text does not rebuild";
    text->SetTextAlways(Text("AB"));
    EXPECT_EQ((*mesh->get_vertices())[0].z, 0.0f) << "SetTextAlways does";

    markColours();
    text->set_TextAlpha(1.0f);
    text->set_TextColor(PE::Color::New(1, 0, 0, 1));
    EXPECT_EQ((*mesh->get_colors())[0].b, 0.5f) << "the same colour and alpha do not refresh";
    text->set_TextAlpha(0.25f);
    EXPECT_EQ((*mesh->get_colors())[0].b, 0.0f);
    // Vertex 7 is the last corner of the second glyph, so the new alpha reached the end of the
    // text.
    EXPECT_EQ((*mesh->get_colors())[7].a, 0.25f);
}

TEST(BitmapText, AFontWithoutCellsIsNoFont)
{
    Scene scene;
    // No columns, no rows, and a negative count: each grid has no cell to draw from, so no mesh
    // appears and the height is 0, where a text of spaces in a usable font has one line's height.
    for (const auto& grid : {std::pair{0, 16}, std::pair{16, 0}, std::pair{-1, 4}})
    {
        Ref<BitmapFont> font = scene.Font();
        font->gridColumns = grid.first;
        font->gridRows = grid.second;
        Ref<BitmapText> text = scene.Label(font);
        text->set_Text(Text("AB"));
        EXPECT_FALSE(PE::Object::op_Implicit(
            text->get_gameObject()->GetComponent<PE::MeshFilter>()->get_sharedMesh()));
        EXPECT_EQ(text->GetHeight(), 0.0f);
    }
}

TEST(TextLabel, ForwardsToItsBitmapTextAndRaisesWithoutOne)
{
    Scene scene;
    Ref<BitmapText> text = scene.Label(scene.Font());
    Ref<Marrowtide::TextLabel> label = text->get_gameObject()->AddComponent<Marrowtide::TextLabel>();
    label->set_Text(Text("Hi"));
    EXPECT_EQ(brenic::Strings::ToUtf8(text->get_Text()), "Hi");
    label->set_Alpha(0.5f);
    label->set_Color(PE::Color::New(0, 0, 1, 0.75f));
    EXPECT_EQ(text->get_TextColor().b, 1.0f);
    // set_Color brings its own alpha, so 0.75 replaces the 0.5 set just before.
    EXPECT_EQ(label->get_Alpha(), 0.75f);
    // This object has no BitmapText beside the label, so the call has nothing to forward to and
    // raises.
    Ref<Marrowtide::TextLabel> bare = scene.Object("Bare")->AddComponent<Marrowtide::TextLabel>();
    EXPECT_EQ(RaisedName([&] { bare->set_Text(Text("x")); }), "System.NullReferenceException");
}

TEST(TextPanel, TheBackgroundGrowsWithTheText)
{
    Scene scene;
    Ref<BitmapText> text = scene.Label(scene.Font());
    Ref<Marrowtide::TextLabel> label = text->get_gameObject()->AddComponent<Marrowtide::TextLabel>();
    Ref<Marrowtide::TextPanel> panel = scene.Object("Panel")->AddComponent<Marrowtide::TextPanel>();
    panel->label = label;
    panel->text = text;
    panel->anchor = scene.Object("Anchor")->AddComponent<Marrowtide::UiElement>();
    panel->anchor->SetLocalPosition(4, 0, 0.5f);
    Ref<PE::GameObject> back = scene.Object("Background");
    // Unlike the text in Scene::Label, the panel mesh gets no filter by hand.
    panel->background = back->AddComponent<Marrowtide::PanelMesh>();
    EXPECT_TRUE(PE::Object::op_Implicit(back->GetComponent<PE::MeshFilter>()))
        << "a panel mesh brings its filter";
    panel->background->set_Size(PE::Vector2::New(80, 5));
    panel->SetText(Text("one#two#three"));
    // The three lines replace the height of 5, while the width of 80 is kept.
    EXPECT_EQ(panel->get_Size().x, 80.0f);
    EXPECT_EQ(panel->get_Size().y, 62.0f);
    // The anchor drops by half the new height, 62 / 2 = 31; its x stays as placed.
    EXPECT_EQ(panel->anchor->GetLocalPosition().y, -31.0f);
    EXPECT_EQ(panel->anchor->GetLocalPosition().x, 4.0f);
}
} // namespace GameBitmapTextTests
