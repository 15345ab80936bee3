#pragma once

#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// What a control shows: text, image and tooltip. The GUI calls read the three fields at fixed offsets
// (16, 24, 32). Three shared temporaries spare an allocation per call; every Temp overwrites them and
// each GUI pass ends by clearing them, so no caller may keep one.

namespace PlimoEngine
{
class GUIContent : public System::Object
{
    PLIMO_CLASS(GUIContent, System::Object)
public:
    static void Cctor();
    void Ctor();
    void CtorText(brenic::Ref<System::String> text) { CtorFull(text, nullptr, EmptyText()); }
    void CtorFull(brenic::Ref<System::String> text, brenic::Ref<Texture> image, brenic::Ref<System::String> tooltip);
    static brenic::Ref<GUIContent> New();
    static brenic::Ref<GUIContent> New(brenic::Ref<System::String> text, brenic::Ref<Texture> image,
                                       brenic::Ref<System::String> tooltip);

    brenic::Ref<System::String> get_text() { return m_Text; }
    void set_text(brenic::Ref<System::String> value) { m_Text = value; }
    brenic::Ref<Texture> get_image() { return m_Image; }
    void set_image(brenic::Ref<Texture> value) { m_Image = value; }
    brenic::Ref<System::String> get_tooltip() { return m_Tooltip; }
    void set_tooltip(brenic::Ref<System::String> value) { m_Tooltip = value; }

    static brenic::Ref<GUIContent> get_none();
    static brenic::Ref<GUIContent> Temp(brenic::Ref<System::String> text);
    static brenic::Ref<GUIContent> Temp(brenic::Ref<Texture> image);
    static void ClearStaticCache();

    brenic::Ref<System::String> m_Text;
    brenic::Ref<Texture> m_Image;
    brenic::Ref<System::String> m_Tooltip;

    static brenic::Ref<GUIContent> s_Text;
    static brenic::Ref<GUIContent> s_Image;
    static brenic::Ref<GUIContent> s_TextImage;
    static brenic::Ref<GUIContent> none;

private:
    static brenic::Ref<System::String> EmptyText();
};
} // namespace PlimoEngine
