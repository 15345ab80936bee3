#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Modules/ITextRendering.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"

#include <cstdint>

// The operations of the text rendering module. The engine's module slot holds the core's opaque
// interface; every text module derives from this one, so the slot's pointer is one of these.
namespace TextRendering
{
class Font;

class ITextRenderingModule : public ITextRendering
{
public:
    ITextRenderingModule() = default;
    ITextRenderingModule(const ITextRenderingModule&) = delete;
    ITextRenderingModule& operator=(const ITextRenderingModule&) = delete;

    // The cached text mesh of the inputs, or one laid out now; valid until the sweep or a discard. No
    // font means the built-in one; null when there is none.
    virtual TextMeshGenerator* AcquireGenerator(const uint16_t* text, int32_t length, Font* font,
                                                const TextMeshSettings& settings) = 0;
    // Where the caret before the character of the index stands, for the text placed in the rectangle.
    virtual Vector2f CaretPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index) = 0;
    // The caret index nearest to a point, for the text placed in the rectangle.
    virtual int32_t CaretIndexAt(const TextMeshGenerator& generator, const Rectf& rect,
                                 const Vector2f& point) = 0;
    // Deletes every text mesh, for text to be laid out again against new glyph data.
    virtual void DiscardGenerators() = 0;
    // How many characters from the start fit into the width on one line, or -1.
    virtual int32_t CharactersFittingWidth(Font* font, const uint16_t* text, int32_t length, int32_t size,
                                           int32_t style, float width) = 0;
};

// The module in the engine's slot, or null.
ITextRenderingModule* GetTextRenderingModule();
} // namespace TextRendering
