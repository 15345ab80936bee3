/*
 * Drives GUI passes by hand, without a running player: OpenPass makes an event current and raises
 * the GUI depth, BeginGUI selects the owner's layout cache, the test adds entries, and EndGUI lays
 * them out or not. The event type can be changed in mid-pass to act out a later pass over the same
 * tree. Exits from the native GUI state are counted by a wrapper around the internal call, whose
 * counter OpenPass clears. WindowProbe stands as the target of window functions, and a last test
 * checks the defaults of a new TextEditState.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Classes/Tests/Bindings/ManagedGUITestSupport.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUILayoutUtility.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/GUI/TextEditState.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The managed side of a GUI pass: its start and end around OnGUI, the end after an exception, and
// window functions run with their own layout group and skin.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace PassCases
{
// A window function's target: notes each call with the skin then installed; raises when asked.
class WindowProbe : public System::Object
{
    PLIMO_CLASS(WindowProbe, System::Object)
public:
    // The call is counted before the raise, so a failing call is noted too. The skin has to be
    // read in here, while the window's skin is installed; after the call the pass's skin is back.
    void Run(int32_t id)
    {
        ++calls;
        lastID = id;
        lastSkin = PE::GUI::get_skin();
        if (raise)
            brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "window failed");
    }

    bool raise;
    int32_t calls;
    int32_t lastID;
    Ref<PE::GUISkin> lastSkin;
};
} // namespace PassCases

PLIMO_DESCRIBE(PassCases::WindowProbe, kBindingTestImage, "PassCases", "WindowProbe")
{
    d.Field("raise", &PassCases::WindowProbe::raise);
    d.Field("lastSkin", &PassCases::WindowProbe::lastSkin);
    // Describing Run lets the window test find it by name with one argument and bind a delegate to
    // it.
    d.Method("Run", &PassCases::WindowProbe::Run);
}

namespace
{
int s_Exits = 0;
void (*s_RealExit)() = nullptr;
// Forwards to the saved native function, so the GUI state is still left for real while the calls
// are counted.
void CountedExit()
{
    ++s_Exits;
    s_RealExit();
}

// Counts the native exits from the GUI state; installed once, before any managed call reaches it.
void CountExits()
{
    // The local static makes this run once. A second run would resolve the name to CountedExit
    // itself, which would then call itself without end. The counter, in contrast, is cleared on
    // every call.
    static const bool installed = []
    {
        s_RealExit = reinterpret_cast<void (*)()>(brenic::ResolveInternalCallOrRaise("PlimoEngine.GUIUtility::Internal_ExitGUI"));
        brenic::AddInternalCall("PlimoEngine.GUIUtility::Internal_ExitGUI", &CountedExit);
        return true;
    }();
    (void)installed;
    s_Exits = 0;
}

// A pass of display 0 as the module opens one: the master event current with the given type and the
// GUI depth positive.
struct OpenPass : ManagedGUIStaticsReset
{
    // The event must be current before SetType, which writes through get_current. A guiDepth above
    // zero is what counts as being inside OnGUI. With 2 pixels per point, sizes in points differ
    // from sizes in pixels, which the screen-wide layout case relies on.
    explicit OpenPass(int32_t type)
    {
        CountExits();
        PE::Event::Internal_MakeMasterEventCurrent(0);
        SetType(type);
        DisplayGUIState& state = GetGUIState(0);
        state.guiDepth = 1;
        state.pixelsPerPoint = 2.0f;
    }
    // Puts the scale back to 1 and drops the fallback skin and the layout roots, so the next pass
    // does not start with skins or groups of this one.
    ~OpenPass()
    {
        GetGUIState(0).pixelsPerPoint = 1.0f;
        PE::GUI::s_FallbackSkin = nullptr;
        PE::GUILayoutUtility::CleanupRoots();
    }
    // Writes to the native event behind the managed one, so the type can change in mid-pass. The
    // tests use 8 for the layout pass and 7 for a later one.
    static void SetType(int32_t type) { static_cast<InputEvent*>(PE::Event::get_current()->m_Native)->type = type; }
};

// With width stretching off, the entry stays 10 wide even in a group spread over the screen, so a
// width of 0 means that no layout has run.
Ref<PE::GUILayoutEntry> AddEntry(Ref<PE::GUILayoutGroup> group)
{
    Ref<PE::GUIStyle> style = PE::GUIStyle::New();
    style->set_stretchWidth(false);
    Ref<PE::GUILayoutEntry> entry = PE::GUILayoutEntry::New(10, 10, 10, 10, style);
    group->entries->Add(entry);
    return entry;
}

// NewObject runs no constructor, so the message and the inner exception are set by the explicit
// call. A null inner gives a wrapper around nothing.
Ref<System::Exception> Wrapped(Ref<System::Exception> inner)
{
    Ref<System::Exception> wrapper = Ref<System::Exception>::FromObject(
        brenic::NewObject(brenic::ClassOf<System::Reflection::TargetInvocationException>()));
    wrapper->CtorMessageInner(brenic::Strings::FromUtf8("wrapped"), inner);
    return wrapper;
}

Ref<System::Exception> NewException(brenic::ClassRecord* klass)
{
    return Ref<System::Exception>::FromObject(brenic::CreateException(klass, "x"));
}
} // namespace

TEST(ManagedGUIPasses, OutsideAPassEverythingRaises)
{
    // No OpenPass here, so nothing in this test raises guiDepth. The lambdas capture nothing and
    // so convert to plain function pointers.
    ManagedGUIStaticsReset reset;
    for (auto call : std::vector<void (*)()>{[] { PE::GUIUtility::CheckOnGUI(); }, [] { PE::GUI::get_skin(); },
                                             [] { PE::GUIUtility::BeginGUI(0, 1, 0); }})
    {
        const Raised raised = RaisedBy(call);
        EXPECT_EQ(raised.type, "System.ArgumentException");
        EXPECT_EQ(raised.message, "GUI functions can only be called from inside OnGUI.");
    }
}

TEST(ManagedGUIPasses, BeginResetsThePassState)
{
    OpenPass pass(8);
    PE::GUIUtility::guiIsExiting = true;
    GetGUIState(0).changed = 1;
    PE::GUIUtility::BeginGUI(3, 77, 0);
    EXPECT_EQ(PE::GUIUtility::s_SkinMode, 3);
    EXPECT_EQ(PE::GUIUtility::s_PassOwnerID, 77);
    EXPECT_FALSE(PE::GUIUtility::guiIsExiting);
    EXPECT_EQ(GetGUIState(0).changed, 0);
    // A skin set during the pass is replaced by the default one at the next start.
    Ref<PE::GUISkin> skin = PE::GUI::get_skin();
    ASSERT_TRUE(skin);
    Ref<PE::GUISkin> other = PE::ScriptableObject::CreateInstance<PE::GUISkin>();
    PE::GUI::set_skin(other);
    EXPECT_EQ(PE::GUISkin::current, other);
    PE::GUIUtility::BeginGUI(0, 77, 0);
    EXPECT_EQ(PE::GUI::get_skin(), skin);
    EXPECT_EQ(PE::GUISkin::current, skin);
    // Destroyed only after the second BeginGUI has put the default skin back, so that no destroyed
    // skin is still installed.
    PE::Object::DestroyImmediate(other);
}

TEST(ManagedGUIPasses, EndLaysOutOnlyTheLayoutPass)
{
    const struct
    {
        int32_t eventType;
        int32_t layoutType;
        // Expected width of the top level: 0 where the end lays nothing out, 10 where layout type
        // 1 fits it to the entry, and a negative value where type 2 spreads it over the screen,
        // whose width is known only at run time.
        float width;
    } cases[] = {
        {8, 0, 0.0f}, {8, 1, 10.0f}, {8, 2, -1.0f}, {8, 5, 0.0f}, {7, 1, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "event " << c.eventType << " layout " << c.layoutType);
        OpenPass pass(8);
        PE::GUIUtility::BeginGUI(0, 5, 1);
        Ref<PE::GUILayoutGroup> topLevel = PE::GUILayoutUtility::current->topLevel;
        Ref<PE::GUILayoutEntry> entry = AddEntry(topLevel);
        PE::GUIContent::Temp(brenic::Strings::FromUtf8("cached"));
        // BeginGUI ran with type 8 in each row. Changing the type here lets the last row show that
        // EndGUI goes by the type current at the end.
        OpenPass::SetType(c.eventType);
        PE::GUIUtility::EndGUI(c.layoutType);
        EXPECT_EQ(s_Exits, 1);
        EXPECT_FALSE(PE::GUIContent::s_Text->m_Text);
        // The screen width is in pixels and the pass has 2 pixels per point, so a screen of 800
        // would give 400.
        const float expected = c.width >= 0.0f ? c.width : static_cast<float>(PE::Screen::get_width()) / 2.0f;
        EXPECT_EQ(topLevel->rect.width, expected);
        EXPECT_EQ(entry->rect.width, c.width == 0.0f ? 0.0f : 10.0f);
    }

    // Later passes read back the tree the layout pass built; the end selects the owner's cache again.
    OpenPass pass(8);
    PE::GUIUtility::BeginGUI(0, 6, 1);
    Ref<PE::GUILayoutGroup> built = PE::GUILayoutUtility::current->topLevel;
    // Moves current to another cache in mid-pass; EndGUI has to find its way back through the
    // owner ID given to BeginGUI.
    PE::GUILayoutUtility::SelectIDList(99, false);
    PE::GUIUtility::EndGUI(0);
    EXPECT_EQ(PE::GUILayoutUtility::current->topLevel, built);
    OpenPass::SetType(7);
    PE::GUIUtility::BeginGUI(0, 6, 1);
    EXPECT_EQ(PE::GUILayoutUtility::current->topLevel, built);

    // Without a current event the end raises, but still leaves the GUI state first.
    s_Exits = 0;
    PE::Event::s_Current = nullptr;
    EXPECT_EQ(RaisedBy([] { PE::GUIUtility::EndGUI(1); }).type, "System.NullReferenceException");
    EXPECT_EQ(s_Exits, 1);
}

// Every layout pass starts from groups as new ones are, whatever the last layout pass left in them;
// the later passes read back what this layout pass built.
TEST(ManagedGUIPasses, EachLayoutPassStartsFromNewGroups)
{
    OpenPass pass(8);
    const auto leaveMarks = [](Ref<PE::GUILayoutGroup> group)
    {
        AddEntry(group);
        group->isVertical = false;
        group->spacing = 4.0f;
        group->windowID = 3;
        group->childMinWidth = 7.0f;
        group->stretchableCountX = 2;
        group->minWidth = group->maxWidth = 50.0f;
        group->rect = PE::Rect{1.0f, 2.0f, 3.0f, 4.0f};
        group->m_HasWidthOption = true;
        group->groupMargin->set_left(6);
    };
    // A new group does not hold zeros throughout: childMinWidth and stretchableCountX start at
    // 100, windowID at -1 and isVertical at true. Clearing a used group to zeros would fail here.
    const auto expectNew = [](Ref<PE::GUILayoutGroup> group)
    {
        EXPECT_EQ(group->entries->get_Count(), 0);
        EXPECT_TRUE(group->isVertical);
        EXPECT_EQ(group->spacing, 0.0f);
        EXPECT_EQ(group->windowID, -1);
        EXPECT_EQ(group->childMinWidth, 100.0f);
        EXPECT_EQ(group->stretchableCountX, 100);
        EXPECT_FALSE(group->m_HasWidthOption);
        EXPECT_EQ(group->minWidth, 0.0f);
        EXPECT_EQ(group->maxWidth, 0.0f);
        EXPECT_EQ(group->rect.x, 0.0f);
        EXPECT_EQ(group->rect.height, 0.0f);
        EXPECT_EQ(group->groupMargin->get_left(), 0);
        EXPECT_EQ(group->get_style(), PE::GUIStyle::get_none());
    };

    PE::GUIUtility::BeginGUI(0, 21, 1);
    leaveMarks(PE::GUILayoutUtility::current->topLevel);
    leaveMarks(PE::GUILayoutUtility::current->windows);
    // Layout type 0 lays nothing out, so the marks are still in the groups when the next BeginGUI
    // runs.
    PE::GUIUtility::EndGUI(0);
    PE::GUIUtility::BeginGUI(0, 21, 1);
    // Read again after BeginGUI, so the test holds whether the groups are reused or replaced.
    Ref<PE::GUILayoutGroup> topLevel = PE::GUILayoutUtility::current->topLevel;
    {
        SCOPED_TRACE("top level");
        expectNew(topLevel);
    }
    {
        SCOPED_TRACE("windows");
        expectNew(PE::GUILayoutUtility::current->windows);
    }
    Ref<PE::GUILayoutEntry> entry = AddEntry(topLevel);
    PE::GUIUtility::EndGUI(1);
    // A pass of type 7 must not clear the groups: the same entry object is found, with the width
    // of 10 that EndGUI(1) gave it.
    OpenPass::SetType(7);
    PE::GUIUtility::BeginGUI(0, 21, 1);
    EXPECT_EQ(PE::GUILayoutUtility::current->topLevel->entries->get_Count(), 1);
    EXPECT_EQ(PE::GUILayoutUtility::current->topLevel->entries->get_Item(0), entry);
    EXPECT_EQ(entry->rect.width, 10.0f);
    PE::GUIUtility::EndGUI(1);
}

TEST(ManagedGUIPasses, EndFromExceptionSeesThroughWrappers)
{
    OpenPass pass(7);
    Ref<System::Exception> exitGUI = NewException(brenic::ClassOf<PE::ExitGUIException>());
    Ref<System::Exception> other = NewException(brenic::ClassOf<System::InvalidOperationException>());
    Ref<System::Exception> emptyWrapper = Wrapped(nullptr);
    const struct
    {
        Ref<System::Exception> exception;
        // True when following the inner exceptions leads to an ExitGUIException, here through up
        // to two wrappers. A wrapper with no inner exception and a null exception both give false.
        bool exits;
    } cases[] = {
        {exitGUI, true}, {Wrapped(Wrapped(exitGUI)), true}, {other, false}, {Wrapped(other), false},
        {emptyWrapper, false}, {nullptr, false},
    };
    for (const auto& c : cases)
    {
        s_Exits = 0;
        EXPECT_EQ(PE::GUIUtility::EndGUIFromException(c.exception), c.exits);
        // The native state is left once per call, whether the exception is recognised or not, and
        // even for null.
        EXPECT_EQ(s_Exits, 1);
    }
    // No handlers are ever set.
    EXPECT_FALSE(PE::GUIUtility::EndContainerGUIFromException(other));
    EXPECT_FALSE(PE::GUIUtility::ProcessEvent(1, 0));
    PE::GUIUtility::TakeCapture();
    PE::GUIUtility::RemoveCapture();
}

TEST(ManagedGUIPasses, WindowFunctionsRunWithTheirOwnGroupAndSkin)
{
    OpenPass pass(8);
    PE::GUIUtility::BeginGUI(0, 9, 1);
    Ref<PE::GUISkin> passSkin = PE::GUI::get_skin();
    Ref<PE::GUISkin> windowSkin = PE::ScriptableObject::CreateInstance<PE::GUISkin>();
    Ref<PassCases::WindowProbe> probe = brenic::New<PassCases::WindowProbe>();
    Ref<PE::WindowFunction> function = brenic::CastClass<PE::WindowFunction>(System::Delegate::CreateDelegate(
        brenic::TypeObjectOf<PE::WindowFunction>(), probe,
        brenic::TypeObjectOf<PassCases::WindowProbe>()->GetMethod(brenic::Strings::FromUtf8("Run"), 1)));
    Ref<PE::GUIStyle> style = PE::GUIStyle::New();

    // Forced size in the layout pass: the window group takes it as fixed options.
    PE::GUI::CallWindowDelegate(function, 4, 0, windowSkin, 1, 120.0f, 80.0f, style);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->lastID, 4);
    EXPECT_EQ(probe->lastSkin, windowSkin);
    EXPECT_EQ(PE::GUI::get_skin(), passSkin);
    // The call leaves the window's own group current, so topLevel is no longer the pass's.
    Ref<PE::GUILayoutGroup> window = PE::GUILayoutUtility::current->topLevel;
    EXPECT_EQ(window->windowID, 4);
    EXPECT_EQ(window->get_style(), style);
    EXPECT_EQ(window->rect.width, 120.0f);
    EXPECT_EQ(window->rect.height, 80.0f);

    // Unforced: no options. Another pass: the built tree is read back with the empty style untouched.
    PE::GUI::CallWindowDelegate(function, 5, 0, windowSkin, 0, 120.0f, 80.0f, style);
    // With the force flag at 0 the size of 120 by 80 is ignored, and the empty group is 0 wide.
    EXPECT_EQ(PE::GUILayoutUtility::current->topLevel->rect.width, 0.0f);
    OpenPass::SetType(7);
    // The group built for window 4 comes back as the same object, though window 5 was selected in
    // between and another size is passed.
    PE::GUI::CallWindowDelegate(function, 4, 0, windowSkin, 1, 1.0f, 1.0f, style);
    EXPECT_EQ(PE::GUILayoutUtility::current->topLevel, window);

    // A raising window function: the pass's skin comes back and the exception goes on.
    probe->raise = true;
    EXPECT_EQ(RaisedBy([&] { PE::GUI::CallWindowDelegate(function, 4, 0, windowSkin, 0, 1.0f, 1.0f, style); }).type,
              "System.InvalidOperationException");
    EXPECT_EQ(PE::GUI::get_skin(), passSkin);
    EXPECT_EQ(PE::GUISkin::current, passSkin);
    // A null function raises as well, and the skin has to be put back on that path too.
    EXPECT_EQ(RaisedBy([&] { PE::GUI::CallWindowDelegate(nullptr, 4, 0, windowSkin, 0, 1.0f, 1.0f, style); }).type,
              "System.NullReferenceException");
    EXPECT_EQ(PE::GUI::get_skin(), passSkin);
}

// The text-editing state, made as a script makes it: by name, through its constructor.
TEST(ManagedGUIState, ATextEditStateStartsEmptyInTheEmptyStyleWithNoCursorColumn)
{
    brenic::ClassRecord* klass = brenic::FindClass(&kPlimoEngineImage, "PlimoEngine", "TextEditState");
    ASSERT_EQ(klass, brenic::ClassOf<PE::TextEditState>());
    const brenic::MethodRecord* ctor = brenic::FindMethod(klass, ".ctor", 0);
    ASSERT_NE(ctor, nullptr);
    // This only makes the object; the defaults checked below, such as -1 in altCursorPosition,
    // need the constructor call that follows.
    Ref<PE::TextEditState> state = Ref<PE::TextEditState>::FromObject(brenic::NewObject(klass));
    System::Object* exception = nullptr;
    brenic::InvokeMethod(ctor, state.GetObject(), nullptr, &exception);
    // InvokeMethod hands an exception back through the pointer, so it has to be checked before the
    // fields are read.
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(state->style, PE::GUIStyle::get_none());
    // An ASSERT, since the next lines go through content, which must exist even though it holds no
    // text and no image.
    ASSERT_TRUE(state->content);
    EXPECT_EQ(brenic::Strings::ToUtf8(state->content->get_text()), "");
    EXPECT_FALSE(state->content->get_image());
    EXPECT_EQ(state->altCursorPosition, -1);
    EXPECT_EQ(state->scrollOffset.x, 0.0f);
    EXPECT_EQ(state->scrollOffset.y, 0.0f);
    EXPECT_EQ(state->cursorIndex, 0);
    EXPECT_EQ(state->selectIndex, 0);
    EXPECT_EQ(state->controlID, 0);
    EXPECT_FALSE(state->oldText);
    EXPECT_FALSE(state->oldStyle);
    EXPECT_FALSE(state->multiline || state->hasHorizontalCursorPos || state->isPasswordField);
}
