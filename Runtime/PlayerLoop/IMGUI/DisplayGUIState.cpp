#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/PlayerLoop/IMGUI/GUIEventRecord.h"

namespace
{
DisplayGUIState* s_GUIDisplays[kGUIDisplayCount] = {};
GUIInteractionState* s_Interaction = nullptr;
float s_CursorFlashOffsets[kGUIDisplayCount] = {};

void ReleaseGUIDisplayStates(void*)
{
    for (DisplayGUIState*& state : s_GUIDisplays)
    {
        PLIMO_DELETE(state, kMemEditorGui);
        state = nullptr;
    }
    PLIMO_DELETE(s_Interaction, kMemEditorGui);
    s_Interaction = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_GUIDisplayCleanup(nullptr, &ReleaseGUIDisplayStates);

// Event types that only pass while the state lets every event through: mouse down, up, move, drag,
// scroll wheel and key down, key up.
bool IsFilteredWhileEnabled(int32_t type)
{
    return type == 0 || type == 1 || type == 9 || type == 10 || type == 16;
}
// Repaint, layout and used events reach a disabled GUI.
bool PassesWhileDisabled(int32_t type)
{
    return type == 7 || type == 8 || type == 12;
}

void FreeTooltip(UTF16String*& tooltip)
{
    PLIMO_DELETE(tooltip, kMemUTF16String);
    tooltip = nullptr;
}
} // namespace

DisplayGUIState::DisplayGUIState(int32_t display)
    : color(1.0f, 1.0f, 1.0f, 1.0f), changed(0), enabled(1), letAllEventsThrough(0), pixelsPerPoint(1.0f),
      keyboardControl(0), guiDepth(0), interaction(nullptr), event(nullptr), ownsEvent(false),
      windows(kMemEditorGui), mouseTooltip(nullptr), mouseTooltipRect(0.0f, 0.0f, 0.0f, 0.0f),
      keyboardTooltip(nullptr), displayIndex(display)
{
}

DisplayGUIState::~DisplayGUIState()
{
    SetCurrentEvent(nullptr);
    FreeTooltip(mouseTooltip);
    FreeTooltip(keyboardTooltip);
}

int32_t DisplayGUIState::GetEventType(const GUIEventRecord& record) const
{
    const int32_t type = record.type;
    if (enabled != 0)
        return IsFilteredWhileEnabled(type) && letAllEventsThrough == 0 ? GUIEventRecord::kTypeIgnore : type;
    return PassesWhileDisabled(type) ? type : GUIEventRecord::kTypeIgnore;
}

void DisplayGUIState::SetCurrentEvent(GUIEventRecord* record)
{
    if (record == event)
        return;
    if (ownsEvent)
        PLIMO_DELETE(event, kMemEditorGui);
    event = record;
    ownsEvent = false;
}

Rectf DisplayGUIState::GetWindowRect(int32_t windowID) const
{
    for (const GUIWindowEntry& window : windows)
    {
        if (window.id == windowID)
            return window.rect;
    }
    return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void DisplayGUIState::MoveWindow(int32_t windowID, const Rectf& rect)
{
    for (GUIWindowEntry& window : windows)
    {
        if (window.id == windowID)
        {
            window.rect = rect;
            return;
        }
    }
}

void DisplayGUIState::SetMouseTooltip(const UTF16String& tooltip, const Rectf& screenRect)
{
    FreeTooltip(mouseTooltip);
    mouseTooltip = PLIMO_NEW(UTF16String, kMemUTF16String)(tooltip, kMemUTF16String);
    mouseTooltipRect = screenRect;
}

void DisplayGUIState::SetKeyboardTooltip(const UTF16String& tooltip)
{
    FreeTooltip(keyboardTooltip);
    keyboardTooltip = PLIMO_NEW(UTF16String, kMemUTF16String)(tooltip, kMemUTF16String);
}

DisplayGUIState& GetDisplayGUIStateByIndex(int32_t display)
{
    if (display < 0 || display >= kGUIDisplayCount)
        display = 0;
    DisplayGUIState*& state = s_GUIDisplays[display];
    if (state == nullptr)
    {
        if (s_Interaction == nullptr)
            s_Interaction = PLIMO_NEW(GUIInteractionState, kMemEditorGui)();
        state = PLIMO_NEW(DisplayGUIState, kMemEditorGui)(display);
        state->interaction = s_Interaction;
    }
    return *state;
}

int32_t GetCurrentGUIDisplayIndex()
{
    return 0;
}

DisplayGUIState& GetDisplayGUIState()
{
    return GetDisplayGUIStateByIndex(GetCurrentGUIDisplayIndex());
}

float GetGUICursorFlashOffset(int32_t display)
{
    return display >= 0 && display < kGUIDisplayCount ? s_CursorFlashOffsets[display] : 0.0f;
}
