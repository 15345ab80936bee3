/*
 * Gives managed code its GUI styles by forwarding properties, drawing and measuring to the engine,
 * which keeps the real data in a record behind m_Native. The states and offsets inside that record
 * are reached through view objects, made on first use and cached in the style; a state view holds
 * its style so the record stays valid. Loading takes another path, where
 * InternalOnAfterDeserialize fills the font and the state views at once. Drawing packs flags,
 * cursor and selection data into argument records whose layout has to match the engine's. The
 * describe blocks at the end register fields and methods under their managed names.
 */
#include "Managed/PlimoEngine/GUI/GUIStyle.h"

#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIContent.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/GUI/NativeRecordOwner.h"
#include "Managed/PlimoEngine/GUI/RectOffset.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Managed/PlimoEngine/Rendering/Font.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Finalizers.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mono/Bindings/GUIBindingSupport.h"

#include <cmath>

using brenic::Ref;
using brenic::Strings;
using PlimoEngine::Color;
using PlimoEngine::Font;
using PlimoEngine::GUIStyle;
using PlimoEngine::GUIStyleState;
using PlimoEngine::Internal_DrawArguments;
using PlimoEngine::Internal_DrawWithTextSelectionArguments;
using PlimoEngine::Rect;
using PlimoEngine::RectOffset;
using PlimoEngine::Texture;
using PlimoEngine::Vector2;
using System::String;

namespace
{
// A managed object as the bindings see it: a bare pointer, so the reference it came from has to
// last through the call. It differs from m_Native, which is the address of an engine record and
// travels as void*.
typedef System::Object* Native;

// Wrappers the engine hands back are taken as they come: the loading thread must not raise on one.
template <typename T>
Ref<T> Wrapper(System::Object* object)
{
    return brenic::As<T>(Ref<System::Object>::FromObject(object));
}

// The argument records keep flags as 32-bit integers, so a bool is widened to exactly 1 or 0
// before it is stored.
int32_t Flag(bool value)
{
    return value ? 1 : 0;
}

// The bindings take the engine's records, laid out as the managed values.
static_assert(sizeof(Internal_DrawArguments) == sizeof(InternalDrawArguments) &&
              offsetof(Internal_DrawArguments, position) == offsetof(InternalDrawArguments, position) &&
              offsetof(Internal_DrawArguments, hasKeyboardFocus) == offsetof(InternalDrawArguments, hasKeyboardFocus));
// Size alone would miss two fields in a different order, so offsets along the record are compared
// too. A mismatch that moves one of these fields stops the build here instead of shifting what the
// engine reads.
static_assert(sizeof(Internal_DrawWithTextSelectionArguments) == sizeof(InternalDrawWithTextSelectionArguments) &&
              offsetof(Internal_DrawWithTextSelectionArguments, cursorColor) ==
                  offsetof(InternalDrawWithTextSelectionArguments, cursorColor) &&
              offsetof(Internal_DrawWithTextSelectionArguments, isHover) ==
                  offsetof(InternalDrawWithTextSelectionArguments, isHover) &&
              offsetof(Internal_DrawWithTextSelectionArguments, drawSelectionAsComposition) ==
                  offsetof(InternalDrawWithTextSelectionArguments, drawSelectionAsComposition));
// The casts below also need the floats in the same order on both sides, so a reordering in one
// type has to be matched in the other.
static_assert(sizeof(Rect) == sizeof(Rectf) && sizeof(Vector2) == sizeof(Vector2f) && sizeof(Color) == sizeof(ColorRGBA));

// Reinterprets the address without copying, so the engine works on the caller's own variable. That
// is how results such as the size in CalcSize come back, and why callers pass a local that lives
// across the call.
Vector2f* Engine(Vector2* value)
{
    return reinterpret_cast<Vector2f*>(value);
}
Rectf* Engine(Rect* value)
{
    return reinterpret_cast<Rectf*>(value);
}
ColorRGBA* Engine(Color* value)
{
    return reinterpret_cast<ColorRGBA*>(value);
}
InternalDrawArguments* Engine(Internal_DrawArguments* value)
{
    return reinterpret_cast<InternalDrawArguments*>(value);
}
InternalDrawWithTextSelectionArguments* Engine(Internal_DrawWithTextSelectionArguments* value)
{
    return reinterpret_cast<InternalDrawWithTextSelectionArguments*>(value);
}
} // namespace

// States.

void GUIStyleState::Ctor()
{
    // Leaves m_SourceStyle unset, which marks this state as the owner of its record: Finalize will
    // then ask the engine to clean it up.
    PLIMO_ICALL("PlimoEngine.GUIStyleState::Init()", void (*)(Native))(this);
}

// Allocation and construction are separate steps, so the two view factories below can allocate the
// same way yet run CtorView and skip the engine's Init.
Ref<GUIStyleState> GUIStyleState::New()
{
    Ref<GUIStyleState> state = PlimoEngine::NewUnconstructed<GUIStyleState>();
    state->Ctor();
    return state;
}

void GUIStyleState::CtorView(Ref<GUIStyle> style, void* source)
{
    // The reference does two jobs: it keeps the style, and with it the record being viewed, alive
    // as long as this state is, and it tells Finalize that the record is not this state's to
    // release.
    m_SourceStyle = style;
    m_Native = source;
}

// The ordinary path, used by GUIStyle::GetState. CtorView has to run first, because the background
// call receives only the state object and finds the record through its m_Native.
Ref<GUIStyleState> GUIStyleState::GetGUIStyleState(Ref<GUIStyle> style, void* source)
{
    Ref<GUIStyleState> state = PlimoEngine::NewUnconstructed<GUIStyleState>();
    state->CtorView(style, source);
    state->m_Background = Wrapper<Texture>(
        PLIMO_ICALL("PlimoEngine.GUIStyleState::GetBackgroundInternal()", Native(*)(Native))(state.Get()));
    return state;
}

// Follows the same steps as GetGUIStyleState but fetches the background through the call made for
// deserialization, since it runs while a style is being loaded. Keep the two in step, or a state's
// contents will depend on how its style came to be.
Ref<GUIStyleState> GUIStyleState::ProduceGUIStyleStateFromDeserialization(Ref<GUIStyle> style, void* source)
{
    Ref<GUIStyleState> state = PlimoEngine::NewUnconstructed<GUIStyleState>();
    state->CtorView(style, source);
    state->m_Background =
        Wrapper<Texture>(PLIMO_ICALL("PlimoEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()",
                                     Native(*)(Native))(state.Get()));
    return state;
}

void GUIStyleState::Finalize()
{
    PlimoEngine::FinalizeOwner(this,
                               [this]
                               {
                                   // A state with a source style is a view. Cleaning up here would
                                   // release a record that still belongs to the style, so only a
                                   // state standing on its own gets this far.
                                   if (!m_SourceStyle)
                                       PLIMO_ICALL("PlimoEngine.GUIStyleState::Cleanup()", void (*)(Native))(this);
                               });
}

// The binding wants a reference, so the address of the by-value parameter is passed and the
// caller's colour is left alone.
void GUIStyleState::set_textColor(Color value)
{
    PLIMO_ICALL("PlimoEngine.GUIStyleState::INTERNAL_set_textColor(PlimoEngine.Color&)", void (*)(Native, ColorRGBA*))
    (this, Engine(&value));
}

// Styles: life.

bool GUIStyle::showKeyboardFocus;
Ref<GUIStyle> GUIStyle::s_None;

// Code that reads the statics calls EnsureInitialized first so that this has run. Before it,
// showKeyboardFocus is still false, and selected text would be drawn as if no control had the
// keyboard.
void GUIStyle::Cctor()
{
    showKeyboardFocus = true;
    // The empty style is left to get_none, so initialising the class creates no style record.
    s_None = nullptr;
    // Lets the static reference be dropped through the registered release, after which the style
    // can be finalized like any other.
    brenic::RegisterStaticRootRelease(&GUIStyle::CleanupRoots);
}

void GUIStyle::Ctor()
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::Init()", void (*)(Native))(this);
}

// Only the engine record is copied from the other style. The cached views are not carried over
// here, so GetState and GetOffset make views that belong to this style when first asked.
void GUIStyle::CtorCopy(Ref<GUIStyle> other)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::InitCopy(PlimoEngine.GUIStyle)", void (*)(Native, Native))(this, other.Get());
}

Ref<GUIStyle> GUIStyle::New()
{
    Ref<GUIStyle> style = PlimoEngine::NewUnconstructed<GUIStyle>();
    style->Ctor();
    return style;
}

// A style has no view form, unlike a state, so its record is cleaned up without a condition. Its
// state views hold a reference to it, which keeps the record from going while one of them is in
// use.
void GUIStyle::Finalize()
{
    PlimoEngine::FinalizeOwner(this, [this] { PLIMO_ICALL("PlimoEngine.GUIStyle::Cleanup()", void (*)(Native))(this); });
}

// Hands out one shared instance, made on first use and made anew after CleanupRoots. Treat it as
// read-only: a property set on it shows wherever the empty style is used.
Ref<GUIStyle> GUIStyle::get_none()
{
    MathSupport::EnsureInitialized<GUIStyle>();
    if (!s_None)
        s_None = New();
    return s_None;
}

// Drops only the static reference. A caller still holding the old style keeps it, and the next
// get_none returns a different object.
void GUIStyle::CleanupRoots()
{
    MathSupport::EnsureInitialized<GUIStyle>();
    s_None = nullptr;
}

// Fills the font and the state views straight after loading, so a later GetState finds them cached
// and does not take the ordinary path. Offsets are not touched; GetOffset makes those on first
// use.
void GUIStyle::InternalOnAfterDeserialize()
{
    m_FontInternal = Wrapper<Font>(
        PLIMO_ICALL("PlimoEngine.GUIStyle::GetFontInternalDuringLoadingThread()", Native(*)(Native))(this));
    for (int32_t i = 0; i < kStateCount; ++i)
    {
        // Receives the address of state record i, in the numbering of StateField: 0 is normal, 1
        // is hover, and so on.
        void* source = nullptr;
        PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr(PlimoEngine.GUIStyle,System.Int32,System.IntPtr&)",
                    void (*)(Native, int32_t, void**))
        (this, i, &source);
        // Stored without a null test, so a view cached earlier is replaced, not kept.
        StateField(i) = GUIStyleState::ProduceGUIStyleStateFromDeserialization(this, source);
    }
}

// Styles: embedded states and offsets.

// Member tables: layout reads a style's offsets several times per pass, and a table of field addresses
// would be built on every read.
Ref<GUIStyleState>& GUIStyle::StateField(int32_t index)
{
    // The order is shared with the engine, because the same index goes to GetStyleStatePtr and
    // AssignStyleState. Each "on" state sits four places after its plain one: hover is 1 and
    // onHover is 5. Swapping two entries would cache one state's view under another's name.
    static constexpr Ref<GUIStyleState> GUIStyle::*kFields[kStateCount] = {
        &GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,   &GUIStyle::m_Focused,
        &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};
    // The index goes straight into the table, so it must lie between 0 and kStateCount - 1.
    return this->*kFields[index];
}

Ref<RectOffset>& GUIStyle::OffsetField(int32_t index)
{
    // The order has to agree with kBorder, kMargin, kPadding and kOverflow, which pick the entry
    // here and are also sent to the engine.
    static constexpr Ref<RectOffset> GUIStyle::*kFields[] = {&GUIStyle::m_Border, &GUIStyle::m_Margin,
                                                             &GUIStyle::m_Padding, &GUIStyle::m_Overflow};
    return this->*kFields[index];
}

Ref<GUIStyleState> GUIStyle::GetState(int32_t index)
{
    // A reference to the field, not a copy, so the assignment below fills the style's own cache.
    Ref<GUIStyleState>& cached = StateField(index);
    // The view is made once, so repeated reads return the same object. It points at the record the
    // engine named for this style, so a colour set through it changes the style without a call to
    // SetState.
    if (!cached)
    {
        void* source = nullptr;
        PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr(PlimoEngine.GUIStyle,System.Int32,System.IntPtr&)",
                    void (*)(Native, int32_t, void**))
        (this, index, &source);
        cached = GUIStyleState::GetGUIStyleState(this, source);
    }
    return cached;
}

// Gives the engine the record behind value and leaves the cached view alone: after SetState(1, s),
// GetState(1) returns this style's own view, not s. The value must not be null, since its record
// pointer is read before the call.
void GUIStyle::SetState(int32_t index, Ref<GUIStyleState> value)
{
    void* source = value->m_Native;
    PLIMO_ICALL("PlimoEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)", void (*)(Native, int32_t, void*))
    (this, index, source);
}

// Caches in the same way as GetState: the first read asks the engine for the record's address,
// later reads return the stored view.
Ref<RectOffset> GUIStyle::GetOffset(int32_t index)
{
    Ref<RectOffset>& cached = OffsetField(index);
    if (!cached)
    {
        void* source = nullptr;
        PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr(PlimoEngine.GUIStyle,System.Int32,System.IntPtr&)",
                    void (*)(Native, int32_t, void**))
        (this, index, &source);
        // The view is given this style along with the address, because the record is part of the
        // style and not the offset's own.
        cached = RectOffset::NewView(this, source);
    }
    return cached;
}

// As with SetState, value must not be null, and the cached view stays in place instead of being
// replaced by value.
void GUIStyle::SetOffset(int32_t index, Ref<RectOffset> value)
{
    void* source = value->m_Native;
    PLIMO_ICALL("PlimoEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)", void (*)(Native, int32_t, void*))
    (this, index, source);
}

// Out of line: RectOffset is complete only here.
#define PLIMO_GUI_STYLE_OFFSET(Property, Index)                                                              \
    Ref<RectOffset> GUIStyle::get_##Property()                                                               \
    {                                                                                                        \
        return GetOffset(Index);                                                                             \
    }                                                                                                        \
    void GUIStyle::set_##Property(Ref<RectOffset> value)                                                     \
    {                                                                                                        \
        SetOffset(Index, value);                                                                             \
    }
// Expands to get_border and set_border, both on kBorder. Naming the index once per property keeps
// its getter and setter on the same record.
PLIMO_GUI_STYLE_OFFSET(border, kBorder)
PLIMO_GUI_STYLE_OFFSET(margin, kMargin)
PLIMO_GUI_STYLE_OFFSET(padding, kPadding)
PLIMO_GUI_STYLE_OFFSET(overflow, kOverflow)
#undef PLIMO_GUI_STYLE_OFFSET

Ref<Font> GUIStyle::get_font()
{
    // Asks the engine on each read, so the answer does not depend on m_FontInternal.
    return Wrapper<Font>(PLIMO_ICALL("PlimoEngine.GUIStyle::GetFontInternal()", Native(*)(Native))(this));
}

void GUIStyle::set_font(Ref<Font> value)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::SetFontInternal(PlimoEngine.Font)", void (*)(Native, Native))(this, value.Get());
    // A managed reference held beside the engine's own setting. It is written here and at load,
    // and keeps the font object reachable while the style uses it.
    m_FontInternal = value;
}

// Styles: plain properties, one internal call each.

Ref<String> GUIStyle::get_name()
{
    return Ref<String>::FromObject(PLIMO_ICALL("PlimoEngine.GUIStyle::get_name()", String * (*)(Native))(this));
}

void GUIStyle::set_name(Ref<String> value)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::set_name(System.String)", void (*)(Native, String*))(this, value.Get());
}

// Builds the call name from the property: fontSize gives get_fontSize() and
// set_fontSize(System.Int32). ManagedType has to spell the managed parameter type exactly, because
// it becomes part of that name. Enums travel as int32_t but keep their enum name in the signature,
// as alignment does with PlimoEngine.TextAnchor.
#define PLIMO_GUI_STYLE_PROPERTY(Property, Type, ManagedType)                                                \
    Type GUIStyle::get_##Property()                                                                          \
    {                                                                                                        \
        return PLIMO_ICALL("PlimoEngine.GUIStyle::get_" #Property "()", Type(*)(Native))(this);             \
    }                                                                                                        \
    void GUIStyle::set_##Property(Type value)                                                                \
    {                                                                                                        \
        PLIMO_ICALL("PlimoEngine.GUIStyle::set_" #Property "(" ManagedType ")", void (*)(Native, Type))     \
        (this, value);                                                                                       \
    }
PLIMO_GUI_STYLE_PROPERTY(imagePosition, int32_t, "PlimoEngine.ImagePosition")
PLIMO_GUI_STYLE_PROPERTY(alignment, int32_t, "PlimoEngine.TextAnchor")
PLIMO_GUI_STYLE_PROPERTY(wordWrap, bool, "System.Boolean")
PLIMO_GUI_STYLE_PROPERTY(clipping, int32_t, "PlimoEngine.TextClipping")
PLIMO_GUI_STYLE_PROPERTY(fixedWidth, float, "System.Single")
PLIMO_GUI_STYLE_PROPERTY(fixedHeight, float, "System.Single")
PLIMO_GUI_STYLE_PROPERTY(stretchWidth, bool, "System.Boolean")
PLIMO_GUI_STYLE_PROPERTY(stretchHeight, bool, "System.Boolean")
PLIMO_GUI_STYLE_PROPERTY(fontSize, int32_t, "System.Int32")
PLIMO_GUI_STYLE_PROPERTY(fontStyle, int32_t, "PlimoEngine.FontStyle")
PLIMO_GUI_STYLE_PROPERTY(richText, bool, "System.Boolean")
#undef PLIMO_GUI_STYLE_PROPERTY

Vector2 GUIStyle::get_contentOffset()
{
    // The struct comes back through a reference, so the local starts at zero and stays zero if the
    // engine writes nothing.
    Vector2 value{0.0f, 0.0f};
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_get_contentOffset(PlimoEngine.Vector2&)", void (*)(Native, Vector2f*))
    (this, Engine(&value));
    return value;
}

void GUIStyle::set_contentOffset(Vector2 value)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_set_contentOffset(PlimoEngine.Vector2&)", void (*)(Native, Vector2f*))
    (this, Engine(&value));
}

Vector2 GUIStyle::get_Internal_clipOffset()
{
    Vector2 value{0.0f, 0.0f};
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(PlimoEngine.Vector2&)",
                void (*)(Native, Vector2f*))
    (this, Engine(&value));
    return value;
}

void GUIStyle::set_Internal_clipOffset(Vector2 value)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(PlimoEngine.Vector2&)",
                void (*)(Native, Vector2f*))
    (this, Engine(&value));
}

// Rounded to a whole number, so a raw height of 15.4 is reported as 15. The call takes the engine
// record itself, not the wrapper that the plain properties pass.
float GUIStyle::get_lineHeight()
{
    return Mathf::Round(PLIMO_ICALL("PlimoEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", float (*)(void*))(m_Native));
}

// True only when no height is fixed (0 means none, as in CalcScreenSize), wrapping is on and the
// image position is not 2. A fixed height of 20 gives false even with wrapping on, and the later
// engine calls are then skipped.
bool GUIStyle::get_isHeightDependantOnWidth()
{
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != 2;
}

// Styles: drawing.

namespace PlimoEngine
{
Color CurrentCursorColor()
{
    const float speed = GUI::get_skin()->get_settings()->get_cursorFlashSpeed();
    // Time counts from the engine's flash offset. When that offset equals the present time,
    // elapsed is 0 and the cursor starts a fresh visible half.
    const float elapsed = Time::get_realtimeSinceStartup() -
                          PLIMO_ICALL("PlimoEngine.GUIStyle::Internal_GetCursorFlashOffset()", float (*)())();
    // A speed of 0 makes this NaN, which does no harm: the test below checks for 0 first and so
    // skips the division, giving a steady cursor.
    const float phase = std::fmod(elapsed, speed);
    if (speed == 0.0f || phase / speed < 0.5f)
        return GUI::get_skin()->get_settings()->get_cursorColor();
    return Color{0.0f, 0.0f, 0.0f, 0.0f};
}
} // namespace PlimoEngine

// Common end of the four Draw overloads that take explicit flags. The overload with a control ID
// goes to a different internal call.
void GUIStyle::DrawInternal(Rect position, Ref<PlimoEngine::GUIContent> content, bool isHover, bool isActive, bool on,
                            bool hasKeyboardFocus)
{
    // Filled by position, so the order has to follow the struct: record, rectangle, then hover,
    // active, on and focus. The four flags share a type, so a swapped pair would still compile and
    // draw the wrong state.
    Internal_DrawArguments arguments{m_Native, position, Flag(isHover), Flag(isActive), Flag(on), Flag(hasKeyboardFocus)};
    PLIMO_ICALL("PlimoEngine.GUIStyle::Internal_Draw(PlimoEngine.GUIContent,PlimoEngine.Internal_DrawArguments&)",
                void (*)(Native, InternalDrawArguments*))
    (content.Get(), Engine(&arguments));
}

// Draws the style alone, using the empty content object in place of a null.
void GUIStyle::Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    DrawInternal(position, PlimoEngine::GUIContent::get_none(), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<String> text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    DrawInternal(position, PlimoEngine::GUIContent::Temp(text), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<Texture> image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    DrawInternal(position, PlimoEngine::GUIContent::Temp(image), isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::Draw(Rect position, Ref<PlimoEngine::GUIContent> content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    DrawInternal(position, content, isHover, isActive, on, hasKeyboardFocus);
}

// Passes the control ID in place of ready-made flags, so hover, active and focus are not worked
// out on this side.
void GUIStyle::Draw(Rect position, Ref<PlimoEngine::GUIContent> content, int32_t controlID, bool on)
{
    // Null content is logged and the draw skipped, so the GUI calls that follow still run.
    if (!content)
    {
        Debug::LogError(Strings::FromUtf8("A GUIStyle cannot draw a null GUIContent; use GUIContent.none."));
        return;
    }
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,PlimoEngine.Rect&,"
                "PlimoEngine.GUIContent,System.Int32,System.Boolean)",
                void (*)(void*, Rectf*, Native, int32_t, bool))
    (m_Native, Engine(&position), content.Get(), controlID, on);
}

// The control ID is unnamed because nothing here uses it. Whether the control has the keyboard is
// for the caller to decide before asking for a cursor.
void GUIStyle::DrawCursor(Rect position, Ref<PlimoEngine::GUIContent> content, int32_t, int32_t characterIndex)
{
    // GUI code also runs for events that draw nothing; on those this returns before the blink
    // colour is worked out.
    if (Event::get_current()->get_type() != kEventRepaint)
        return;
    Color color = CurrentCursorColor();
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,PlimoEngine.Rect&,"
                "PlimoEngine.GUIContent,System.Int32,PlimoEngine.Color&)",
                void (*)(void*, Rectf*, Native, int32_t, ColorRGBA*))
    (m_Native, Engine(&position), content.Get(), characterIndex, Engine(&color));
}

// Turns a control ID into two flags: active when it is the hot control, focused when it holds the
// keyboard and focus display is on. With hot control 0 and keyboard control 7, control 7 is drawn
// focused but not active.
void GUIStyle::DrawWithTextSelection(Rect position, Ref<PlimoEngine::GUIContent> content, int32_t controlID, int32_t firstSelectedCharacter,
                                     int32_t lastSelectedCharacter, bool drawSelectionAsComposition)
{
    const bool isActive = controlID == GUIUtility::get_hotControl();
    // The static constructor sets showKeyboardFocus to true, so it has to have run before the read
    // on the next line.
    MathSupport::EnsureInitialized<GUIStyle>();
    const bool hasKeyboardFocus = controlID == GUIUtility::get_keyboardControl() && showKeyboardFocus;
    DrawWithTextSelectionInternal(position, content, firstSelectedCharacter, lastSelectedCharacter, isActive,
                                  hasKeyboardFocus, drawSelectionAsComposition);
}

void GUIStyle::DrawWithTextSelectionInternal(Rect position, Ref<PlimoEngine::GUIContent> content, int32_t firstPos, int32_t lastPos,
                                             bool isActive, bool hasKeyboardFocus, bool drawSelectionAsComposition)
{
    Ref<Event> current = Event::get_current();
    const Color cursorColor = CurrentCursorColor();
    // Starts zeroed and is then filled by name, so the integers and the two colours cannot be
    // mixed up by position as they could in one long initialiser.
    Internal_DrawWithTextSelectionArguments arguments{};
    arguments.target = m_Native;
    arguments.position = position;
    arguments.firstPos = firstPos;
    arguments.lastPos = lastPos;
    arguments.cursorColor = cursorColor;
    arguments.selectionColor = GUI::get_skin()->get_settings()->get_selectionColor();
    // Hover comes from the current event's mouse position, whereas DrawInternal takes it from its
    // caller.
    arguments.isHover = Flag(position.Contains(current->get_mousePosition()));
    arguments.isActive = Flag(isActive);
    // There is no parameter for the on state, so text with a selection is drawn with it off.
    arguments.on = 0;
    arguments.hasKeyboardFocus = Flag(hasKeyboardFocus);
    arguments.drawSelectionAsComposition = Flag(drawSelectionAsComposition);
    PLIMO_ICALL("PlimoEngine.GUIStyle::Internal_DrawWithTextSelection(PlimoEngine.GUIContent,"
                "PlimoEngine.Internal_DrawWithTextSelectionArguments&)",
                void (*)(Native, InternalDrawWithTextSelectionArguments*))
    (content.Get(), Engine(&arguments));
}

// Draws with the record passed in target and does not consult m_Native.
void GUIStyle::Internal_DrawPrefixLabel(void* target, Rect position, Ref<PlimoEngine::GUIContent> content, int32_t controlID, bool on)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel(System.IntPtr,PlimoEngine.Rect&,"
                "PlimoEngine.GUIContent,System.Int32,System.Boolean)",
                void (*)(void*, Rectf*, Native, int32_t, bool))
    (target, Engine(&position), content.Get(), controlID, on);
}

void GUIStyle::SetMouseTooltip(Ref<String> tooltip, Rect screenRect)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_SetMouseTooltip(System.String,PlimoEngine.Rect&)",
                void (*)(String*, Rectf*))
    (tooltip.Get(), Engine(&screenRect));
}

// No style goes to the engine with the font, so the setting is not tied to a single style.
void GUIStyle::SetDefaultFont(Ref<Font> font)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::SetDefaultFont(PlimoEngine.Font)", void (*)(Native))(font.Get());
}

// Styles: measuring.

Vector2 GUIStyle::CalcSize(Ref<PlimoEngine::GUIContent> content)
{
    Vector2 size{0.0f, 0.0f};
    PLIMO_ICALL("PlimoEngine.GUIStyle::Internal_CalcSize(System.IntPtr,PlimoEngine.GUIContent,PlimoEngine.Vector2&)",
                void (*)(void*, Native, Vector2f*))
    (m_Native, content.Get(), Engine(&size));
    return size;
}

// Both vectors travel by address, the limits first and the result second. They have the same type,
// so exchanging them would compile and return the wrong one.
Vector2 GUIStyle::CalcSizeWithConstraints(Ref<PlimoEngine::GUIContent> content, Vector2 constraints)
{
    Vector2 size{0.0f, 0.0f};
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,"
                "PlimoEngine.GUIContent,PlimoEngine.Vector2&,PlimoEngine.Vector2&)",
                void (*)(void*, Native, Vector2f*, Vector2f*))
    (m_Native, content.Get(), Engine(&constraints), Engine(&size));
    return size;
}

float GUIStyle::CalcHeight(Ref<PlimoEngine::GUIContent> content, float width)
{
    return PLIMO_ICALL("PlimoEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,PlimoEngine.GUIContent,System.Single)",
                       float (*)(void*, Native, float))(m_Native, content.Get(), width);
}

// No defaults are set here, unlike the calls that return a Vector2: the engine writes straight
// into the caller's two variables.
void GUIStyle::CalcMinMaxWidth(Ref<PlimoEngine::GUIContent> content, float& minWidth, float& maxWidth)
{
    PLIMO_ICALL("PlimoEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,PlimoEngine.GUIContent,"
                "System.Single&,System.Single&)",
                void (*)(void*, Native, float*, float*))
    (m_Native, content.Get(), &minWidth, &maxWidth);
}

// Goes from a character index to a point, while GetCursorStringIndex goes from a point to an
// index. Pass both the same rectangle and content, or their answers will not correspond.
Vector2 GUIStyle::GetCursorPixelPosition(Rect position, Ref<PlimoEngine::GUIContent> content, int32_t cursorStringIndex)
{
    Vector2 result{0.0f, 0.0f};
    PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,"
                "PlimoEngine.Rect&,PlimoEngine.GUIContent,System.Int32,PlimoEngine.Vector2&)",
                void (*)(void*, Rectf*, Native, int32_t, Vector2f*))
    (m_Native, Engine(&position), content.Get(), cursorStringIndex, Engine(&result));
    return result;
}

int32_t GUIStyle::GetCursorStringIndex(Rect position, Ref<PlimoEngine::GUIContent> content, Vector2 cursorPixelPosition)
{
    return PLIMO_ICALL("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,"
                       "PlimoEngine.Rect&,PlimoEngine.GUIContent,PlimoEngine.Vector2&)",
                       int32_t(*)(void*, Rectf*, Native, Vector2f*))(m_Native, Engine(&position), content.Get(),
                                                                   Engine(&cursorPixelPosition));
}

int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(Ref<String> text, float width)
{
    return PLIMO_ICALL("PlimoEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,"
                       "System.String,System.Single)",
                       int32_t(*)(void*, String*, float))(m_Native, text.Get(), width);
}

// Decides each axis alone. Content of 50.2 by 12 with padding of 4 on every side, no fixed width
// and a fixed height of 20 gives 58.2 rounded up to 59, by 20.
Vector2 GUIStyle::CalcScreenSize(Vector2 contentSize)
{
    Ref<RectOffset> padding = get_padding();
    const float fixedWidth = get_fixedWidth();
    const float fixedHeight = get_fixedHeight();
    // Exactly 0 means not fixed. A fixed size is used as it stands, without padding or rounding; a
    // measured one is rounded up so that a fraction of the content is not cut off.
    const float width = fixedWidth != 0.0f
                            ? fixedWidth
                            : Mathf::Ceil(contentSize.x + static_cast<float>(padding->get_left()) +
                                          static_cast<float>(padding->get_right()));
    const float height = fixedHeight != 0.0f
                             ? fixedHeight
                             : Mathf::Ceil(contentSize.y + static_cast<float>(padding->get_top()) +
                                           static_cast<float>(padding->get_bottom()));
    return Vector2{width, height};
}

Ref<String> GUIStyle::ToString()
{
    return Strings::Concat(Strings::FromUtf8("GUIStyle '"), get_name(), Strings::FromUtf8("'"));
}

// Lets a name stand where a style is expected, resolved against the skin current at that moment. A
// result that is kept still belongs to that skin after another becomes current. With no skin, or
// with a name the skin lacks, the caller gets the error style.
Ref<GUIStyle> GUIStyle::op_Implicit(Ref<String> name)
{
    Ref<GUISkin> skin = GUISkin::get_current();
    // Compared through the engine's equality so that a destroyed skin counts as missing too, even
    // though its reference is not null.
    if (PlimoEngine::Object::op_Equality(skin, nullptr))
    {
        Debug::LogError(Strings::FromUtf8("A GUIStyle was asked for by name with no GUISkin current."));
        return GUISkin::get_error();
    }
    return skin->GetStyle(name);
}

using PlimoEngine::GUIStyle;

// The strings are the managed names these members are registered under, so a renamed C++ member
// must keep its string.
PLIMO_DESCRIBE(GUIStyleState, kPlimoEngineImage, "PlimoEngine", "GUIStyleState")
{
    d.Field("m_Native", &GUIStyleState::m_Native);
    d.Field("m_SourceStyle", &GUIStyleState::m_SourceStyle);
    d.Field("m_Background", &GUIStyleState::m_Background);
    // The managed constructor name is bound to the form that takes a style and a record; the
    // parameterless Ctor is not registered here.
    d.Method(".ctor", &GUIStyleState::CtorView);
    d.Method("GetGUIStyleState", &GUIStyleState::GetGUIStyleState);
    d.Method("ProduceGUIStyleStateFromDeserialization", &GUIStyleState::ProduceGUIStyleStateFromDeserialization);
    d.Method("set_textColor", &GUIStyleState::set_textColor);
}

PLIMO_DESCRIBE_VALUE_TYPE(Internal_DrawArguments, kPlimoEngineImage, "PlimoEngine", "Internal_DrawArguments")
{
    d.Field("target", &Internal_DrawArguments::target);
    d.Field("position", &Internal_DrawArguments::position);
    d.Field("isHover", &Internal_DrawArguments::isHover);
    d.Field("isActive", &Internal_DrawArguments::isActive);
    d.Field("on", &Internal_DrawArguments::on);
    d.Field("hasKeyboardFocus", &Internal_DrawArguments::hasKeyboardFocus);
}

PLIMO_DESCRIBE_VALUE_TYPE(Internal_DrawWithTextSelectionArguments, kPlimoEngineImage, "PlimoEngine",
                          "Internal_DrawWithTextSelectionArguments")
{
    typedef Internal_DrawWithTextSelectionArguments A;
    d.Field("target", &A::target);
    d.Field("position", &A::position);
    d.Field("firstPos", &A::firstPos);
    d.Field("lastPos", &A::lastPos);
    d.Field("cursorColor", &A::cursorColor);
    d.Field("selectionColor", &A::selectionColor);
    d.Field("isHover", &A::isHover);
    d.Field("isActive", &A::isActive);
    d.Field("on", &A::on);
    d.Field("hasKeyboardFocus", &A::hasKeyboardFocus);
    d.Field("drawSelectionAsComposition", &A::drawSelectionAsComposition);
}

// Covers the instance fields of states and offsets but only part of the accessors: normal has its
// getter and setter listed, while hover appears as a field alone.
PLIMO_DESCRIBE(GUIStyle, kPlimoEngineImage, "PlimoEngine", "GUIStyle")
{
    d.Field("m_Native", &GUIStyle::m_Native);
    d.Field("m_Normal", &GUIStyle::m_Normal);
    d.Field("m_Hover", &GUIStyle::m_Hover);
    d.Field("m_Active", &GUIStyle::m_Active);
    d.Field("m_Focused", &GUIStyle::m_Focused);
    d.Field("m_OnNormal", &GUIStyle::m_OnNormal);
    d.Field("m_OnHover", &GUIStyle::m_OnHover);
    d.Field("m_OnActive", &GUIStyle::m_OnActive);
    d.Field("m_OnFocused", &GUIStyle::m_OnFocused);
    d.Field("m_Border", &GUIStyle::m_Border);
    // Padding comes before margin here, the reverse of the OffsetField table. Fields are
    // registered by name and member pointer, so this order does not affect the offset indices.
    d.Field("m_Padding", &GUIStyle::m_Padding);
    d.Field("m_Margin", &GUIStyle::m_Margin);
    d.Field("m_Overflow", &GUIStyle::m_Overflow);
    d.Field("m_FontInternal", &GUIStyle::m_FontInternal);
    // Registered with the public flag, unlike s_None, which is left at the default.
    d.StaticField("showKeyboardFocus", &GUIStyle::showKeyboardFocus, brenic::kFieldPublic);
    d.StaticField("s_None", &GUIStyle::s_None);
    // Bound to the copying form, which takes another style; the plain Ctor is not in this list.
    d.Method(".ctor", &GUIStyle::CtorCopy);
    d.Method("get_none", &GUIStyle::get_none);
    d.Method("InternalOnAfterDeserialize", &GUIStyle::InternalOnAfterDeserialize);
    d.Method("get_normal", &GUIStyle::get_normal);
    d.Method("set_normal", &GUIStyle::set_normal);
    d.Method("get_margin", &GUIStyle::get_margin);
    d.Method("set_margin", &GUIStyle::set_margin);
    d.Method("get_padding", &GUIStyle::get_padding);
    d.Method("set_padding", &GUIStyle::set_padding);
    d.Method("get_font", &GUIStyle::get_font);
    d.Method("set_font", &GUIStyle::set_font);
    d.Method("get_name", &GUIStyle::get_name);
    d.Method("set_name", &GUIStyle::set_name);
    d.Method("get_fontSize", &GUIStyle::get_fontSize);
    d.Method("set_fontSize", &GUIStyle::set_fontSize);
    d.Method("get_lineHeight", &GUIStyle::get_lineHeight);
    d.Method("CalcSize", &GUIStyle::CalcSize);
    d.Method("CalcScreenSize", &GUIStyle::CalcScreenSize);
    d.Method("ToString", &GUIStyle::ToString);
    d.Method("op_Implicit", &GUIStyle::op_Implicit);
}
