/*
 * Lays out groups of entries: sizes are gathered from the children upwards, then positions are
 * handed down. MeasureGroup and PlaceGroup do this for one axis at a time, and the virtual entry
 * calls inside them carry the work into nested groups. Placing reads the child totals and stretch
 * counts that measuring stored, so each axis must be measured before it is placed. Scroll groups
 * wrap both steps, letting content be larger than the visible rectangle. For them widths must be
 * placed before heights are measured, because placing widths decides on the horizontal scrollbar.
 */
#include "Managed/PlimoEngine/GUI/GUILayoutGroup.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/GUILayoutUtility.h"
#include "Managed/PlimoEngine/GUI/NativeRecordOwner.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>
#include <string>

using brenic::Ref;
using PlimoEngine::GUILayoutEntry;
using PlimoEngine::GUILayoutGroup;
using PlimoEngine::GUILayoutOption;
using PlimoEngine::GUIScrollGroup;
using PlimoEngine::GUIStyle;
using PlimoEngine::ClampLayoutSize;
using PlimoEngine::Mathf;
using PlimoEngine::RectOffset;

namespace
{
// A space is recognised by its style alone. Spaces add their size along the group but no margin,
// and they are left out of the size across it.
bool IsSpace(Ref<GUILayoutEntry> entry)
{
    return entry->m_Style == PlimoEngine::GUILayoutUtility::get_spaceStyle();
}

// One axis of a group, so that the width and height passes share their code: the near and far sides
// of an offset and the entry's sizes along the axis.
struct Axis
{
    bool horizontal;

    int32_t Near(Ref<RectOffset> offset) const { return horizontal ? offset->get_left() : offset->get_top(); }
    int32_t Far(Ref<RectOffset> offset) const { return horizontal ? offset->get_right() : offset->get_bottom(); }
    // Returns a reference, as do Max and Stretch, so the passes write results straight into the
    // entry.
    float& Min(GUILayoutEntry& entry) const { return horizontal ? entry.minWidth : entry.minHeight; }
    float& Max(GUILayoutEntry& entry) const { return horizontal ? entry.maxWidth : entry.maxHeight; }
    int32_t& Stretch(GUILayoutEntry& entry) const { return horizontal ? entry.stretchWidth : entry.stretchHeight; }
    // Both calls are virtual, so a child that is itself a group measures its own children here.
    void Calc(GUILayoutEntry& entry) const { horizontal ? entry.CalcWidth() : entry.CalcHeight(); }
    void Set(GUILayoutEntry& entry, float position, float size) const
    {
        horizontal ? entry.SetHorizontal(position, size) : entry.SetVertical(position, size);
    }
};

// Measures one axis of a group. Along the group's direction children follow one another with
// collapsed margins; across it they lie side by side and the group is as wide as the widest.
void MeasureGroup(GUILayoutGroup& g, const Axis& axis)
{
    Ref<GUIStyle> style = g.get_style();
    // References to the group's own fields: they come in holding the sizes set by options, or 0,
    // and go out holding the result.
    float& min = axis.Min(g);
    float& max = axis.Max(g);
    float& childMin = axis.horizontal ? g.childMinWidth : g.childMinHeight;
    float& childMax = axis.horizontal ? g.childMaxWidth : g.childMaxHeight;
    int32_t& stretchable = axis.horizontal ? g.stretchableCountX : g.stretchableCountY;
    const int32_t count = g.entries->get_Count();
    // An empty group is as large as its padding. Returning here leaves the child totals, stretch
    // counts and margin at their earlier values.
    if (count == 0)
    {
        Ref<RectOffset> padding = style->get_padding();
        min = max = static_cast<float>(axis.horizontal ? padding->get_horizontal() : padding->get_vertical());
        return;
    }
    childMin = childMax = 0.0f;
    stretchable = 0;
    int32_t nearMargin = 0;
    int32_t farMargin = 0;
    // True for the width pass of a horizontal group and for the height pass of a vertical one.
    const bool along = axis.horizontal != g.isVertical;
    bool first = true;
    if (!along)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> child = g.entries->get_Item(i);
            // Has to come before the child's sizes and margin are read, since a child group works
            // out its sizes, and may set its groupMargin, in this call.
            axis.Calc(*child);
            Ref<RectOffset> m = child->get_margin();
            if (!IsSpace(child))
            {
                // Keeps the smallest margin found among the children. The first one is taken as it
                // is, because the starting 0 would otherwise win every comparison with a positive
                // margin.
                nearMargin = first ? axis.Near(m) : std::min(axis.Near(m), nearMargin);
                farMargin = first ? axis.Far(m) : std::min(axis.Far(m), farMargin);
                first = false;
                // Widths include the children's margins; heights across a horizontal group do not.
                const float marginSum = axis.horizontal ? static_cast<float>(m->get_horizontal()) : 0.0f;
                childMin = std::max(axis.Min(*child) + marginSum, childMin);
                childMax = std::max(axis.Max(*child) + marginSum, childMax);
            }
            stretchable += axis.Stretch(*child);
        }
        // Removes the margin the children have in common. Two children 100 wide with margins 4 and
        // 6 on both sides give max(108, 112) - 8 = 104; the second later sits 2 further in on each
        // side.
        if (axis.horizontal)
        {
            const float margins = static_cast<float>(nearMargin + farMargin);
            childMin -= margins;
            childMax -= margins;
        }
    }
    else
    {
        int32_t lastMargin = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> child = g.entries->get_Item(i);
            axis.Calc(*child);
            Ref<RectOffset> m = child->get_margin();
            if (IsSpace(child))
            {
                childMin += axis.Min(*child);
                childMax += axis.Max(*child);
            }
            else
            {
                // Neighbours share the larger of their facing margins instead of the sum. Minimums
                // of 50 and 50 with margins 4 and 6 and no spacing give 50 + 6 + 50 = 106. The
                // first child's near margin is not counted here but goes to nearMargin below.
                const float collapsed = first ? 0.0f : static_cast<float>(std::max(lastMargin, axis.Near(m)));
                childMin += collapsed + (axis.Min(*child) + g.spacing);
                childMax += collapsed + (axis.Max(*child) + g.spacing);
                lastMargin = axis.Far(m);
                first = false;
            }
            stretchable += axis.Stretch(*child);
        }
        // The loop added a spacing after each child that is not a space: three such children bring
        // three spacings for two gaps, so one comes off.
        childMin -= g.spacing;
        childMax -= g.spacing;
        nearMargin = axis.Near(g.entries->get_Item(0)->get_margin());
        farMargin = lastMargin;
    }

    float nearPadding = 0.0f;
    float farPadding = 0.0f;
    const bool crossOption = axis.horizontal ? g.m_HasHeightOption : g.m_HasWidthOption;
    if (style != GUIStyle::get_none() || crossOption)
    {
        // Padding and the outer child margins overlap, and the larger counts: padding 10 with
        // margin 4 keeps 10.
        Ref<RectOffset> padding = style->get_padding();
        nearPadding = static_cast<float>(std::max(nearMargin, axis.Near(padding)));
        farPadding = static_cast<float>(std::max(farMargin, axis.Far(padding)));
    }
    else if (axis.horizontal)
    {
        // Without padding to absorb them, the children's outer margins become the group's own
        // margin, and its parent keeps the distance.
        g.groupMargin->set_left(nearMargin);
        g.groupMargin->set_right(farMargin);
    }
    else
    {
        g.groupMargin->set_top(nearMargin);
        g.groupMargin->set_bottom(farMargin);
    }

    // A minimum set by an option survives if it is larger than the content. Content of 104 with 10
    // on both sides asks for 124.
    min = std::max(min, farPadding + (nearPadding + childMin));
    int32_t& stretch = axis.Stretch(g);
    // 0 means no maximum was set: the content supplies it, and the children's stretch is added to
    // the group's, plus one if the style stretches. The maximum is filled in afterwards, so
    // measuring again without resetting it takes the other branch and clears the stretch.
    if (max == 0.0f)
    {
        const bool styleStretches = axis.horizontal ? style->get_stretchWidth() : style->get_stretchHeight();
        stretch += stretchable + (styleStretches ? 1 : 0);
        max = farPadding + (nearPadding + childMax);
    }
    else
        stretch = 0;
    max = std::max(max, min);
    // A fixed size in the style is applied last and overrides both content and options.
    const float fixed = axis.horizontal ? style->get_fixedWidth() : style->get_fixedHeight();
    if (fixed != 0.0f)
    {
        min = max = fixed;
        stretch = 0;
    }
}

// Positions the children along one axis; the group's own rectangle is already stored.
void PlaceGroup(GUILayoutGroup& g, const Axis& axis, float position, float size)
{
    // The children then count from 0 inside the group, while the group's own rectangle keeps its
    // real position.
    if (g.resetCoords)
        position = 0.0f;
    Ref<GUIStyle> style = g.get_style();
    Ref<RectOffset> padding = style->get_padding();
    const int32_t count = g.entries->get_Count();
    const bool along = axis.horizontal != g.isVertical;
    const bool styled = style != GUIStyle::get_none();
    if (!along)
    {
        Ref<RectOffset> gm = g.get_margin();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> child = g.entries->get_Item(i);
            Ref<RectOffset> m = child->get_margin();
            float childPosition;
            float childSize;
            if (styled)
            {
                // Each side keeps the larger of child margin and padding. With padding 10, margin
                // 4 and size 200, the child starts at 10 and is offered 180.
                const float nearMar = static_cast<float>(std::max(axis.Near(m), axis.Near(padding)));
                childPosition = position + nearMar;
                childSize = size - static_cast<float>(std::max(axis.Far(m), axis.Far(padding))) - nearMar;
            }
            else
            {
                // The group's margin lies outside its rectangle, so it is added back before the
                // child's own margin is taken off. With group margins of 4, child margins of 6 and
                // size 104, the child starts at 2 and is offered 100, the width it was measured
                // with.
                const int32_t gmSum = axis.Near(gm) + axis.Far(gm);
                const int32_t mSum = axis.Near(m) + axis.Far(m);
                childPosition = position - static_cast<float>(axis.Near(gm)) + static_cast<float>(axis.Near(m));
                childSize = size + static_cast<float>(gmSum) - static_cast<float>(mSum);
            }
            // A child that does not stretch is held within its own range; a stretching one takes
            // the whole offer, even above its maximum.
            axis.Set(*child, childPosition,
                     axis.Stretch(*child) == 0 ? ClampLayoutSize(childSize, axis.Min(*child), axis.Max(*child)) : childSize);
        }
        return;
    }

    if (styled)
    {
        int32_t nearMar = axis.Near(padding);
        int32_t farMar = axis.Far(padding);
        if (count > 0)
        {
            // As in measuring, the outer margins of the first and last child overlap with the
            // padding instead of adding to it.
            nearMar = std::max(nearMar, axis.Near(g.entries->get_Item(0)->get_margin()));
            farMar = std::max(farMar, axis.Far(g.entries->get_Item(count - 1)->get_margin()));
        }
        position += static_cast<float>(nearMar);
        size -= static_cast<float>(farMar + nearMar);
    }
    const float childMin = axis.horizontal ? g.childMinWidth : g.childMinHeight;
    const float childMax = axis.horizontal ? g.childMaxWidth : g.childMaxHeight;
    const int32_t stretchable = axis.horizontal ? g.stretchableCountX : g.stretchableCountY;
    const float available = size - g.spacing * static_cast<float>(count - 1);
    float scale = 0.0f;
    // Equal totals would divide by zero. Otherwise every child moves the same fraction from its
    // minimum towards its maximum: with no spacing, totals of 100 and 200 and 150 available, the
    // scale is 0.5 and a child of 40 to 80 gets 60. If even the minimums do not fit, the scale is
    // 0 and the children run past the end.
    if (childMin != childMax)
    {
        scale = (available - childMin) / (childMax - childMin);
        scale = scale > 0.0f ? (scale < 1.0f ? scale : 1.0f) : 0.0f; // NaN gives 0
    }
    // Space beyond all maximums is divided by stretch count. With no spacing, 260 available, a
    // total of 200 and a count of 2, each unit is 30. With a count of 0 the rest stays empty
    // behind the last child.
    float extra = 0.0f;
    if (available > childMax && stretchable > 0)
        extra = (available - childMax) / static_cast<float>(stretchable);
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutEntry> child = g.entries->get_Item(i);
        float childSize = Mathf::Lerp(axis.Min(*child), axis.Max(*child), scale);
        childSize += extra * static_cast<float>(axis.Stretch(*child));
        // A space leaves lastMargin alone, so the next child still compares its margin with the
        // child before the space, just as in measuring.
        if (!IsSpace(child))
        {
            Ref<RectOffset> m = child->get_margin();
            // The first child's near margin is left out: it is already in the starting position of
            // a styled group, or outside the rectangle of an unstyled one.
            position += static_cast<float>(std::max(lastMargin, first ? 0 : axis.Near(m)));
            lastMargin = axis.Far(m);
            first = false;
        }
        // Only the values handed out are rounded; the running position keeps its fraction so that
        // errors do not add up. Three children of 33.4 without gaps start at 0, 33 and 67.
        axis.Set(*child, Mathf::Round(position), Mathf::Round(childSize));
        position += childSize + g.spacing;
    }
}

// The two axes, fixed at compile time; the flag inside is all that tells a width pass from a
// height pass.
constexpr Axis kWidths{true};
constexpr Axis kHeights{false};
} // namespace

void GUILayoutGroup::InitGroupFields()
{
    // A group made again for the next layout pass keeps its list and margin objects.
    if (entries)
        entries->Clear();
    else
        entries = brenic::New<EntryList>();
    isVertical = true;
    resetCoords = false;
    spacing = 0.0f;
    sameSize = true;
    isWindow = false;
    windowID = -1;
    cursor = 0;
    // Starting values that last until the group is measured with at least one child. An empty
    // group keeps these, as well as the child sizes of 100 below.
    stretchableCountX = stretchableCountY = 100;
    m_HasHeightOption = m_HasWidthOption = false;
    childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100.0f;
    // A kept margin needs no clearing: the constructor's style setting copies all four sides into it.
    if (!groupMargin)
        groupMargin = RectOffset::New();
}

void GUILayoutGroup::Ctor()
{
    // Must come first: the entry's Ctor sets the style, which reaches this class's
    // ApplyStyleSettings, and that writes into groupMargin.
    InitGroupFields();
    GUILayoutEntry::Ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
}

Ref<GUILayoutGroup> GUILayoutGroup::New()
{
    Ref<GUILayoutGroup> group = PlimoEngine::NewUnconstructed<GUILayoutGroup>();
    group->Ctor();
    return group;
}

void GUILayoutGroup::ApplyOptions(Ref<GUILayoutOptionArray> options)
{
    if (!options)
        return;
    // The base walk applies the sizes and stretch. The second walk records whether the caller gave
    // a width or a height, which the measuring consults, and reads the spacing.
    GUILayoutEntry::ApplyOptions(options);
    const int32_t count = options->GetLength();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutOption> option = options->Data()[i];
        switch (option->type)
        {
        case GUILayoutOption::kFixedWidth:
        case GUILayoutOption::kMinWidth:
        case GUILayoutOption::kMaxWidth:
            m_HasWidthOption = true;
            break;
        case GUILayoutOption::kFixedHeight:
        case GUILayoutOption::kMinHeight:
        case GUILayoutOption::kMaxHeight:
            m_HasHeightOption = true;
            break;
        case GUILayoutOption::kSpacing:
            // Spacing is unboxed as an int and then widened, so an option holding a boxed float
            // raises the cast exception.
            spacing = static_cast<float>(option->IntValue());
            break;
        default:
            break;
        }
    }
}

void GUILayoutGroup::ApplyStyleSettings(Ref<GUIStyle> style)
{
    GUILayoutEntry::ApplyStyleSettings(style);
    Ref<RectOffset> margin = style->get_margin();
    // The four sides are copied because measuring may overwrite groupMargin; sharing the object
    // would change the margin of the style itself, and of everything else that uses it.
    groupMargin->set_left(margin->get_left());
    groupMargin->set_right(margin->get_right());
    groupMargin->set_top(margin->get_top());
    groupMargin->set_bottom(margin->get_bottom());
}

void GUILayoutGroup::CalcWidth()
{
    MeasureGroup(*this, kWidths);
}

void GUILayoutGroup::CalcHeight()
{
    MeasureGroup(*this, kHeights);
}

void GUILayoutGroup::SetHorizontal(float x, float width)
{
    // The rectangle is stored before the children are placed, with the real x even when
    // resetCoords makes the children start from 0.
    GUILayoutEntry::SetHorizontal(x, width);
    PlaceGroup(*this, kWidths, x, width);
}

void GUILayoutGroup::SetVertical(float y, float height)
{
    GUILayoutEntry::SetVertical(y, height);
    // The rectangle is already set, and without children there is nothing more to place.
    if (entries->get_Count() == 0)
        return;
    PlaceGroup(*this, kHeights, y, height);
}

Ref<System::String> GUILayoutGroup::ToString()
{
    std::string text = EntryText() + " child min height " + std::to_string(childMinHeight) + " {\n";
    // Raised before the children are printed, so nested groups indent by 4, 8 and so on; lowered
    // again before the closing brace, which then lines up with the group's first line.
    indent += 4;
    const int32_t count = entries->get_Count();
    for (int32_t i = 0; i < count; ++i)
        text += std::string(brenic::Strings::ToUtf8(entries->get_Item(i)->ToString()).c_str()) + "\n";
    indent -= 4;
    text += std::string(static_cast<size_t>(indent > 0 ? indent : 0), ' ') + "}";
    return brenic::Strings::FromUtf8(text.c_str());
}

void GUIScrollGroup::Ctor()
{
    // The group's own state is reset before the base Ctor runs. The two scrollbar styles are not
    // set here, yet the layout methods read them once a scrollbar is needed, so they must be
    // assigned before layout.
    calcMinWidth = calcMaxWidth = calcMinHeight = calcMaxHeight = 0.0f;
    clientWidth = clientHeight = 0.0f;
    allowHorizontalScroll = allowVerticalScroll = true;
    needsHorizontalScrollbar = needsVerticalScrollbar = false;
    GUILayoutGroup::Ctor();
}

Ref<GUIScrollGroup> GUIScrollGroup::New()
{
    Ref<GUIScrollGroup> group = PlimoEngine::NewUnconstructed<GUIScrollGroup>();
    group->Ctor();
    return group;
}

namespace
{
// A scrolling axis measures its content freely; the user's own sizes are put back, and with none the
// least size the scroll view asks for is small.
void ScrollMeasured(float& min, float& max, int32_t& stretch, float givenMin, float givenMax)
{
    // Without a given minimum, content needing 300 asks for just 32, while content needing 20
    // still asks for 20. A given minimum of 150 is used even if the content needs 300.
    if (givenMin != 0.0f)
        min = givenMin;
    else if (min > 32.0f)
        min = 32.0f;
    // A given maximum replaces the measured one and stops stretching; otherwise the measured
    // maximum and stretch stay.
    if (givenMax != 0.0f)
    {
        max = givenMax;
        stretch = 0;
    }
}
} // namespace

void GUIScrollGroup::CalcWidth()
{
    const float givenMin = minWidth;
    const float givenMax = maxWidth;
    // Cleared after the given sizes are saved: a maximum of 0 counts as open, so the measure
    // follows the content and not the user's limits.
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0.0f;
    GUILayoutGroup::CalcWidth();
    // The content's full size is kept before the group's own range is reduced; SetHorizontal
    // compares the space it gets with it.
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (allowHorizontalScroll)
        ScrollMeasured(minWidth, maxWidth, stretchWidth, givenMin, givenMax);
}

void GUIScrollGroup::CalcHeight()
{
    const float givenMin = minHeight;
    const float givenMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0.0f;
    GUILayoutGroup::CalcHeight();
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    // The flag was set by SetHorizontal, so the widths must be placed first. The bar is added
    // after the calc values are stored, because SetVertical takes it off the available height
    // itself before comparing.
    if (needsHorizontalScrollbar)
    {
        const float bar = horizontalScrollbar->get_fixedHeight() + static_cast<float>(horizontalScrollbar->get_margin()->get_top());
        minHeight += bar;
        maxHeight += bar;
    }
    if (allowVerticalScroll)
        ScrollMeasured(minHeight, maxHeight, stretchHeight, givenMin, givenMax);
}

void GUIScrollGroup::SetHorizontal(float x, float width)
{
    float clientSpace = width;
    if (needsVerticalScrollbar)
        clientSpace -= verticalScrollbar->get_fixedWidth() + static_cast<float>(verticalScrollbar->get_margin()->get_left());
    // The content does not fit: with 200 available and 300 needed, the children are laid out over
    // 300 and the horizontal scrollbar is switched on.
    if (allowHorizontalScroll && clientSpace < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        GUILayoutGroup::SetHorizontal(x, calcMinWidth);
        // The base call stored the content width in rect; the visible width is put back, and
        // clientWidth keeps the size of the content.
        rect.width = width;
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    GUILayoutGroup::SetHorizontal(x, clientSpace);
    // The children were given the width without the vertical bar, but the group's own rectangle
    // covers the bar as well.
    rect.width = width;
    clientWidth = clientSpace;
}

void GUIScrollGroup::SetVertical(float y, float height)
{
    float clientSpace = height;
    if (needsHorizontalScrollbar)
        clientSpace -= horizontalScrollbar->get_fixedHeight() + static_cast<float>(horizontalScrollbar->get_margin()->get_top());
    if (allowVerticalScroll && clientSpace < calcMinHeight)
    {
        // No bar has taken up room yet, so the vertical one must be fitted in now. With a width of
        // 200, a bar of 15 and a margin of 1, the content gets 184.
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            clientWidth = rect.width - verticalScrollbar->get_fixedWidth() -
                          static_cast<float>(verticalScrollbar->get_margin()->get_left());
            // Going no lower than the content's minimum keeps the SetHorizontal call below from
            // switching on the horizontal bar.
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            const float outerWidth = rect.width;
            SetHorizontal(rect.x, clientWidth);
            // A new width can change the children's heights, so they are measured again, and
            // calcMinHeight below is the new value. SetHorizontal also overwrote rect.width, which
            // is why the outer width is saved and put back.
            CalcHeight();
            rect.width = outerWidth;
        }
        // Taken after the second measure. The calc sizes are in place only during the base call;
        // afterwards the group has its own range back.
        const float savedMin = minHeight;
        const float savedMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GUILayoutGroup::SetVertical(y, calcMinHeight);
        minHeight = savedMin;
        maxHeight = savedMax;
        // The children cover the full content height while the rectangle keeps the visible one;
        // clientHeight holds the difference for scrolling, as clientWidth does across.
        rect.height = height;
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    // Everything fits, so the children get the height left above the horizontal bar, if there is
    // one.
    GUILayoutGroup::SetVertical(y, clientSpace);
    rect.height = height;
    clientHeight = clientSpace;
}

PLIMO_DESCRIBE(GUILayoutGroup, kPlimoEngineImage, "PlimoEngine", "GUILayoutGroup")
{
    // Lists the fields this class adds; the sizes, rectangle and style are registered with
    // GUILayoutEntry.
    d.Field("entries", &GUILayoutGroup::entries);
    d.Field("isVertical", &GUILayoutGroup::isVertical);
    d.Field("resetCoords", &GUILayoutGroup::resetCoords);
    d.Field("spacing", &GUILayoutGroup::spacing);
    d.Field("sameSize", &GUILayoutGroup::sameSize);
    d.Field("isWindow", &GUILayoutGroup::isWindow);
    d.Field("windowID", &GUILayoutGroup::windowID);
    d.Field("cursor", &GUILayoutGroup::cursor);
    d.Field("stretchableCountX", &GUILayoutGroup::stretchableCountX);
    d.Field("stretchableCountY", &GUILayoutGroup::stretchableCountY);
    d.Field("m_HasHeightOption", &GUILayoutGroup::m_HasHeightOption);
    d.Field("m_HasWidthOption", &GUILayoutGroup::m_HasWidthOption);
    d.Field("childMinWidth", &GUILayoutGroup::childMinWidth);
    d.Field("childMaxWidth", &GUILayoutGroup::childMaxWidth);
    d.Field("childMinHeight", &GUILayoutGroup::childMinHeight);
    d.Field("childMaxHeight", &GUILayoutGroup::childMaxHeight);
    d.Field("groupMargin", &GUILayoutGroup::groupMargin);
}

PLIMO_DESCRIBE(GUIScrollGroup, kPlimoEngineImage, "PlimoEngine", "GUIScrollGroup")
{
    // Again just the added fields, including the two scrollbar styles that have to be assigned
    // from outside the constructor.
    d.Field("calcMinWidth", &GUIScrollGroup::calcMinWidth);
    d.Field("calcMaxWidth", &GUIScrollGroup::calcMaxWidth);
    d.Field("calcMinHeight", &GUIScrollGroup::calcMinHeight);
    d.Field("calcMaxHeight", &GUIScrollGroup::calcMaxHeight);
    d.Field("clientWidth", &GUIScrollGroup::clientWidth);
    d.Field("clientHeight", &GUIScrollGroup::clientHeight);
    d.Field("allowHorizontalScroll", &GUIScrollGroup::allowHorizontalScroll);
    d.Field("allowVerticalScroll", &GUIScrollGroup::allowVerticalScroll);
    d.Field("needsHorizontalScrollbar", &GUIScrollGroup::needsHorizontalScrollbar);
    d.Field("needsVerticalScrollbar", &GUIScrollGroup::needsVerticalScrollbar);
    d.Field("horizontalScrollbar", &GUIScrollGroup::horizontalScrollbar);
    d.Field("verticalScrollbar", &GUIScrollGroup::verticalScrollbar);
}
