/*
 * Turns integers into managed strings for labels, either plain or through the percent format.
 */
#include "Game/Interface/UiVisualParts.h"

#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <cstdio>

using brenic::Ref;

namespace Marrowtide
{
Ref<System::String> FormatPercent(int32_t percent)
{
    // The formatter takes objects, so the integer is boxed into a one-element argument array; 45
    // gives "45%".
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(1);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &percent));
    return brenic::FormatComposite(brenic::Strings::FromUtf8(kPercentFormat), args);
}

Ref<System::String> IntegerText(int32_t value)
{
    // The longest int32_t, -2147483648, takes 11 characters and the terminator, so it fits.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return brenic::Strings::FromUtf8(digits);
}
} // namespace Marrowtide
