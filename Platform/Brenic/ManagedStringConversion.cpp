#include "Platform/Brenic/ManagedStringConversion.h"

#include "Runtime/Core/Strings/UTF8.h"

namespace brenic
{
namespace
{
int SequenceLength(uint8_t first)
{
    if (first < 0xC0)
        return 1;
    if (first < 0xE0)
        return 2;
    if (first < 0xF0)
        return 3;
    return 4; // longer forms are illegal: the legality check refuses them
}
} // namespace

bool UTF8ToManagedUTF16(const char* source, size_t byteCount, uint16_t* output, size_t* outUnitCount)
{
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(source);
    const uint8_t* const end = cursor + byteCount;
    uint16_t* target = output;
    while (cursor < end)
    {
        const int length = SequenceLength(*cursor);
        if (length > end - cursor)
            break;
        if (!isLegalUTF8(cursor, length))
        {
            *outUnitCount = 0;
            return false;
        }
        static const uint8_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        uint32_t ch = *cursor++ & kLeadMask[length];
        for (int i = 1; i < length; ++i)
            ch = (ch << 6) | (*cursor++ & 0x3F);
        if (ch < 0x10000)
            *target++ = static_cast<uint16_t>(ch);
        else
        {
            // Four bytes give two units: the output never outgrows the input.
            ch -= 0x10000;
            *target++ = static_cast<uint16_t>(0xD800 + (ch >> 10));
            *target++ = static_cast<uint16_t>(0xDC00 + (ch & 0x3FF));
        }
    }
    *outUnitCount = static_cast<size_t>(target - output);
    return true;
}
} // namespace brenic
