#include "Managed/PlimoEngine/GUI/GUISkin.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Managed/PlimoEngine/Rendering/Font.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Finalizers.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Array;
using brenic::Ref;
using brenic::Strings;
using PlimoEngine::GUISettings;
using PlimoEngine::GUISkin;
using PlimoEngine::GUIStyle;
using PlimoEngine::SkinChangedDelegate;
using System::String;

namespace
{
// The keys the twenty slots are stored under, in storage order.
const char* const kSlotNames[GUISkin::kSlotCount] = {
    "box",
    "button",
    "toggle",
    "label",
    "textfield",
    "textarea",
    "window",
    "horizontalslider",
    "horizontalsliderthumb",
    "verticalslider",
    "verticalsliderthumb",
    "horizontalscrollbar",
    "horizontalscrollbarthumb",
    "horizontalscrollbarleftbutton",
    "horizontalscrollbarrightbutton",
    "verticalscrollbar",
    "verticalscrollbarthumb",
    "verticalscrollbarupbutton",
    "verticalscrollbardownbutton",
    "scrollview",
};

Ref<GUIStyle> GUISkin::* const kSlots[GUISkin::kSlotCount] = {
    &GUISkin::m_box,
    &GUISkin::m_button,
    &GUISkin::m_toggle,
    &GUISkin::m_label,
    &GUISkin::m_textField,
    &GUISkin::m_textArea,
    &GUISkin::m_window,
    &GUISkin::m_horizontalSlider,
    &GUISkin::m_horizontalSliderThumb,
    &GUISkin::m_verticalSlider,
    &GUISkin::m_verticalSliderThumb,
    &GUISkin::m_horizontalScrollbar,
    &GUISkin::m_horizontalScrollbarThumb,
    &GUISkin::m_horizontalScrollbarLeftButton,
    &GUISkin::m_horizontalScrollbarRightButton,
    &GUISkin::m_verticalScrollbar,
    &GUISkin::m_verticalScrollbarThumb,
    &GUISkin::m_verticalScrollbarUpButton,
    &GUISkin::m_verticalScrollbarDownButton,
    &GUISkin::m_ScrollView,
};
} // namespace

void GUISettings::Ctor()
{
    m_DoubleClickSelectsWord = true;
    m_TripleClickSelectsLine = true;
    m_CursorColor = Color{1.0f, 1.0f, 1.0f, 1.0f};
    m_CursorFlashSpeed = -1.0f;
    m_SelectionColor = Color{0.5f, 0.5f, 1.0f, 1.0f};
}

Ref<GUISettings> GUISettings::New()
{
    Ref<GUISettings> settings = brenic::New<GUISettings>();
    settings->Ctor();
    return settings;
}

float GUISettings::get_cursorFlashSpeed()
{
    if (m_CursorFlashSpeed >= 0.0f)
        return m_CursorFlashSpeed;
    return PLIMO_ICALL("PlimoEngine.GUISettings::Internal_GetCursorFlashSpeed()", float (*)())();
}

void SkinChangedDelegate::Invoke()
{
    brenic::InvokeDelegate(this);
}

Ref<GUIStyle> GUISkin::ms_Error;
Ref<SkinChangedDelegate> GUISkin::m_SkinChanged;
Ref<GUISkin> GUISkin::current;

void GUISkin::Cctor()
{
    ms_Error = nullptr;
    m_SkinChanged = nullptr;
    current = nullptr;
    brenic::RegisterStaticRootRelease(&GUISkin::CleanupRoots);
}

void GUISkin::Ctor()
{
    m_Settings = GUISettings::New();
    m_Styles = nullptr;
    ScriptableObject::Ctor();
    m_CustomStyles = brenic::NewArrayOf<Ref<GUIStyle>>(1);
}

void GUISkin::OnEnable()
{
    Apply();
}

void GUISkin::Apply()
{
    if (!m_CustomStyles)
        Debug::Log(Strings::FromUtf8("GUISkin has no custom style array; only its built-in styles are listed."));
    BuildStyleCache();
}

void GUISkin::set_font(Ref<Font> value)
{
    m_Font = value;
    if (Object::op_Equality(get_current(), this))
        GUIStyle::SetDefaultFont(m_Font);
    Apply();
}

void GUISkin::set_customStyles(Ref<Array<Ref<GUIStyle>>> value)
{
    m_CustomStyles = value;
    Apply();
}

Ref<GUIStyle> GUISkin::get_error()
{
    MathSupport::EnsureInitialized<GUISkin>();
    if (!ms_Error)
        ms_Error = GUIStyle::New();
    return ms_Error;
}

Ref<GUISkin> GUISkin::get_current()
{
    MathSupport::EnsureInitialized<GUISkin>();
    return current;
}

Ref<GUIStyle> GUISkin::GetSlot(int32_t slot)
{
    return this->*kSlots[slot];
}

void GUISkin::SetSlot(int32_t slot, Ref<GUIStyle> value)
{
    this->*kSlots[slot] = value;
    Apply();
}

const char* GUISkin::SlotName(int32_t slot)
{
    return kSlotNames[slot];
}

void GUISkin::BuildStyleCache()
{
    for (Ref<GUIStyle> GUISkin::*slot : kSlots)
        if (!(this->*slot))
            this->*slot = GUIStyle::New();
    m_Styles = StyleMap::New(System::StringComparer::get_OrdinalIgnoreCase());
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        Ref<String> name = Strings::FromUtf8(kSlotNames[i]);
        m_Styles->set_Item(name, this->*kSlots[i]);
        (this->*kSlots[i])->set_name(name);
    }
    if (m_CustomStyles)
        for (int32_t i = 0; i < m_CustomStyles->GetLength(); ++i)
            if (Ref<GUIStyle> custom = m_CustomStyles->Data()[i])
                m_Styles->set_Item(custom->get_name(), custom);
    Ref<GUIStyle> error = get_error();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color{1.0f, 0.0f, 0.0f, 1.0f});
}

Ref<GUIStyle> GUISkin::FindStyle(Ref<String> styleName)
{
    if (Object::op_Equality(this, nullptr))
    {
        Debug::LogError(Strings::FromUtf8("A style was looked up on a GUISkin that has been destroyed."));
        return nullptr;
    }
    if (!m_Styles)
        BuildStyleCache();
    Ref<GUIStyle> style;
    m_Styles->TryGetValue(styleName, style);
    return style;
}

Ref<GUIStyle> GUISkin::GetStyle(Ref<String> styleName)
{
    if (Ref<GUIStyle> style = FindStyle(styleName))
        return style;
    Ref<String> skinName = get_name();
    Ref<String> eventType = EventTypeName(Event::get_current()->get_type());
    Debug::LogWarning(Strings::Concat(Strings::Concat(Strings::FromUtf8("Unable to find style '"), styleName,
                                                      Strings::FromUtf8("' in skin '")),
                                      Strings::Concat(skinName, Strings::FromUtf8("' "), eventType)),
                      nullptr);
    return get_error();
}

Ref<Array<Ref<GUIStyle>>> GUISkin::GetStyles()
{
    if (!m_Styles)
        BuildStyleCache();
    const int32_t count = m_Styles->get_Count();
    Ref<Array<Ref<GUIStyle>>> styles = brenic::NewArrayOf<Ref<GUIStyle>>(count);
    for (int32_t i = 0; i < count; ++i)
        styles->Data()[i] = m_Styles->_values->Data()[i];
    return styles;
}

Ref<System::Collections::IEnumerator> GUISkin::GetEnumerator()
{
    Ref<PlimoEngine::GUISkinStyleEnumerator> walk = brenic::New<PlimoEngine::GUISkinStyleEnumerator>();
    walk->styles = GetStyles();
    walk->position = -1;
    return walk;
}

void GUISkin::MakeCurrent()
{
    MathSupport::EnsureInitialized<GUISkin>();
    current = this;
    GUIStyle::SetDefaultFont(get_font());
    if (Ref<SkinChangedDelegate> changed = m_SkinChanged)
        changed->Invoke();
}

void GUISkin::CleanupRoots()
{
    MathSupport::EnsureInitialized<GUISkin>();
    current = nullptr;
    ms_Error = nullptr;
}

PLIMO_DESCRIBE(GUISettings, kPlimoEngineImage, "PlimoEngine", "GUISettings")
{
    d.Serializable();
    d.Field("m_DoubleClickSelectsWord", &GUISettings::m_DoubleClickSelectsWord);
    d.Field("m_TripleClickSelectsLine", &GUISettings::m_TripleClickSelectsLine);
    d.Field("m_CursorColor", &GUISettings::m_CursorColor);
    d.Field("m_CursorFlashSpeed", &GUISettings::m_CursorFlashSpeed);
    d.Field("m_SelectionColor", &GUISettings::m_SelectionColor);
    d.Method("get_cursorColor", &GUISettings::get_cursorColor);
    d.Method("get_selectionColor", &GUISettings::get_selectionColor);
    d.Method("get_cursorFlashSpeed", &GUISettings::get_cursorFlashSpeed);
}

PLIMO_DESCRIBE(PlimoEngine::GUISkinStyleEnumerator, kPlimoEngineImage, "PlimoEngine", "GUISkinStyleEnumerator")
{
    typedef PlimoEngine::GUISkinStyleEnumerator E;
    d.Implements<System::Collections::IEnumerator>();
    d.Field("styles", &E::styles);
    d.Field("position", &E::position);
    d.Method("MoveNext", &E::MoveNext);
    d.Method("get_Current", &E::get_Current);
}

PLIMO_DESCRIBE(SkinChangedDelegate, kPlimoEngineImage, "PlimoEngine", "SkinChangedDelegate")
{
    d.NestedIn<GUISkin>();
    d.Method("Invoke", &SkinChangedDelegate::Invoke);
}

PLIMO_DESCRIBE(GUISkin, kPlimoEngineImage, "PlimoEngine", "GUISkin")
{
    d.Field("m_Font", &GUISkin::m_Font).Attr<PlimoEngine::SerializeField>();
    d.Field("m_box", &GUISkin::m_box).Attr<PlimoEngine::SerializeField>();
    d.Field("m_button", &GUISkin::m_button).Attr<PlimoEngine::SerializeField>();
    d.Field("m_toggle", &GUISkin::m_toggle).Attr<PlimoEngine::SerializeField>();
    d.Field("m_label", &GUISkin::m_label).Attr<PlimoEngine::SerializeField>();
    d.Field("m_textField", &GUISkin::m_textField).Attr<PlimoEngine::SerializeField>();
    d.Field("m_textArea", &GUISkin::m_textArea).Attr<PlimoEngine::SerializeField>();
    d.Field("m_window", &GUISkin::m_window).Attr<PlimoEngine::SerializeField>();
    d.Field("m_horizontalSlider", &GUISkin::m_horizontalSlider).Attr<PlimoEngine::SerializeField>();
    d.Field("m_horizontalSliderThumb", &GUISkin::m_horizontalSliderThumb).Attr<PlimoEngine::SerializeField>();
    d.Field("m_verticalSlider", &GUISkin::m_verticalSlider).Attr<PlimoEngine::SerializeField>();
    d.Field("m_verticalSliderThumb", &GUISkin::m_verticalSliderThumb).Attr<PlimoEngine::SerializeField>();
    d.Field("m_horizontalScrollbar", &GUISkin::m_horizontalScrollbar).Attr<PlimoEngine::SerializeField>();
    d.Field("m_horizontalScrollbarThumb", &GUISkin::m_horizontalScrollbarThumb)
        .Attr<PlimoEngine::SerializeField>();
    d.Field("m_horizontalScrollbarLeftButton", &GUISkin::m_horizontalScrollbarLeftButton)
        .Attr<PlimoEngine::SerializeField>();
    d.Field("m_horizontalScrollbarRightButton", &GUISkin::m_horizontalScrollbarRightButton)
        .Attr<PlimoEngine::SerializeField>();
    d.Field("m_verticalScrollbar", &GUISkin::m_verticalScrollbar).Attr<PlimoEngine::SerializeField>();
    d.Field("m_verticalScrollbarThumb", &GUISkin::m_verticalScrollbarThumb).Attr<PlimoEngine::SerializeField>();
    d.Field("m_verticalScrollbarUpButton", &GUISkin::m_verticalScrollbarUpButton)
        .Attr<PlimoEngine::SerializeField>();
    d.Field("m_verticalScrollbarDownButton", &GUISkin::m_verticalScrollbarDownButton)
        .Attr<PlimoEngine::SerializeField>();
    d.Field("m_ScrollView", &GUISkin::m_ScrollView).Attr<PlimoEngine::SerializeField>();
    d.Field("m_CustomStyles", &GUISkin::m_CustomStyles, brenic::kFieldPublic);
    d.Field("m_Settings", &GUISkin::m_Settings).Attr<PlimoEngine::SerializeField>();
    d.Field("m_Styles", &GUISkin::m_Styles);
    d.StaticField("ms_Error", &GUISkin::ms_Error);
    d.StaticField("m_SkinChanged", &GUISkin::m_SkinChanged);
    d.StaticField("current", &GUISkin::current);
    d.Method("Apply", &GUISkin::Apply);
    d.Method("get_box", &GUISkin::get_box);
    d.Method("set_box", &GUISkin::set_box);
    d.Method("get_button", &GUISkin::get_button);
    d.Method("set_button", &GUISkin::set_button);
    d.Method("get_toggle", &GUISkin::get_toggle);
    d.Method("set_toggle", &GUISkin::set_toggle);
    d.Method("get_label", &GUISkin::get_label);
    d.Method("set_label", &GUISkin::set_label);
    d.Method("get_textField", &GUISkin::get_textField);
    d.Method("set_textField", &GUISkin::set_textField);
    d.Method("get_textArea", &GUISkin::get_textArea);
    d.Method("set_textArea", &GUISkin::set_textArea);
    d.Method("get_window", &GUISkin::get_window);
    d.Method("set_window", &GUISkin::set_window);
    d.Method("get_horizontalSlider", &GUISkin::get_horizontalSlider);
    d.Method("set_horizontalSlider", &GUISkin::set_horizontalSlider);
    d.Method("get_horizontalSliderThumb", &GUISkin::get_horizontalSliderThumb);
    d.Method("set_horizontalSliderThumb", &GUISkin::set_horizontalSliderThumb);
    d.Method("get_verticalSlider", &GUISkin::get_verticalSlider);
    d.Method("set_verticalSlider", &GUISkin::set_verticalSlider);
    d.Method("get_verticalSliderThumb", &GUISkin::get_verticalSliderThumb);
    d.Method("set_verticalSliderThumb", &GUISkin::set_verticalSliderThumb);
    d.Method("get_horizontalScrollbar", &GUISkin::get_horizontalScrollbar);
    d.Method("set_horizontalScrollbar", &GUISkin::set_horizontalScrollbar);
    d.Method("get_horizontalScrollbarThumb", &GUISkin::get_horizontalScrollbarThumb);
    d.Method("set_horizontalScrollbarThumb", &GUISkin::set_horizontalScrollbarThumb);
    d.Method("get_horizontalScrollbarLeftButton", &GUISkin::get_horizontalScrollbarLeftButton);
    d.Method("set_horizontalScrollbarLeftButton", &GUISkin::set_horizontalScrollbarLeftButton);
    d.Method("get_horizontalScrollbarRightButton", &GUISkin::get_horizontalScrollbarRightButton);
    d.Method("set_horizontalScrollbarRightButton", &GUISkin::set_horizontalScrollbarRightButton);
    d.Method("get_verticalScrollbar", &GUISkin::get_verticalScrollbar);
    d.Method("set_verticalScrollbar", &GUISkin::set_verticalScrollbar);
    d.Method("get_verticalScrollbarThumb", &GUISkin::get_verticalScrollbarThumb);
    d.Method("set_verticalScrollbarThumb", &GUISkin::set_verticalScrollbarThumb);
    d.Method("get_verticalScrollbarUpButton", &GUISkin::get_verticalScrollbarUpButton);
    d.Method("set_verticalScrollbarUpButton", &GUISkin::set_verticalScrollbarUpButton);
    d.Method("get_verticalScrollbarDownButton", &GUISkin::get_verticalScrollbarDownButton);
    d.Method("set_verticalScrollbarDownButton", &GUISkin::set_verticalScrollbarDownButton);
    d.Method("get_scrollView", &GUISkin::get_scrollView);
    d.Method("set_scrollView", &GUISkin::set_scrollView);
    d.Method("get_font", &GUISkin::get_font);
    d.Method("set_font", &GUISkin::set_font);
    d.Method("get_customStyles", &GUISkin::get_customStyles);
    d.Method("set_customStyles", &GUISkin::set_customStyles);
    d.Method("get_settings", &GUISkin::get_settings);
    d.Method("get_error", &GUISkin::get_error);
    d.Method("FindStyle", &GUISkin::FindStyle);
    d.Method("GetStyle", &GUISkin::GetStyle);
    d.Method("GetEnumerator", &GUISkin::GetEnumerator);
    d.Method("MakeCurrent", &GUISkin::MakeCurrent);
}
