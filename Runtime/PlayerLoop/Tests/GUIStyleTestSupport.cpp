#include "Runtime/PlayerLoop/Tests/GUIStyleTestSupport.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cmath>

using TextRendering::TextGenerator;

const TextGenerator* FixedAdvanceText::GetGenerator(const UTF16String& text,
                                                    const TextRendering::TextGenerationSettings& settings)
{
    ++requests;
    lastSettings = settings;
    lastText.clear();
    for (int32_t i = 0; i < text.length; ++i)
        lastText += static_cast<char>(text.text[i]);
    TextGenerator& g = m_Generator;
    g.anchor = settings.alignment;
    g.lineHeight = kLineHeight;
    g.characterCount = text.length;
    g.cursorPositions.resize_uninitialized(static_cast<size_t>(text.length) + 1);
    g.lineStarts.clear();
    g.lineStarts.push_back(0);
    g.width = 0.0f;
    int32_t column = 0, lastSpace = -1;
    for (int32_t i = 0; i <= text.length; ++i)
    {
        const bool end = i == text.length;
        const uint16_t c = end ? 0 : text.text[i];
        if (!end && c != ' ' && settings.wrapWidth > 0.0f && (column + 1) * kAdvance > settings.wrapWidth &&
            lastSpace >= g.lineStarts.back())
        {
            // Move back to after the space and lay out from there on a new line.
            i = lastSpace + 1;
            g.width = std::max(g.width, static_cast<float>(lastSpace - g.lineStarts.back()) * kAdvance);
            g.lineStarts.push_back(i);
            column = 0;
            lastSpace = -1;
            --i;
            continue;
        }
        const float line = static_cast<float>(g.lineStarts.size() - 1);
        g.cursorPositions[i] = Vector2f(static_cast<float>(column) * kAdvance, line * kLineHeight);
        g.width = std::max(g.width, static_cast<float>(column) * kAdvance);
        if (end)
            break;
        if (c == '\n')
        {
            g.lineStarts.push_back(i + 1);
            column = 0;
            continue;
        }
        if (c == ' ')
            lastSpace = i;
        ++column;
    }
    g.height = static_cast<float>(g.lineStarts.size()) * kLineHeight;
    return &g;
}

Vector2f FixedAdvanceText::GetCursorPosition(const TextGenerator& generator, const Rectf& rect, int32_t index)
{
    const int32_t i = std::clamp(index, 0, generator.characterCount);
    return TextRendering::TextAnchorPoint(generator, rect) + generator.cursorPositions[i];
}

int32_t FixedAdvanceText::GetCursorIndex(const TextGenerator& generator, const Rectf& rect, const Vector2f& point)
{
    const Vector2f local = point - TextRendering::TextAnchorPoint(generator, rect);
    int32_t best = 0;
    for (int32_t i = 1; i <= generator.characterCount; ++i)
    {
        const Vector2f& p = generator.cursorPositions[i];
        const Vector2f& b = generator.cursorPositions[best];
        if (std::floor(local.y / kLineHeight) * kLineHeight == p.y && std::fabs(p.x - local.x) < std::fabs(b.x - local.x))
            best = i;
    }
    return best;
}

int32_t FixedAdvanceText::GetCharactersThatFit(TextRendering::Font*, const UTF16String& text, int32_t, int32_t,
                                               float width)
{
    return std::clamp(static_cast<int32_t>(std::floor(width / kAdvance)), 0, text.length);
}

OwnedContent::OwnedContent(const char* text, const char* tooltip, int32_t image)
{
    new (&content.m_Text) UTF16String(text, kMemUTF16String);
    new (&content.m_Tooltip) UTF16String(tooltip, kMemUTF16String);
    content.m_Image = image;
}

Texture2D* MakeTestTexture(int32_t width, int32_t height)
{
    Texture2D* texture = Texture2D::CreateFromCode();
    texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, -1);
    return texture;
}
