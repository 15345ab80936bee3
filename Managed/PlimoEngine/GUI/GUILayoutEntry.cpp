/*
 * Builds layout options and keeps the size range, stretch and rectangle of one entry in the layout
 * tree. An entry takes its stretch from its style first; ApplyOptions then overrides sizes and
 * stretch from the caller's list. The final position arrives one axis at a time through
 * SetHorizontal and SetVertical. Options carry their value boxed, so the box made when an option
 * is created must have the type that ApplyOptions later unboxes. Groups derive from the entry and
 * extend these virtual steps.
 */
#include "Managed/PlimoEngine/GUI/GUILayoutEntry.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/NativeRecordOwner.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
using PlimoEngine::GUILayout;
using PlimoEngine::GUILayoutEntry;
using PlimoEngine::GUILayoutOption;
using PlimoEngine::GUIStyle;
using PlimoEngine::Rect;
using PlimoEngine::RectOffset;

// Static and not const, so a write to it is seen by everyone who reads it.
Rect GUILayoutEntry::kDummyRect = {0.0f, 0.0f, 1.0f, 1.0f};
// Number of leading spaces in the text form. GUILayoutGroup::ToString raises it by 4 around its
// children and lowers it again.
int32_t GUILayoutEntry::indent = 0;

namespace
{
// Null is tested first so that it raises its own exception. The type must match exactly: a boxed
// int is not converted for a float option but raises the cast exception.
template <typename T>
T UnboxOption(Ref<System::Object> value)
{
    if (!value)
        brenic::RaiseNullReferenceException();
    const T* unboxed = PlimoEngine::MathSupport::UnboxExact<T>(value);
    if (unboxed == nullptr)
        brenic::RaiseInvalidCastException();
    return *unboxed;
}
} // namespace

void GUILayoutOption::Ctor(int32_t type_, Ref<System::Object> value_)
{
    type = type_;
    value = value_;
}

Ref<GUILayoutOption> GUILayoutOption::New(int32_t type, Ref<System::Object> value)
{
    Ref<GUILayoutOption> option = PlimoEngine::NewUnconstructed<GUILayoutOption>();
    option->Ctor(type, value);
    return option;
}

Ref<GUILayoutOption> GUILayoutOption::NewFloat(int32_t type, float value)
{
    // The size options, fixed, minimum and maximum, are read with FloatValue and so need a float
    // box; the stretch and spacing options need the int box of NewInt.
    return New(type, Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<float>(), &value)));
}

Ref<GUILayoutOption> GUILayoutOption::NewInt(int32_t type, int32_t value)
{
    return New(type, Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &value)));
}

float GUILayoutOption::FloatValue()
{
    return UnboxOption<float>(value);
}

int32_t GUILayoutOption::IntValue()
{
    return UnboxOption<int32_t>(value);
}

Ref<GUILayoutOption> GUILayout::Width(float width)
{
    return GUILayoutOption::NewFloat(GUILayoutOption::kFixedWidth, width);
}

Ref<GUILayoutOption> GUILayout::Height(float height)
{
    return GUILayoutOption::NewFloat(GUILayoutOption::kFixedHeight, height);
}

// An ordinary method called after allocation, so the virtual call made through set_style reaches a
// derived class's override. Whatever that override uses must be set up before this runs.
void GUILayoutEntry::Ctor(float minWidth_, float maxWidth_, float minHeight_, float maxHeight_, Ref<GUIStyle> style)
{
    rect = Rect{0.0f, 0.0f, 0.0f, 0.0f};
    m_Style = GUIStyle::get_none();
    minWidth = minWidth_;
    maxWidth = maxWidth_;
    minHeight = minHeight_;
    maxHeight = maxHeight_;
    // ApplyStyleSettings reads from the style without a test, so null is replaced by the none
    // style here.
    set_style(style ? style : GUIStyle::get_none());
}

Ref<GUILayoutEntry> GUILayoutEntry::New(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                        Ref<GUIStyle> style)
{
    Ref<GUILayoutEntry> entry = PlimoEngine::NewUnconstructed<GUILayoutEntry>();
    entry->Ctor(minWidth, maxWidth, minHeight, maxHeight, style);
    return entry;
}

void GUILayoutEntry::set_style(Ref<GUIStyle> value)
{
    m_Style = value;
    // Changing the style recomputes both stretch values, which drops a stretch set earlier by an
    // option.
    ApplyStyleSettings(value);
}

Ref<RectOffset> GUILayoutEntry::get_margin()
{
    return get_style()->get_margin();
}

void GUILayoutEntry::SetHorizontal(float x, float width)
{
    rect.x = x;
    rect.width = width;
}

void GUILayoutEntry::SetVertical(float y, float height)
{
    rect.y = y;
    rect.height = height;
}

void GUILayoutEntry::ApplyStyleSettings(Ref<GUIStyle> style)
{
    // A style with a fixed size does not stretch on that axis, even if its stretch flag is set.
    stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
    m_Style = style;
}

void GUILayoutEntry::ApplyOptions(Ref<GUILayoutOptionArray> options)
{
    // No list leaves the entry as its constructor and style made it, without the final range check
    // either.
    if (!options)
        return;
    const int32_t count = options->GetLength();
    // Options take effect in list order, so a later one overrides an earlier one on the same
    // field.
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutOption> option = options->Data()[i];
        switch (option->type)
        {
        case GUILayoutOption::kFixedWidth:
            minWidth = maxWidth = option->FloatValue();
            stretchWidth = 0;
            break;
        case GUILayoutOption::kFixedHeight:
            minHeight = maxHeight = option->FloatValue();
            stretchHeight = 0;
            break;
        case GUILayoutOption::kMinWidth:
            minWidth = option->FloatValue();
            // An open maximum of 0 is also below a positive minimum, so a minimum of 50 on an open
            // entry gives 50 to 50. The stretch value is not touched.
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case GUILayoutOption::kMaxWidth:
            maxWidth = option->FloatValue();
            // The newer option wins: a maximum of 60 on an entry with minimum 80 gives 60 to 60. A
            // maximum also turns stretching off, unless a later option turns it on again.
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case GUILayoutOption::kMinHeight:
            minHeight = option->FloatValue();
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutOption::kMaxHeight:
            maxHeight = option->FloatValue();
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case GUILayoutOption::kStretchWidth:
            // Kept as a number, not a flag: a group hands out spare space in proportion, so 2 gets
            // twice the share of 1.
            stretchWidth = option->IntValue();
            break;
        case GUILayoutOption::kStretchHeight:
            stretchHeight = option->IntValue();
            break;
        // Alignment, equal size and spacing do nothing to a plain entry; the group's override
        // picks up spacing.
        default:
            break;
        }
    }
    // Runs after the whole list, so it also puts right a range that came from the constructor,
    // such as 80 to 40 with only a stretch option given. A maximum of 0 is left open.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

std::string GUILayoutEntry::EntryText()
{
    std::string text(static_cast<size_t>(indent > 0 ? indent : 0), ' ');
    std::string styleName = "<no style>";
    if (m_Style)
    {
        Ref<System::String> name = m_Style->get_name();
        // The converted text is a temporary that lives to the end of this statement, long enough
        // to be copied into styleName.
        styleName = name ? brenic::Strings::ToUtf8(name).c_str() : "";
    }
    char buffer[512];
    // Prints left and right, then top and bottom, then both ranges, with a plus where the axis
    // stretches: "(10, 110 - 0, 20) width 50..100 +, height 20..20". Text beyond 511 characters is
    // cut off by the buffer size.
    std::snprintf(buffer, sizeof(buffer), "%s %s (%g, %g - %g, %g) width %g..%g%s, height %g..%g%s", styleName.c_str(),
                  GetClass()->name, rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, minWidth, maxWidth,
                  stretchWidth != 0 ? " +" : "", minHeight, maxHeight, stretchHeight != 0 ? " +" : "");
    return text + buffer;
}

Ref<System::String> GUILayoutEntry::ToString()
{
    return brenic::Strings::FromUtf8(EntryText().c_str());
}

PLIMO_DESCRIBE(GUILayoutOption, kPlimoEngineImage, "PlimoEngine", "GUILayoutOption")
{
    // Only the two fields are registered; the factory functions are not part of the description.
    d.Field("type", &GUILayoutOption::type);
    d.Field("value", &GUILayoutOption::value);
}

PLIMO_DESCRIBE(GUILayout, kPlimoEngineImage, "PlimoEngine", "GUILayout")
{
    d.Method("Width", &GUILayout::Width);
    d.Method("Height", &GUILayout::Height);
}

PLIMO_DESCRIBE(GUILayoutEntry, kPlimoEngineImage, "PlimoEngine", "GUILayoutEntry")
{
    // The entry's data is registered without its methods; groups list just the fields they add to
    // these.
    d.Field("minWidth", &GUILayoutEntry::minWidth);
    d.Field("maxWidth", &GUILayoutEntry::maxWidth);
    d.Field("minHeight", &GUILayoutEntry::minHeight);
    d.Field("maxHeight", &GUILayoutEntry::maxHeight);
    d.Field("rect", &GUILayoutEntry::rect);
    d.Field("stretchWidth", &GUILayoutEntry::stretchWidth);
    d.Field("stretchHeight", &GUILayoutEntry::stretchHeight);
    d.Field("m_Style", &GUILayoutEntry::m_Style);
    d.StaticField("kDummyRect", &GUILayoutEntry::kDummyRect);
    d.StaticField("indent", &GUILayoutEntry::indent);
}
