#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Mono/Behaviours/GUIWindowScripting.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Touch/TouchTable.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Testing/StackTraceSettingsGuard.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIEventManager.h"
#include "Runtime/PlayerLoop/IMGUI/GUIWindows.h"
#include "Runtime/PlayerLoop/IMGUI/IMGUIModule.h"
#include "Runtime/PlayerLoop/IMGUI/IMGUIScriptingHooks.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ScriptTests;
using brenic::ClassOf;

namespace WindowCases
{
// A managed window function's target: notes each call with the event type and the skin installed.
class WindowContents : public System::Object
{
    PLIMO_CLASS(WindowContents, System::Object)
public:
    void Draw(int32_t id)
    {
        const int32_t type = GetCurrentGUIState().event->type;
        calls.push_back("W" + std::to_string(id) + ":" + std::to_string(type));
        skinInstalled = PlimoEngine::GUI::get_skin() == skin;
        if (raiseOn == type)
            brenic::RaiseNew(ClassOf<System::InvalidOperationException>(), "window failed");
    }

    static std::vector<std::string> calls;
    static bool skinInstalled;
    static int32_t raiseOn;
    static brenic::Ref<PlimoEngine::GUISkin> skin;
};
std::vector<std::string> WindowContents::calls;
bool WindowContents::skinInstalled;
int32_t WindowContents::raiseOn;
brenic::Ref<PlimoEngine::GUISkin> WindowContents::skin;
} // namespace WindowCases

PLIMO_DESCRIBE(WindowCases::WindowContents, kScriptComponentTestImage, "WindowCases", "WindowContents")
{
    d.StaticField("skin", &WindowCases::WindowContents::skin);
    d.Method("Draw", &WindowCases::WindowContents::Draw);
}

namespace
{
typedef std::vector<std::string> Calls;

// What each probe does in its OnGUI, by game object name.
struct ProbeSettings
{
    int32_t depth = 1;
    // The event type it uses (marks used), -1 none.
    int32_t uses = -1;
    BehaviourGUIRecord keys;
    GameObject* destroys = nullptr;
    // Declares window 3 over (0, 0, 20, 20) in layout events.
    bool declaresWindow = false;
};

Calls* s_WindowCalls = nullptr;
int s_WindowFunction = 0;

void RecordWindowCall(void*, int32_t id, int32_t, void*, int32_t, float, float, void*)
{
    s_WindowCalls->push_back("W" + std::to_string(id) + ":" +
                             std::to_string(GetCurrentGUIState().event->type));
}

// Probes on fresh game objects; each OnGUI call is logged as "<name>:<event type>".
class GUIDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetGUIEventManager().Clear();
        g_GUIProbe = [this](::Object& self)
        {
            const std::string name = self.GetName();
            DisplayGUIState& state = GetCurrentGUIState();
            m_Calls.push_back(name + ":" + std::to_string(state.event->type));
            ProbeSettings& settings = m_Settings[name];
            state.depth = settings.depth;
            if (state.behaviourRecord != nullptr && state.event->type != InputEvent::kLayout)
                *state.behaviourRecord = settings.keys;
            if (settings.declaresWindow && state.event->type == InputEvent::kLayout &&
                state.windows != nullptr)
            {
                GUIWindow* window = state.windows->DeclareWindow(3);
                window->rect = Rectf(0.0f, 0.0f, 20.0f, 20.0f);
                window->function = &s_WindowFunction;
            }
            if (settings.uses == state.event->type)
                state.event->type = InputEvent::kUsed;
            if (settings.destroys != nullptr)
            {
                GameObject* target = settings.destroys;
                settings.destroys = nullptr;
                m_Objects.erase(target->GetName());
                DestroyImmediate(target);
            }
        };
    }
    void TearDown() override
    {
        if (s_WindowCalls != nullptr)
        {
            GetGUIWindowList(0)->Clear();
            SetIMGUIScriptingHooks(m_SavedHooks);
            s_WindowCalls = nullptr;
        }
        g_GUIProbe = nullptr;
        for (auto& entry : m_Objects)
            DestroyImmediate(entry.second);
        GetGUIEventManager().Clear();
        TakeEvents();
    }
    void Add(const char* name, ProbeSettings settings = ProbeSettings())
    {
        GameObject& object = NewGameObject(name);
        AddScript(object, ClassOf<GUIProbe>());
        m_Objects[name] = &object;
        m_Settings[name] = settings;
    }
    static void Queue(int32_t type, int32_t display = 0, uint16_t character = 0, uint32_t modifiers = 0)
    {
        InputEvent event(display);
        event.type = type;
        event.character = character;
        event.modifiers = modifiers;
        event.mousePosition = Vector2f(5.0f, 6.0f);
        GetGUIEventManager().Push(event);
    }
    // The input stage, then the frame's end clears the queue; what the stage left is kept.
    void Process()
    {
        ProcessGUIInputEvents();
        GUIEventManager& queue = GetGUIEventManager();
        m_Left.clear();
        for (int32_t i = 0; i < queue.Count(); ++i)
            m_Left.push_back(queue.At(i).type);
        queue.Clear();
    }
    // Window functions are recorded among the OnGUI calls.
    void RecordWindows()
    {
        m_SavedHooks = GetIMGUIScriptingHooks();
        IMGUIScriptingHooks hooks = m_SavedHooks;
        hooks.callWindow = &RecordWindowCall;
        SetIMGUIScriptingHooks(hooks);
        s_WindowCalls = &m_Calls;
        // The display's list, which window declarations fill.
        GetGUIWindowList(0);
    }
    Calls Take()
    {
        Calls calls;
        calls.swap(m_Calls);
        return calls;
    }

    Calls m_Calls;
    IMGUIScriptingHooks m_SavedHooks;
    std::vector<int32_t> m_Left;
    std::map<std::string, ProbeSettings> m_Settings;
    std::map<std::string, GameObject*> m_Objects;
};
} // namespace

// Layout calls in list order; input from the lowest depth up, ties in layout order; repaint from the
// highest depth down.
TEST_F(GUIDispatch, BehavioursRunInDepthOrderWithStableTies)
{
    ProbeSettings front;
    front.depth = 0;
    Add("A");
    Add("B", front);
    Add("C");
    Queue(InputEvent::kMouseDown);
    Process();
    EXPECT_EQ(Take(), (Calls{"A:8", "B:8", "C:8", "B:0", "A:0", "C:0"}));
    RepaintDisplay(0);
    EXPECT_EQ(Take(), (Calls{"A:8", "B:8", "C:8", "C:7", "A:7", "B:7"}));
    // Display 1's events reach a behaviour only when its display mask, asked of the managed GUI target
    // query as it registered, holds display 1.
    const int32_t mask = static_cast<MonoBehaviour&>(m_Objects["A"]->GetComponentAtIndex(1)).GetOnGUITarget();
    Queue(InputEvent::kMouseDown, 1);
    Process();
    RepaintDisplay(1);
    EXPECT_EQ(Take().empty(), (mask & 2) == 0) << mask;
}

// Windows sit between depths 0 and 1: they take input before the behaviours behind them and are
// painted over them; a window not declared at the next layout is gone.
TEST_F(GUIDispatch, WindowsRunBetweenTheFrontAndTheBackBehaviours)
{
    RecordWindows();
    ProbeSettings back;
    back.declaresWindow = true;
    ProbeSettings front;
    front.depth = 0;
    Add("Back", back);
    Add("Front", front);
    Queue(InputEvent::kMouseDown);
    Process();
    EXPECT_EQ(Take(), (Calls{"Back:8", "Front:8", "W3:8", "Front:0", "W3:0", "Back:0"}));
    // The click focused the window; its record alone takes part in keyboard navigation.
    EXPECT_EQ(GetGUIWindowList(0)->focusedWindowId, 3);
    RepaintDisplay(0);
    EXPECT_EQ(Take(), (Calls{"Back:8", "Front:8", "W3:8", "Back:7", "W3:7", "Front:7"}));
    // Nobody declares it any more: removed at the layout, its focus with it.
    m_Settings["Back"].declaresWindow = false;
    RepaintDisplay(0);
    EXPECT_EQ(Take(), (Calls{"Back:8", "Front:8", "Back:7", "Front:7"}));
    EXPECT_TRUE(GetGUIWindowList(0)->windows.empty());
    EXPECT_EQ(GetGUIWindowList(0)->focusedWindowId, -1);
}

// The whole path through frames: a published touch drives the mouse, the input stage hands the GUI
// the queued move and down events (moves skipped), the render step repaints, and the frame's end
// empties the queue.
TEST_F(GUIDispatch, ATouchReachesOnGUIThroughTheFrame)
{
    Add("A");
    TouchRecord touch{};
    touch.position[0] = 40.0f;
    touch.position[1] = 30.0f;
    touch.tapCount = 1;
    touch.phase = kTouchBegan;
    std::vector<Vector2f> positions;
    g_GUIProbe = [&positions, inner = g_GUIProbe](::Object& self)
    {
        inner(self);
        positions.push_back(GetCurrentGUIState().event->mousePosition);
    };
    PublishTouches(&touch, 1);
    RunFrames(1);
    PublishTouches(nullptr, 0);
    const Calls calls = Take();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "A:8");
    EXPECT_EQ(calls[1], "A:0");
    // GUI y counts down from the top of the screen.
    EXPECT_EQ(positions[1], Vector2f(40.0f, static_cast<float>(GetScreenManager().GetHeight()) - 30.0f));
    EXPECT_EQ(GetGUIEventManager().Count(), 0);
    RunFrames(1);
}

// Used events leave the queue, others stay; moves never reach the GUI; the walk stops at the user.
TEST_F(GUIDispatch, UsedEventsLeaveTheQueueAndMovesAreNeverDispatched)
{
    ProbeSettings user;
    user.uses = InputEvent::kMouseDown;
    Add("A", user);
    Add("B");
    Queue(InputEvent::kMouseMove);
    Queue(InputEvent::kMouseDown);
    Queue(InputEvent::kMouseUp);
    Process();
    EXPECT_EQ(Take(), (Calls{"A:8", "B:8", "A:0", "A:8", "B:8", "A:1", "B:1"}));
    EXPECT_EQ(m_Left, (std::vector<int32_t>{InputEvent::kMouseMove, InputEvent::kMouseUp}));
    EXPECT_GT(GetLastInputTime(0), 0.0f);
}

// Only a mouse down that nothing used drops the keyboard focus.
TEST_F(GUIDispatch, AnUnusedMouseDownClearsTheKeyboardFocus)
{
    Add("A");
    DisplayGUIState& state = GetGUIState(0);
    g_GUIProbe = [inner = g_GUIProbe](::Object& self)
    {
        inner(self);
        if (GetCurrentGUIState().event->type == InputEvent::kKeyUp)
            GetCurrentGUIState().keyboardControl = 7;
    };
    Queue(InputEvent::kKeyUp);
    Process();
    Queue(InputEvent::kMouseUp);
    Process();
    EXPECT_EQ(state.keyboardControl, 7);
    m_Settings["A"].uses = InputEvent::kMouseDown;
    Queue(InputEvent::kMouseDown);
    Process();
    EXPECT_EQ(state.keyboardControl, 7);
    m_Settings["A"].uses = -1;
    Queue(InputEvent::kMouseDown);
    Process();
    EXPECT_EQ(state.keyboardControl, 0);
}

TEST_F(GUIDispatch, TabMovesTheKeyboardFocusBothWaysAndWraps)
{
    ProbeSettings a, b;
    a.keys.firstKeyboardControl = 1;
    a.keys.lastKeyboardControl = 2;
    b.keys.firstKeyboardControl = 3;
    b.keys.lastKeyboardControl = 4;
    b.keys.hasKeyboardFocus = 1;
    Add("A", a);
    Add("B", b);
    DisplayGUIState& state = GetGUIState(0);
    const struct
    {
        uint16_t character;
        uint32_t modifiers;
        int32_t focus;
    } cases[] = {
        // Forwards from the last control wraps to the first record's first control.
        {9, 0, 1},
        // Backwards from B visits A's last control.
        {25, 1, 2},
        // Any other character moves nothing.
        {65, 0, 2},
    };
    for (const auto& c : cases)
    {
        Queue(InputEvent::kKeyDown, 0, c.character, c.modifiers);
        Process();
        EXPECT_EQ(state.keyboardControl, c.focus) << c.character;
    }
    // The focused record's own neighbour wins.
    m_Settings["B"].keys.nextKeyboardControl = 9;
    Queue(InputEvent::kKeyDown, 0, 9);
    Process();
    EXPECT_EQ(state.keyboardControl, 9);
}

// The type GUI code reads: while disabled only repaint, layout and used pass.
TEST_F(GUIDispatch, EventTypesReadWhileTheGUIIsDisabled)
{
    Add("A");
    std::vector<int32_t> seen;
    g_GUIProbe = [&seen](::Object&)
    {
        DisplayGUIState& state = GetCurrentGUIState();
        state.enabled = 0;
        seen.push_back(GetGUIEventType(state, *state.event));
        state.enabled = 1;
        seen.push_back(GetGUIEventType(state, *state.event));
    };
    Queue(InputEvent::kMouseDown);
    Process();
    RepaintDisplay(0);
    EXPECT_EQ(seen, (std::vector<int32_t>{8, 8, 11, 0, 8, 8, 7, 7}));
}

// A behaviour destroyed by an earlier one during the walk is skipped.
TEST_F(GUIDispatch, ABehaviourDestroyedDuringTheWalkIsSkipped)
{
    Add("A");
    Add("B");
    m_Settings["A"].depth = 0;
    Queue(InputEvent::kMouseDown);
    Process();
    Take();
    m_Settings["A"].destroys = m_Objects["B"];
    RepaintDisplay(0);
    // B's layout call still ran; its repaint did not.
    EXPECT_EQ(Take(), (Calls{"A:8", "A:7"}));
    RepaintDisplay(0);
    EXPECT_EQ(Take(), (Calls{"A:8", "A:7"}));
}

// The platform's cursor is never locked (lock mode 0): the GUI sees the mouse where it was delivered.
TEST_F(GUIDispatch, AnUnlockedCursorKeepsTheGUIMouse)
{
    Add("A");
    Vector2f position(0.0f, 0.0f);
    g_GUIProbe = [&position](::Object&) { position = GetCurrentGUIState().event->mousePosition; };
    ScreenManager& screen = GetScreenManager();
    screen.SetAllowCursorLock(true);
    screen.SetCursorLock(true);
    ASSERT_EQ(screen.GetCursorLockMode(), 0);
    Queue(InputEvent::kMouseDown);
    Process();
    EXPECT_EQ(position, Vector2f(5.0f, 6.0f));
    screen.SetAllowCursorLock(false);
}

namespace
{
// The platform's screen with a cursor-lock query that answers what a case sets.
class LockingScreen : public ScreenManagerLinux
{
public:
    LockingScreen(int32_t width, int32_t height) : ScreenManagerLinux(width, height) {}
    int32_t GetCursorLockMode() override { return lockMode; }
    int32_t lockMode = 0;
};

// Puts a platform screen of the same size back, however the case ends.
struct ScreenRestorer
{
    int32_t width;
    int32_t height;
    ~ScreenRestorer() { CreateScreenManager(width, height); }
};
} // namespace

// While the screen reports the cursor locked (mode 1) the GUI sees the mouse far off the screen, in the
// layout, input and repaint passes alike; any other mode keeps the delivered position, and the next
// repaint after unlocking has it back.
TEST_F(GUIDispatch, ALockedCursorMovesTheGUIMouseOffTheScreen)
{
    Add("A");
    std::vector<Vector2f> positions;
    g_GUIProbe = [&positions](::Object&) { positions.push_back(GetCurrentGUIState().event->mousePosition); };
    ScreenRestorer restore{GetScreenManager().GetWidth(), GetScreenManager().GetHeight()};
    LockingScreen* screen = PLIMO_NEW(LockingScreen, kMemManager)(restore.width, restore.height);
    CreateScreenManager(screen);
    const Vector2f delivered(5.0f, 6.0f);
    const Vector2f offScreen(-10000.0f, -10000.0f);
    const struct
    {
        int32_t mode;
        Vector2f expected;
    } cases[] = {{1, offScreen}, {0, delivered}, {1, offScreen}, {2, delivered}};
    for (const auto& c : cases)
    {
        screen->lockMode = c.mode;
        positions.clear();
        Queue(InputEvent::kMouseDown);
        Process();
        RepaintDisplay(0);
        // Layout and mouse down, then layout and repaint.
        ASSERT_EQ(positions.size(), 4u) << c.mode;
        for (const Vector2f& position : positions)
            EXPECT_EQ(position, c.expected) << c.mode;
    }
}

// The GUI's first engine-wide notification stops every OnGUI call, the second lets them run again.
TEST_F(GUIDispatch, TheGUINotificationsStopAndResumeOnGUI)
{
    Add("A");
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    hub.immediateModeGui21.Invoke();
    Queue(InputEvent::kMouseDown);
    Process();
    RepaintDisplay(0);
    EXPECT_TRUE(Take().empty());
    hub.immediateModeGui26.Invoke();
    RepaintDisplay(0);
    EXPECT_EQ(Take(), (Calls{"A:8", "A:7"}));
}

// An exception leaving OnGUI is logged under the behaviour, the GUI state is ended and the clip stack
// cleared, and the dispatch goes on to the next behaviour.
TEST_F(GUIDispatch, AnExceptionInOnGUIIsLoggedAndTheWalkGoesOn)
{
    Add("A");
    Add("B");
    g_GUIProbe = [inner = g_GUIProbe](::Object& self)
    {
        inner(self);
        if (std::string(self.GetName()) == "A" && GetCurrentGUIState().event->type == InputEvent::kRepaint)
            brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "gui failed");
    };
    LogCapture capture;
    RepaintDisplay(0);
    EXPECT_EQ(Take(), (Calls{"A:8", "B:8", "B:7", "A:7"}));
    // The first pass of the process may also report that the test data has no built-in GUI skin.
    std::vector<LogCapture::Entry> entries;
    for (const LogCapture::Entry& entry : capture.Entries())
        if (entry.message.rfind("The built-in GUI skin is missing", 0) != 0)
            entries.push_back(entry);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "InvalidOperationException: gui failed");
    EXPECT_EQ(entries[0].instanceID, m_Objects["A"]->GetComponentAtIndex(1).GetInstanceID());
    DisplayGUIState& state = GetGUIState(0);
    EXPECT_EQ(state.guiDepth, 0);
    EXPECT_TRUE(state.clip.entries.empty());
    EXPECT_EQ(state.behaviourRecord, nullptr);
}

// OnGUI code that dispatches again nests; past the display stack's room the dispatch is refused.
TEST_F(GUIDispatch, NestedDispatchesPastTheStackAreRefused)
{
    Add("A");
    int calls = 0;
    g_GUIProbe = [&calls](::Object&)
    {
        if (GetCurrentGUIState().event->type != InputEvent::kRepaint || ++calls > 200)
            return;
        InputEvent nested(0);
        nested.type = InputEvent::kRepaint;
        DispatchGUIEvent(nested, false);
    };
    // Every enclosing pass logs; a managed stack trace 128 calls deep for each line is quadratic work
    // that this case does not look at (and that dominates it when the collector runs often).
    StackTraceSettingsGuard keepStackTraceSettings;
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    LogCapture capture;
    RepaintDisplay(0);
    EXPECT_EQ(calls, 128);
    // One refusal; the nested passes share the display's clip stack, so each enclosing pass finds it
    // emptied and says so.
    int refusals = 0;
    for (const LogCapture::Entry& entry : capture.Entries())
        refusals += entry.message == "GUI dispatch nested more than 128 deep; the event is skipped." ? 1 : 0;
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(GetCurrentDisplay(), 0);
}

// A dispatch nested on the same display finds the window list lent already and leaves it with the
// enclosing one, which gives it back.
TEST_F(GUIDispatch, ANestedDispatchKeepsTheWindowList)
{
    GUIWindowList* list = GetGUIWindowList(0);
    Add("A");
    bool nestedOnce = false;
    GUIWindowList* seenInside = nullptr;
    g_GUIProbe = [&](::Object&)
    {
        if (GetCurrentGUIState().event->type != InputEvent::kRepaint || nestedOnce)
            return;
        nestedOnce = true;
        InputEvent nested(0);
        nested.type = InputEvent::kRepaint;
        DispatchGUIEvent(nested, false);
        seenInside = GetCurrentGUIState().windows;
    };
    RepaintDisplay(0);
    EXPECT_EQ(seenInside, list);
    EXPECT_EQ(GetGUIState(0).windows, nullptr);
    EXPECT_EQ(GetGUIWindowList(0), list);
}

// A window declared with managed references runs its function through the managed GUI with the window's
// skin; an exception from it is logged and the dispatch goes on; the references are let go of after
// every event but a layout.
TEST_F(GUIDispatch, AManagedWindowFunctionRunsWithItsSkin)
{
    namespace PE = PlimoEngine;
    using WindowCases::WindowContents;
    WindowContents::calls.clear();
    WindowContents::raiseOn = -1;
    WindowContents::skin = PE::ScriptableObject::CreateInstance<PE::GUISkin>();
    brenic::Ref<WindowContents> contents = brenic::New<WindowContents>();
    brenic::Ref<System::Object> function = System::Delegate::CreateDelegate(
        brenic::TypeObjectOf<PE::WindowFunction>(), contents,
        brenic::TypeObjectOf<WindowContents>()->GetMethod(brenic::Strings::FromUtf8("Draw"), 1));
    brenic::Ref<PE::GUIStyle> frame = PE::GUIStyle::New();
    std::vector<void*> references;
    // The display's list, which window declarations fill.
    GetGUIWindowList(0);
    Add("A");
    g_GUIProbe = [&, inner = g_GUIProbe](::Object& self)
    {
        inner(self);
        DisplayGUIState& state = GetCurrentGUIState();
        if (state.event->type != InputEvent::kLayout || state.windows == nullptr)
            return;
        GUIWindow* window = state.windows->DeclareWindow(3);
        window->rect = Rectf(0.0f, 0.0f, 20.0f, 20.0f);
        window->function = MakeGUIWindowReference(function.GetObject());
        window->skin = MakeGUIWindowReference(WindowContents::skin.GetObject());
        window->style = MakeGUIWindowReference(frame.GetObject());
        references.assign({window->function, window->skin, window->style});
    };
    LogCapture capture;
    RepaintDisplay(0);
    EXPECT_EQ(Take(), (Calls{"A:8", "A:7"}));
    EXPECT_EQ(WindowContents::calls, (Calls{"W3:8", "W3:7"}));
    EXPECT_TRUE(WindowContents::skinInstalled);
    ASSERT_EQ(references.size(), 3u);
    for (void* reference : references)
        EXPECT_EQ(GUIWindowReferenceTarget(reference), nullptr);
    const GUIWindow* window = GetGUIWindowList(0)->FindWindow(3);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->function, nullptr);
    // The pass's own skin is back once the window is done.
    EXPECT_NE(PE::GUISkin::current, WindowContents::skin);

    // A raising window function: one report, and the next behaviour's events still run.
    WindowContents::calls.clear();
    WindowContents::raiseOn = InputEvent::kRepaint;
    RepaintDisplay(0);
    EXPECT_EQ(WindowContents::calls, (Calls{"W3:8", "W3:7"}));
    std::vector<LogCapture::Entry> reports;
    for (const LogCapture::Entry& entry : capture.Entries())
        if (entry.message.rfind("The built-in GUI skin is missing", 0) != 0)
            reports.push_back(entry);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, "InvalidOperationException: window failed");
    EXPECT_NE(PE::GUISkin::current, WindowContents::skin);
    EXPECT_EQ(GetGUIState(0).guiDepth, 0);
    GetGUIWindowList(0)->Clear();
    PE::Object::DestroyImmediate(WindowContents::skin);
    WindowContents::skin = nullptr;
}
