#pragma once

#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Breaks a string into words and lines of glyph quads: word wrap at a maximum width, '#' as a line
// break. Lines and words are recycled through pools from one layout to the next.

namespace Marrowtide
{
class BitmapFont;

struct TextGlyph
{
    PLIMO_VALUE_TYPE(TextGlyph)
public:
    // Two triangles over the corners bottom-left, top-left, top-right, bottom-right.
    static constexpr int32_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

    PlimoEngine::Vector3 GetVertex(int32_t k) const;
    PlimoEngine::Vector2 GetUv(int32_t k) const;
    void Move(PlimoEngine::Vector3 delta) { offset = PlimoEngine::Vector3::op_Addition(offset, delta); }

    float width;
    float height;
    PlimoEngine::Rect uvRect; // y is the cell's top edge
    PlimoEngine::Vector3 offset;
};
static_assert(sizeof(TextGlyph) == 36);

using TextGlyphList = System::Collections::Generic::List<TextGlyph>;

class TextWord : public System::Object
{
    PLIMO_CLASS(TextWord, System::Object)
public:
    void Ctor() { glyphs = brenic::New<TextGlyphList>(); }
    void AddGlyph(TextGlyph glyph);
    void Move(PlimoEngine::Vector3 delta);
    void Clear();
    float get_Height();

    brenic::Ref<TextGlyphList> glyphs;
    float width;
};

using TextWordList = System::Collections::Generic::List<brenic::Ref<TextWord>>;
using TextWordPool = System::Collections::Generic::Stack<brenic::Ref<TextWord>>;

class TextLine : public System::Object
{
    PLIMO_CLASS(TextLine, System::Object)
public:
    void Ctor() { words = brenic::New<TextWordList>(); }
    void AddWord(brenic::Ref<TextWord> word);
    void Move(PlimoEngine::Vector3 delta);
    // Its words go back to the pool, emptied.
    void Clear(brenic::Ref<TextWordPool> wordPool);

    float wordGap;
    brenic::Ref<TextWordList> words;
    float width;
};

using TextLineList = System::Collections::Generic::List<brenic::Ref<TextLine>>;
using TextLinePool = System::Collections::Generic::Stack<brenic::Ref<TextLine>>;

class TextBlock : public System::Object
{
    PLIMO_CLASS(TextBlock, System::Object)
public:
    void Ctor() { lines = brenic::New<TextLineList>(); }
    void AddLine(brenic::Ref<TextLine> line);
    // 0: the first line's bottom edge on the origin, 1: the block centred, 2: the last line's bottom edge.
    void AlignVertically(int32_t mode);
    // 0: left, 1: each line centred, 2: right.
    void AlignHorizontally(int32_t mode);
    brenic::Ref<TextGlyphList> CollectGlyphs();
    void Clear(brenic::Ref<TextLinePool> linePool, brenic::Ref<TextWordPool> wordPool);

    float lineHeight;
    brenic::Ref<TextLineList> lines;
    float height;
};

class TextLayout : public System::Object
{
    PLIMO_CLASS(TextLayout, System::Object)
public:
    static const char* const kMissingCharacterLine;

    static brenic::Ref<TextLayout> New(brenic::Ref<BitmapFont> font, bool wrap, float maxWidth,
                                       float boxHeight, float lineHeight, float wordGap, float glyphSize);
    // Characters one by one: a space is spaceWidth, anything else its cell's advance times size.
    static float MeasureWidth(brenic::Ref<System::String> text, brenic::Ref<BitmapFont> font, float size,
                              float spaceWidth);
    void Layout(brenic::Ref<System::String> text);
    // The font must have a grid of at least one cell.
    TextGlyph MakeGlyph(int32_t index);

    brenic::Ref<BitmapFont> font;
    float maxWidth;
    float boxHeight;
    bool wrap;
    float glyphSize;
    float lineHeight;
    float wordGap;
    brenic::Ref<TextBlock> block;
    brenic::Ref<TextLinePool> linePool;
    brenic::Ref<TextWordPool> wordPool;
    // The last text reported for characters the font lacks: a rebuild of the same text does not log again.
    brenic::Ref<System::String> reportedText;

private:
    brenic::Ref<TextLine> NewLine();
    brenic::Ref<TextWord> NewWord();
    bool WrapsBefore(brenic::Ref<TextLine> line, brenic::Ref<TextWord> word);
};
} // namespace Marrowtide
