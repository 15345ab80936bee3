#pragma once

#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Sprites/Text/TextRenderingInterface.h"

#include <string>

class Texture2D;

// A text module laying text out in a static font of its own whose every glyph advances 7 and whose lines
// are 14 apart, so that sizes are exact numbers; it keeps the last request.
class FixedAdvanceText final : public TextRendering::ITextRenderingModule
{
public:
    static constexpr float kAdvance = 7.0f;
    static constexpr float kLineHeight = 14.0f;

    FixedAdvanceText();
    ~FixedAdvanceText() override;

    TextRendering::TextMeshGenerator*
    AcquireGenerator(const uint16_t* text, int32_t length, TextRendering::Font* font,
                     const TextRendering::TextMeshSettings& settings) override;
    Vector2f CaretPosition(const TextRendering::TextMeshGenerator& generator, const Rectf& rect,
                           int32_t index) override;
    int32_t CaretIndexAt(const TextRendering::TextMeshGenerator& generator, const Rectf& rect,
                         const Vector2f& point) override;
    void DiscardGenerators() override;
    int32_t CharactersFittingWidth(TextRendering::Font* font, const uint16_t* text, int32_t length,
                                   int32_t size, int32_t style, float width) override;

    TextRendering::Font* lastFont = nullptr;
    TextRendering::TextMeshSettings lastSettings;
    std::string lastText;
    int requests = 0;

private:
    TextRendering::Font* m_Font = nullptr;
};

// Content whose texts the content owns.
struct OwnedContent
{
    OwnedContent(const char* text, const char* tooltip = "", int32_t image = 0);
    GUIContent content;
};

// A texture of the size, not uploaded; destroyed by the caller.
Texture2D* MakeTestTexture(int32_t width, int32_t height);
