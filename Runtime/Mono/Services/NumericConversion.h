#pragma once

#include <cstdint>

namespace Scripting
{
// A number passed to an int parameter: truncated toward zero, NaN as 0, out-of-range values held at
// the nearest end (a plain cast is undefined for those).
int32_t TruncateToInt32(double value);
} // namespace Scripting
