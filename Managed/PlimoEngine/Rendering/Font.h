#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// Fonts: the handle of the engine's font asset, which GUI styles and skins refer to, and the callbacks
// that hear when the engine rebuilt a font's texture.

namespace PlimoEngine
{
class Font;

class FontRebuildCallback : public System::MulticastDelegate
{
    PLIMO_CLASS(FontRebuildCallback, System::MulticastDelegate)
public:
    void Invoke();
};

// The listeners of every font's rebuilds, given the font.
class FontTextureRebuiltCallback : public System::MulticastDelegate
{
    PLIMO_CLASS(FontTextureRebuiltCallback, System::MulticastDelegate)
public:
    void Invoke(brenic::Ref<Font> font);
};

class Font : public Object
{
    PLIMO_CLASS(Font, Object)
public:
    // Called by the engine: the listeners of every font, then the font's own; a null font raises after
    // the first.
    static void InvokeTextureRebuilt_Internal(brenic::Ref<Font> font);

    brenic::Ref<FontRebuildCallback> m_TextureRebuildCallback; // right after the native object

    static brenic::Ref<FontTextureRebuiltCallback> s_TextureRebuilt;
};
} // namespace PlimoEngine
