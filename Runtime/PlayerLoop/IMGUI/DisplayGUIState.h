#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

#include <cstdint>

struct GUIEventRecord;

// The immediate-mode GUI state of one display: what the GUI calls of the current OnGUI read and write.
enum
{
    kGUIDisplayCount = 8
};

// Shared by every display: the control the mouse holds.
struct GUIInteractionState
{
    int32_t hotControl = 0;
};

struct GUIWindowEntry
{
    int32_t id;
    Rectf rect;
};

struct DisplayGUIState
{
    explicit DisplayGUIState(int32_t display);
    ~DisplayGUIState();
    DisplayGUIState(const DisplayGUIState&) = delete;
    DisplayGUIState& operator=(const DisplayGUIState&) = delete;

    // The event's type as this state presents it: mouse and key types read as "ignore" while disabled
    // or while events do not all pass.
    int32_t GetEventType(const GUIEventRecord& event) const;
    // Makes the record current without owning it; a record this state owned is freed.
    void SetCurrentEvent(GUIEventRecord* event);
    // (0, 0, 0, 0) when no window has the ID.
    Rectf GetWindowRect(int32_t windowID) const;
    void MoveWindow(int32_t windowID, const Rectf& rect);
    // Copies the tooltip text.
    void SetMouseTooltip(const UTF16String& tooltip, const Rectf& screenRect);
    void SetKeyboardTooltip(const UTF16String& tooltip);

    ColorRGBA color;
    int32_t changed;
    int32_t enabled;
    // Every event type passes GetEventType unchanged.
    int32_t letAllEventsThrough;
    float pixelsPerPoint;
    int32_t keyboardControl;
    // Number of OnGUI calls running on this display.
    int32_t guiDepth;
    GUIInteractionState* interaction;
    GUIEventRecord* event;
    bool ownsEvent;
    dynamic_array<GUIWindowEntry> windows;
    // Owned copies; null for none.
    UTF16String* mouseTooltip;
    Rectf mouseTooltipRect;
    UTF16String* keyboardTooltip;
    int32_t displayIndex;
};

// The state of the current display (display 0 until displays are pushed) and of a given display;
// made on first use and freed at engine clean-up. Main thread.
DisplayGUIState& GetDisplayGUIState();
DisplayGUIState& GetDisplayGUIStateByIndex(int32_t display);
int32_t GetCurrentGUIDisplayIndex();

// The blink phase of the text cursor, per display.
float GetGUICursorFlashOffset(int32_t display);
