#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIWindows.h"
#include "Runtime/PlayerLoop/IMGUI/IMGUIScriptingHooks.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Each window function call: the window's ID and the event type it saw.
struct WindowCall
{
    int32_t id;
    int32_t eventType;
    int32_t focusAllowed;
    uint8_t hoverAllowed;
};
std::vector<WindowCall> s_Calls;
std::vector<void*> s_Released;

void RecordWindowCall(void*, int32_t id, int32_t, void*, int32_t, float, float, void*)
{
    const DisplayGUIState& state = GetGUIState(0);
    s_Calls.push_back({id, state.event->type, state.focusAllowed, state.interaction->hoverAllowed});
}

void RecordRelease(void* reference)
{
    s_Released.push_back(reference);
}

int s_Function = 0;

// Display 0 with a window list lent to it and the window calls recorded.
class GUIWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_Released.clear();
        m_SavedHooks = GetIMGUIScriptingHooks();
        IMGUIScriptingHooks hooks = m_SavedHooks;
        hooks.callWindow = &RecordWindowCall;
        hooks.releaseWindowReference = &RecordRelease;
        SetIMGUIScriptingHooks(hooks);
        DisplayGUIState& state = State();
        SetStateEvent(state, &m_Event);
        state.windows = &m_List;
    }
    void TearDown() override
    {
        DisplayGUIState& state = State();
        state.windows = nullptr;
        SetStateEvent(state, nullptr);
        state.interaction->hotControl = 0;
        state.interaction->hoverAllowed = 1;
        state.mouseUsed = 0;
        state.focusAllowed = 1;
        SetIMGUIScriptingHooks(m_SavedHooks);
    }
    DisplayGUIState& State() { return GetGUIState(0); }

    // Declared as a layout event would: used, rectangle, function.
    GUIWindow* Declare(int32_t id, const Rectf& rect, bool modal = false)
    {
        GUIWindow* window = modal ? m_List.DeclareModalWindow(id) : m_List.DeclareWindow(id);
        window->rect = rect;
        window->function = &s_Function;
        return window;
    }
    void Event(int32_t type, float x, float y)
    {
        m_Event.type = type;
        m_Event.mousePosition = Vector2f(x, y);
    }
    // The end steps run inside a clip pass, as the dispatch runs them.
    void End(bool noModal)
    {
        State().clip.BeginPass(m_Event);
        EndWindows(State(), noModal);
        State().clip.EndPass(m_Event);
    }
    void PaintModal()
    {
        State().clip.BeginPass(m_Event);
        PaintModalWindow(State());
        State().clip.EndPass(m_Event);
    }
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> ids;
        for (const GUIWindow* window : m_List.windows)
            ids.push_back(window->id);
        return ids;
    }

    IMGUIScriptingHooks m_SavedHooks;
    GUIWindowList m_List;
    InputEvent m_Event{0};
};
} // namespace

TEST_F(GUIWindows, AMouseDownFocusesAndRaisesTheWindowUnderIt)
{
    Declare(1, Rectf(0.0f, 0.0f, 50.0f, 50.0f));
    Declare(2, Rectf(30.0f, 30.0f, 50.0f, 50.0f));
    m_List.Sort();
    // New windows join at the front in declaration order.
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2}));

    // The overlap belongs to the front window; the one behind comes forward when clicked.
    Event(InputEvent::kMouseDown, 40.0f, 40.0f);
    BeginWindows(State(), true, true);
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].id, 1);
    EXPECT_EQ(s_Calls[0].focusAllowed, 1);
    Event(InputEvent::kMouseDown, 70.0f, 70.0f);
    BeginWindows(State(), true, true);
    EXPECT_EQ(s_Calls.back().id, 2);
    EXPECT_EQ(m_List.focusedWindowId, 2);
    EXPECT_EQ(Order(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(m_List.windows[0]->depth, 0);
    EXPECT_EQ(FocusedWindow(State()), m_List.windows[0]);
    // Keys go to the focused window.
    Event(4, 0.0f, 0.0f);
    BeginWindows(State(), true, true);
    EXPECT_EQ(s_Calls.back().id, 2);

    // A mouse down on no window clears the focus and reaches none.
    s_Calls.clear();
    Event(InputEvent::kMouseDown, 500.0f, 500.0f);
    BeginWindows(State(), true, true);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(m_List.focusedWindowId, -1);
    EXPECT_EQ(m_Event.type, InputEvent::kMouseDown);
    // The GUI state is put back after the window work.
    EXPECT_EQ(State().color, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(State().clip.entries.size(), 0u);
}

TEST_F(GUIWindows, AModalWindowTakesClicksOutsideItAndNeutralisesThem)
{
    Declare(1, Rectf(0.0f, 0.0f, 50.0f, 50.0f));
    Declare(9, Rectf(100.0f, 100.0f, 50.0f, 50.0f), true);
    EXPECT_EQ(m_List.FindWindow(9), m_List.modalWindow);
    struct Case
    {
        int32_t type;
        int32_t hot;
        int32_t after;
    };
    const Case cases[] = {
        {InputEvent::kMouseDown, 0, InputEvent::kIgnore},
        {1, 0, InputEvent::kIgnore},
        {1, 7, 1},
        {3, 0, InputEvent::kIgnore},
        {6, 0, InputEvent::kIgnore},
        {4, 0, 4},
    };
    for (const Case& c : cases)
    {
        s_Calls.clear();
        State().interaction->hotControl = c.hot;
        Event(c.type, 10.0f, 10.0f);
        BeginWindows(State(), true, false);
        ASSERT_EQ(s_Calls.size(), 1u) << c.type;
        EXPECT_EQ(s_Calls[0].id, 9) << c.type;
        EXPECT_EQ(s_Calls[0].eventType, c.type) << c.type;
        EXPECT_EQ(m_Event.type, c.after) << c.type;
    }
    // A list that had no modal window when the event started goes by the mouse.
    s_Calls.clear();
    Event(InputEvent::kMouseDown, 10.0f, 10.0f);
    BeginWindows(State(), true, true);
    EXPECT_EQ(s_Calls[0].id, 1);
    EXPECT_EQ(m_Event.type, InputEvent::kMouseDown);

    // Repaint: no hover behind a modal window; the modal one is painted last, over everything.
    s_Calls.clear();
    Event(InputEvent::kRepaint, 10.0f, 10.0f);
    BeginWindows(State(), true, false);
    EXPECT_EQ(State().interaction->hoverAllowed, 0);
    End(false);
    EXPECT_EQ(State().interaction->hoverAllowed, 0);
    PaintModal();
    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0].id, 1);
    EXPECT_EQ(s_Calls[1].id, 9);
    EXPECT_EQ(s_Calls[1].hoverAllowed, 1);
}

TEST_F(GUIWindows, RectanglesMovesAndUnknownWindows)
{
    GUIWindow* window = Declare(4, Rectf(1.0f, 2.0f, 30.0f, 40.0f));
    State().MoveWindow(4, Rectf(1.0f, 2.0f, 30.0f, 40.0f));
    EXPECT_EQ(window->moved, 0);
    State().MoveWindow(4, Rectf(1.0f, 2.0f, 30.0f, 41.0f));
    EXPECT_EQ(window->moved, 1);
    EXPECT_EQ(State().GetWindowRect(4).height, 41.0f);
    const Rectf unknown = State().GetWindowRect(5);
    EXPECT_EQ(unknown.x, 0.0f);
    EXPECT_EQ(unknown.y, 0.0f);
    EXPECT_EQ(unknown.width, 0.0f);
    EXPECT_EQ(unknown.height, 0.0f);
    State().MoveWindow(5, Rectf(9.0f, 9.0f, 9.0f, 9.0f));
    EXPECT_EQ(m_List.FindWindow(5), nullptr);
    // Without a list every step and query does nothing.
    State().windows = nullptr;
    EXPECT_EQ(State().GetWindowRect(4).width, 0.0f);
    Event(InputEvent::kMouseDown, 5.0f, 5.0f);
    BeginWindows(State(), true, true);
    End(true);
    PaintModal();
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(FocusedWindow(State()), nullptr);
}

TEST_F(GUIWindows, WindowsNotDeclaredAtLayoutGoWithTheirFocus)
{
    Declare(1, Rectf(0.0f, 0.0f, 50.0f, 50.0f));
    Declare(2, Rectf(60.0f, 0.0f, 50.0f, 50.0f));
    Declare(3, Rectf(120.0f, 0.0f, 50.0f, 50.0f));
    Event(InputEvent::kMouseDown, 70.0f, 10.0f);
    BeginWindows(State(), true, true);
    ASSERT_EQ(m_List.focusedWindowId, 2);

    // Layout: the marks are cleared, then only 1 and 3 are declared again.
    Event(InputEvent::kLayout, 0.0f, 0.0f);
    BeginWindows(State(), true, true);
    for (const GUIWindow* window : m_List.windows)
        EXPECT_EQ(window->used, 0);
    Declare(1, Rectf(0.0f, 0.0f, 50.0f, 50.0f));
    Declare(3, Rectf(120.0f, 0.0f, 50.0f, 50.0f));
    s_Calls.clear();
    End(true);
    EXPECT_EQ(m_List.FindWindow(2), nullptr);
    EXPECT_EQ(m_List.focusedWindowId, -1);
    EXPECT_EQ(m_List.windows.size(), 2u);
    EXPECT_EQ(m_List.windows[0]->depth, 0);
    EXPECT_EQ(m_List.windows[1]->depth, 1);
    // The removed window's references were let go; every remaining window is laid out.
    EXPECT_EQ(s_Released.size(), 1u);
    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0].eventType, InputEvent::kLayout);

    // Repaint paints back to front; only the window under the mouse may show hover; afterwards every
    // window's references are let go until the next declarations.
    s_Calls.clear();
    s_Released.clear();
    Event(InputEvent::kRepaint, 10.0f, 10.0f);
    End(true);
    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0].id, m_List.windows[1]->id);
    EXPECT_EQ(s_Calls[1].id, 1);
    EXPECT_EQ(s_Calls[1].hoverAllowed, 1);
    EXPECT_EQ(s_Calls[0].hoverAllowed, 0);
    EXPECT_EQ(State().mouseUsed, 1);
    EXPECT_EQ(s_Released.size(), 2u);
    EXPECT_EQ(m_List.windows[0]->function, nullptr);
}
