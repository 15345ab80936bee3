#include "Runtime/Animation/Animator/StringToHash.h"

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Strings/UTF8.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>

int32_t StringToHash(const char* name)
{
    return name != nullptr ? static_cast<int32_t>(ComputeCRC32(name, std::strlen(name))) : 0;
}

int32_t StringToHashUTF16(const uint16_t* units, size_t count)
{
    // Parameter and state names are short: hashing them every frame allocates nothing.
    const size_t kStackUnits = 64;
    char stackBytes[kStackUnits * 4];
    // Most names are ASCII: narrowed as they are, up to a zero unit.
    if (count <= kStackUnits)
    {
        size_t ascii = 0;
        while (ascii < count && units[ascii] != 0 && units[ascii] < 0x80)
        {
            stackBytes[ascii] = static_cast<char>(units[ascii]);
            ++ascii;
        }
        if (ascii == count || units[ascii] == 0)
            return static_cast<int32_t>(ComputeCRC32(stackBytes, ascii));
    }
    core::string heapBytes(kMemString);
    char* bytes = stackBytes;
    if (count > kStackUnits)
    {
        heapBytes.resize(count * 4);
        bytes = &heapBytes[0];
    }
    size_t byteCount = 0;
    if (!UTF16ToUTF8(units, count, bytes, &byteCount))
        byteCount = 0;
    // Up to the first zero byte, as for engine text.
    return static_cast<int32_t>(ComputeCRC32(bytes, strnlen(bytes, byteCount)));
}
