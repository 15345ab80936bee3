/*
 * Calls the managed GUI methods and checks the result on the other side, either in the native
 * record that a managed object's m_Native points to or in the arguments that reach the module. To
 * see those arguments, Recorded() swaps five internal calls for functions that note what they were
 * given and then call the originals. The notes sit in one static DrawRecords shared by all tests,
 * and opening a GUIPass clears it, so a drawing test opens its pass first, then draws, then reads.
 * Statics such as the current skin and event outlive a test, hence the ManagedGUIStaticsReset at
 * the top of each one.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/ManagedGUITestSupport.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIContent.h"
#include "Managed/PlimoEngine/GUI/GUISkin.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/GUI/RectOffset.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/ClassLibrary/Marshal.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Clock/PlatformClock.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Bindings/GUIBindingSupport.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

// Styles with their state and offset views, skins with their style map and settings, and contents, on
// the module's records, in GUI passes made as the module makes them.

using brenic::Ref;
using brenic::Strings;
namespace PE = PlimoEngine;

// The managed argument records are the bindings' records, field for field.
static_assert(sizeof(PE::Internal_DrawArguments) == sizeof(InternalDrawArguments) &&
              offsetof(PE::Internal_DrawArguments, position) == offsetof(InternalDrawArguments, position) &&
              offsetof(PE::Internal_DrawArguments, hasKeyboardFocus) ==
                  offsetof(InternalDrawArguments, hasKeyboardFocus));
// The recorders below reinterpret a native argument record as the managed one, so a difference in
// size or in these offsets has to stop the build instead of giving wrong fields at run time.
static_assert(sizeof(PE::Internal_DrawWithTextSelectionArguments) == sizeof(InternalDrawWithTextSelectionArguments) &&
              offsetof(PE::Internal_DrawWithTextSelectionArguments, cursorColor) ==
                  offsetof(InternalDrawWithTextSelectionArguments, cursorColor) &&
              offsetof(PE::Internal_DrawWithTextSelectionArguments, isHover) ==
                  offsetof(InternalDrawWithTextSelectionArguments, isHover) &&
              offsetof(PE::Internal_DrawWithTextSelectionArguments, drawSelectionAsComposition) ==
                  offsetof(InternalDrawWithTextSelectionArguments, drawSelectionAsComposition));

namespace
{
Ref<System::String> StyleText(const char* text)
{
    return Strings::FromUtf8(text);
}

// A null string comes out as "<null>", so comparing the result with "" also proves that the string
// was not null.
std::string StyleUtf8(Ref<System::String> text)
{
    return text ? std::string(Strings::ToUtf8(text).c_str()) : "<null>";
}

// What the drawing calls handed the module, recorded on the way through to it.
struct DrawRecords
{
    // Held by value, because the recorders get only a pointer to the caller's record and the tests
    // read the fields after the call has returned.
    std::vector<PE::Internal_DrawArguments> draws;
    std::vector<PE::Internal_DrawWithTextSelectionArguments> selections;
    std::vector<PE::Color> cursors;
    // Only counted, as the null content case needs to know just whether a call got through.
    int controlDraws = 0;
    float lineHeight = -1.0f; // below 0: the module's own

    // The recorders are plain function pointers and cannot carry state of their own, so they reach
    // the one shared instance through this function.
    static DrawRecords& Get()
    {
        static DrawRecords records;
        return records;
    }
};

// The cast is unchecked: F has to match the signature registered under the name, or the call goes
// wrong at run time.
template <typename F>
F RealCall(const char* name)
{
    return reinterpret_cast<F>(brenic::ResolveInternalCallOrRaise(name));
}

// The module's own functions. They are null until Recorded() fills them in, and the recorders call
// through them without a test, so they must be set before a recorder can be reached.
void (*s_Draw)(ScriptingObjectPtr, InternalDrawArguments*);
void (*s_Selection)(ScriptingObjectPtr, InternalDrawWithTextSelectionArguments*);
void (*s_Cursor)(void*, Rectf*, ScriptingObjectPtr, int32_t, ColorRGBA*);
void (*s_Draw2)(void*, Rectf*, ScriptingObjectPtr, int32_t, bool);
float (*s_LineHeight)(void*);

void RecordDraw(ScriptingObjectPtr content, InternalDrawArguments* arguments)
{
    // Noted before the call is passed on, so the entry shows what the managed side sent even if
    // the module changes the record or raises.
    DrawRecords::Get().draws.push_back(*reinterpret_cast<PE::Internal_DrawArguments*>(arguments));
    s_Draw(content, arguments);
}

void RecordSelection(ScriptingObjectPtr content, InternalDrawWithTextSelectionArguments* arguments)
{
    DrawRecords::Get().selections.push_back(*reinterpret_cast<PE::Internal_DrawWithTextSelectionArguments*>(arguments));
    s_Selection(content, arguments);
}

void RecordCursor(void* style, Rectf* position, ScriptingObjectPtr content, int32_t index, ColorRGBA* color)
{
    // Copied component by component, since no assertion above ties the layouts of the two colour
    // types together.
    DrawRecords::Get().cursors.push_back(PE::Color{color->r, color->g, color->b, color->a});
    s_Cursor(style, position, content, index, color);
}

void RecordDraw2(void* style, Rectf* position, ScriptingObjectPtr content, int32_t controlID, bool on)
{
    ++DrawRecords::Get().controlDraws;
    s_Draw2(style, position, content, controlID, on);
}

// Lets a test choose the native line height: with lineHeight at 12.5 the caller gets 12.5, with -1
// the module is asked. Zero counts as a chosen height, which is why the "not set" value has to be
// negative.
float StandInLineHeight(void* style)
{
    const float given = DrawRecords::Get().lineHeight;
    return given >= 0.0f ? given : s_LineHeight(style);
}

// The recorders pass every call on to the module; they stay installed for the whole program.
DrawRecords& Recorded()
{
    // The static's initializer runs on the first call only. A second run would look up the
    // recorders themselves as the originals.
    static const bool installed = []
    {
        // Each original is looked up before its name is registered again. The other way round
        // s_Draw would hold RecordDraw, which would then call itself without end.
        s_Draw = RealCall<decltype(s_Draw)>("PlimoEngine.GUIStyle::Internal_Draw");
        s_Selection = RealCall<decltype(s_Selection)>("PlimoEngine.GUIStyle::Internal_DrawWithTextSelection");
        s_Cursor = RealCall<decltype(s_Cursor)>("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor");
        s_Draw2 = RealCall<decltype(s_Draw2)>("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2");
        s_LineHeight = RealCall<decltype(s_LineHeight)>("PlimoEngine.GUIStyle::Internal_GetLineHeight");
        brenic::AddInternalCall("PlimoEngine.GUIStyle::Internal_Draw", &RecordDraw);
        brenic::AddInternalCall("PlimoEngine.GUIStyle::Internal_DrawWithTextSelection", &RecordSelection);
        brenic::AddInternalCall("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor", &RecordCursor);
        brenic::AddInternalCall("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", &RecordDraw2);
        brenic::AddInternalCall("PlimoEngine.GUIStyle::Internal_GetLineHeight", &StandInLineHeight);
        return true;
    }();
    (void)installed;
    // Returned by reference, so a caller can keep it across draws, and GUIPass can clear the
    // records by assigning to it.
    return DrawRecords::Get();
}

// The tick source the clock cases drive: one tick per nanosecond.
uint64_t s_Ticks = 0;
// Time stands still until a test adds to s_Ticks, so the blink phase does not depend on how fast
// the test runs.
uint64_t DrivenTicks()
{
    return s_Ticks;
}

Ref<PE::GUISkin> NewSkin()
{
    return PE::ScriptableObject::CreateInstance<PE::GUISkin>();
}

// A GUI pass of display 0 as the module opens one: the master event current with the given type, the GUI
// depth positive and the skin installed (made current). Everything is put back at the end.
class GUIPass : ManagedGUIStaticsReset
{
public:
    // The reset is a base class, so it is constructed before this body runs and destroyed when the
    // pass goes out of scope. A pass without a skin argument gets a fresh one, so code inside it
    // can read a current skin in either case.
    explicit GUIPass(int32_t type, Ref<PE::GUISkin> skin = nullptr)
    {
        // This has to come before Record(), which goes through the current event to find the
        // native record it returns.
        PE::Event::Internal_MakeMasterEventCurrent(0);
        Record().type = type;
        DisplayGUIState& state = GetGUIState(0);
        state.clip.mouseInsideClip = 1;
        state.guiDepth = 1;
        PE::GUI::DoSetSkin(skin ? skin : NewSkin());
        // Done last, so that nothing noted by an earlier test or while the pass was being opened
        // is counted. The assignment also puts lineHeight back to -1, and the first call in the
        // program installs the recorders.
        Recorded() = DrawRecords();
    }
    // Looks up the current event on each call and returns its native record, so a type or mouse
    // position written here is what the managed code sees next. An event must be current.
    static InputEvent& Record() { return *static_cast<InputEvent*>(PE::Event::get_current()->m_Native); }
};

// GUIStyle without PE:: is the native record here. The result refers into the style's own memory,
// so it is good only while the style holds its record, and a style with a null m_Native must not
// be passed.
GUIStyle& StyleRecordOf(Ref<PE::GUIStyle> style)
{
    return *static_cast<GUIStyle*>(style->m_Native);
}

// Exact comparison is enough, because the tests compare colours that are handed through unchanged,
// not computed ones.
bool SameColor(PE::Color a, PE::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

// A view is a managed object whose m_Native points into the style's own record instead of at a
// copy. The test checks this by address and then by writing on one side and reading on the other.
TEST(ManagedGUIStyles, ViewsAreCachedAndShareTheRecord)
{
    ManagedGUIStaticsReset reset;
    Ref<PE::GUIStyle> style = PE::GUIStyle::New();
    Ref<PE::RectOffset> margin = style->get_margin();
    EXPECT_EQ(style->get_margin(), margin);
    EXPECT_EQ(margin->m_SourceStyle, style);
    EXPECT_EQ(margin->m_Native, &StyleRecordOf(style).m_Margin);

    // A standalone offset is copied in: the earlier view shows it, and the two stay apart afterwards.
    Ref<PE::RectOffset> standalone = PE::RectOffset::New();
    for (auto set : {&PE::RectOffset::set_left, &PE::RectOffset::set_right, &PE::RectOffset::set_top,
                     &PE::RectOffset::set_bottom})
        (standalone.Get()->*set)(5);
    style->set_margin(standalone);
    EXPECT_EQ(margin->get_left(), 5);
    // Vertical is top plus bottom, here 5 + 5.
    EXPECT_EQ(margin->get_vertical(), 10);
    standalone->set_left(9);
    EXPECT_EQ(margin->get_left(), 5);
    margin->set_top(2);
    EXPECT_EQ(StyleRecordOf(style).m_Margin.m_Top, 2);
    // The standalone offset still has its 5 after the view wrote 2, so the setter took the numbers
    // and did not adopt the object.
    EXPECT_EQ(standalone->get_top(), 5);

    // Each offset and state its own part of the record.
    EXPECT_EQ(style->get_border()->m_Native, &StyleRecordOf(style).m_Border);
    EXPECT_EQ(style->get_padding()->m_Native, &StyleRecordOf(style).m_Padding);
    EXPECT_EQ(style->get_overflow()->m_Native, &StyleRecordOf(style).m_Overflow);
    EXPECT_EQ(style->get_onFocused()->m_Native, &StyleRecordOf(style).m_OnFocused);
    Ref<PE::GUIStyleState> normal = style->get_normal();
    EXPECT_EQ(style->get_normal(), normal);
    EXPECT_EQ(normal->m_Native, &StyleRecordOf(style).m_Normal);
    Ref<PE::GUIStyleState> state = PE::GUIStyleState::New();
    state->set_textColor(PE::Color{0.25f, 0.5f, 0.75f, 1.0f});
    style->set_normal(state);
    EXPECT_EQ(StyleRecordOf(style).m_Normal.m_TextColor.g, 0.5f);
    // Setting a state leaves the cached view in place. Code that holds the earlier view sees the
    // new colour through the same object.
    EXPECT_EQ(style->get_normal(), normal);
    normal->set_textColor(PE::Color{1, 1, 1, 1});
    // The view has just been turned white, yet the state that was passed in keeps its red of 0.25:
    // the two have separate records.
    EXPECT_EQ(static_cast<::GUIStyleState*>(state->m_Native)->m_TextColor.r, 0.25f);

    // Null values raise; the record is untouched.
    EXPECT_EQ(RaisedBy([&] { style->set_margin(nullptr); }).type, "System.NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { style->set_hover(nullptr); }).type, "System.NullReferenceException");
    // The 5 comes from the standalone offset set earlier, so the failed null assignment did not
    // clear the margin first.
    EXPECT_EQ(StyleRecordOf(style).m_Margin.m_Left, 5);

    // A copy has a record of its own.
    Ref<PE::GUIStyle> copy = Ref<PE::GUIStyle>::FromObject(brenic::NewObject(brenic::ClassOf<PE::GUIStyle>()));
    // NewObject allocates without running a constructor, so the object has no record until
    // CtorCopy gives it one.
    copy->CtorCopy(style);
    EXPECT_NE(copy->m_Native, style->m_Native);
    EXPECT_EQ(copy->get_margin()->get_left(), 5);
}

TEST(ManagedGUIStyles, StandaloneOffsetsAndTextForms)
{
    ManagedGUIStaticsReset reset;
    Ref<PE::RectOffset> offset = PE::RectOffset::New();
    // The values are joined with a bitwise or, which is 0 only if all four are 0.
    EXPECT_EQ(offset->get_left() | offset->get_right() | offset->get_top() | offset->get_bottom(), 0);
    EXPECT_FALSE(offset->m_SourceStyle);
    offset->set_left(3);
    offset->set_right(4);
    EXPECT_EQ(offset->get_horizontal(), 7);
    EXPECT_EQ(offset->get_vertical(), 0);
    EXPECT_EQ(StyleUtf8(offset->ToString()), "RectOffset (l:3 r:4 t:0 b:0)");

    Ref<PE::GUIStyle> style = PE::GUIStyle::New();
    style->set_name(StyleText("header"));
    EXPECT_EQ(StyleUtf8(style->ToString()), "GUIStyle 'header'");
    EXPECT_EQ(PE::GUIStyle::get_none(), PE::GUIStyle::get_none());
    Ref<PE::GUIStyle> none = PE::GUIStyle::get_none();
    PE::GUIStyle::CleanupRoots();
    // get_none hands out one shared style until CleanupRoots drops it; the next call makes a new
    // one. Code that compares against the none style must therefore not keep it across a cleanup.
    EXPECT_NE(PE::GUIStyle::get_none(), none);

    // A record-less handle raises "GetRef" on every call that reaches the module.
    Ref<PE::GUIStyle> empty = Ref<PE::GUIStyle>::FromObject(brenic::NewObject(brenic::ClassOf<PE::GUIStyle>()));
    const Raised raised = RaisedBy([&] { empty->get_fontSize(); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "GetRef");
    Ref<PE::RectOffset> noOffset = Ref<PE::RectOffset>::FromObject(brenic::NewObject(brenic::ClassOf<PE::RectOffset>()));
    EXPECT_EQ(RaisedBy([&] { noOffset->get_left(); }).message, "GetRef");
}

TEST(ManagedGUIStyles, PlainAndDerivedProperties)
{
    ManagedGUIStaticsReset reset;
    Ref<PE::GUIStyle> style = PE::GUIStyle::New();
    style->set_fontSize(14);
    style->set_alignment(4);
    style->set_contentOffset(PE::Vector2{2.0f, 3.0f});
    style->set_clipOffset(PE::Vector2{5.0f, 6.0f});
    style->set_richText(false);
    EXPECT_EQ(StyleRecordOf(style).m_FontSize, 14);
    EXPECT_EQ(style->get_alignment(), 4);
    EXPECT_EQ(style->get_contentOffset().y, 3.0f);
    EXPECT_EQ(style->get_Internal_clipOffset().x, 5.0f);
    EXPECT_FALSE(style->get_richText());

    // The height depends on the width only if no fixed height is set, word wrap is on and the
    // image position is not 2. The third row fails on the image position alone, the fourth on the
    // wrap alone and the fifth on the fixed height of 8 alone.
    const struct
    {
        float fixedHeight;
        bool wordWrap;
        int32_t imagePosition;
        bool dependant;
    } heights[] = {{0, true, 0, true},  {0, true, 1, true},  {0, true, 2, false},
                   {0, false, 0, false}, {8, true, 0, false}, {8, false, 2, false}};
    for (const auto& c : heights)
    {
        style->set_fixedHeight(c.fixedHeight);
        style->set_wordWrap(c.wordWrap);
        style->set_imagePosition(c.imagePosition);
        EXPECT_EQ(style->get_isHeightDependantOnWidth(), c.dependant)
            << c.fixedHeight << " " << c.wordWrap << " " << c.imagePosition;
    }

    // The line height rounds half to even.
    DrawRecords& records = Recorded();
    // Both halves are needed to pin the rule down: 12.5 going to 12 rules out rounding halves up,
    // and 13.5 going to 14 rules out rounding them down.
    for (auto [native, rounded] : {std::pair{12.5f, 12.0f}, {13.5f, 14.0f}, {12.49f, 12.0f}, {0.0f, 0.0f}})
    {
        records.lineHeight = native;
        EXPECT_EQ(style->get_lineHeight(), rounded) << native;
    }
    records.lineHeight = -1.0f;

    // Screen sizes: padding added and rounded up where no fixed size applies.
    style->set_fixedHeight(0);
    Ref<PE::RectOffset> padding = style->get_padding();
    padding->set_left(1);
    padding->set_right(1);
    padding->set_top(2);
    padding->set_bottom(2);
    // Width: 10.2 + 1 + 1 = 12.2, rounded up to 13. Height: 5 + 2 + 2 = 9, already whole. The
    // fixed height had to be cleared first, as the table above leaves it at 8.
    PE::Vector2 size = style->CalcScreenSize(PE::Vector2{10.2f, 5.0f});
    EXPECT_EQ(size.x, 13.0f);
    EXPECT_EQ(size.y, 9.0f);
    style->set_fixedWidth(40.5f);
    size = style->CalcScreenSize(PE::Vector2{10.2f, 5.0f});
    // A fixed width replaces the computed one as it stands: the padding is not added and 40.5 is
    // not rounded up. The height still follows the padding rule.
    EXPECT_EQ(size.x, 40.5f);
    EXPECT_EQ(size.y, 9.0f);

    // Measuring goes to the module, which measures the fixed size until text can be measured.
    style->set_fixedHeight(7.0f);
    PE::Vector2 measured = style->CalcSize(PE::GUIContent::Temp(StyleText("measured")));
    EXPECT_EQ(measured.x, 40.5f);
    EXPECT_EQ(measured.y, 7.0f);
    // Starting at -1 makes a minimum that was never written fail the comparison.
    float minimum = -1, maximum = -1;
    style->CalcMinMaxWidth(PE::GUIContent::get_none(), minimum, maximum);
    EXPECT_EQ(minimum, 40.5f);
    // The width of 100 has no effect here, because the fixed height decides the result.
    EXPECT_EQ(style->CalcHeight(PE::GUIContent::get_none(), 100.0f), 7.0f);
}

TEST(ManagedGUIStyles, DrawArgumentsAndNullContent)
{
    ManagedGUIStaticsReset reset;
    Ref<PE::GUIStyle> style = PE::GUIStyle::New();
    GUIPass pass(PE::kEventRepaint);
    DrawRecords& records = Recorded();
    style->Draw(PE::Rect{1, 2, 30, 40}, true, false, true, false);
    style->Draw(PE::Rect{0, 0, 1, 1}, StyleText("text"), false, true, false, true);
    // Stops the test if a draw is missing, since the lines below index into the vector.
    ASSERT_EQ(records.draws.size(), 2u);
    EXPECT_EQ(records.draws[0].target, style->m_Native);
    EXPECT_EQ(records.draws[0].position.width, 30.0f);
    // The four flags are packed as bits 1, 2, 4 and 8, so one comparison checks them all. The call
    // passed hover and on, giving 1 + 4 = 5; two swapped flags would give another sum.
    EXPECT_EQ(records.draws[0].isHover + 2 * records.draws[0].isActive + 4 * records.draws[0].on +
                  8 * records.draws[0].hasKeyboardFocus,
              1 + 4);
    EXPECT_EQ(records.draws[1].isActive + records.draws[1].hasKeyboardFocus, 2);

    {
        LogCapture capture;
        // Null content is logged and dropped before the internal call, so the count stays at 0.
        // The same draw with the empty content further down raises it to 1.
        style->Draw(PE::Rect{0, 0, 10, 10}, nullptr, 3, false);
        EXPECT_EQ(records.controlDraws, 0);
        EXPECT_TRUE(capture.Contains("A GUIStyle cannot draw a null GUIContent; use GUIContent.none."));
    }
    style->Draw(PE::Rect{0, 0, 10, 10}, PE::GUIContent::get_none(), 3);
    EXPECT_EQ(records.controlDraws, 1);

    // Hover from the half-open rectangle: the minimum edges are inside, the maximum ones are not.
    GetGUIState(0).interaction->hotControl = 7;
    // The control drawn in the loop has ID 7, so being hot makes it active and holding the
    // keyboard gives it focus. The last draw uses ID 8 and gets neither, although the state is
    // unchanged.
    GetGUIState(0).keyboardControl = 7;
    // The rectangle starts at 10, 20 and is 30 by 40, so it covers x from 10 up to 40 and y from
    // 20 up to 60. The point 40, 30 misses on x alone, and 20, 60 on y alone.
    const struct
    {
        Vector2f mouse;
        int32_t hover;
    } points[] = {{{10, 20}, 1}, {{39.99f, 59.99f}, 1}, {{40, 30}, 0}, {{20, 60}, 0}, {{9.99f, 30}, 0}};
    for (const auto& p : points)
    {
        GUIPass::Record().mousePosition = p.mouse;
        style->DrawWithTextSelection(PE::Rect{10, 20, 30, 40}, PE::GUIContent::get_none(), 7, 1, 4);
        // back() on an empty vector is undefined, so a draw that never arrived has to end the test
        // here.
        ASSERT_FALSE(records.selections.empty());
        const PE::Internal_DrawWithTextSelectionArguments& drawn = records.selections.back();
        EXPECT_EQ(drawn.isHover, p.hover) << p.mouse.x << "," << p.mouse.y;
        EXPECT_EQ(drawn.isActive, 1);
        EXPECT_EQ(drawn.hasKeyboardFocus, 1);
        EXPECT_EQ(drawn.on, 0);
        EXPECT_EQ(drawn.firstPos, 1);
        EXPECT_EQ(drawn.lastPos, 4);
        EXPECT_EQ(drawn.drawSelectionAsComposition, 0);
        EXPECT_TRUE(SameColor(drawn.selectionColor, PE::Color{0.5f, 0.5f, 1.0f, 1.0f}));
    }
    // The flag is static and applies to every style, so it is put back right after the one draw.
    // Control 7 still holds the keyboard at this point, which shows that the flag alone takes the
    // focus away.
    PE::GUIStyle::showKeyboardFocus = false;
    style->DrawWithTextSelection(PE::Rect{10, 20, 30, 40}, PE::GUIContent::get_none(), 7, 1, 4, true);
    PE::GUIStyle::showKeyboardFocus = true;
    EXPECT_EQ(records.selections.back().hasKeyboardFocus, 0);
    EXPECT_EQ(records.selections.back().drawSelectionAsComposition, 1);
    style->DrawWithTextSelection(PE::Rect{10, 20, 30, 40}, PE::GUIContent::get_none(), 8, 1, 4);
    EXPECT_EQ(records.selections.back().isActive + records.selections.back().hasKeyboardFocus, 0);
}

TEST(ManagedGUIStyles, CursorColourBlinksUnderAControlledClock)
{
    ManagedGUIStaticsReset reset;
    Ref<PE::GUIStyle> style = PE::GUIStyle::New();
    Ref<PE::GUISkin> skin = NewSkin();
    skin->get_settings()->m_CursorColor = PE::Color{0.1f, 0.2f, 0.3f, 1.0f};
    // Read back from the settings, so that the comparisons below use the very floats the skin
    // holds.
    const PE::Color cursor = skin->get_settings()->m_CursorColor;
    const PE::Color clear{0, 0, 0, 0};

    // Outside a pass the skin cannot be read: a repaint raises, other events return first.
    PE::Event::Internal_MakeMasterEventCurrent(0);
    GetGUIState(0).clip.mouseInsideClip = 1;
    GUIPass::Record().type = PE::kEventRepaint;
    const Raised outside = RaisedBy([&] { style->DrawCursor(PE::Rect{0, 0, 4, 4}, PE::GUIContent::get_none(), 1, 0); });
    EXPECT_EQ(outside.type, "System.ArgumentException");
    EXPECT_EQ(outside.message, "GUI functions can only be called from inside OnGUI.");
    GUIPass::Record().type = PE::kEventLayout;
    // There is no expectation to check: the point is that a layout event gets through the same
    // call without raising.
    style->DrawCursor(PE::Rect{0, 0, 4, 4}, PE::GUIContent::get_none(), 1, 0);

    GUIPass pass(PE::kEventRepaint, skin);
    DrawRecords& records = Recorded();
    // The driven clock takes over at the platform's present tick count, so time does not jump when
    // the source is switched.
    s_Ticks = GetPlatformTicks();
    SetPlatformTickSource(&DrivenTicks);
    // Realtime values from here on are chosen: start at a whole period past the present.
    const float now = PE::Time::get_realtimeSinceStartup();
    // The next even second after now: with now at 5.3, floor(2.65) is 2, and 2 * 2 + 2 gives 6.
    // Lying ahead of now, it can be reached by moving the clock forward only.
    const float base = std::floor(now / 2.0f) * 2.0f + 2.0f;
    // Moves the clock by the difference to the wanted time, because the tick count at which
    // realtime is 0 is not known here. From 5.3 to 6.1 it adds about 800 million ticks. The
    // targets used below keep rising, so time does not run backwards.
    auto at = [&](float seconds)
    { s_Ticks += static_cast<uint64_t>(std::llround((seconds - PE::Time::get_realtimeSinceStartup()) * 1e9)); };

    // The cursor shows in the first half of each period: 2.2 is 0.2 into the second period and
    // visible, 3.5 is 1.5 into it and hidden. No offset lies on a switching point, where float
    // rounding could tip the result.
    const struct
    {
        float offset; // into the two-second period of the platform's speed
        bool visible;
    } blinks[] = {{0.1f, true}, {0.9f, true}, {1.1f, false}, {1.9f, false}, {2.2f, true}, {3.5f, false}};
    for (const auto& b : blinks)
    {
        at(base + b.offset);
        style->DrawCursor(PE::Rect{0, 0, 4, 4}, PE::GUIContent::get_none(), 1, 2);
        ASSERT_FALSE(records.cursors.empty());
        // A hidden cursor still reaches the module, only with the all-zero colour, so the vector
        // grows on each of these draws and back() is the newest one.
        EXPECT_TRUE(SameColor(records.cursors.back(), b.visible ? cursor : clear)) << b.offset;
    }
    // Speed 0: always visible.
    skin->get_settings()->m_CursorFlashSpeed = 0.0f;
    // Both offsets fall into the hidden half at the earlier speed, and adding 4 seconds is two
    // whole periods, so the phase is the same. Only the zero speed can make the cursor visible.
    for (float offset : {1.1f, 1.9f})
    {
        at(base + 4.0f + offset);
        style->DrawCursor(PE::Rect{0, 0, 4, 4}, PE::GUIContent::get_none(), 1, 2);
        EXPECT_TRUE(SameColor(records.cursors.back(), cursor)) << offset;
    }
    // Only repaints draw a cursor.
    const size_t drawn = records.cursors.size();
    GUIPass::Record().type = PE::kEventKeyDown;
    style->DrawCursor(PE::Rect{0, 0, 4, 4}, PE::GUIContent::get_none(), 1, 2);
    EXPECT_EQ(records.cursors.size(), drawn);
    // The tick source is shared by the whole program. Left in place, the driven clock would stand
    // still for the tests that follow.
    SetPlatformTickSource(nullptr);
}

TEST(ManagedGUIStyles, AfterLoadingTheStateViewsAreMadeAgainOnAnotherThread)
{
    ManagedGUIStaticsReset reset;
    Ref<PE::GUIStyle> style = PE::GUIStyle::New();
    // Both views are fetched before the call, so there are old objects to compare with: state
    // views are replaced, offset views are kept.
    Ref<PE::GUIStyleState> before = style->get_hover();
    Ref<PE::RectOffset> border = style->get_border();
    RunOnOtherThread([&] { style->InternalOnAfterDeserialize(); });
    // The field is read directly, because the getter could make a missing view itself and hide
    // that the call had not done so.
    EXPECT_NE(style->m_Hover, before);
    EXPECT_EQ(style->m_Hover->m_Native, &StyleRecordOf(style).m_Hover);
    EXPECT_EQ(style->m_Hover->m_SourceStyle, style);
    // This view was not asked for before, so it can only have been made by the call on the other
    // thread.
    EXPECT_TRUE(style->m_OnFocused);
    EXPECT_EQ(style->get_border(), border);
    EXPECT_FALSE(style->m_FontInternal);
}

// A view keeps its style, and so the record, alive; once both go the record is freed exactly once.
TEST(ManagedGUIStyles, AViewOutlivesItsDroppedStyle)
{
    ManagedGUIStaticsReset reset;
    auto make = []
    {
        Ref<PE::GUIStyle> style = PE::GUIStyle::New();
        style->get_padding()->set_left(11);
        style->get_active()->set_textColor(PE::Color{0, 1, 0, 1});
        // Only the padding view leaves the lambda. From here on the style can be reached just
        // through that view's m_SourceStyle.
        return style->get_padding();
    };
    // The handle keeps the view alive without a local reference, so that during the collections
    // the style depends on the view alone.
    const uint32_t kept = brenic::NewStrongHandle(make().GetObject());
    // Several rounds, so that objects let go by a finalizer in one round can be collected in the
    // next.
    for (int round = 0; round < 3; ++round)
    {
        brenic::Collect();
        brenic::DrainFinalizers();
    }
    Ref<PE::RectOffset> view = Ref<PE::RectOffset>::FromObject(brenic::GetHandleTarget(kept));
    // The 11 is read from the style's own record, which would be gone if the style had been
    // collected while its view lived.
    EXPECT_EQ(view->get_left(), 11);
    EXPECT_EQ(view->m_SourceStyle->get_active()->m_Native, &StyleRecordOf(view->m_SourceStyle).m_Active);
    brenic::FreeHandle(kept);
    // The local has to go as well as the handle, since either could keep the view and its style
    // alive. Nothing is left to read afterwards, so getting through the rounds is itself the
    // check.
    view = nullptr;
    for (int round = 0; round < 3; ++round)
    {
        brenic::Collect();
        brenic::DrainFinalizers();
    }
}

TEST(ManagedGUISkins, TheStyleMapIgnoresLetterCase)
{
    ManagedGUIStaticsReset reset;
    Ref<PE::GUISkin> skin = NewSkin();
    Ref<PE::GUIStyle> label = skin->get_label();
    ASSERT_TRUE(label);
    EXPECT_EQ(StyleUtf8(label->get_name()), "label");
    for (const char* name : {"label", "LABEL", "Label"})
        EXPECT_EQ(skin->FindStyle(StyleText(name)), label) << name;
    EXPECT_EQ(skin->GetStyles()->GetLength(), PE::GUISkin::kSlotCount);

    // A custom style named like a slot in another case replaces it in the map; the slot stays.
    Ref<PE::GUIStyle> custom = PE::GUIStyle::New();
    custom->set_name(StyleText("LaBeL"));
    Ref<PE::GUIStyle> extra = PE::GUIStyle::New();
    extra->set_name(StyleText("Tooltip"));
    // Three places but only two styles: the middle entry stays null to show that empty entries are
    // skipped.
    Ref<brenic::Array<Ref<PE::GUIStyle>>> customs = brenic::NewArrayOf<Ref<PE::GUIStyle>>(3);
    customs->Data()[0] = custom;
    customs->Data()[2] = extra;
    skin->set_customStyles(customs);
    EXPECT_EQ(skin->FindStyle(StyleText("label")), custom);
    EXPECT_EQ(skin->GetStyle(StyleText("TOOLTIP")), extra);
    // The getter reads the slot, not the map, so it still gives the built-in label after the map
    // entry has changed hands.
    EXPECT_EQ(skin->get_label(), label);
    EXPECT_EQ(StyleUtf8(custom->get_name()), "LaBeL");
    // "LaBeL" takes over the label's entry and adds nothing, the null entry adds nothing, and
    // "Tooltip" adds one.
    EXPECT_EQ(skin->GetStyles()->GetLength(), PE::GUISkin::kSlotCount + 1);
    Ref<System::Collections::IEnumerator> walk = skin->GetEnumerator();
    int32_t walked = 0;
    bool sawCustom = false, sawSlot = false;
    while (walk->MoveNext())
    {
        ++walked;
        sawCustom |= walk->get_Current().GetObject() == custom.GetObject();
        sawSlot |= walk->get_Current().GetObject() == label.GetObject();
    }
    EXPECT_EQ(walked, PE::GUISkin::kSlotCount + 1);
    EXPECT_TRUE(sawCustom);
    EXPECT_FALSE(sawSlot) << "the replaced built-in style is no longer in the map";

    // A slot setter rebuilds from scratch and renames the style it stores.
    Ref<PE::GUIStyle> button = PE::GUIStyle::New();
    button->set_name(StyleText("mine"));
    skin->set_button(button);
    // The object passed in is itself renamed, not a copy, so a caller sharing a style between
    // slots would see its name change. The old name "mine" is therefore not found below.
    EXPECT_EQ(StyleUtf8(button->get_name()), "button");
    EXPECT_EQ(skin->FindStyle(StyleText("Button")), button);
    EXPECT_FALSE(skin->FindStyle(StyleText("mine")));
    skin->set_button(nullptr);
    EXPECT_TRUE(skin->get_button()) << "an empty slot gets a new style";
    EXPECT_NE(skin->get_button(), button);

    // The error style is red and stretches in height.
    Ref<PE::GUIStyle> error = PE::GUISkin::get_error();
    EXPECT_TRUE(error->get_stretchHeight());
    EXPECT_EQ(StyleRecordOf(error).m_Normal.m_TextColor.r, 1.0f);
    EXPECT_EQ(StyleRecordOf(error).m_Normal.m_TextColor.g, 0.0f);
}

TEST(ManagedGUISkins, MissingStylesNullCustomArraysAndDestroyedSkins)
{
    ManagedGUIStaticsReset reset;
    Ref<PE::GUISkin> skin = NewSkin();
    skin->set_name(StyleText("Panel Skin"));
    {
        GUIPass pass(PE::kEventLayout, skin);
        // Declared after the pass, so messages logged while opening it are not counted.
        LogCapture capture;
        EXPECT_EQ(skin->GetStyle(StyleText("nothing")), PE::GUISkin::get_error());
        EXPECT_EQ(skin->GetStyle(StyleText("nothing")), PE::GUISkin::get_error());
        // A failed lookup is not remembered, so asking twice logs twice. The message ends with the
        // type of the current event, which is why the pass was opened with a layout event.
        EXPECT_EQ(capture.Count("Unable to find style 'nothing' in skin 'Panel Skin' Layout"), 2);
    }
    {
        LogCapture capture;
        skin->set_customStyles(nullptr);
        skin->Apply();
        // Two messages for the two calls, the setter and Apply. A null array is reported but does
        // not stop the built-in styles from being listed, as the next lookup shows.
        EXPECT_EQ(capture.Count("GUISkin has no custom style array; only its built-in styles are listed."), 2);
        EXPECT_TRUE(skin->FindStyle(StyleText("window")));
    }
    DestroyImmediate(skin->GetNativeObject());
    {
        LogCapture capture;
        // The managed object is still there after its native one is destroyed. FindStyle then logs
        // and returns null, while GetStyle raises, so callers of the two have to expect different
        // failures.
        EXPECT_FALSE(skin->FindStyle(StyleText("window")));
        EXPECT_TRUE(capture.Contains("A style was looked up on a GUISkin that has been destroyed."));
        EXPECT_EQ(RaisedBy([&] { skin->GetStyle(StyleText("window")); }).type, "System.NullReferenceException");
    }
}

TEST(ManagedGUISkins, StylesByNameAndTheCurrentSkin)
{
    ManagedGUIStaticsReset reset;
    // Drops a skin that an earlier test may have left current; with one in place the lookup below
    // would find a real label style.
    PE::GUISkin::CleanupRoots();
    {
        LogCapture capture;
        EXPECT_EQ(PE::GUIStyle::op_Implicit(StyleText("label")), PE::GUISkin::get_error());
        EXPECT_TRUE(capture.Contains("A GUIStyle was asked for by name with no GUISkin current."));
    }
    Ref<PE::GUISkin> skin = NewSkin();
    GUIPass pass(PE::kEventRepaint, skin);
    EXPECT_EQ(PE::GUISkin::get_current(), skin);
    EXPECT_EQ(PE::GUI::get_skin(), skin);
    // The conversion looks the name up in the current skin and ignores case, so "Window" gives the
    // window slot's own style.
    EXPECT_EQ(PE::GUIStyle::op_Implicit(StyleText("Window")), skin->get_window());

    // Skin-changed listeners run on MakeCurrent; the settings' speeds.
    Ref<PE::GUISettings> settings = skin->get_settings();
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 2.0f);
    settings->m_CursorFlashSpeed = 0.0f;
    // Zero is handed back as it is and not taken for "unset", which the steady cursor depends on.
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 0.0f);
    settings->m_CursorFlashSpeed = 0.75f;
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 0.75f);
    EXPECT_TRUE(settings->get_doubleClickSelectsWord() && settings->get_tripleClickSelectsLine());
    EXPECT_TRUE(SameColor(settings->get_cursorColor(), PE::Color{1, 1, 1, 1}));
}

TEST(ManagedGUIContents, SharedTemporariesAndTheStaticClear)
{
    ManagedGUIStaticsReset reset;
    Ref<PE::GUIContent> first = PE::GUIContent::Temp(StyleText("one"));
    first->m_Tooltip = StyleText("stale");
    Ref<PE::GUIContent> second = PE::GUIContent::Temp(StyleText("two"));
    // The shared object is reused, so first now reads "two" as well. A temporary must be used up
    // before the next call and not be stored.
    EXPECT_EQ(first, second);
    EXPECT_EQ(StyleUtf8(second->get_text()), "two");
    // The tooltip written through first has to be cleared by the second call, or it would show up
    // on an unrelated control.
    EXPECT_EQ(StyleUtf8(second->get_tooltip()), "");
    // The typed null picks the texture overload, which has a shared object of its own and so
    // leaves the text one alone.
    Ref<PE::GUIContent> image = PE::GUIContent::Temp(Ref<PE::Texture>(nullptr));
    EXPECT_NE(image, second);
    EXPECT_EQ(StyleUtf8(image->get_tooltip()), "");

    PE::GUIContent::ClearStaticCache();
    EXPECT_FALSE(PE::GUIContent::s_Text->get_text()) << "null, not the empty text";
    EXPECT_EQ(StyleUtf8(PE::GUIContent::s_Text->get_tooltip()), "");
    EXPECT_FALSE(PE::GUIContent::s_Image->get_image());
    EXPECT_FALSE(PE::GUIContent::s_TextImage->get_text());

    Ref<PE::GUIContent> none = PE::GUIContent::get_none();
    // Unlike the cleared shared text, which is null, the none content has a text that is empty.
    EXPECT_EQ(StyleUtf8(none->get_text()), "");
    EXPECT_EQ(StyleUtf8(none->get_tooltip()), "");
    Ref<PE::GUIContent> made = PE::GUIContent::New(StyleText("a"), nullptr, StyleText("tip"));
    EXPECT_EQ(StyleUtf8(made->get_tooltip()), "tip");
    Ref<PE::GUIContent> fresh = PE::GUIContent::New();
    EXPECT_EQ(StyleUtf8(fresh->get_text()), "");
}

// Styles, states and contents hold references: none can be copied to native memory by value.
TEST(ManagedGUIStyles, NoneOfTheGUIRecordsMarshalsByValue)
{
    ManagedGUIStaticsReset reset;
    namespace Interop = System::Runtime::InteropServices;
    const struct
    {
        Ref<System::Object> value;
        const char* message;
    } cases[] = {
        {PE::GUIStyle::New(),
         "Cannot marshal field 'm_Normal' of type 'GUIStyle': Reference type field marshaling is not supported."},
        {PE::GUIStyleState::New(), "Cannot marshal field 'm_SourceStyle' of type 'GUIStyleState': Reference type "
                                   "field marshaling is not supported."},
        {PE::GUIContent::New(), "Cannot marshal field 'm_Image' of type 'GUIContent': Reference type field "
                                "marshaling is not supported."},
    };
    char buffer[512];
    for (const auto& c : cases)
    {
        // Both ways in are tried for each type: copying a value, and asking for the size from the
        // type alone. They have to fail with the same exception type and message.
        for (const Raised& raised :
             {RaisedBy([&] { Interop::Marshal::StructureToPtr(c.value, buffer, false); }),
              RaisedBy([&] { Interop::Marshal::SizeOf(brenic::TypeObjectOf(c.value->GetClass())); })})
        {
            EXPECT_EQ(raised.type, "System.Runtime.InteropServices.MarshalDirectiveException");
            EXPECT_EQ(raised.message, c.message);
        }
    }
    // A value of plain fields copies.
    const PE::Rect rect{1, 2, 3, 4};
    // StructureToPtr takes an object, so the plain struct is boxed first.
    Ref<System::Object> boxed = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<PE::Rect>(), &rect));
    PE::Rect copied{};
    Interop::Marshal::StructureToPtr(boxed, &copied, false);
    // Height is the last value set, so finding 4 here shows that the copy ran to the end of the
    // record.
    EXPECT_EQ(copied.height, 4.0f);
    // Four floats of 4 bytes each.
    EXPECT_EQ(Interop::Marshal::SizeOf(brenic::TypeObjectOf<PE::Rect>()), 16);
}
