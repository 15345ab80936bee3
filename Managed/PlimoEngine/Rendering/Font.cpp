/*
 * Relays the engine's notice that a font's texture was rebuilt. InvokeTextureRebuilt_Internal
 * raises the static s_TextureRebuilt with the font, then the callback stored on that font, which
 * takes no arguments; either is skipped when null.
 */
#include "Managed/PlimoEngine/Rendering/Font.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using PlimoEngine::Font;
using PlimoEngine::FontRebuildCallback;
using PlimoEngine::FontTextureRebuiltCallback;

Ref<FontTextureRebuiltCallback> Font::s_TextureRebuilt;

void FontRebuildCallback::Invoke()
{
    brenic::InvokeDelegate(this);
}

void FontTextureRebuiltCallback::Invoke(Ref<Font> font)
{
    brenic::InvokeDelegate(this, font);
}

void Font::InvokeTextureRebuilt_Internal(Ref<Font> font)
{
    Ref<FontTextureRebuiltCallback> listeners = s_TextureRebuilt;
    if (listeners)
        listeners->Invoke(font);
    // Read only after the shared listeners have run, so a callback that one of them sets or clears
    // on this font counts for this same rebuild.
    Ref<FontRebuildCallback> own = font->m_TextureRebuildCallback;
    if (own)
        own->Invoke();
}

PLIMO_DESCRIBE(FontRebuildCallback, kPlimoEngineImage, "PlimoEngine", "FontRebuildCallback")
{
    // In managed metadata the delegate is nested in Font, although the C++ class stands at
    // namespace scope.
    d.NestedIn<Font>();
    d.Method("Invoke", &FontRebuildCallback::Invoke);
}

PLIMO_DESCRIBE(FontTextureRebuiltCallback, kPlimoEngineImage, "PlimoEngine", "FontTextureRebuiltCallback")
{
    d.NestedIn<Font>();
    d.Method("Invoke", &FontTextureRebuiltCallback::Invoke);
}

PLIMO_DESCRIBE(Font, kPlimoEngineImage, "PlimoEngine", "Font")
{
    d.Field("m_TextureRebuildCallback", &Font::m_TextureRebuildCallback);
    d.StaticField("s_TextureRebuilt", &Font::s_TextureRebuilt);
    d.Method("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal);
}
