/*
 * Builds the short texts that screens show and does their page arithmetic. The Format overloads
 * turn their values into objects and meet in Fill, which makes the argument array for the
 * composite formatter; the overloads taking a C string first convert it from UTF-8.
 */
#include "Game/Interface/Screens/ScreenTexts.h"

#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;

namespace Marrowtide
{
namespace ScreenTexts
{
namespace
{
Ref<System::Object> Boxed(int32_t value)
{
    return Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &value));
}

// A null second argument means there is only one, and the array is sized to match.
Ref<System::String> Fill(Ref<System::String> format, Ref<System::Object> first, Ref<System::Object> second)
{
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(second ? 2 : 1);
    (*args)[0] = first;
    if (second)
        (*args)[1] = second;
    return brenic::FormatComposite(format, args);
}

// Turns a null text into an empty one. Without this a null second text would look to Fill like a
// missing argument, and a format with {1} would have nothing to fill it.
Ref<System::Object> TextOrEmpty(Ref<System::String> text)
{
    return Ref<System::Object>(text ? text : brenic::Strings::Empty());
}
} // namespace

Ref<System::String> Format(Ref<System::String> format, int32_t value)
{
    return Fill(format, Boxed(value), nullptr);
}

Ref<System::String> Format(Ref<System::String> format, Ref<System::String> value)
{
    return Fill(format, TextOrEmpty(value), nullptr);
}

Ref<System::String> Format(Ref<System::String> format, int32_t first, int32_t second)
{
    return Fill(format, Boxed(first), Boxed(second));
}

Ref<System::String> Format(const char* format, int32_t value)
{
    return Format(brenic::Strings::FromUtf8(format), value);
}

Ref<System::String> Format(const char* format, Ref<System::String> value)
{
    return Format(brenic::Strings::FromUtf8(format), value);
}

Ref<System::String> Format(const char* format, int32_t first, int32_t second)
{
    return Format(brenic::Strings::FromUtf8(format), first, second);
}

Ref<System::String> Format(const char* format, Ref<System::String> first, Ref<System::String> second)
{
    return Fill(brenic::Strings::FromUtf8(format), TextOrEmpty(first), TextOrEmpty(second));
}

Ref<System::String> Pair(int32_t first, int32_t second)
{
    return Format(kPairFormat, first, second);
}

// Cuts off and does not round: 12.75 gives 12 and 7.
void SplitTenths(float x, int32_t& whole, int32_t& digit)
{
    whole = static_cast<int32_t>(x);
    digit = static_cast<int32_t>((x - static_cast<float>(whole)) * 10.0f);
}

Ref<System::String> FormatTenths(float x)
{
    int32_t whole = 0;
    int32_t digit = 0;
    SplitTenths(x, whole, digit);
    return Format(kTenthsFormat, whole, digit);
}

int32_t PageCount(int32_t count, int32_t size)
{
    // A size of zero or less would make the division below meaningless, so everything counts as
    // one page.
    if (size <= 0)
        return 1;
    // Rounds to the nearest and adds a page if that falls short: 7 items by 3 round to 2, which
    // hold only 6, so 3 pages; 8 by 3 round to 3 at once. No items still give 1 page.
    const int32_t c = PlimoEngine::Mathf::RoundToInt(static_cast<float>(count) / static_cast<float>(size));
    const int32_t pages = size * c < count ? c + 1 : c;
    return pages > 1 ? pages : 1;
}

// Pages count from 0 and there must be at least one: with pages = 0, page 0 would come out as -1.
int32_t ClampPage(int32_t page, int32_t pages)
{
    return page < 0 ? 0 : (page > pages - 1 ? pages - 1 : page);
}
} // namespace ScreenTexts
} // namespace Marrowtide
