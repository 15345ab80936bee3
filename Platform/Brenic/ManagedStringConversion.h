#pragma once

#include <cstddef>
#include <cstdint>

namespace brenic
{
// UTF-8 into the UTF-16 code units of a managed string: characters from U+10000 upwards become surrogate
// pairs (the core's converter is UCS-2). The output holds at least one unit per input byte. As the core's
// converter: illegal input gives false and 0 units, a sequence cut off by the end is dropped.
bool UTF8ToManagedUTF16(const char* source, size_t byteCount, uint16_t* output, size_t* outUnitCount);
} // namespace brenic
