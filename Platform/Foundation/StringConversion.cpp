/*
 * Checks text byte by byte and hands back either the caller's own pointer or a literal empty
 * string. Both named conversions go through CStringToNSString, so they treat bad text alike.
 */
#include "Platform/Foundation/StringConversion.h"

#include <cstdint>
#include <cstring>

bool IsValidUTF8(const char* text, size_t length)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t value;
        uint32_t smallest;
        if ((lead & 0xE0) == 0xC0)
            extra = 1, value = lead & 0x1F, smallest = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, value = lead & 0x0F, smallest = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, value = lead & 0x07, smallest = 0x10000;
        else
            return false;
        // i is below length here, so the subtraction cannot wrap. A three-byte lead with only two
        // bytes left gives 2 <= 2 and is refused before anything past the end is read.
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        // The bytes C0 AF decode to 0x2F, below the two-byte minimum of 0x80, and are refused.
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

const char* CStringToNSString(const char* text)
{
    if (text == nullptr || !IsValidUTF8(text, std::strlen(text)))
        return "";
    return text;
}

const char* EngineStringToNSString(const char* engineText)
{
    return CStringToNSString(engineText);
}

const char* NSStringToEngineString(const char* platformText)
{
    return CStringToNSString(platformText);
}
