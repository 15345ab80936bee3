/*
 * Carries GUI events from the queue and the player loop to the OnGUI code of the registered
 * behaviours, display by display. DispatchGUIEvent guards against nesting and DispatchOnDisplay
 * does the work: it lends the display's kept values to its GUI state, calls behaviours without
 * layout, runs a layout pass that gathers the others by depth, then sends them the real event with
 * the windows slotted in between. InitializeIMGUIModule has to run first, since without a
 * dispatcher the entry points do nothing. Script code is reached only through the hooks.
 */
#include "Runtime/PlayerLoop/IMGUI/IMGUIModule.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Modules/IIMGUI.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIEventManager.h"
#include "Runtime/PlayerLoop/IMGUI/GUIWindows.h"
#include "Runtime/PlayerLoop/IMGUI/IMGUIScriptingHooks.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

#include <algorithm>

namespace
{
// Copied in whole by SetIMGUIScriptingHooks. Any entry may be null, so each use in this file tests
// it first.
IMGUIScriptingHooks s_Hooks;

// One behaviour taking part in the layout of the current event; taken from a fixed-size pool, as the
// list is rebuilt on every event.
struct OnGUICallback
{
    int32_t depth;
    Behaviour* behaviour;
    // Kept beside the pointer so that CallIfAlive can tell whether the behaviour still exists
    // before touching it.
    int32_t instanceID;
};

struct LayoutEntry
{
    Behaviour* behaviour;
    int32_t instanceID;
};

// Values of a display that live between its events.
struct DisplayValues
{
    int32_t keyboardControl = 0;
    int32_t focusAllowed = 1;
    // Lent to the display's state while an event of the display runs.
    GUIWindowList* windows = nullptr;
};

struct IMGUIDispatcher
{
    // Head of a circular list with no behaviour of its own; the list is empty when the head points
    // at itself.
    BehaviourListNode guiBehaviours;
    bool mouseUsed = false;
    dynamic_array<OnGUICallback*> callbacks{kMemEditorGui};
    float lastInputTime[kGUIDisplayCount] = {};
    // The newest event seen on each display, from which RepaintDisplay builds its repaint event.
    InputEvent lastEvent[kGUIDisplayCount];
    DisplayValues displays[kGUIDisplayCount];

    IMGUIDispatcher()
    {
        guiBehaviours.previous = guiBehaviours.next = &guiBehaviours;
        for (int32_t d = 0; d < kGUIDisplayCount; ++d)
            lastEvent[d].Init(d);
    }
};

IMGUIDispatcher* s_Dispatcher = nullptr;
// Dispatches running now: OnGUI code may dispatch again.
int s_DispatchNesting = 0;
// Made on first use. A list that holds callbacks therefore implies a pool, which is why
// ClearCallbacks needs no null test.
MemoryPool* s_CallbackPool = nullptr;

OnGUICallback* NewCallback()
{
    if (s_CallbackPool == nullptr)
    {
        s_CallbackPool = PLIMO_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, false, "mempoolalloc",
                                                               sizeof(OnGUICallback), 32 * 1024);
        MemoryPool::RegisterStaticPool(s_CallbackPool);
    }
    return static_cast<OnGUICallback*>(s_CallbackPool->Allocate());
}

void ClearCallbacks(IMGUIDispatcher& dispatcher)
{
    for (OnGUICallback* callback : dispatcher.callbacks)
        s_CallbackPool->Deallocate(callback);
    dispatcher.callbacks.clear();
}

bool CallGUI(Behaviour* behaviour, int32_t usesLayout, int32_t display)
{
    return s_Hooks.callGUI != nullptr && s_Hooks.callGUI(behaviour, usesLayout, 0, display);
}

// A behaviour destroyed meanwhile is skipped; the skip counts as not used.
bool CallIfAlive(Behaviour* behaviour, int32_t instanceID, int32_t usesLayout, int32_t display)
{
    if (instanceID != 0 && Object::IDToPointer(instanceID) == nullptr)
        return false;
    return CallGUI(behaviour, usesLayout, display);
}

BehaviourGUIRecord* RecordOf(Behaviour* behaviour)
{
    return s_Hooks.guiRecord != nullptr ? s_Hooks.guiRecord(behaviour) : nullptr;
}

// Picks the control that gets the keyboard when focus moves on. A record answers -1 where it has
// no control to offer; the result is 0 when no record has one. The neighbour inside the focused
// record is tried first, then the other records in order, wrapping around.
int32_t NextKeyboardControl(const dynamic_array<BehaviourGUIRecord*>& records, bool forward)
{
    const int n = static_cast<int>(records.size());
    int focused = -1;
    for (int i = 0; i < n; ++i)
    {
        if (records[i]->hasKeyboardFocus != 0)
        {
            focused = i;
            break;
        }
    }
    if (forward)
    {
        if (focused >= 0 && records[focused]->nextKeyboardControl != -1)
            return records[focused]->nextKeyboardControl;
        // The focused record comes last in the round. With 3 records and record 2 focused, start
        // is 0 and the order is 0, 1, 2, so a lone record wraps to its own first control.
        const int start = focused >= 0 ? (focused + 1) % n : 0;
        for (int k = 0; k < n; ++k)
        {
            const int32_t control = records[(start + k) % n]->firstKeyboardControl;
            if (control != -1)
                return control;
        }
        return 0;
    }
    if (focused >= 0 && records[focused]->previousKeyboardControl != -1)
        return records[focused]->previousKeyboardControl;
    // Is -1 when record 0 is focused; the index below wraps it.
    const int start = focused >= 0 ? focused - 1 : n - 1;
    for (int k = 0; k < n; ++k)
    {
        // The remainder of a negative number is negative or zero in C++, hence the added n. With n
        // = 3 and start = -1 the indexes are 2, 1, 0.
        const int32_t control = records[((start - k) % n + n) % n]->lastKeyboardControl;
        if (control != -1)
            return control;
    }
    return 0;
}

// Whether this dispatch took the window list: a dispatch nested on the same display finds it lent
// already and keeps it where it is, so that the list is not lost when the inner one ends.
bool MoveValuesIn(IMGUIDispatcher& dispatcher, DisplayGUIState& state, int32_t display)
{
    DisplayValues& values = dispatcher.displays[display];
    state.keyboardControl = values.keyboardControl;
    state.focusAllowed = values.focusAllowed;
    state.pixelsPerPoint = 1.0f;
    // Leaves the state's list alone: it is either null or lent by an enclosing dispatch.
    if (values.windows == nullptr)
        return false;
    state.windows = values.windows;
    values.windows = nullptr;
    return true;
}

// The windows' managed references are let go: the next declarations supply them again.
void MoveValuesOut(IMGUIDispatcher& dispatcher, DisplayGUIState& state, int32_t display, bool tookWindows)
{
    DisplayValues& values = dispatcher.displays[display];
    values.keyboardControl = state.keyboardControl;
    values.focusAllowed = state.focusAllowed;
    if (state.windows != nullptr)
        ReleaseWindowReferences(*state.windows);
    // Only the dispatch that took the list hands it back; an inner one leaves it in the state for
    // the outer one.
    if (tookWindows)
    {
        values.windows = state.windows;
        state.windows = nullptr;
    }
}

// The window end step runs in a clip pass of its own.
void EndWindowsInPass(DisplayGUIState& state, bool noModal)
{
    state.clip.BeginPass(*state.event);
    EndWindows(state, noModal);
    state.clip.EndPass(*state.event);
}

// The GUI's two engine-wide notifications: while the first one's state lasts, no OnGUI runs.
void SkipOnGUI()
{
    GetGUIState(0).interaction->skipOnGUI = 1;
}

void ResumeOnGUI()
{
    GetGUIState(0).interaction->skipOnGUI = 0;
}

void RepaintCurrentDisplay()
{
    RepaintDisplay(GetPlayerLoopDisplayIndex());
}

class IMGUIModule final : public IIMGUI
{
public:
    bool CallOnGUI(int32_t displayIndex, void* behaviourRecord, int32_t usesLayout, int32_t skinIndex,
                   void* method, void* methodInfo, int32_t instanceID) override;
    void AddGUIBehaviour(void* behaviourListNode) override;
    void* GetGUIStyleClass() override { return s_Hooks.guiStyleClass != nullptr ? s_Hooks.guiStyleClass() : nullptr; }
    int32_t GetGUITargetDisplays(void* scriptClass) override
    {
        if (scriptClass == nullptr || s_Hooks.targetDisplays == nullptr)
            return 1;
        return s_Hooks.targetDisplays(scriptClass);
    }
};

IMGUIModule* s_Module = nullptr;

// Runs one OnGUI method in a clip pass of its own and reports whether the event is now used. The
// answer goes by the event's type, so an event that was already used on entry counts as well.
bool IMGUIModule::CallOnGUI(int32_t displayIndex, void* behaviourRecord, int32_t usesLayout,
                            int32_t skinIndex, void* method, void* methodInfo, int32_t instanceID)
{
    BehaviourGUIRecord* record = static_cast<BehaviourGUIRecord*>(behaviourRecord);
    DisplayGUIState& state = GetGUIState(displayIndex);
    if (state.interaction->skipOnGUI != 0 || state.event == nullptr)
        return false;
    InputEvent& event = *state.event;
    state.clip.BeginPass(event);
    state.BeginGUI(record);
    bool handled = false;
    const bool completed = s_Hooks.runOnGUI == nullptr ||
                           s_Hooks.runOnGUI(method, methodInfo, instanceID, skinIndex, usesLayout, handled);
    // A run that broke off may have left clips pushed, so the stack is cleared instead of closed
    // with EndPass. Unless the failure was handled, the event counts as not used.
    if (!completed)
    {
        state.clip.Clear();
        state.EndGUI();
        if (!handled)
            return false;
    }
    else
    {
        state.EndGUI();
        state.clip.EndPass(event);
    }
    return event.type == InputEvent::kUsed;
}

// Links the node in front of the head, which is the end of the circle, so behaviours are walked in
// the order they were added. The head itself is refused, as relinking it would break the list.
void IMGUIModule::AddGUIBehaviour(void* behaviourListNode)
{
    BehaviourListNode* node = static_cast<BehaviourListNode*>(behaviourListNode);
    if (s_Dispatcher == nullptr || node == &s_Dispatcher->guiBehaviours)
        return;
    // Taken out first, so adding a node again moves it to the end instead of linking it twice.
    node->RemoveFromList();
    BehaviourListNode& head = s_Dispatcher->guiBehaviours;
    node->previous = head.previous;
    node->next = &head;
    head.previous->next = node;
    head.previous = node;
}
} // namespace

void SetIMGUIScriptingHooks(const IMGUIScriptingHooks& hooks)
{
    s_Hooks = hooks;
}

const IMGUIScriptingHooks& GetIMGUIScriptingHooks()
{
    return s_Hooks;
}

void InitializeIMGUIModule()
{
    if (s_Module != nullptr)
        return;
    s_Module = PLIMO_NEW(IMGUIModule, kMemEditorGui)();
    SetIIMGUI(s_Module);
    PlayerLoopCallbacks[kSlotGUIInputEvents] = &ProcessGUIInputEvents;
    PlayerLoopCallbacks[kSlotExtensionDisplayGUI] = &RepaintCurrentDisplay;
    s_Dispatcher = PLIMO_NEW(IMGUIDispatcher, kMemEditorGui)();
    for (int32_t d = 0; d < kGUIDisplayCount; ++d)
    {
        DisplayGUIState& state = GetGUIState(d);
        // An event that the state already has is kept; ownsEvent marks only the ones made here.
        if (state.event == nullptr)
        {
            state.event = PLIMO_NEW(InputEvent, kMemEditorGui)(d);
            state.ownsEvent = true;
        }
    }
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.immediateModeGui21.Register(&SkipOnGUI);
    hub.immediateModeGui26.Register(&ResumeOnGUI);
}

void CleanupIMGUIModule()
{
    if (s_Module == nullptr)
        return;
    // The player loop and the hub let go of their callbacks before the dispatcher is deleted.
    PlayerLoopCallbacks[kSlotGUIInputEvents] = nullptr;
    PlayerLoopCallbacks[kSlotExtensionDisplayGUI] = nullptr;
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.immediateModeGui21.Unregister(&SkipOnGUI);
    hub.immediateModeGui26.Unregister(&ResumeOnGUI);
    if (s_Dispatcher != nullptr)
    {
        // The behaviours keep their nodes: unlink them from the list that goes.
        BehaviourListNode& head = s_Dispatcher->guiBehaviours;
        while (head.next != &head)
            head.next->RemoveFromList();
        ClearCallbacks(*s_Dispatcher);
        // Must not run during a dispatch, when a list is lent to the display's state and is not
        // found here. Deleting a list releases its windows' references through the hooks, so these
        // have to be set still.
        for (DisplayValues& values : s_Dispatcher->displays)
            PLIMO_DELETE(values.windows, kMemEditorGui);
        PLIMO_DELETE(s_Dispatcher, kMemEditorGui);
        s_Dispatcher = nullptr;
    }
    for (int32_t d = 0; d < kGUIDisplayCount; ++d)
        SetStateEvent(GetGUIState(d), nullptr);
    SetIIMGUI(nullptr);
    PLIMO_DELETE(s_Module, kMemEditorGui);
    s_Module = nullptr;
}

// Finds the list wherever it is: in the GUI state while an event of the display runs, otherwise in
// the dispatcher's values, where it is made on demand. A list first made during an event stays in
// the values and takes part from the next dispatch on.
GUIWindowList* GetGUIWindowList(int32_t display)
{
    if (s_Dispatcher == nullptr || display < 0 || display >= kGUIDisplayCount)
        return nullptr;
    DisplayGUIState& state = GetGUIState(display);
    if (state.windows != nullptr)
        return state.windows;
    GUIWindowList*& list = s_Dispatcher->displays[display].windows;
    if (list == nullptr)
        list = PLIMO_NEW(GUIWindowList, kMemEditorGui)();
    return list;
}

// Gives 0 for an unknown display, and for one that has had no mouse press, mouse release or key
// press yet.
float GetLastInputTime(int32_t display)
{
    if (s_Dispatcher == nullptr || display < 0 || display >= kGUIDisplayCount)
        return 0.0f;
    return s_Dispatcher->lastInputTime[display];
}

void ProcessGUIInputEvents()
{
    if (s_Dispatcher == nullptr)
        return;
    GUIEventManager& queue = GetGUIEventManager();
    // Done for all displays before anything is dispatched, so a repaint asked for by OnGUI code
    // already starts from the newest event.
    for (int32_t d = 0; d < kGUIDisplayCount; ++d)
    {
        if (InputEvent* newest = queue.FindLastForDisplay(d))
            s_Dispatcher->lastEvent[d] = *newest;
    }
    dynamic_array<int32_t> used(kMemTempAlloc);
    const int32_t count = queue.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // A copy: the dispatch changes its type, while the queued event stays as it is until it is
        // erased.
        InputEvent event = queue.At(i);
        // Mouse moves are not dispatched here and stay in the queue.
        if (event.type == InputEvent::kMouseMove)
            continue;
        const int32_t display = event.displayIndex;
        // The range test guards the array. An event with an unknown display gets no time here but
        // is still dispatched, on display 0.
        if ((event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp ||
             event.type == InputEvent::kKeyDown) &&
            display >= 0 && display < kGUIDisplayCount)
        {
            TimeManager* time = FindTimeManager();
            s_Dispatcher->lastInputTime[display] =
                time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
        }
        DispatchGUIEvent(event, true);
        if (event.type == InputEvent::kUsed)
            used.push_back(i);
    }
    // Erased from the back so that the remaining indexes stay right: with 1 and 3 used, erasing 1
    // first would move the event at 3 to 2. Unused events stay queued.
    for (size_t k = used.size(); k-- > 0;)
        queue.EraseAt(used[k]);
}

void RepaintDisplay(int32_t display)
{
    if (s_Dispatcher == nullptr || display < 0 || display >= kGUIDisplayCount)
        return;
    if (InputManager* input = GetInputManager())
        input->SetInputResetRequested(false);
    // Repaints from a copy, so the mouse position of the last event is used while the stored event
    // keeps its type.
    InputEvent event = s_Dispatcher->lastEvent[display];
    event.type = InputEvent::kRepaint;
    event.displayIndex = display;
    DispatchGUIEvent(event, false);
}

namespace
{
// Runs one event through a display from start to end. Once PushGUIDisplay has succeeded, each way
// out has to pass MoveValuesOut and PopGUIDisplay, or the lent window list and the display stack
// would stay as they are.
void DispatchOnDisplay(InputEvent& callerEvent, bool isInput)
{
    IMGUIDispatcher& dispatcher = *s_Dispatcher;
    int32_t display = callerEvent.displayIndex;
    if (display < 0 || display >= kGUIDisplayCount)
        display = 0;
    // The managed master event is current at every dispatch, with or without OnGUI: scripts read it
    // from Update too. It may replace the state's event, so it comes before the event is copied in.
    BehaviourListNode& head = dispatcher.guiBehaviours;
    if (s_Hooks.makeMasterEventCurrent != nullptr)
        s_Hooks.makeMasterEventCurrent(display);
    // Dispatches nest through OnGUI code; past the stack's room the event is refused.
    if (!PushGUIDisplay(display))
        return;
    // Looked up after the master event was made current, as that may have replaced the state's
    // event.
    DisplayGUIState& state = GetGUIState(display);
    if (state.event == nullptr)
    {
        state.event = PLIMO_NEW(InputEvent, kMemEditorGui)(display);
        state.ownsEvent = true;
    }
    // The GUI code works on the state's own event; of its changes, only the type is copied back to
    // the caller at the end.
    InputEvent& event = *state.event;
    event = callerEvent;
    const bool tookWindows = MoveValuesIn(dispatcher, state, display);

    // With no behaviour registered the values go straight back and the caller's event stays
    // unchanged.
    if (head.next == &head)
    {
        MoveValuesOut(dispatcher, state, display, tookWindows);
        dispatcher.mouseUsed = false;
        PopGUIDisplay();
        return;
    }
    // Puts the mouse far outside, so that hit tests such as WindowUnderMouse miss rectangles at
    // ordinary coordinates.
    if (ScreenManager* screen = FindScreenManager(); screen != nullptr && screen->GetCursorLockMode() == 1)
        event.mousePosition = Vector2f(-10000.0f, -10000.0f);

    // Kept because the layout pass below overwrites the event's type.
    const int32_t originalType = event.type;
    // 1 moves the keyboard focus forward, -1 backward when the lowest modifier bit is set, 0 not
    // at all.
    int tab = 0;
    if (originalType == InputEvent::kKeyDown && (event.character == 9 || event.character == 25))
        tab = (event.modifiers & 1u) != 0 ? -1 : 1;

    // The walk tolerates the current node leaving the list.
    dynamic_array<LayoutEntry> layout(kMemTempAlloc);
    bool used = false;
    for (BehaviourListNode* node = head.next; node != &head;)
    {
        // Read before the call: if OnGUI code takes the node out of the list, its own link no
        // longer leads on and the walk resumes from this one.
        BehaviourListNode* next = node->next;
        Behaviour* behaviour = node->owner;
        // One bit per display: a mask of 5 has bits 0 and 2 set and means displays 0 and 2.
        // Without the hook, behaviours show on display 0 only.
        const uint32_t mask = s_Hooks.guiDisplayMask != nullptr ? s_Hooks.guiDisplayMask(behaviour) : 1u;
        if ((mask & (1u << display)) != 0)
        {
            // Behaviours with layout are only gathered here. The others get the real event at
            // once, ahead of windows and layout, until one of them uses it.
            if (s_Hooks.usesGUILayout != nullptr && s_Hooks.usesGUILayout(behaviour))
                layout.push_back(LayoutEntry{behaviour, behaviour->GetInstanceID()});
            else if (!used)
                used = CallIfAlive(behaviour, behaviour->GetInstanceID(), 0, display);
        }
        node = node->IsInList() ? node->next : next;
    }

    // Fixed before the layout pass, so a modal window that this pass declares takes over only with
    // the next event.
    const bool hasModal = state.windows != nullptr && state.windows->modalWindow != nullptr;
    // Entries stay in the list after a dispatch and go back to the pool here. Those of an
    // enclosing dispatch were moved aside by DispatchGUIEvent.
    ClearCallbacks(dispatcher);
    if (!layout.empty())
    {
        event.type = InputEvent::kLayout;
        // On a layout event this clears the windows' marks; the OnGUI calls below declare windows
        // again, and the end step destroys the ones left out.
        BeginWindows(state, true, !hasModal);
        for (const LayoutEntry& entry : layout)
        {
            // OnGUI code called earlier in this loop may have destroyed this behaviour.
            if (Object::IDToPointer(entry.instanceID) == nullptr)
                continue;
            CallGUI(entry.behaviour, 1, display);
            OnGUICallback* callback = NewCallback();
            // Read straight after the call, because the next behaviour's OnGUI shares the same
            // state.
            callback->depth = state.depth;
            callback->behaviour = entry.behaviour;
            callback->instanceID = entry.instanceID;
            dispatcher.callbacks.push_back(callback);
        }
        EndWindowsInPass(state, !hasModal);
        // Lowest depth first, meaning nearest to the viewer. Stable, so behaviours of equal depth
        // keep their list order.
        std::stable_sort(dispatcher.callbacks.begin(), dispatcher.callbacks.end(),
                         [](const OnGUICallback* a, const OnGUICallback* b) { return a->depth < b->depth; });
        event.type = originalType;
    }

    if (isInput)
    {
        // Carries the flag over from the event before: once set, it lasts through later input
        // until a repaint clears it.
        state.mouseUsed = dispatcher.mouseUsed ? 1 : 0;
        if (!used)
        {
            // Windows sit between depths 0 and 1: they take the event before the callbacks at depth 1 or
            // more, or before the last one, and before any callback while a modal window is up.
            bool windowsRan = false;
            const size_t count = dispatcher.callbacks.size();
            // Front to back, stopping at the first callback that uses the event. With depths 0, 1,
            // 2 and no modal window, the windows get it just before the callback at depth 1; with
            // 0, 0 just before the second.
            for (size_t i = 0; i < count && !used; ++i)
            {
                OnGUICallback* callback = dispatcher.callbacks[i];
                const bool last = i + 1 == count;
                bool runWindows = false;
                if (!windowsRan)
                    runWindows = (!hasModal && !last) ? callback->depth >= 1 : true;
                if (runWindows)
                {
                    windowsRan = true;
                    BeginWindows(state, true, !hasModal);
                }
                // Runs even when a window has just used the event. CallOnGUI then still answers
                // true by the event's type, which is how the loop learns of it.
                used = CallIfAlive(callback->behaviour, callback->instanceID, 1, display);
                // Ends the step begun above for this callback. Without a modal window it also lets
                // go of the windows' references, so they cannot be called twice for one event.
                if (runWindows)
                    EndWindowsInPass(state, !hasModal);
            }
        }
        // A press that nobody used takes the keyboard from the control that had it.
        if (originalType == InputEvent::kMouseDown && !used)
            state.keyboardControl = 0;
        if (originalType == InputEvent::kMouseDown || originalType == InputEvent::kMouseUp)
            state.mouseUsed = state.mouseUsed != 0 || used ? 1 : 0;
    }
    else
    {
        // Starts afresh on a repaint; CallWindow sets the state's flag again if the mouse is over
        // a window.
        state.mouseUsed = 0;
        dispatcher.mouseUsed = false;
        // Calls no window on a repaint, but sets the hover gate, so the callbacks below show no
        // hover while a window lies under the mouse.
        BeginWindows(state, true, !hasModal);
        // Back to front; the windows are painted once, before the first callback below depth 1 and
        // after the one with the highest depth at the latest.
        bool windowsPainted = false;
        for (size_t i = dispatcher.callbacks.size(); i-- > 0;)
        {
            CallIfAlive(dispatcher.callbacks[i]->behaviour, dispatcher.callbacks[i]->instanceID, 1, display);
            const bool lastPainted = i == 0;
            // Looks at the next callback to be painted. With depths 0, 1, 2 the order is 2, 1,
            // windows, 0. The test for i == 0 comes first and keeps i - 1 from wrapping around.
            if (!windowsPainted && (lastPainted || dispatcher.callbacks[i - 1]->depth < 1))
            {
                windowsPainted = true;
                EndWindowsInPass(state, !hasModal);
            }
        }
        // Painted last, over callbacks and windows alike. PaintModalWindow tests for null itself,
        // as the layout pass may have destroyed the window since hasModal was read.
        if (hasModal)
        {
            state.clip.BeginPass(event);
            PaintModalWindow(state);
            state.clip.EndPass(event);
        }
    }

    // Moves the focus only if no control took the key. It relies on the callbacks gathered by the
    // layout pass, so without any the focus stays where it is.
    if (tab != 0 && !used && !dispatcher.callbacks.empty())
    {
        dynamic_array<BehaviourGUIRecord*> records(kMemTempAlloc);
        // With a focused window its record is the only candidate, so the focus cycles inside that
        // window. Otherwise it goes through the behaviours in depth order.
        if (GUIWindow* focused = FocusedWindow(state))
            records.push_back(&focused->record);
        else
        {
            for (OnGUICallback* callback : dispatcher.callbacks)
            {
                if (BehaviourGUIRecord* record = RecordOf(callback->behaviour))
                    records.push_back(record);
            }
        }
        if (!records.empty())
            state.keyboardControl = NextKeyboardControl(records, tab == 1);
    }

    MoveValuesOut(dispatcher, state, display, tookWindows);
    // Kept for the next dispatch, on whichever display that runs.
    dispatcher.mouseUsed = state.mouseUsed != 0;
    if (dispatcher.mouseUsed && s_Hooks.setMouseMoved != nullptr)
        s_Hooks.setMouseMoved();
    // The caller learns from the type whether the event was used; ProcessGUIInputEvents erases it
    // from the queue on that ground.
    callerEvent.type = event.type;
    PopGUIDisplay();
}
} // namespace

void DispatchGUIEvent(InputEvent& callerEvent, bool isInput)
{
    if (s_Dispatcher == nullptr)
        return;
    // A nested dispatch keeps the callback list the enclosing one is walking.
    dynamic_array<OnGUICallback*> enclosing(kMemEditorGui);
    const bool nested = s_DispatchNesting > 0;
    // Leaves the inner dispatch an empty list, so its ClearCallbacks cannot free the entries that
    // the outer loop is still walking.
    if (nested)
        enclosing.swap(s_Dispatcher->callbacks);
    ++s_DispatchNesting;
    DispatchOnDisplay(callerEvent, isInput);
    --s_DispatchNesting;
    if (nested)
    {
        // The inner entries return to the pool before the swap; afterwards they would go down with
        // the local array and never be given back.
        ClearCallbacks(*s_Dispatcher);
        s_Dispatcher->callbacks.swap(enclosing);
    }
}
