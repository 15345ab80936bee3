#pragma once

#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// A GUI event: a handle over a native event record that the GUI module reads and fills. The record is
// made by the constructor for a display and freed by the finaliser; the engine makes one reused master
// event current for each display before it runs GUI code there.

namespace PlimoEngine
{
// The event types the interface tells apart; other values pass through unchanged.
enum EventType : int32_t
{
    kEventMouseDown = 0,
    kEventMouseUp = 1,
    kEventMouseMove = 2,
    kEventMouseDrag = 3,
    kEventKeyDown = 4,
    kEventKeyUp = 5,
    kEventScrollWheel = 6,
    kEventRepaint = 7,
    kEventLayout = 8,
    kEventDragUpdated = 9,
    kEventDragPerform = 10,
    kEventIgnore = 11,
    kEventUsed = 12,
    kEventValidateCommand = 13,
    kEventExecuteCommand = 14,
    kEventDragExited = 15,
    kEventContextClick = 16,
    kEventMouseEnterWindow = 20,
    kEventMouseLeaveWindow = 21,
};

// Modifier bits; equality ignores kModifierFunctionKey.
enum EventModifiers : int32_t
{
    kModifierShift = 1,
    kModifierControl = 2,
    kModifierAlt = 4,
    kModifierCommand = 8,
    kModifierNumeric = 16,
    kModifierCapsLock = 32,
    kModifierFunctionKey = 64,
};

// The one modifier bit equality and hashing leave out.
inline constexpr int32_t kEventModifierIgnoredByEquality = 32;

class Event : public System::Object
{
    PLIMO_CLASS(Event, System::Object)
public:
    static void Cctor();
    void Ctor() { CtorDisplay(0); }
    void CtorDisplay(int32_t displayIndex);
    static brenic::Ref<Event> New(int32_t displayIndex);
    // Frees the record; the base finaliser runs even when that raises, which is then raised again.
    void Finalize() override;

    static brenic::Ref<Event> get_current();
    // Engine entry point: the master event, made on first need, becomes current for the display.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);

    int32_t get_type();
    Vector2 get_mousePosition();
    int32_t get_modifiers();
    char16_t get_character();
    brenic::Ref<System::String> get_commandName();
    int32_t get_keyCode();
    void set_displayIndex(int32_t value);
    bool get_isKey();
    bool get_isMouse();

    int32_t GetHashCode();
    bool Equals(brenic::Ref<System::Object> obj);
    brenic::Ref<System::String> ToString();

    void* m_Native;

    static brenic::Ref<Event> s_Current;
    static brenic::Ref<Event> s_MasterEvent;

private:
    static bool IsKeyType(int32_t type) { return type == kEventKeyDown || type == kEventKeyUp; }
    static bool IsMouseType(int32_t type);
};

// The names the text forms use: of an event type, of a modifier set ("None", or names joined by ", ")
// and of a key code; a value without a name is written as its number.
brenic::Ref<System::String> EventTypeName(int32_t type);
brenic::Ref<System::String> EventModifiersName(int32_t modifiers);
brenic::Ref<System::String> KeyCodeName(int32_t keyCode);
} // namespace PlimoEngine

PLIMO_DECLARE_ENUM(PlimoEngine::EventType)
PLIMO_DECLARE_ENUM(PlimoEngine::EventModifiers)
