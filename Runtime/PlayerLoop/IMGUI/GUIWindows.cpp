/*
 * Keeps a display's floating windows and routes one event at a time to them. BeginWindows picks a
 * target through FindWindowForEvent and hands it the event; EndWindows drops and lays out windows
 * on a layout event and paints them on a repaint, leaving the modal one to PaintModalWindow.
 * Window functions run through CallWindow, which borrows the display's colors, matrix and clip;
 * BeginWindows and EndWindows put colors and matrix back with SavedGUIState. The list is sorted
 * front first, so hit tests walk it forwards and painting walks it backwards.
 */
#include "Runtime/PlayerLoop/IMGUI/GUIWindows.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/PlayerLoop/IMGUI/IMGUIScriptingHooks.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"

#include <algorithm>

namespace
{

// What window work changes of the display's GUI state and puts back.
struct SavedGUIState
{
    // focusAllowed is not kept here: CallWindow changes it and puts it back itself.
    explicit SavedGUIState(const DisplayGUIState& state)
        : matrix(state.clip.guiMatrix), color(state.color), contentColor(state.contentColor),
          backgroundColor(state.backgroundColor), enabled(state.enabled)
    {
    }
    void Restore(DisplayGUIState& state) const
    {
        // The matrix goes back through SetMatrix with the event, because the event's mouse
        // position follows the matrix.
        if (state.event != nullptr)
            state.clip.SetMatrix(*state.event, matrix);
        state.color = color;
        state.contentColor = contentColor;
        state.backgroundColor = backgroundColor;
        state.enabled = enabled;
    }

    Matrix4x4f matrix;
    ColorRGBA color;
    ColorRGBA contentColor;
    ColorRGBA backgroundColor;
    int32_t enabled;
};

// Clears the slot even when no release hook is set, so a second call on the same slot does
// nothing.
void ReleaseReference(void*& reference)
{
    const IMGUIScriptingHooks& hooks = GetIMGUIScriptingHooks();
    if (reference != nullptr && hooks.releaseWindowReference != nullptr)
        hooks.releaseWindowReference(reference);
    reference = nullptr;
}

void ReleaseReferences(GUIWindow& window)
{
    ReleaseReference(window.function);
    ReleaseReference(window.skin);
    ReleaseReference(window.style);
}

// Takes the pointer by reference and nulls it, so modalWindow reads as absent right afterwards.
// The references go first: they are plain pointers that deleting the window would not release.
void DestroyWindow(GUIWindow*& window)
{
    if (window == nullptr)
        return;
    ReleaseReferences(*window);
    PLIMO_DELETE(window, kMemEditorGui);
    window = nullptr;
}

bool Contains(const Rectf& rect, const Vector2f& point)
{
    return rect.Contains(point.x, point.y);
}

// Returns the first hit, which is the frontmost one only while the list is sorted. The clip is
// left with the matrix of the last window tested, so the caller has to restore it.
GUIWindow* WindowUnderMouse(GUIWindowList& list, DisplayGUIState& state)
{
    // Each window is tested in its own matrix; working on a copy keeps the real event's mouse
    // position unchanged.
    InputEvent copy = *state.event;
    if (list.modalWindow != nullptr && Contains(list.modalWindow->rect, copy.mousePosition))
        return list.modalWindow;
    for (GUIWindow* window : list.windows)
    {
        state.clip.SetMatrix(copy, window->matrix);
        if (Contains(window->rect, copy.mousePosition))
            return window;
    }
    return nullptr;
}

// noModal is fixed when the event starts, so a modal window declared during the event does not
// shut out the others until the next one.
bool ModalApplies(const GUIWindowList& list, bool noModal)
{
    return !noModal && list.modalWindow != nullptr;
}

// Runs one window's function inside its own colors, matrix and clip. Colors and matrix stay
// changed on return; focusAllowed, the behaviour record and the clip level are put back here.
void CallWindow(GUIWindowList& list, GUIWindow& window, DisplayGUIState& state)
{
    InputEvent& event = *state.event;
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    state.clip.SetMatrix(event, window.matrix);
    list.currentWindow = &window;
    // Tested after SetMatrix and before Push: the rectangle is in the window's matrix but outside
    // its clip, and so must the mouse be.
    const bool mouseInside = Contains(window.rect, event.mousePosition);
    if (event.type == InputEvent::kRepaint && mouseInside)
        state.mouseUsed = 1;
    const int32_t keptFocusAllowed = state.focusAllowed;
    const bool focused = list.focusedWindowId == window.id;
    // The frame is drawn as focusable only if the display allows focus and this window has it; the
    // contents below go by the window's focus alone.
    state.focusAllowed = state.focusAllowed != 0 && focused ? 1 : 0;
    const IMGUIScriptingHooks& hooks = GetIMGUIScriptingHooks();
    if (window.style != nullptr && event.type == InputEvent::kRepaint && hooks.windowStyleRecord != nullptr)
    {
        if (const GUIStyle* frame = hooks.windowStyleRecord(window.style))
            frame->Draw(state, window.rect, window.title, mouseInside, false, focused, false);
    }
    Vector2f scroll(0.0f, 0.0f);
    // The frame above is drawn in the outer coordinates; from here to Pop, positions are relative
    // to the window's rectangle.
    state.clip.Push(event, window.rect, scroll, Vector2f(0.0f, 0.0f), false);
    BehaviourGUIRecord* keptRecord = state.behaviourRecord;
    state.BeginGUI(&window.record);
    state.focusAllowed = focused ? 1 : 0;
    if (window.function != nullptr && hooks.callWindow != nullptr)
        hooks.callWindow(window.function, window.id, window.auxiliaryId, window.skin, window.callFlag,
                         window.rect.width, window.rect.height, window.style);
    state.EndGUI();
    // Windows can run in the middle of a behaviour's GUI, so the record in use before is made
    // current again.
    state.behaviourRecord = keptRecord;
    state.clip.Pop(event);
    list.currentWindow = nullptr;
    state.focusAllowed = keptFocusAllowed;
}
} // namespace

GUIWindowList::GUIWindowList()
    : windows(kMemEditorGui), focusedWindowId(-1), needsSort(0), currentWindow(nullptr), modalWindow(nullptr)
{
}

GUIWindowList::~GUIWindowList()
{
    for (GUIWindow*& window : windows)
        DestroyWindow(window);
    DestroyWindow(modalWindow);
}

GUIWindow* GUIWindowList::FindWindow(int32_t id) const
{
    for (GUIWindow* window : windows)
    {
        if (window->id == id)
            return window;
    }
    return modalWindow != nullptr && modalWindow->id == id ? modalWindow : nullptr;
}

GUIWindow* GUIWindowList::DeclareWindow(int32_t id)
{
    GUIWindow* window = nullptr;
    for (GUIWindow* listed : windows)
    {
        if (listed->id == id)
            window = listed;
    }
    if (window == nullptr)
    {
        window = PLIMO_NEW(GUIWindow, kMemEditorGui)();
        window->id = id;
        // Depth -1 sorts ahead of the renumbered 0..n-1. With A at 0 and B at 1, a new C at -1
        // gives C 0, A 1, B 2 at the next Sort.
        window->depth = -1;
        windows.push_back(window);
        needsSort = 1;
    }
    window->used = 1;
    return window;
}

GUIWindow* GUIWindowList::DeclareModalWindow(int32_t id)
{
    // Declaring the same ID again keeps the window and its control record; another ID destroys the
    // old window first.
    if (modalWindow == nullptr || modalWindow->id != id)
    {
        DestroyWindow(modalWindow);
        modalWindow = PLIMO_NEW(GUIWindow, kMemEditorGui)();
        modalWindow->id = id;
    }
    modalWindow->used = 1;
    return modalWindow;
}

void GUIWindowList::Sort()
{
    // Stable, so windows of equal depth keep their list order: of two declared in one layout
    // event, both at -1, the first ends up in front.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->depth = static_cast<int32_t>(i);
    needsSort = 0;
}

// Looks only at the list, so the result is null while the modal window holds the focus.
GUIWindow* FocusedWindow(const DisplayGUIState& state)
{
    if (state.windows == nullptr)
        return nullptr;
    GUIWindowList& list = *state.windows;
    for (GUIWindow* window : list.windows)
    {
        if (window->id == list.focusedWindowId)
            return window;
    }
    return nullptr;
}

// Needs a list and an event, which BeginWindows checks first. It may leave the clip's matrix
// changed by the hit test.
GUIWindow* FindWindowForEvent(DisplayGUIState& state, bool noModal)
{
    GUIWindowList& list = *state.windows;
    const bool modal = ModalApplies(list, noModal);
    const int32_t hot = state.interaction != nullptr ? state.interaction->hotControl : 0;
    switch (state.event->type)
    {
    case InputEvent::kMouseDown:
    {
        // Cleared before the search, so a press outside the windows takes the focus from the one
        // that had it.
        list.focusedWindowId = -1;
        GUIWindow* window = modal ? list.modalWindow : WindowUnderMouse(list, state);
        if (window != nullptr)
        {
            // Moves the window to the front: pressing C in A 0, B 1, C 2 makes it -1, and Sort
            // gives C 0, A 1, B 2.
            window->depth = -1;
            list.focusedWindowId = window->id;
            list.Sort();
        }
        return window;
    }
    case 1:
    case 2:
    case 3:
        if (modal)
            return list.modalWindow;
        // While a control is hot the event stays with the focused window, even when the mouse has
        // left its rectangle.
        return hot == 0 ? WindowUnderMouse(list, state) : FocusedWindow(state);
    case 6:
    case 9:
    case 10:
    case 15:
        return modal ? list.modalWindow : WindowUnderMouse(list, state);
    case InputEvent::kRepaint:
        if (state.interaction != nullptr)
            state.interaction->hoverAllowed =
                (noModal || list.modalWindow == nullptr) && WindowUnderMouse(list, state) == nullptr ? 1 : 0;
        return nullptr;
    case InputEvent::kLayout:
        // Clears the marks that DeclareWindow sets again; what is still unmarked in EndWindows is
        // destroyed.
        for (GUIWindow* window : list.windows)
            window->used = 0;
        if (!noModal && list.modalWindow != nullptr)
            list.modalWindow->used = 0;
        return nullptr;
    default:
        return modal ? list.modalWindow : FocusedWindow(state);
    }
}

void BeginWindows(DisplayGUIState& state, bool withClipPass, bool noModal)
{
    if (state.windows == nullptr || state.event == nullptr)
        return;
    GUIWindowList& list = *state.windows;
    InputEvent& event = *state.event;
    const SavedGUIState saved(state);
    if (withClipPass)
        state.clip.BeginPass(event);
    // Must come before the search, which takes list order for front-to-back order.
    if (list.needsSort != 0)
        list.Sort();
    // Layout and repaint find no window here; their window calls are made in EndWindows.
    if (GUIWindow* window = FindWindowForEvent(state, noModal); window != nullptr && window->function != nullptr)
        CallWindow(list, *window, state);
    // Everything outside the modal window is cut off from what the window did not take.
    if (ModalApplies(list, noModal))
    {
        // Read after the window's call, so an event whose type the call changed is judged by the
        // new type.
        const int32_t type = event.type;
        const bool hot = state.interaction != nullptr && state.interaction->hotControl != 0;
        if (type == 0 || type == 6 || (type >= 1 && type <= 3 && !hot))
            event.type = InputEvent::kIgnore;
    }
    saved.Restore(state);
    if (withClipPass)
        state.clip.EndPass(event);
}

void EndWindows(DisplayGUIState& state, bool noModal)
{
    if (state.windows == nullptr || state.event == nullptr)
        return;
    GUIWindowList& list = *state.windows;
    // Taken before the window calls, which may change the event's type, so that the last step
    // still knows which event this was.
    const int32_t type = state.event->type;
    const SavedGUIState saved(state);
    if (type == InputEvent::kRepaint)
    {
        GUIWindow* front = list.modalWindow != nullptr ? list.modalWindow : WindowUnderMouse(list, state);
        // Back to front, so nearer windows paint over farther ones. The modal window is left to
        // PaintModalWindow.
        for (size_t i = list.windows.size(); i-- > 0;)
        {
            GUIWindow* window = list.windows[i];
            // Only the window under the mouse may show hover, and no listed window may while a
            // modal one is up.
            if (state.interaction != nullptr)
                state.interaction->hoverAllowed = window == front && list.modalWindow == nullptr ? 1 : 0;
            CallWindow(list, *window, state);
        }
        if (state.interaction != nullptr)
            state.interaction->hoverAllowed = ModalApplies(list, noModal) ? 0 : 1;
    }
    else if (type == InputEvent::kLayout)
    {
        // Walks down, so erasing an entry does not shift the ones still to be visited.
        for (size_t i = list.windows.size(); i-- > 0;)
        {
            if (list.windows[i]->used != 0)
                continue;
            DestroyWindow(list.windows[i]);
            list.windows.erase(list.windows.begin() + i);
            list.needsSort = 1;
        }
        if (!noModal && list.modalWindow != nullptr && list.modalWindow->used == 0)
            DestroyWindow(list.modalWindow);
        // FindWindow also looks at the modal window, so a focused modal one keeps its focus here.
        if (list.FindWindow(list.focusedWindowId) == nullptr)
            list.focusedWindowId = -1;
        if (list.needsSort != 0)
            list.Sort();
        if (ModalApplies(list, noModal))
            CallWindow(list, *list.modalWindow, state);
        for (size_t i = 0; i < list.windows.size(); ++i)
            CallWindow(list, *list.windows[i], state);
    }
    saved.Restore(state);
    // A layout event keeps the references, because the event dispatched after it still calls these
    // windows. With a modal window up they also stay, for PaintModalWindow to use.
    if (type != InputEvent::kLayout && !ModalApplies(list, noModal))
        ReleaseWindowReferences(list);
}

void PaintModalWindow(DisplayGUIState& state)
{
    if (state.windows == nullptr || state.event == nullptr)
        return;
    GUIWindowList& list = *state.windows;
    if (state.event->type == InputEvent::kRepaint)
    {
        // EndWindows leaves hover off while a modal window is up; it is turned on again for that
        // window.
        if (state.interaction != nullptr)
            state.interaction->hoverAllowed = 1;
        if (list.modalWindow != nullptr)
            CallWindow(list, *list.modalWindow, state);
    }
    if (state.event->type != InputEvent::kLayout)
        ReleaseWindowReferences(list);
}

void ReleaseWindowReferences(GUIWindowList& list)
{
    for (GUIWindow* window : list.windows)
        ReleaseReferences(*window);
    if (list.modalWindow != nullptr)
        ReleaseReferences(*list.modalWindow);
}
