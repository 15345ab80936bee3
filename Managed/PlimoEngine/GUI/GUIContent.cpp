/*
 * Holds the text, image and tooltip of a GUI element and lends out shared instances to avoid an
 * allocation per call. The class initialiser makes the shared instances, so the static entry
 * points make sure it has run before touching them. Each Temp overload overwrites and returns its
 * own instance, so a result is good only until the next call of that overload or of
 * ClearStaticCache.
 */
#include "Managed/PlimoEngine/GUI/GUIContent.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/NativeRecordOwner.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using System::String;

// The engine has a native GUIContent of its own: these definitions stay inside the namespace.
namespace PlimoEngine
{
Ref<GUIContent> GUIContent::s_Text;
Ref<GUIContent> GUIContent::s_Image;
Ref<GUIContent> GUIContent::s_TextImage;
Ref<GUIContent> GUIContent::none;

namespace
{
// Strings do not change, so every empty text is this one: each GUI pass clears the temporaries to it.
Ref<String> s_EmptyText;
} // namespace

// Fetched on first use and kept, which lets the constructors call it while the class initialiser
// is still running.
Ref<String> GUIContent::EmptyText()
{
    if (!s_EmptyText)
        s_EmptyText = brenic::Strings::Empty();
    return s_EmptyText;
}

void GUIContent::Cctor()
{
    s_Text = New();
    s_Image = New();
    s_TextImage = New();
    // One object shared by everyone who asks for it, so a change to its fields would show up in
    // every user of none.
    none = New(EmptyText(), nullptr, EmptyText());
}

void GUIContent::Ctor()
{
    m_Text = EmptyText();
    m_Image = nullptr;
    m_Tooltip = EmptyText();
}

// The arguments are stored as given: a null text or tooltip stays null, whereas Ctor puts the
// empty text there.
void GUIContent::CtorFull(Ref<String> text, Ref<Texture> image, Ref<String> tooltip)
{
    m_Text = text;
    m_Image = image;
    m_Tooltip = tooltip;
}

// Both New overloads allocate without running a constructor and then call the matching one
// themselves.
Ref<GUIContent> GUIContent::New()
{
    Ref<GUIContent> content = NewUnconstructed<GUIContent>();
    content->Ctor();
    return content;
}

Ref<GUIContent> GUIContent::New(Ref<String> text, Ref<Texture> image, Ref<String> tooltip)
{
    Ref<GUIContent> content = NewUnconstructed<GUIContent>();
    content->CtorFull(text, image, tooltip);
    return content;
}

Ref<GUIContent> GUIContent::get_none()
{
    MathSupport::EnsureInitialized<GUIContent>();
    return none;
}

// Only text and tooltip are written. The tooltip is reset so that one set on the shared instance
// by an earlier user does not carry over.
Ref<GUIContent> GUIContent::Temp(Ref<String> text)
{
    MathSupport::EnsureInitialized<GUIContent>();
    s_Text->m_Text = text;
    s_Text->m_Tooltip = EmptyText();
    return s_Text;
}

Ref<GUIContent> GUIContent::Temp(Ref<Texture> image)
{
    MathSupport::EnsureInitialized<GUIContent>();
    // The instance's text is left alone; it is the empty text from Ctor unless someone has set it.
    s_Image->m_Image = image;
    s_Image->m_Tooltip = EmptyText();
    return s_Image;
}

// The text becomes null, not the empty text.
void GUIContent::ClearStaticCache()
{
    MathSupport::EnsureInitialized<GUIContent>();
    // Dropping the references lets go of the last text and texture, which the static instances
    // would otherwise keep reachable.
    s_Text->m_Text = nullptr;
    s_Text->m_Tooltip = EmptyText();
    s_Image->m_Image = nullptr;
    s_Image->m_Tooltip = EmptyText();
    s_TextImage->m_Text = nullptr;
    s_TextImage->m_Image = nullptr;
}

} // namespace PlimoEngine

PLIMO_DESCRIBE(PlimoEngine::GUIContent, kPlimoEngineImage, "PlimoEngine", "GUIContent")
{
    // This body is outside the namespace, where the short name could mean the engine's native
    // type; the alias makes it the managed one.
    typedef PlimoEngine::GUIContent GUIContent;
    d.Field("m_Text", &GUIContent::m_Text);
    d.Field("m_Image", &GUIContent::m_Image);
    d.Field("m_Tooltip", &GUIContent::m_Tooltip);
    d.StaticField("s_Text", &GUIContent::s_Text);
    d.StaticField("s_Image", &GUIContent::s_Image);
    d.StaticField("s_TextImage", &GUIContent::s_TextImage);
    d.StaticField("none", &GUIContent::none, brenic::kFieldPublic);
    // Two constructors share the name ".ctor" and differ in their parameters.
    d.Method(".ctor", &GUIContent::CtorText);
    d.Method(".ctor", &GUIContent::CtorFull);
    d.Method("get_text", &GUIContent::get_text);
    d.Method("set_text", &GUIContent::set_text);
    d.Method("get_image", &GUIContent::get_image);
    d.Method("set_image", &GUIContent::set_image);
    d.Method("get_tooltip", &GUIContent::get_tooltip);
    d.Method("set_tooltip", &GUIContent::set_tooltip);
    d.Method("ClearStaticCache", &GUIContent::ClearStaticCache);
}
