/*
 * Converts a double to int32_t by testing NaN and both range ends before the cast, so 3e9 gives
 * 2147483647.
 */
#include "Runtime/Mono/Services/NumericConversion.h"

#include <cmath>
#include <limits>

namespace Scripting
{
int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
} // namespace Scripting
