/*
 * Breaks a string into glyph quads, grouped as words, lines and a block. Layout builds each word
 * from x = 0, a line shifts it to its place, and the block shifts each line down below the earlier
 * ones. The align methods then move the finished lines, and CollectGlyphs copies the quads out, so
 * the order is Layout, alignment, collection. Moves add up at every level, so aligning twice
 * shifts twice. Words and lines return to the layout's pools when the next Layout clears the
 * block, so references to them must not be kept across calls.
 */
#include "Game/Interface/TextLayout.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapFont.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
constexpr uint16_t kSpace = 32;
// Starts a new line and is never drawn by Layout.
constexpr uint16_t kLineBreak = 35; // '#'
} // namespace

// The offset is the quad's centre. Corners run from bottom left to top left, top right and bottom
// right, and GetUv must keep the same order or the picture would be turned or mirrored.
Vector3 TextGlyph::GetVertex(int32_t k) const
{
    const float w = width / 2.0f;
    const float h = height / 2.0f;
    switch (k)
    {
    case 0:
        return Vector3::op_Addition(offset, Vector3::New(-w, -h, 0));
    case 1:
        return Vector3::op_Addition(offset, Vector3::New(-w, h, 0));
    case 2:
        return Vector3::op_Addition(offset, Vector3::New(w, h, 0));
    case 3:
        return Vector3::op_Addition(offset, Vector3::New(w, -h, 0));
    default:
        return Vector3::New(0, 0, 0);
    }
}

PE::Vector2 TextGlyph::GetUv(int32_t k) const
{
    // Here y is the upper edge of the rectangle and the height reaches down from it, hence the
    // subtraction for the two lower corners.
    const PE::Rect& r = uvRect;
    switch (k)
    {
    case 0:
        return PE::Vector2::New(r.x, r.y - r.height);
    case 1:
        return PE::Vector2::New(r.x, r.y);
    case 2:
        return PE::Vector2::New(r.x + r.width, r.y);
    case 3:
        return PE::Vector2::New(r.x + r.width, r.y - r.height);
    default:
        return PE::Vector2::New(0, 0);
    }
}

void TextWord::AddGlyph(TextGlyph glyph)
{
    // The glyph's centre goes half its width past the word's end. Widths of 0.5 and 0.3 put the
    // centres at 0.25 and 0.65 and make the word 0.8 wide.
    glyph.Move(Vector3::New(width + glyph.width / 2.0f, 0, 0));
    width += glyph.width;
    glyphs->Add(glyph);
}

void TextWord::Move(Vector3 delta)
{
    for (int32_t i = 0; i < glyphs->get_Count(); ++i)
    {
        TextGlyph glyph = glyphs->get_Item(i);
        glyph.Move(delta);
        // The glyph moved above is a copy, so without this write the list would keep the old
        // offset.
        glyphs->set_Item(i, glyph);
    }
}

void TextWord::Clear()
{
    width = 0.0f;
    glyphs->Clear();
}

float TextWord::get_Height()
{
    // The first glyph speaks for the word, as MakeGlyph gives each glyph the same height within
    // one layout.
    return glyphs->get_Count() > 0 ? glyphs->get_Item(0).height : 0.0f;
}

void TextLine::AddWord(Ref<TextWord> word)
{
    if (words->get_Count() == 0)
        width += word->width;
    else
    {
        // The word must still start at x = 0, since the move is relative. With words 2 and 1 wide
        // and a gap of 0.5, the second moves by 2.5 and the line becomes 3.5 wide. An empty word
        // still adds its gap, which is how repeated spaces keep their room.
        word->Move(Vector3::New(width + wordGap, 0, 0));
        width += word->width + wordGap;
    }
    words->Add(word);
}

void TextLine::Move(Vector3 delta)
{
    for (int32_t i = 0; i < words->get_Count(); ++i)
        words->get_Item(i)->Move(delta);
}

void TextLine::Clear(Ref<TextWordPool> wordPool)
{
    for (int32_t i = 0; i < words->get_Count(); ++i)
    {
        Ref<TextWord> word = words->get_Item(i);
        // Words are emptied before they enter the pool, because NewWord hands them out as they
        // are.
        word->Clear();
        wordPool->Push(word);
    }
    words->Clear();
    width = 0.0f;
}

void TextBlock::AddLine(Ref<TextLine> line)
{
    // The height so far is the distance down to the new line, so it is raised only afterwards.
    // Lines of height 1 land at y = 0, -1 and -2, and the block ends up 3 high.
    if (lines->get_Count() > 0)
        line->Move(Vector3::New(0, -height, 0));
    height += lineHeight;
    lines->Add(line);
}

void TextBlock::AlignVertically(int32_t mode)
{
    // Lines start with their centres at 0, -l, -2l and so on. For three lines of height 1, mode 0
    // shifts by 0.5, so the first line rests on y = 0; mode 1 shifts by 1, which centres the
    // block; mode 2 shifts by 2.5, so the last line rests on y = 0.
    const float n = static_cast<float>(lines->get_Count());
    const float l = lineHeight;
    float shift;
    switch (mode)
    {
    case 0:
        shift = l / 2.0f;
        break;
    case 1:
        shift = n * l / 2.0f - l / 2.0f;
        break;
    case 2:
        shift = n * l - l / 2.0f;
        break;
    default:
        return;
    }
    for (int32_t i = 0; i < lines->get_Count(); ++i)
        lines->get_Item(i)->Move(Vector3::New(0, shift, 0));
}

void TextBlock::AlignHorizontally(int32_t mode)
{
    // In other modes the lines keep starting at x = 0.
    if (mode != 1 && mode != 2)
        return;
    for (int32_t i = 0; i < lines->get_Count(); ++i)
    {
        Ref<TextLine> line = lines->get_Item(i);
        // Each line uses its own width: one 3 wide moves left by 1.5 in mode 1, which centres it
        // on x = 0, and by 3 in mode 2, which ends it there.
        const float shift = mode == 1 ? line->width / 2.0f : line->width;
        line->Move(Vector3::New(-shift, 0, 0));
    }
}

Ref<TextGlyphList> TextBlock::CollectGlyphs()
{
    // A new list with copies of the glyphs in reading order, so it stays valid when the next
    // Layout empties the words.
    Ref<TextGlyphList> all = brenic::New<TextGlyphList>();
    for (int32_t i = 0; i < lines->get_Count(); ++i)
    {
        Ref<TextWordList> words = lines->get_Item(i)->words;
        for (int32_t j = 0; j < words->get_Count(); ++j)
        {
            Ref<TextGlyphList> glyphs = words->get_Item(j)->glyphs;
            for (int32_t k = 0; k < glyphs->get_Count(); ++k)
                all->Add(glyphs->get_Item(k));
        }
    }
    return all;
}

void TextBlock::Clear(Ref<TextLinePool> linePool, Ref<TextWordPool> wordPool)
{
    for (int32_t i = 0; i < lines->get_Count(); ++i)
    {
        Ref<TextLine> line = lines->get_Item(i);
        // The line gives up its words first, so that it enters the pool empty.
        line->Clear(wordPool);
        linePool->Push(line);
    }
    lines->Clear();
    height = 0.0f;
}

const char* const TextLayout::kMissingCharacterLine = "TextLayout: characters the font lacks drawn as '?': ";

Ref<TextLayout> TextLayout::New(Ref<BitmapFont> font, bool wrap, float maxWidth, float boxHeight,
                                float lineHeight, float wordGap, float glyphSize)
{
    Ref<TextLayout> layout = brenic::New<TextLayout>();
    layout->font = font;
    layout->wrap = wrap;
    layout->maxWidth = maxWidth;
    layout->boxHeight = boxHeight;
    layout->lineHeight = lineHeight;
    layout->wordGap = wordGap;
    layout->glyphSize = glyphSize;
    // The block and both pools live as long as the layout, which lets repeated calls of Layout
    // reuse their words and lines.
    layout->block = brenic::New<TextBlock>();
    layout->linePool = brenic::New<TextLinePool>();
    layout->wordPool = brenic::New<TextWordPool>();
    return layout;
}

float TextLayout::MeasureWidth(Ref<System::String> text, Ref<BitmapFont> font, float size, float spaceWidth)
{
    float width = 0.0f;
    if (!text)
        return width;
    const uint16_t* chars = text->GetChars();
    // The whole string is measured as one line: nothing wraps, and '#' is counted like any other
    // character.
    for (int32_t i = 0; i < text->GetLength(); ++i)
        width += chars[i] == kSpace ? spaceWidth : font->GetAdvance(font->CellOf(chars[i])) * size;
    return width;
}

TextGlyph TextLayout::MakeGlyph(int32_t index)
{
    // An index outside the grid becomes the cell of '?'. The product is taken in 64 bits, so that
    // large grid sizes cannot overflow.
    if (index < 0 || static_cast<int64_t>(index) >= static_cast<int64_t>(font->gridColumns) * font->gridRows)
        index = font->CellOf('?');
    const int32_t columns = font->gridColumns;
    const float cellWidth = 1.0f / static_cast<float>(columns);
    const float cellHeight = 1.0f / static_cast<float>(font->gridRows);
    // Cells are counted from the top left, while v grows upward. In a grid of 16 columns and 8
    // rows, index 35 is column 3 of row 2, so cellX is 0.1875 and cellTop is 0.75.
    const float cellX = static_cast<float>(index % columns) * cellWidth;
    const float cellTop = 1.0f - static_cast<float>(index / columns) * cellHeight;
    const float advance = font->GetAdvance(index);
    TextGlyph glyph{};
    glyph.width = glyphSize * advance;
    glyph.height = glyphSize;
    // The advance is a share of the cell's width: at 0.5 in that grid, the cut is 0.03125 wide and
    // starts at 0.203125.
    const float uvWidth = cellWidth * advance;
    // A narrower glyph is cut from the middle of its cell.
    glyph.uvRect = PE::Rect::New(cellX + (cellWidth - uvWidth) / 2.0f, cellTop, uvWidth, cellHeight);
    glyph.offset = Vector3::New(0, 0, 0);
    return glyph;
}

Ref<TextLine> TextLayout::NewLine()
{
    Ref<TextLine> line = linePool->get_Count() > 0 ? linePool->Pop() : brenic::New<TextLine>();
    // Set on every line, as a pooled one still has the gap of its last use.
    line->wordGap = wordGap;
    return line;
}

Ref<TextWord> TextLayout::NewWord()
{
    return wordPool->get_Count() > 0 ? wordPool->Pop() : brenic::New<TextWord>();
}

// Without the gap: a single word wider than the box stays on its line.
bool TextLayout::WrapsBefore(Ref<TextLine> line, Ref<TextWord> word)
{
    // With maxWidth 5, a line of 4 takes a word of 1, as the sum is not above 5, but a word of 1.5
    // goes to the next line.
    return wrap && line->words->get_Count() > 0 && line->width + word->width > maxWidth;
}

void TextLayout::Layout(Ref<System::String> text)
{
    // Clearing comes first, so that the old words and lines are in the pools before new ones are
    // asked for. A null text then leaves an empty block.
    block->Clear(linePool, wordPool);
    block->lineHeight = lineHeight;
    if (!text)
        return;
    Ref<TextLine> line = NewLine();
    Ref<TextWord> word = NewWord();
    bool missing = false;
    const int32_t length = text->GetLength();
    for (int32_t i = 0; i < length; ++i)
    {
        const uint16_t c = text->GetChars()[i];
        if (c == kLineBreak)
        {
            // The word is added even when empty, so two breaks in a row give a blank line that
            // still takes up its height.
            line->AddWord(word);
            block->AddLine(line);
            line = NewLine();
            word = NewWord();
        }
        else if (c == kSpace)
        {
            if (WrapsBefore(line, word))
            {
                block->AddLine(line);
                line = NewLine();
            }
            line->AddWord(word);
            word = NewWord();
        }
        else
        {
            missing = missing || !font->HasCell(c);
            word->AddGlyph(MakeGlyph(font->CellOf(c)));
        }
    }
    // Only the last reported text is remembered: laying out the same string again stays silent,
    // while two such strings in turn warn each time.
    if (missing && !brenic::Strings::Equals(text, reportedText))
    {
        reportedText = text;
        PE::Debug::LogWarning(brenic::Strings::Concat(brenic::Strings::FromUtf8(kMissingCharacterLine), text),
                              nullptr);
    }
    // No space or break follows the last word, so it is placed here. After a closing space the
    // word is empty and is left out.
    if (word->width > 0.0f)
    {
        if (WrapsBefore(line, word))
        {
            block->AddLine(line);
            line = NewLine();
        }
        line->AddWord(word);
    }
    // A text that is empty or ends in a break leaves a fresh line without words; it goes straight
    // back to the pool and adds no blank line.
    if (line->words->get_Count() > 0)
        block->AddLine(line);
    else
        linePool->Push(line);
    if (word->width <= 0.0f)
    {
        // The word was not placed, so it can be reused at once. It may still hold glyphs of zero
        // width, hence the Clear.
        word->Clear();
        wordPool->Push(word);
    }
}
} // namespace Marrowtide

using Marrowtide::TextBlock;
using Marrowtide::TextGlyph;
using Marrowtide::TextLayout;
using Marrowtide::TextLine;
using Marrowtide::TextWord;
// Described as a value type, in keeping with the way glyphs are copied in and out of the lists
// above.
PLIMO_DESCRIBE_VALUE_TYPE(TextGlyph, kMarrowtideImage, "", "TextGlyph")
{
    d.Field("width", &TextGlyph::width, brenic::kFieldPublic)
        .Field("height", &TextGlyph::height, brenic::kFieldPublic)
        .Field("uvRect", &TextGlyph::uvRect, brenic::kFieldPublic)
        .Field("offset", &TextGlyph::offset, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(TextWord, kMarrowtideImage, "", "TextWord")
{
    d.Field("glyphs", &TextWord::glyphs).Field("width", &TextWord::width);
}

PLIMO_DESCRIBE(TextLine, kMarrowtideImage, "", "TextLine")
{
    d.Field("wordGap", &TextLine::wordGap).Field("words", &TextLine::words).Field("width", &TextLine::width);
}

PLIMO_DESCRIBE(TextBlock, kMarrowtideImage, "", "TextBlock")
{
    d.Field("lineHeight", &TextBlock::lineHeight)
        .Field("lines", &TextBlock::lines)
        .Field("height", &TextBlock::height);
}

PLIMO_DESCRIBE(TextLayout, kMarrowtideImage, "", "TextLayout")
{
    d.Field("font", &TextLayout::font)
        .Field("maxWidth", &TextLayout::maxWidth)
        .Field("boxHeight", &TextLayout::boxHeight)
        .Field("wrap", &TextLayout::wrap)
        .Field("glyphSize", &TextLayout::glyphSize)
        .Field("lineHeight", &TextLayout::lineHeight)
        .Field("wordGap", &TextLayout::wordGap)
        .Field("block", &TextLayout::block)
        .Field("linePool", &TextLayout::linePool)
        .Field("wordPool", &TextLayout::wordPool)
        .Field("reportedText", &TextLayout::reportedText);
}
