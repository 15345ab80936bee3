#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/PlayerLoop/IMGUI/GUIClipStack.h"

#include <cstdint>

struct InputEvent;
struct GUIWindowList;

// The immediate-mode GUI state of one display: what the GUI calls of the current OnGUI read and write.
enum
{
    kGUIDisplayCount = 8
};

// Shared by every display.
struct GUIInteractionState
{
    // The control that holds the mouse (0 = none).
    int32_t hotControl = 0;
    // Controls show their hover look only while set.
    uint8_t hoverAllowed = 1;
    // While set no OnGUI call is made.
    uint8_t skipOnGUI = 0;
};

// The keyboard-focus bookkeeping of one OnGUI (a script's, or a window's): reset at every BeginGUI and
// filled by the controls that can take keyboard focus.
struct BehaviourGUIRecord
{
    int32_t firstKeyboardControl = -1;
    int32_t lastKeyboardControl = -1;
    int32_t previousKeyboardControl = -1;
    int32_t nextKeyboardControl = -1;
    uint8_t hasKeyboardFocus = 0;

    void Reset() { *this = BehaviourGUIRecord(); }
};

struct DisplayGUIState
{
    explicit DisplayGUIState(int32_t display);
    ~DisplayGUIState();
    DisplayGUIState(const DisplayGUIState&) = delete;
    DisplayGUIState& operator=(const DisplayGUIState&) = delete;

    // (0, 0, 0, 0) when no window has the ID.
    Rectf GetWindowRect(int32_t windowID) const;
    // A rectangle that differs in any component is taken and the window marked moved.
    void MoveWindow(int32_t windowID, const Rectf& rect);
    // Copies the tooltip text.
    void SetMouseTooltip(const UTF16String& tooltip, const Rectf& screenRect);
    void SetKeyboardTooltip(const UTF16String& tooltip);

    // The start of an OnGUI call: white colours, enabled, unchanged, depth 1, the record reset.
    void BeginGUI(BehaviourGUIRecord* record);
    // Its end: tooltips freed, no record, one call less running.
    void EndGUI();

    int32_t keyboardControl;
    ColorRGBA color;
    ColorRGBA backgroundColor;
    ColorRGBA contentColor;
    int32_t enabled;
    int32_t changed;
    // The OnGUI's sorting depth, read back after its layout call.
    int32_t depth;
    // While 0 no control of this GUI is drawn as keyboard-focused.
    int32_t focusAllowed;
    // Owned copies; null for none.
    UTF16String* mouseTooltip;
    Rectf mouseTooltipRect;
    UTF16String* keyboardTooltip;
    BehaviourGUIRecord* behaviourRecord;
    GUIClipStack clip;
    // The GUI used a mouse event since the last repaint.
    int32_t mouseUsed;
    GUIInteractionState* interaction;
    InputEvent* event;
    bool ownsEvent;
    // Number of OnGUI calls running on this display.
    int32_t guiDepth;
    float pixelsPerPoint;
    int32_t displayIndex;
    // Lent by the dispatcher for each event; null: the display has no windows.
    GUIWindowList* windows;
};

// What the accessors below read inline: every GUI call of a pass asks for its display's state.
namespace GUIStateStorage
{
extern DisplayGUIState* states[kGUIDisplayCount];
// The display stack's top, 0 when empty.
extern int32_t currentDisplay;
DisplayGUIState& MakeState(int32_t display);
} // namespace GUIStateStorage

// The state of the current display (the display stack's top, display 0 when empty) and of a given
// display (display 0 for an index out of range); made on first use and freed at engine clean-up. Main
// thread.
inline DisplayGUIState& GetGUIState(int32_t display)
{
    if (static_cast<uint32_t>(display) >= static_cast<uint32_t>(kGUIDisplayCount))
        display = 0;
    if (DisplayGUIState* state = GUIStateStorage::states[display]) [[likely]]
        return *state;
    return GUIStateStorage::MakeState(display);
}
inline int32_t GetCurrentDisplay()
{
    return GUIStateStorage::currentDisplay;
}
inline DisplayGUIState& GetCurrentGUIState()
{
    return GetGUIState(GUIStateStorage::currentDisplay);
}

// The display whose event runs: dispatches nest through OnGUI code. A push past the stack's room is
// refused (false) and logged.
bool PushGUIDisplay(int32_t display);
void PopGUIDisplay();

// Makes the event current without owning it; an event the state owned is freed.
void SetStateEvent(DisplayGUIState& state, InputEvent* event);
// The event's type as GUI code sees it: while disabled only repaint, layout and used pass; with the
// mouse outside the clip, mouse and key presses read as "ignore".
int32_t GetGUIEventType(const DisplayGUIState& state, const InputEvent& event);

// The blink phase of the text cursor, per display.
float GetGUICursorFlashOffset(int32_t display);
