/*
 * Reads GUI events through a native record and turns them into hashes, comparisons and text. The
 * accessors ask the native side on every call and cache nothing, so a later read can differ once
 * the record has been refilled. Internal_MakeMasterEventCurrent reuses one event object and makes
 * it current, and get_current then returns that object. Equality, hashing and text branch on the
 * event type first: a key event is told apart by its key code and a mouse event by its position.
 * Names come from tables, with the plain number as the fallback.
 */
#include "Managed/PlimoEngine/GUI/Event.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/NativeRecordOwner.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Finalizers.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstdio>

using brenic::Ref;
using brenic::Strings;
using PlimoEngine::Event;
using PlimoEngine::FinalizeOwner;
using System::String;

namespace PlimoEngine
{
namespace
{
// The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
// int32_t.
Ref<String> Number(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return Strings::FromUtf8(text);
}

Ref<String> Literal(const char* text)
{
    return Strings::FromUtf8(text);
}

struct Named
{
    int32_t value;
    const char* name;
};

// Values 17 to 19 have no entry, so EventTypeName writes 17 as "17".
const Named kEventTypeNames[] = {
    {kEventMouseDown, "MouseDown"},
    {kEventMouseUp, "MouseUp"},
    {kEventMouseMove, "MouseMove"},
    {kEventMouseDrag, "MouseDrag"},
    {kEventKeyDown, "KeyDown"},
    {kEventKeyUp, "KeyUp"},
    {kEventScrollWheel, "ScrollWheel"},
    {kEventRepaint, "Repaint"},
    {kEventLayout, "Layout"},
    {kEventDragUpdated, "DragUpdated"},
    {kEventDragPerform, "DragPerform"},
    {kEventIgnore, "Ignore"},
    {kEventUsed, "Used"},
    {kEventValidateCommand, "ValidateCommand"},
    {kEventExecuteCommand, "ExecuteCommand"},
    {kEventDragExited, "DragExited"},
    {kEventContextClick, "ContextClick"},
    {kEventMouseEnterWindow, "MouseEnterWindow"},
    {kEventMouseLeaveWindow, "MouseLeaveWindow"},
};

// The order here is the order of names in a combined text, and the bits together make 127, the
// mask that decides whether a set can be named at all.
const Named kModifierNames[] = {
    {kModifierShift, "Shift"},     {kModifierControl, "Control"},   {kModifierAlt, "Alt"},
    {kModifierCommand, "Command"}, {kModifierNumeric, "Numeric"},   {kModifierCapsLock, "CapsLock"},
    {kModifierFunctionKey, "FunctionKey"},
};

// Key codes outside the letter, digit, keypad-digit and function-key runs.
const Named kKeyCodeNames[] = {
    {0, "None"},           {8, "Backspace"},       {9, "Tab"},          {12, "Clear"},
    {13, "Return"},        {19, "Pause"},          {27, "Escape"},      {32, "Space"},
    {33, "Exclaim"},       {34, "DoubleQuote"},    {35, "Hash"},        {36, "Dollar"},
    {38, "Ampersand"},     {39, "Quote"},          {40, "LeftParen"},   {41, "RightParen"},
    {42, "Asterisk"},      {43, "Plus"},           {44, "Comma"},       {45, "Minus"},
    {46, "Period"},        {47, "Slash"},          {58, "Colon"},       {59, "Semicolon"},
    {60, "Less"},          {61, "Equals"},         {62, "Greater"},     {63, "Question"},
    {64, "At"},            {91, "LeftBracket"},    {92, "Backslash"},   {93, "RightBracket"},
    {94, "Caret"},         {95, "Underscore"},     {96, "BackQuote"},   {127, "Delete"},
    {266, "KeypadPeriod"}, {267, "KeypadDivide"},  {268, "KeypadMultiply"}, {269, "KeypadMinus"},
    {270, "KeypadPlus"},   {271, "KeypadEnter"},   {272, "KeypadEquals"}, {273, "UpArrow"},
    {274, "DownArrow"},    {275, "RightArrow"},    {276, "LeftArrow"},  {277, "Insert"},
    {278, "Home"},         {279, "End"},           {280, "PageUp"},     {281, "PageDown"},
    {300, "Numlock"},      {301, "CapsLock"},      {302, "ScrollLock"}, {303, "RightShift"},
    {304, "LeftShift"},    {305, "RightControl"},  {306, "LeftControl"}, {307, "RightAlt"},
    {308, "LeftAlt"},      {309, "RightCommand"},  {310, "LeftCommand"}, {313, "AltGr"},
    {315, "Help"},         {316, "Print"},         {317, "SysReq"},     {318, "Break"},
    {319, "Menu"},
};

// Scans from the front and returns the first match, or null when the value has no entry, which
// callers turn into a number. The names are string literals, so the pointer stays valid.
template <size_t N>
const char* Find(const Named (&table)[N], int32_t value)
{
    for (const Named& entry : table)
        if (entry.value == value)
            return entry.name;
    return nullptr;
}
} // namespace

Ref<String> EventTypeName(int32_t type)
{
    const char* name = Find(kEventTypeNames, type);
    return name != nullptr ? Literal(name) : Number(type);
}

Ref<String> EventModifiersName(int32_t modifiers)
{
    if (modifiers == 0)
        return Literal("None");
    // A value with bits no member names is written as its number, as a flag set's text form does.
    int32_t named = 0;
    // The mask comes out as 127. For 129 the bit 128 is left over, so the text is "129" and not a
    // partial "Shift".
    for (const Named& entry : kModifierNames)
        named |= entry.value;
    if ((modifiers & ~named) != 0)
        return Number(modifiers);
    // The null text marks that no name has been written yet, so the first one gets no separator: 5
    // gives "Shift", then "Shift, Alt". The result cannot be null, since zero returned above and
    // every remaining bit has a name.
    Ref<String> text = nullptr;
    for (const Named& entry : kModifierNames)
        if (modifiers & entry.value)
            text = text ? Strings::Concat(text, Literal(", "), Literal(entry.name)) : Literal(entry.name);
    return text;
}

// Runs of consecutive codes are computed and the rest are looked up. So 97 gives "A", 49 "Alpha1",
// 257 "Keypad1", 282 "F1", 296 "F15" and 323 "Mouse0". The computed branches fill the buffer and
// meet at the last return; the table and number branches return on their own.
Ref<String> KeyCodeName(int32_t keyCode)
{
    char text[24];
    if (keyCode >= 'a' && keyCode <= 'z')
        std::snprintf(text, sizeof text, "%c", static_cast<char>(keyCode - 'a' + 'A'));
    else if (keyCode >= '0' && keyCode <= '9')
        std::snprintf(text, sizeof text, "Alpha%d", keyCode - '0');
    else if (keyCode >= 256 && keyCode <= 265)
        std::snprintf(text, sizeof text, "Keypad%d", keyCode - 256);
    else if (keyCode >= 282 && keyCode <= 296)
        std::snprintf(text, sizeof text, "F%d", keyCode - 281);
    else if (keyCode >= 323 && keyCode <= 329)
        std::snprintf(text, sizeof text, "Mouse%d", keyCode - 323);
    else if (const char* name = Find(kKeyCodeNames, keyCode))
        return Literal(name);
    else
        return Number(keyCode);
    return Literal(text);
}
} // namespace PlimoEngine

Ref<Event> Event::s_Current;
Ref<Event> Event::s_MasterEvent;

void Event::Cctor()
{
    s_Current = nullptr;
    s_MasterEvent = nullptr;
    // The master event's record is the module's: it goes back when scripting shuts down.
    brenic::RegisterStaticRootRelease([] {
        // Both statics can refer to the same event, so both must be cleared before it loses its
        // roots.
        s_Current = nullptr;
        s_MasterEvent = nullptr;
    });
}

// Passes the object itself, because there is no record to point to until this call has made one.
// It must run before any accessor is used.
void Event::CtorDisplay(int32_t displayIndex)
{
    PLIMO_ICALL("PlimoEngine.Event::Init(System.Int32)", void (*)(System::Object*, int32_t))
    (this, displayIndex);
}

// The allocation runs no constructor, so CtorDisplay has to follow before the event is handed out.
Ref<Event> Event::New(int32_t displayIndex)
{
    Ref<Event> event = PlimoEngine::NewUnconstructed<Event>();
    event->CtorDisplay(displayIndex);
    return event;
}

void Event::Finalize()
{
    FinalizeOwner(this, [this] { PLIMO_ICALL("PlimoEngine.Event::Cleanup()", void (*)(System::Object*))(this); });
}

// Returns null until an event has been made current.
Ref<Event> Event::get_current()
{
    brenic::EnsureClassInitialized(brenic::ClassOf<Event>());
    return s_Current;
}

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    // The class initialiser sets both statics to null, so it has to run before they are assigned;
    // run later, it would drop the event made current here.
    brenic::EnsureClassInitialized(brenic::ClassOf<Event>());
    if (!s_MasterEvent)
        s_MasterEvent = New(displayIndex);
    // New sets the display only when the event is created. A call for display 0 and then one for
    // display 1 use the same object, and this line moves it to display 1.
    s_MasterEvent->set_displayIndex(displayIndex);
    s_Current = s_MasterEvent;
    // The native side gets the record pointer rather than the object, after the record has been
    // given its display.
    PLIMO_ICALL("PlimoEngine.Event::Internal_SetNativeEvent(System.IntPtr)", void (*)(void*))
    (s_MasterEvent->m_Native);
}

int32_t Event::get_type()
{
    return PLIMO_ICALL("PlimoEngine.Event::get_type()", int32_t(*)(System::Object*))(this);
}

// The native side writes the position through the address of a local, which starts at zero and is
// then copied into the managed vector type.
PlimoEngine::Vector2 Event::get_mousePosition()
{
    Vector2f position(0.0f, 0.0f);
    PLIMO_ICALL("PlimoEngine.Event::Internal_GetMousePosition(PlimoEngine.Vector2&)",
                void (*)(System::Object*, Vector2f*))
    (this, &position);
    return Vector2{position.x, position.y};
}

int32_t Event::get_modifiers()
{
    return PLIMO_ICALL("PlimoEngine.Event::get_modifiers()", int32_t(*)(System::Object*))(this);
}

char16_t Event::get_character()
{
    return PLIMO_ICALL("PlimoEngine.Event::get_character()", uint16_t(*)(System::Object*))(this);
}

Ref<String> Event::get_commandName()
{
    return Ref<String>::FromObject(
        PLIMO_ICALL("PlimoEngine.Event::get_commandName()", String * (*)(System::Object*))(this));
}

int32_t Event::get_keyCode()
{
    return PLIMO_ICALL("PlimoEngine.Event::get_keyCode()", int32_t(*)(System::Object*))(this);
}

void Event::set_displayIndex(int32_t value)
{
    PLIMO_ICALL("PlimoEngine.Event::set_displayIndex(System.Int32)", void (*)(System::Object*, int32_t))
    (this, value);
}

// Scroll wheel and drag-and-drop events are not in this list, so hashing, equality and text treat
// them as neither key nor mouse events.
bool Event::IsMouseType(int32_t type)
{
    switch (type)
    {
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseMove:
    case kEventMouseDrag:
    case kEventContextClick:
    case kEventMouseEnterWindow:
    case kEventMouseLeaveWindow:
        return true;
    default:
        return false;
    }
}

bool Event::get_isKey()
{
    return IsKeyType(get_type());
}

bool Event::get_isMouse()
{
    return IsMouseType(get_type());
}

// Starts from 1, which stays for events that are neither key nor mouse. The key code is cut to its
// low 16 bits. The event type is not mixed in, so a key's down and up events with the same
// modifiers hash alike.
int32_t Event::GetHashCode()
{
    int32_t hash = 1;
    if (get_isKey())
        hash = static_cast<uint16_t>(get_keyCode());
    if (get_isMouse())
        hash = get_mousePosition().GetHashCode();
    // The multiplication is done unsigned so that it wraps instead of overflowing a signed value.
    // Key code 97 with modifiers 2 gives 97 * 37 = 3589, and 3589 | 2 = 3591.
    return static_cast<int32_t>(static_cast<uint32_t>(hash) * 37u) | get_modifiers();
}

// Cheap checks come first: null, the same object, then the class, which must match exactly and
// makes the cast below valid. Only after that are the two native records read and compared.
bool Event::Equals(Ref<System::Object> obj)
{
    if (!obj)
        return false;
    if (obj.GetObject() == this)
        return true;
    if (obj->GetClass() != GetClass())
        return false;
    Event* other = static_cast<Event*>(obj.GetObject());
    if (get_type() != other->get_type())
        return false;
    // The exclusive or leaves the bits in which the two sets differ, and the mask then drops bit
    // 32. Modifiers 1 and 33 count as equal, 1 and 3 do not.
    if (((get_modifiers() ^ other->get_modifiers()) & ~kEventModifierIgnoredByEquality) != 0)
        return false;
    if (get_isKey())
        return get_keyCode() == other->get_keyCode();
    if (get_isMouse())
        return Vector2::op_Equality(get_mousePosition(), other->get_mousePosition());
    // Two distinct objects of any other type, such as two Repaint events, are never equal, even
    // when type and modifiers agree; only the identity check above can return true for them.
    return false;
}

// The type is read once and used for both the branch and the name, so the two agree. Types without
// a special form, such as Layout, give just their name.
Ref<String> Event::ToString()
{
    const int32_t type = get_type();
    if (IsKeyType(type))
    {
        const char16_t character = get_character();
        // A zero character is written as a backslash and a 0, not as a real null character in the
        // string.
        if (character == 0)
            return Strings::Concat(
                Strings::Concat(Literal("Event:"), EventTypeName(type), Literal("   Character:\\0   Modifiers:")),
                Strings::Concat(EventModifiersName(get_modifiers()), Literal("   KeyCode:"),
                                KeyCodeName(get_keyCode())));
        // The character appears as its number: an unmodified press of the A key with character 97
        // gives "Event:KeyDown   Character:97   Modifiers:None   KeyCode:A".
        return Strings::Concat(
            Strings::Concat(Literal("Event:"), EventTypeName(type), Literal("   Character:")),
            Strings::Concat(Number(character), Literal("   Modifiers:"), EventModifiersName(get_modifiers())),
            Strings::Concat(Literal("   KeyCode:"), KeyCodeName(get_keyCode())));
    }
    if (IsMouseType(type))
        return Strings::Concat(
            Strings::Concat(Literal("Event:"), EventTypeName(type), Literal("   Position:")),
            Strings::Concat(get_mousePosition().ToString(), Literal(" Modifiers:"),
                            EventModifiersName(get_modifiers())));
    // Commands are written with their name in quotes, as in Event:ExecuteCommand  "Copy".
    if (type == kEventValidateCommand || type == kEventExecuteCommand)
        return Strings::Concat(Strings::Concat(Literal("Event:"), EventTypeName(type), Literal("  \"")),
                               get_commandName(), Literal("\""));
    return EventTypeName(type);
}

// Binds the managed member names to the functions above. The one constructor listed is the form
// that takes a display index.
PLIMO_DESCRIBE(Event, kPlimoEngineImage, "PlimoEngine", "Event")
{
    d.Field("m_Native", &Event::m_Native);
    d.StaticField("s_Current", &Event::s_Current);
    d.StaticField("s_MasterEvent", &Event::s_MasterEvent);
    d.Method(".ctor", &Event::CtorDisplay);
    d.Method("get_current", &Event::get_current);
    d.Method("Internal_MakeMasterEventCurrent", &Event::Internal_MakeMasterEventCurrent);
    d.Method("get_type", &Event::get_type);
    d.Method("get_mousePosition", &Event::get_mousePosition);
    d.Method("get_modifiers", &Event::get_modifiers);
    d.Method("get_character", &Event::get_character);
    d.Method("get_commandName", &Event::get_commandName);
    d.Method("get_keyCode", &Event::get_keyCode);
    d.Method("set_displayIndex", &Event::set_displayIndex);
    d.Method("get_isKey", &Event::get_isKey);
    d.Method("get_isMouse", &Event::get_isMouse);
    d.Method("GetHashCode", &Event::GetHashCode);
    d.Method("Equals", &Event::Equals);
    d.Method("ToString", &Event::ToString);
}

PLIMO_DESCRIBE_ENUM(PlimoEngine::EventType, kPlimoEngineImage, "PlimoEngine", "EventType")
{
}

PLIMO_DESCRIBE_ENUM(PlimoEngine::EventModifiers, kPlimoEngineImage, "PlimoEngine", "EventModifiers")
{
}
