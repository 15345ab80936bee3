/*
 * Keeps the immediate-mode GUI state of each display and tracks which display is being handled.
 * GUIStateStorage builds a state per display, and all states share one interaction object made
 * along with the first. PushGUIDisplay and PopGUIDisplay bracket nested event dispatch and keep
 * currentDisplay equal to the top of a fixed stack. Within a state, BeginGUI and EndGUI bracket a
 * pass, and the state owns its tooltips and, when flagged, its event. The runtime cleanup hook
 * frees everything and returns the storage to its starting values.
 */
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/PlayerLoop/IMGUI/GUIWindows.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"

namespace
{
const int kDisplayStackRoom = 128;

GUIInteractionState* s_Interaction = nullptr;
float s_CursorFlashOffsets[kGUIDisplayCount] = {};
int32_t s_DisplayStack[kDisplayStackRoom];
// Index of the top entry, not a count; -1 means that the stack is empty.
int s_DisplayStackTop = -1;

// States go before the interaction object they point to. The pointers are nulled so that MakeState
// can build everything anew after a cleanup.
void ReleaseGUIDisplayStates(void*)
{
    for (DisplayGUIState*& state : GUIStateStorage::states)
    {
        PLIMO_DELETE(state, kMemEditorGui);
        state = nullptr;
    }
    PLIMO_DELETE(s_Interaction, kMemEditorGui);
    s_Interaction = nullptr;
    s_DisplayStackTop = -1;
    GUIStateStorage::currentDisplay = 0;
}

RegisterRuntimeInitializeAndCleanup s_GUIDisplayCleanup(nullptr, &ReleaseGUIDisplayStates);

// Mouse presses and key presses: outside the clip they do not reach the controls.
bool IsFilteredOutsideClip(int32_t type)
{
    return type == 0 || type == 1 || type == 9 || type == 10 || type == 16;
}
// Repaint, layout and used events reach a disabled GUI.
bool PassesWhileDisabled(int32_t type)
{
    return type == 7 || type == 8 || type == 12;
}

// Takes the pointer by reference to null it, so EndGUI and the destructor can both release the
// same field.
void FreeTooltip(UTF16String*& tooltip)
{
    PLIMO_DELETE(tooltip, kMemUTF16String);
    tooltip = nullptr;
}

const ColorRGBA kWhite(1.0f, 1.0f, 1.0f, 1.0f);
} // namespace

DisplayGUIState::DisplayGUIState(int32_t display)
    : keyboardControl(0), color(kWhite), backgroundColor(kWhite), contentColor(kWhite), enabled(1), changed(0),
      depth(0), focusAllowed(1), mouseTooltip(nullptr), mouseTooltipRect(0.0f, 0.0f, 0.0f, 0.0f),
      keyboardTooltip(nullptr), behaviourRecord(nullptr), mouseUsed(0), interaction(nullptr), event(nullptr),
      ownsEvent(false), guiDepth(0), pixelsPerPoint(1.0f), displayIndex(display), windows(nullptr)
{
}

DisplayGUIState::~DisplayGUIState()
{
    // Passing null releases the event if the state owns it and merely drops a borrowed one.
    SetStateEvent(*this, nullptr);
    FreeTooltip(mouseTooltip);
    FreeTooltip(keyboardTooltip);
}

// Resets what controls may have changed in an earlier pass, so colours or a disabled flag do not
// leak into this one. Each call needs a matching EndGUI to bring guiDepth back.
void DisplayGUIState::BeginGUI(BehaviourGUIRecord* record)
{
    behaviourRecord = record;
    color = backgroundColor = contentColor = kWhite;
    enabled = 1;
    changed = 0;
    depth = 1;
    if (record != nullptr)
        record->Reset();
    ++guiDepth;
}

void DisplayGUIState::EndGUI()
{
    // Tooltips last no longer than the pass that set them.
    FreeTooltip(mouseTooltip);
    FreeTooltip(keyboardTooltip);
    behaviourRecord = nullptr;
    --guiDepth;
}

// Without a window list or a matching window the result is an empty rectangle, which a caller
// cannot tell from a window of zero size.
Rectf DisplayGUIState::GetWindowRect(int32_t windowID) const
{
    const GUIWindow* window = windows != nullptr ? windows->FindWindow(windowID) : nullptr;
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void DisplayGUIState::MoveWindow(int32_t windowID, const Rectf& rect)
{
    GUIWindow* window = windows != nullptr ? windows->FindWindow(windowID) : nullptr;
    if (window == nullptr)
        return;
    // A reference to the window's own rectangle, so the comparison has to come before the
    // assignment. The comparison is exact, and setting the same rectangle again does not mark the
    // window as moved.
    const Rectf& old = window->rect;
    if (old.x != rect.x || old.y != rect.y || old.width != rect.width || old.height != rect.height)
    {
        window->rect = rect;
        window->moved = 1;
    }
}

void DisplayGUIState::SetMouseTooltip(const UTF16String& tooltip, const Rectf& screenRect)
{
    FreeTooltip(mouseTooltip);
    // The state keeps its own copy, so the caller's string may go away after the call.
    mouseTooltip = PLIMO_NEW(UTF16String, kMemUTF16String)(tooltip, kMemUTF16String);
    mouseTooltipRect = screenRect;
}

void DisplayGUIState::SetKeyboardTooltip(const UTF16String& tooltip)
{
    FreeTooltip(keyboardTooltip);
    keyboardTooltip = PLIMO_NEW(UTF16String, kMemUTF16String)(tooltip, kMemUTF16String);
}

void SetStateEvent(DisplayGUIState& state, InputEvent* event)
{
    // Setting the current event again must neither delete it nor clear its ownership flag.
    if (event == state.event)
        return;
    if (state.ownsEvent)
        PLIMO_DELETE(state.event, kMemEditorGui);
    state.event = event;
    // The new event counts as borrowed, whatever the state of the previous one.
    state.ownsEvent = false;
}

int32_t GetGUIEventType(const DisplayGUIState& state, const InputEvent& event)
{
    const int32_t type = event.type;
    // Being disabled is decided before the clip is looked at: a repaint still reaches a disabled
    // GUI with the mouse outside the clip, while a mouse press is ignored even inside it.
    if (state.enabled == 0)
        return PassesWhileDisabled(type) ? type : InputEvent::kIgnore;
    if (state.clip.mouseInsideClip != 0)
        return type;
    return IsFilteredOutsideClip(type) ? InputEvent::kIgnore : type;
}

DisplayGUIState* GUIStateStorage::states[kGUIDisplayCount] = {};
int32_t GUIStateStorage::currentDisplay = 0;

// The display must lie within the states array and its slot must be empty, since the slot is
// overwritten without freeing what it held.
DisplayGUIState& GUIStateStorage::MakeState(int32_t display)
{
    if (s_Interaction == nullptr)
        s_Interaction = PLIMO_NEW(GUIInteractionState, kMemEditorGui)();
    DisplayGUIState* state = PLIMO_NEW(DisplayGUIState, kMemEditorGui)(display);
    state->interaction = s_Interaction;
    states[display] = state;
    return *state;
}

bool PushGUIDisplay(int32_t display)
{
    // With 128 entries the top is 127, and the next push is refused. Nothing has changed then, so
    // a caller that gets false must not call PopGUIDisplay.
    if (s_DisplayStackTop + 1 >= kDisplayStackRoom)
    {
        LogReport(kLogModeError, 0, "GUI dispatch nested more than %d deep; the event is skipped.",
                  kDisplayStackRoom);
        return false;
    }
    s_DisplayStack[++s_DisplayStackTop] = display;
    GUIStateStorage::currentDisplay = display;
    return true;
}

void PopGUIDisplay()
{
    if (s_DisplayStackTop >= 0)
        --s_DisplayStackTop;
    // Returns to the display of the enclosing dispatch: after pushing 2 and 3, the first pop gives
    // 2 and the second gives 0, the value for an empty stack.
    GUIStateStorage::currentDisplay = s_DisplayStackTop < 0 ? 0 : s_DisplayStack[s_DisplayStackTop];
}

float GetGUICursorFlashOffset(int32_t display)
{
    // A display outside the array gets offset 0 instead of reading past its ends.
    return display >= 0 && display < kGUIDisplayCount ? s_CursorFlashOffsets[display] : 0.0f;
}
