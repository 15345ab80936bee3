#include "Runtime/Sprites/Text/TextRenderingModule.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextGenerator.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"

#include <cmath>
#include <cstring>

namespace TextRendering
{
namespace
{
const int kCachedGenerators = 16;

bool SameSettings(const TextGenerationSettings& a, const TextGenerationSettings& b)
{
    return a.font == b.font && a.alignment == b.alignment && a.alignmentMode == b.alignmentMode &&
           a.richText == b.richText && a.tabSize == b.tabSize && a.color == b.color &&
           a.wrapWidth == b.wrapWidth && a.pixelCorrection == b.pixelCorrection &&
           a.lineSpacing == b.lineSpacing && a.scale == b.scale && a.fontSize == b.fontSize &&
           a.fontStyle == b.fontStyle;
}

uint32_t HashText(const UTF16String& text)
{
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < text.length; ++i)
        hash = (hash ^ text.text[i]) * 16777619u;
    return hash;
}

struct CachedGenerator
{
    bool used = false;
    uint32_t hash = 0;
    // The font's instance ID as well as its address: a new font may reuse a freed one's address.
    int32_t fontID = 0;
    TextGenerationSettings settings;
    UTF16String text;
    TextGenerator generator;
};

class TextRenderingModule final : public ITextRenderingModule
{
public:
    const TextGenerator* GetGenerator(const UTF16String& text,
                                      const TextGenerationSettings& settings) override;
    Vector2f GetCursorPosition(const TextGenerator& generator, const Rectf& rect, int32_t index) override;
    int32_t GetCursorIndex(const TextGenerator& generator, const Rectf& rect, const Vector2f& point) override;
    int32_t GetCharactersThatFit(Font* font, const UTF16String& text, int32_t fontSize, int32_t fontStyle,
                                 float width) override;
    void DiscardGenerators() override
    {
        for (CachedGenerator& entry : m_Cache)
            entry.used = false;
        m_Next = 0;
        TextMeshGenerator::DiscardAll();
    }

private:
    CachedGenerator m_Cache[kCachedGenerators];
    int m_Next = 0;
};

const TextGenerator* TextRenderingModule::GetGenerator(const UTF16String& text,
                                                       const TextGenerationSettings& settings)
{
    if (settings.font == nullptr || !settings.font->IsLoaded())
        return nullptr;
    const uint32_t hash = HashText(text);
    const int32_t fontID = settings.font->GetInstanceID();
    for (CachedGenerator& entry : m_Cache)
    {
        if (entry.used && entry.hash == hash && entry.fontID == fontID && entry.text.length == text.length &&
            SameSettings(entry.settings, settings) &&
            (text.length == 0 || std::memcmp(entry.text.text, text.text,
                                             sizeof(uint16_t) * static_cast<size_t>(text.length)) == 0))
            return &entry.generator;
    }
    CachedGenerator& entry = m_Cache[m_Next];
    m_Next = (m_Next + 1) % kCachedGenerators;
    entry.used = true;
    entry.hash = hash;
    entry.fontID = fontID;
    entry.settings = settings;
    entry.text.~UTF16String();
    new (&entry.text) UTF16String(text, kMemFont);
    entry.generator.Populate(text, settings);
    return &entry.generator;
}

Vector2f TextRenderingModule::GetCursorPosition(const TextGenerator& generator, const Rectf& rect,
                                                int32_t index)
{
    const Vector2f anchor = TextAnchorPoint(generator, rect);
    if (generator.cursorPositions.empty())
        return anchor;
    const int32_t last = static_cast<int32_t>(generator.cursorPositions.size()) - 1;
    const int32_t i = index < 0 ? 0 : (index > last ? last : index);
    return anchor + generator.cursorPositions[i];
}

int32_t TextRenderingModule::GetCursorIndex(const TextGenerator& generator, const Rectf& rect,
                                            const Vector2f& point)
{
    if (generator.cursorPositions.empty() || generator.lineStarts.empty())
        return 0;
    const Vector2f local = point - TextAnchorPoint(generator, rect);
    const int32_t lines = static_cast<int32_t>(generator.lineStarts.size());
    int32_t line =
        generator.lineHeight > 0.0f ? static_cast<int32_t>(std::floor(local.y / generator.lineHeight)) : 0;
    line = line < 0 ? 0 : (line >= lines ? lines - 1 : line);
    const int32_t begin = generator.lineStarts[line];
    // A line's positions end before the next line's first character; the last line's at the text's end.
    const int32_t end = line + 1 < lines ? generator.lineStarts[line + 1] - 1 : generator.characterCount;
    int32_t best = begin;
    float bestDistance = std::fabs(generator.cursorPositions[begin].x - local.x);
    for (int32_t i = begin + 1; i <= end; ++i)
    {
        const float distance = std::fabs(generator.cursorPositions[i].x - local.x);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t TextRenderingModule::GetCharactersThatFit(Font* font, const UTF16String& text, int32_t fontSize,
                                                  int32_t, float width)
{
    if (font == nullptr || !font->IsLoaded())
        return 0;
    const float pixelSize = TextPixelSize(*font, fontSize);
    float pen = 0.0f;
    int32_t count = 0;
    for (int32_t i = 0; i < text.length && text.text[i] != '\n'; ++i)
    {
        float advance = ScaledAdvance(*font, text.text[i], pixelSize, 1.0f);
        if (i > 0)
            advance += ScaledKerning(*font, text.text[i - 1], text.text[i], pixelSize, 1.0f);
        if (pen + advance > width)
            break;
        pen += advance;
        ++count;
    }
    return count;
}

TextRenderingModule* s_Module = nullptr;

// A loaded scene may bring fonts or change them: its text is laid out anew.
void DiscardAfterSceneLoad(PlimoScene*, LoadSceneOperation*, int)
{
    if (s_Module != nullptr)
        s_Module->DiscardGenerators();
}
} // namespace
} // namespace TextRendering

void InitializeTextRenderingModule()
{
    using TextRendering::s_Module;
    if (s_Module != nullptr)
        return;
    s_Module = PLIMO_NEW(TextRendering::TextRenderingModule, kMemFont)();
    SetITextRendering(s_Module);
    EngineCallbackHub::Get().afterSceneIntegration.Register(&TextRendering::DiscardAfterSceneLoad);
}

void CleanupTextRenderingModule()
{
    using TextRendering::s_Module;
    if (s_Module == nullptr)
        return;
    EngineCallbackHub::Get().afterSceneIntegration.Unregister(&TextRendering::DiscardAfterSceneLoad);
    SetITextRendering(nullptr);
    PLIMO_DELETE(s_Module, kMemFont);
    s_Module = nullptr;
    TextRendering::TextMeshGenerator::DiscardAll();
}

namespace TextRendering
{
ITextRenderingModule* GetTextRenderingModule()
{
    return static_cast<ITextRenderingModule*>(GetITextRendering());
}
} // namespace TextRendering
