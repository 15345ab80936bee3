#pragma once

#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Modules/ITextRendering.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/Sprites/Text/TextGenerator.h"

#include <string>

class Texture2D;

// A text module whose every glyph is 7 wide and whose lines are 14 high, so that sizes are exact numbers.
// It breaks lines at newlines and, with a wrap width, at the last space; it keeps the last request.
class FixedAdvanceText final : public TextRendering::ITextRendering
{
public:
    static constexpr float kAdvance = 7.0f;
    static constexpr float kLineHeight = 14.0f;

    const TextRendering::TextGenerator* GetGenerator(const UTF16String& text,
                                                     const TextRendering::TextGenerationSettings& settings) override;
    Vector2f GetCursorPosition(const TextRendering::TextGenerator& generator, const Rectf& rect,
                               int32_t index) override;
    int32_t GetCursorIndex(const TextRendering::TextGenerator& generator, const Rectf& rect,
                           const Vector2f& point) override;
    int32_t GetCharactersThatFit(TextRendering::Font* font, const UTF16String& text, int32_t fontSize,
                                 int32_t fontStyle, float width) override;

    TextRendering::TextGenerationSettings lastSettings;
    std::string lastText;
    int requests = 0;

private:
    TextRendering::TextGenerator m_Generator;
};

// Content whose texts the content owns.
struct OwnedContent
{
    OwnedContent(const char* text, const char* tooltip = "", int32_t image = 0);
    GUIContent content;
};

// A texture of the size, not uploaded; destroyed by the caller.
Texture2D* MakeTestTexture(int32_t width, int32_t height);
