/*
 * Puts the text operations into the engine's module slot. The module object holds no state of its
 * own: it forwards to the static functions of TextMeshGenerator, whose cache is shared, or to the
 * font it is given. InitializeTextRenderingModule fills the slot and registers the scene load
 * callback, and CleanupTextRenderingModule undoes both before emptying the cache. Between the two
 * calls, GetTextRenderingModule returns the module.
 */
#include "Runtime/Sprites/Text/TextRenderingModule.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Sprites/Text/TextRenderingInterface.h"

namespace TextRendering
{
namespace
{
class TextRenderingModule final : public ITextRenderingModule
{
public:
    TextMeshGenerator* AcquireGenerator(const uint16_t* text, int32_t length, Font* font,
                                        const TextMeshSettings& settings) override
    {
        return TextMeshGenerator::Acquire(text, length, font, settings);
    }
    Vector2f CaretPosition(const TextMeshGenerator& generator, const Rectf& rect, int32_t index) override
    {
        return TextMeshGenerator::CaretPosition(generator, rect, index);
    }
    int32_t CaretIndexAt(const TextMeshGenerator& generator, const Rectf& rect,
                         const Vector2f& point) override
    {
        return TextMeshGenerator::CaretIndexAt(generator, rect, point);
    }
    void DiscardGenerators() override { TextMeshGenerator::DiscardAll(); }
    int32_t CharactersFittingWidth(Font* font, const uint16_t* text, int32_t length, int32_t size,
                                   int32_t style, float width) override
    {
        // A null font gives -1 here; unlike AcquireGenerator, this query does not fall back to the
        // built-in font.
        return font != nullptr ? font->CharactersFittingWidth(text, length, size, style, width) : -1;
    }
};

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
    // A repeated call keeps the existing module, so the scene load callback is not registered
    // twice.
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
    // The callback goes first, while the module it uses still exists.
    EngineCallbackHub::Get().afterSceneIntegration.Unregister(&TextRendering::DiscardAfterSceneLoad);
    SetITextRendering(nullptr);
    PLIMO_DELETE(s_Module, kMemFont);
    s_Module = nullptr;
    // The cache belongs to TextMeshGenerator and outlives the module object, so deleting the
    // module leaves the generators behind; they are dropped here directly.
    TextRendering::TextMeshGenerator::DiscardAll();
}

namespace TextRendering
{
ITextRenderingModule* GetTextRenderingModule()
{
    // An empty slot stays null through the cast, so callers have to check the result.
    return static_cast<ITextRenderingModule*>(GetITextRendering());
}
} // namespace TextRendering
