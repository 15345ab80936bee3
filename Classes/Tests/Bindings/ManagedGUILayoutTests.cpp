/*
 * Builds small layout trees by hand and compares the sizes and positions they end with against
 * worked numbers. The helpers make entries of known size and groups around them, and Measure takes
 * a tree through the width pass and then the height pass, each of which first sums what the
 * children need and then hands out positions. The window test goes through GUILayoutUtility
 * instead, whose caches are static. For that reason each test opens with a LayoutReset, which
 * clears the layout roots when the test ends.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/ManagedGUITestSupport.h"
#include "Managed/PlimoEngine/GUI/GUILayoutEntry.h"
#include "Managed/PlimoEngine/GUI/GUILayoutGroup.h"
#include "Managed/PlimoEngine/GUI/GUILayoutUtility.h"
#include "Managed/PlimoEngine/GUI/RectOffset.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIWindows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Automatic layout: options, the width and height passes of groups, positioning with its rounding and
// stretching, scroll groups, window groups and the per-ID caches.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace
{
// Declared first in a test, so it is destroyed after the other locals. Its destructor body runs
// before the base part is torn down.
struct LayoutReset : ManagedGUIStaticsReset
{
    ~LayoutReset() { PE::GUILayoutUtility::CleanupRoots(); }
};

// Stretching is turned off so that an entry with this style keeps to its given minimum and
// maximum; a test that wants stretching sets it on the entry itself.
Ref<PE::GUIStyle> StyleWith(int32_t marginLeft, int32_t marginRight, int32_t marginTop = 0, int32_t marginBottom = 0)
{
    Ref<PE::GUIStyle> style = PE::GUIStyle::New();
    style->set_stretchWidth(false);
    style->set_stretchHeight(false);
    Ref<PE::RectOffset> margin = style->get_margin();
    margin->set_left(marginLeft);
    margin->set_right(marginRight);
    margin->set_top(marginTop);
    margin->set_bottom(marginBottom);
    return style;
}

Ref<PE::GUIStyle> PaddedStyle(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    Ref<PE::GUIStyle> style = StyleWith(0, 0);
    Ref<PE::RectOffset> padding = style->get_padding();
    padding->set_left(left);
    padding->set_right(right);
    padding->set_top(top);
    padding->set_bottom(bottom);
    return style;
}

// Minimum equals maximum on both axes, so spare room never changes the size. Without a style the
// entry gets a fresh one with no margins.
Ref<PE::GUILayoutEntry> Fixed(float width, float height, Ref<PE::GUIStyle> style = nullptr)
{
    Ref<PE::GUILayoutEntry> entry = PE::GUILayoutEntry::New(width, width, height, height, style ? style : StyleWith(0, 0));
    return entry;
}

// The children and options come as the caller's own list, on its stack, where the collector sees them: in
// a std::vector's heap block they were unseen, and the allocation of their group or array could free them.
Ref<PE::GUILayoutGroup> Group(bool vertical, std::initializer_list<Ref<PE::GUILayoutEntry>> children)
{
    Ref<PE::GUILayoutGroup> group = PE::GUILayoutGroup::New();
    group->isVertical = vertical;
    for (const Ref<PE::GUILayoutEntry>& child : children)
        group->entries->Add(child);
    return group;
}

Ref<PE::GUILayoutOptionArray> Options(std::initializer_list<Ref<PE::GUILayoutOption>> options)
{
    Ref<PE::GUILayoutOptionArray> array = brenic::NewArrayOf<Ref<PE::GUILayoutOption>>(static_cast<int32_t>(options.size()));
    // A null option is stored as it is, which is how a test can give ApplyOptions a null element
    // after a valid one.
    int32_t i = 0;
    for (const Ref<PE::GUILayoutOption>& option : options)
        array->Data()[i++] = option;
    return array;
}

// The order matters. Each Calc call finds the sizes that the Set call on the same axis works from,
// and the width is settled first: whether a scroll group needs its horizontal bar depends on the
// width it was handed.
void Measure(Ref<PE::GUILayoutGroup> group, float width, float height)
{
    group->CalcWidth();
    group->SetHorizontal(0.0f, width);
    group->CalcHeight();
    group->SetVertical(0.0f, height);
}
} // namespace

TEST(ManagedGUILayout, OptionsOnEntries)
{
    LayoutReset reset;
    struct Case
    {
        int32_t type;
        // Chooses how the value is boxed. Types 0 to 5 take a float, 6 and 7 an int; a mismatch
        // raises, as the checks further down show.
        bool isFloat;
        float value;
        // A size option keeps the minimum from passing the maximum by moving the other bound: type
        // 2 with 120 lifts the maximum from 100 to 120, and type 3 with 50 pulls the minimum from
        // 80 down to 50.
        float minWidth, maxWidth, minHeight, maxHeight;
        // Types 0 and 3 switch off stretching in width, 1 and 5 in height, while the minimum types
        // 2 and 4 leave it on. Types 8, 12 and 13 change nothing on a plain entry.
        int32_t stretchWidth, stretchHeight;
    };
    // Every entry starts at widths 80..100, heights 20..40 and stretching both ways.
    const Case cases[] = {
        {0, true, 60.0f, 60, 60, 20, 40, 0, 1},   {1, true, 30.0f, 80, 100, 30, 30, 1, 0},
        {2, true, 120.0f, 120, 120, 20, 40, 1, 1}, {2, true, 90.0f, 90, 100, 20, 40, 1, 1},
        {3, true, 50.0f, 50, 50, 20, 40, 0, 1},   {3, true, 90.0f, 80, 90, 20, 40, 0, 1},
        {4, true, 50.0f, 80, 100, 50, 50, 1, 1},  {5, true, 10.0f, 80, 100, 10, 10, 1, 0},
        {6, false, 3.0f, 80, 100, 20, 40, 3, 1},  {7, false, 4.0f, 80, 100, 20, 40, 1, 4},
        {8, false, 9.0f, 80, 100, 20, 40, 1, 1},  {12, true, 9.0f, 80, 100, 20, 40, 1, 1},
        {13, false, 9.0f, 80, 100, 20, 40, 1, 1},
    };
    for (const Case& c : cases)
    {
        Ref<PE::GUILayoutEntry> entry = PE::GUILayoutEntry::New(80, 100, 20, 40, StyleWith(0, 0));
        entry->stretchWidth = entry->stretchHeight = 1;
        entry->ApplyOptions(Options({c.isFloat ? PE::GUILayoutOption::NewFloat(c.type, c.value)
                                               : PE::GUILayoutOption::NewInt(c.type, static_cast<int32_t>(c.value))}));
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.value);
        EXPECT_EQ(entry->minWidth, c.minWidth);
        EXPECT_EQ(entry->maxWidth, c.maxWidth);
        EXPECT_EQ(entry->minHeight, c.minHeight);
        EXPECT_EQ(entry->maxHeight, c.maxHeight);
        EXPECT_EQ(entry->stretchWidth, c.stretchWidth);
        EXPECT_EQ(entry->stretchHeight, c.stretchHeight);
    }

    // An open maximum stays open under a minimum; a null array does nothing.
    Ref<PE::GUILayoutEntry> open = PE::GUILayoutEntry::New(0, 0, 0, 0, nullptr);
    EXPECT_EQ(open->get_style(), PE::GUIStyle::get_none());
    open->ApplyOptions(Options({PE::GUILayoutOption::NewFloat(4, 5.0f)}));
    // The maximum of 0 lies below the new minimum of 5, so type 4 lifts it to 5.
    EXPECT_EQ(open->maxHeight, 5.0f);
    open->ApplyOptions(nullptr);

    // A null element or a wrongly boxed value raises; what came before stays applied.
    Ref<PE::GUILayoutEntry> entry = PE::GUILayoutEntry::New(80, 100, 20, 40, StyleWith(0, 0));
    // Options are applied one after the other, so the width of 70 is already written when the null
    // element raises.
    EXPECT_EQ(RaisedBy([&] { entry->ApplyOptions(Options({PE::GUILayout::Width(70.0f), nullptr})); }).type,
              "System.NullReferenceException");
    EXPECT_EQ(entry->minWidth, 70.0f);
    EXPECT_EQ(RaisedBy([&] { entry->ApplyOptions(Options({PE::GUILayout::Height(9.0f), PE::GUILayoutOption::NewInt(0, 5)})); })
                  .type,
              "System.InvalidCastException");
    EXPECT_EQ(entry->maxHeight, 9.0f);
    EXPECT_EQ(RaisedBy([&] { entry->ApplyOptions(Options({PE::GUILayoutOption::NewFloat(6, 1.0f)})); }).type,
              "System.InvalidCastException");

    // Groups note which axes were given sizes and take their spacing.
    Ref<PE::GUILayoutGroup> group = PE::GUILayoutGroup::New();
    // Type 3 concerns the width, so just that flag goes up. Type 13, which a plain entry ignored,
    // sets a group's spacing and needs an int; with a float it raises.
    group->ApplyOptions(Options({PE::GUILayoutOption::NewFloat(3, 50.0f), PE::GUILayoutOption::NewInt(13, 6)}));
    EXPECT_TRUE(group->m_HasWidthOption);
    EXPECT_FALSE(group->m_HasHeightOption);
    EXPECT_EQ(group->spacing, 6.0f);
    EXPECT_EQ(RaisedBy([&] { group->ApplyOptions(Options({PE::GUILayoutOption::NewFloat(13, 1.0f)})); }).type,
              "System.InvalidCastException");
}

TEST(ManagedGUILayout, HorizontalGroupCollapsesMarginsAndPositions)
{
    LayoutReset reset;
    Ref<PE::GUILayoutEntry> first = Fixed(10, 10, StyleWith(2, 3));
    Ref<PE::GUILayoutEntry> second = Fixed(10, 10, StyleWith(5, 1));
    Ref<PE::GUILayoutGroup> group = Group(false, {first, second});
    group->spacing = 4.0f;
    EXPECT_EQ(group->stretchableCountX, 100);
    EXPECT_EQ(group->childMinWidth, 100.0f);
    group->CalcWidth();
    // Between neighbours the larger margin counts, not the sum: max(3, 5) = 5, plus 4 of spacing,
    // gives 10 + 9 + 10 = 29. The outer margins 2 and 1 stay out of the size and become the
    // group's own margin, so the first child is placed at 0 and the second at 19.
    EXPECT_EQ(group->childMinWidth, 29.0f);
    EXPECT_EQ(group->childMaxWidth, 29.0f);
    EXPECT_EQ(group->minWidth, 29.0f);
    EXPECT_EQ(group->groupMargin->get_left(), 2);
    EXPECT_EQ(group->groupMargin->get_right(), 1);
    group->SetHorizontal(0.0f, 40.0f);
    EXPECT_EQ(first->rect.x, 0.0f);
    EXPECT_EQ(second->rect.x, 19.0f);
    EXPECT_EQ(second->rect.width, 10.0f);

    // A space takes part in sizes but not in margins.
    Ref<PE::GUILayoutEntry> space = PE::GUILayoutEntry::New(7, 7, 0, 0, PE::GUILayoutUtility::get_spaceStyle());
    Ref<PE::GUILayoutGroup> spaced = Group(false, {Fixed(10, 10, StyleWith(2, 3)), space, Fixed(10, 10, StyleWith(5, 1))});
    spaced->CalcWidth();
    // The margins 3 and 5 on either side of the space still collapse to 5, so the total is 32.
    EXPECT_EQ(spaced->childMinWidth, 10.0f + 7.0f + 5.0f + 10.0f);
}

TEST(ManagedGUILayout, PositionsRoundHalfToEvenAndStretchShares)
{
    LayoutReset reset;
    Ref<PE::GUILayoutEntry> a = Fixed(2.5f, 1);
    Ref<PE::GUILayoutEntry> b = Fixed(1.0f, 1);
    Ref<PE::GUILayoutEntry> c = Fixed(1.0f, 1);
    Ref<PE::GUILayoutGroup> group = Group(false, {a, b, c});
    Measure(group, 4.5f, 1.0f);
    // The trailing comments give the values before rounding. Positions are summed from unrounded
    // sizes: c lies at 2.5 + 1 = 3.5 and goes to 4, whereas adding to the rounded 2 would give 3.
    EXPECT_EQ(a->rect.width, 2.0f); // 2.5
    EXPECT_EQ(b->rect.x, 2.0f);     // 2.5
    EXPECT_EQ(c->rect.x, 4.0f);     // 3.5

    // Room beyond the maxima is shared by stretch weight; below it the sizes lerp between min and max.
    Ref<PE::GUILayoutEntry> one = PE::GUILayoutEntry::New(10, 20, 5, 5, StyleWith(0, 0));
    Ref<PE::GUILayoutEntry> three = PE::GUILayoutEntry::New(10, 20, 5, 5, StyleWith(0, 0));
    one->stretchWidth = 1;
    three->stretchWidth = 3;
    Ref<PE::GUILayoutGroup> stretching = Group(false, {one, three});
    stretching->CalcWidth();
    EXPECT_EQ(stretching->stretchableCountX, 4);
    // The maxima add up to 40, which leaves 40 to share over a weight of 4, so 10 per unit: 20 +
    // 10 = 30 and 20 + 30 = 50.
    stretching->SetHorizontal(0.0f, 80.0f);
    EXPECT_EQ(one->rect.width, 30.0f);
    EXPECT_EQ(three->rect.x, 30.0f);
    EXPECT_EQ(three->rect.width, 50.0f);
    // Now 30 lies halfway between the summed minima of 20 and maxima of 40, so both children take
    // 15 and the weights play no part.
    stretching->SetHorizontal(0.0f, 30.0f);
    EXPECT_EQ(one->rect.width, 15.0f);
    EXPECT_EQ(three->rect.x, 15.0f);

    // A vertical group stacks heights and gives each child its width, clamped unless it stretches.
    Ref<PE::GUILayoutEntry> top = PE::GUILayoutEntry::New(5, 15, 10, 10, StyleWith(0, 0, 0, 2));
    Ref<PE::GUILayoutEntry> bottom = PE::GUILayoutEntry::New(5, 50, 10, 10, StyleWith(0, 0, 3, 0));
    Ref<PE::GUILayoutGroup> column = Group(true, {top, bottom});
    Measure(column, 40.0f, 100.0f);
    // The facing margins 2 and 3 collapse to 3, so 10 + 3 + 10 = 23. Across, the room of 40 is cut
    // to 15 for the first child and fits within the second's maximum of 50.
    EXPECT_EQ(column->minHeight, 23.0f);
    EXPECT_EQ(top->rect.width, 15.0f);
    EXPECT_EQ(bottom->rect.width, 40.0f);
    EXPECT_EQ(bottom->rect.y, 13.0f);
}

TEST(ManagedGUILayout, PaddingOfEmptyAndSizedGroups)
{
    LayoutReset reset;
    // No entries: the style's padding sums both ways.
    Ref<PE::GUILayoutGroup> empty = PE::GUILayoutGroup::New();
    empty->set_style(PaddedStyle(1, 2, 3, 4));
    Measure(empty, 50.0f, 50.0f);
    EXPECT_EQ(empty->minWidth, 3.0f);
    EXPECT_EQ(empty->maxWidth, 3.0f);
    EXPECT_EQ(empty->minHeight, 7.0f);
    EXPECT_EQ(empty->maxHeight, 7.0f);

    // Without a style a group hands its children's outer margins on; a size option on the other axis
    // makes it use them as padding instead.
    struct Case
    {
        Ref<PE::GUILayoutOption> option;
        // With a given width, the height takes in the child's margins, 10 + 6 + 6 = 22, and no top
        // margin is left to hand on. A given height likewise makes the width 10 + 4 + 4 = 18.
        float minWidth, minHeight;
        int32_t marginLeft, marginTop;
    };
    const Case cases[] = {
        {nullptr, 10.0f, 10.0f, 4, 6},
        {PE::GUILayout::Width(10.0f), 10.0f, 22.0f, 4, 0},
        {PE::GUILayout::Height(10.0f), 18.0f, 10.0f, 0, 6},
    };
    for (const Case& c : cases)
    {
        Ref<PE::GUILayoutGroup> group = Group(true, {Fixed(10, 10, StyleWith(4, 4, 6, 6))});
        // A null option must not go into the array, since ApplyOptions raises on a null element.
        if (c.option)
            group->ApplyOptions(Options({c.option}));
        SCOPED_TRACE(testing::Message() << "width option " << group->m_HasWidthOption);
        group->CalcWidth();
        group->CalcHeight();
        EXPECT_EQ(group->minWidth, c.minWidth);
        EXPECT_EQ(group->minHeight, c.minHeight);
        EXPECT_EQ(group->groupMargin->get_left(), c.marginLeft);
        EXPECT_EQ(group->groupMargin->get_top(), c.marginTop);
    }
}

TEST(ManagedGUILayout, ScrollGroupsMeasureTheirContentApart)
{
    LayoutReset reset;
    // One style serves both bars. A vertical bar takes its width of 10 plus the left margin of 1,
    // so 11 across.
    Ref<PE::GUIStyle> bar = StyleWith(1, 0, 2, 0);
    bar->set_fixedWidth(10.0f);
    bar->set_fixedHeight(8.0f);
    auto makeScroll = [&](float width, float height)
    {
        Ref<PE::GUIScrollGroup> scroll = PE::GUIScrollGroup::New();
        scroll->entries->Add(Fixed(width, height));
        scroll->horizontalScrollbar = bar;
        scroll->verticalScrollbar = bar;
        return scroll;
    };

    // Content larger than the room: the least size asked is capped at 32, bars are needed.
    Ref<PE::GUIScrollGroup> scroll = makeScroll(200, 150);
    scroll->CalcWidth();
    // Scrolling lets the group be smaller than its content, so the real need of 200 is kept apart
    // in calcMinWidth. Handed 100, the group's own rectangle is 100 wide while the content is laid
    // out at 200.
    EXPECT_EQ(scroll->minWidth, 32.0f);
    EXPECT_EQ(scroll->calcMinWidth, 200.0f);
    scroll->SetHorizontal(0.0f, 100.0f);
    EXPECT_TRUE(scroll->needsHorizontalScrollbar);
    EXPECT_EQ(scroll->clientWidth, 200.0f);
    EXPECT_EQ(scroll->rect.width, 100.0f);
    scroll->CalcHeight();
    EXPECT_EQ(scroll->calcMinHeight, 150.0f);
    EXPECT_EQ(scroll->minHeight, 32.0f);
    scroll->SetVertical(0.0f, 60.0f);
    EXPECT_EQ(scroll->clientHeight, 150.0f);
    EXPECT_EQ(scroll->rect.height, 60.0f);

    // With room: no bar, the content gets the room.
    Ref<PE::GUIScrollGroup> roomy = makeScroll(20, 15);
    Measure(roomy, 100.0f, 60.0f);
    EXPECT_FALSE(roomy->needsHorizontalScrollbar);
    EXPECT_EQ(roomy->minWidth, 20.0f);
    EXPECT_EQ(roomy->clientWidth, 100.0f);
    EXPECT_EQ(roomy->clientHeight, 60.0f);

    // Only too tall: the content is laid across again beside the vertical bar.
    Ref<PE::GUIScrollGroup> tall = makeScroll(20, 150);
    tall->entries->get_Item(0)->stretchWidth = 1;
    tall->entries->get_Item(0)->maxWidth = 0.0f;
    Measure(tall, 100.0f, 60.0f);
    // That 150 exceeds the room of 60 is found in the height pass, after the width was given out.
    // The content then gets 100 - 11 = 89, while the group's rectangle stays at 100.
    EXPECT_EQ(tall->clientWidth, 89.0f);
    EXPECT_EQ(tall->rect.width, 100.0f);
    EXPECT_EQ(tall->clientHeight, 150.0f);

    // A user's own sizes are put back and stop stretching.
    Ref<PE::GUIScrollGroup> sized = makeScroll(200, 150);
    // A given minimum of 50 wins over the cap of 32, and the given maximum of 70 clears
    // stretchWidth.
    sized->ApplyOptions(Options({PE::GUILayoutOption::NewFloat(2, 50.0f), PE::GUILayoutOption::NewFloat(3, 70.0f)}));
    sized->CalcWidth();
    EXPECT_EQ(sized->minWidth, 50.0f);
    EXPECT_EQ(sized->maxWidth, 70.0f);
    EXPECT_EQ(sized->stretchWidth, 0);
}

TEST(ManagedGUILayout, WindowGroupsAndCachesPerID)
{
    LayoutReset reset;
    DisplayGUIState& state = GetCurrentGUIState();
    // This list lives on the stack, so the saved pointer has to be put back before the test
    // returns. The checks in between are EXPECTs, which do not leave the test early.
    GUIWindowList windows;
    windows.DeclareWindow(7)->rect = Rectf(5.0f, 6.0f, 300.0f, 300.0f);
    GUIWindowList* savedWindows = state.windows;
    state.windows = &windows;

    Ref<PE::GUILayoutGroup> window = Group(true, {Fixed(40, 30)});
    window->isWindow = true;
    window->windowID = 7;
    window->set_style(PaddedStyle(2, 2, 2, 2));
    window->maxWidth = 0.0f;
    Ref<PE::GUILayoutGroup> plain = Group(true, {Fixed(10, 10)});
    plain->rect.x = 3.0f;
    plain->maxWidth = 30.0f; // sizes given before the measuring bound it
    Ref<PE::GUILayoutGroup> list = Group(true, {window, plain});
    list->cursor = 2;
    // Each child group is laid out on its own. The window takes its position from the window list,
    // and its measured size, 40 + 2 + 2 = 44 by 30 + 2 + 2 = 34, is written back there.
    PE::GUILayoutUtility::LayoutFreeGroup(list);
    EXPECT_EQ(list->cursor, 0);
    EXPECT_EQ(window->rect.x, 5.0f);
    EXPECT_EQ(window->rect.width, 44.0f); // the window rectangle clamped to the measured size
    EXPECT_EQ(windows.FindWindow(7)->rect.width, 44.0f);
    EXPECT_EQ(windows.FindWindow(7)->rect.height, 34.0f);
    EXPECT_EQ(plain->rect.x, 3.0f);
    // The given maximum of 30 survives the measuring, so the group is 30 wide around a child that
    // stays at 10.
    EXPECT_EQ(plain->rect.width, 30.0f);
    EXPECT_EQ(plain->entries->get_Item(0)->rect.width, 10.0f);

    // The list may hold groups only; a plain entry fails the cast.
    list->entries->Add(Fixed(1, 1));
    EXPECT_EQ(RaisedBy([&] { PE::GUILayoutUtility::LayoutFreeGroup(list); }).type, "System.InvalidCastException");
    state.windows = savedWindows;

    // Each ID keeps its cache; windows and behaviours apart; current points at the selected one.
    Ref<PE::LayoutCache> behaviour = PE::GUILayoutUtility::SelectIDList(11, false);
    Ref<PE::LayoutCache> windowCache = PE::GUILayoutUtility::SelectIDList(11, true);
    EXPECT_NE(behaviour, windowCache);
    // The fields of current must refer to the selected cache's own objects, so that what is laid
    // out through current is kept under the ID.
    EXPECT_EQ(PE::GUILayoutUtility::current->topLevel, windowCache->topLevel);
    EXPECT_EQ(PE::GUILayoutUtility::SelectIDList(11, false), behaviour);
    EXPECT_EQ(PE::GUILayoutUtility::current->layoutGroups, behaviour->layoutGroups);
    EXPECT_EQ(behaviour->layoutGroups->get_Count(), 1);
}

TEST(ManagedGUILayout, TextForms)
{
    LayoutReset reset;
    Ref<PE::GUIStyle> named = StyleWith(0, 0);
    named->set_name(brenic::Strings::FromUtf8("box"));
    Ref<PE::GUILayoutGroup> group = Group(true, {Fixed(10, 5, named)});
    Measure(group, 10.0f, 5.0f);
    const std::string text = brenic::Strings::ToUtf8(group->ToString()).c_str();
    EXPECT_NE(text.find("GUILayoutGroup"), std::string::npos) << text;
    // The child's line is indented by four spaces and starts with its style's name. The numbers
    // are its extent across and then down, so the tree has to be measured first.
    EXPECT_NE(text.find("\n    box GUILayoutEntry (0, 10 - 0, 5)"), std::string::npos) << text;
    // The indent is static, so a value left behind would shift the next text.
    EXPECT_EQ(PE::GUILayoutEntry::indent, 0);
}
