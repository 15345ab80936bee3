/*
 * Turns GUID text into the struct and back, and compares two values. Parse trims spaces, strips
 * one bracket pair, gathers the digits into sixteen bytes in reading order and only then assembles
 * the fields. ToString prints the fields in that same order, so parsing its output gives an equal
 * value.
 */
#include "Platform/Brenic/ClassLibrary/Guid.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"

#include <cstdio>
#include <cstring>

using brenic::Ref;

namespace
{
int HexDigit(uint16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

[[noreturn]] void RaiseBadGuid()
{
    brenic::RaiseNew(brenic::ClassOf<System::FormatException>(),
                     "Guid should contain 32 digits with 4 dashes (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx).");
}
} // namespace

System::Guid System::Guid::Parse(Ref<String> input)
{
    if (!input)
        brenic::RaiseNew(brenic::ClassOf<ArgumentNullException>(), "input");
    const uint16_t* chars = input->GetChars();
    int32_t begin = 0;
    int32_t end = input->GetLength();
    while (begin < end && chars[begin] == ' ')
        ++begin;
    while (end > begin && chars[end - 1] == ' ')
        --end;
    // 38 is the hyphenated form of 36 characters plus a bracket pair, 34 the bare 32 digits plus
    // one; the two brackets must be of the same kind.
    if (end - begin == 38 || end - begin == 34)
    {
        const uint16_t open = chars[begin];
        const uint16_t close = chars[end - 1];
        if (!((open == '{' && close == '}') || (open == '(' && close == ')')))
            RaiseBadGuid();
        ++begin;
        --end;
    }
    const bool hyphens = end - begin == 36;
    if (!hyphens && end - begin != 32)
        RaiseBadGuid();
    uint8_t bytes[16];
    int32_t digit = 0;
    for (int32_t i = begin; i < end; ++i)
    {
        // Offsets count from the first digit, after spaces and brackets; hyphens are skipped
        // without advancing digit, so exactly 32 digits fill the buffer.
        const int32_t offset = i - begin;
        if (hyphens && (offset == 8 || offset == 13 || offset == 18 || offset == 23))
        {
            if (chars[i] != '-')
                RaiseBadGuid();
            continue;
        }
        const int value = HexDigit(chars[i]);
        if (value < 0)
            RaiseBadGuid();
        // The even digit assigns the high half and the odd one adds the low half: "3F" stores
        // 0x30, then 0x3F.
        if (digit % 2 == 0)
            bytes[digit / 2] = static_cast<uint8_t>(value << 4);
        else
            bytes[digit / 2] |= static_cast<uint8_t>(value);
        ++digit;
    }
    Guid guid;
    // Widening to unsigned first keeps a leading byte of 0x80 or more from overflowing a signed
    // int in the shift by 24.
    guid._a = static_cast<int32_t>((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) |
                                   (uint32_t(bytes[2]) << 8) | bytes[3]);
    guid._b = static_cast<int16_t>((bytes[4] << 8) | bytes[5]);
    guid._c = static_cast<int16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(&guid._d, bytes + 8, 8);
    return guid;
}

bool System::Guid::Equals(Guid other) const
{
    return _a == other._a && _b == other._b && _c == other._c && std::memcmp(&_d, &other._d, 8) == 0;
}

Ref<System::String> System::Guid::ToString() const
{
    char text[40];
    // The unsigned casts stop sign extension: a _b of -1 prints as ffff, not ffffffff. The text
    // takes 36 characters and a terminator.
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<uint32_t>(_a), static_cast<uint16_t>(_b), static_cast<uint16_t>(_c), _d, _e, _f,
                  _g, _h, _i, _j, _k);
    return brenic::Strings::FromUtf8(text);
}

PLIMO_DESCRIBE_VALUE_TYPE(System::Guid, brenic::kCorlibImage, "System", "Guid")
{
    d.Field("_a", &System::Guid::_a).Field("_b", &System::Guid::_b).Field("_c", &System::Guid::_c);
    d.Field("_d", &System::Guid::_d).Field("_e", &System::Guid::_e).Field("_f", &System::Guid::_f);
    d.Field("_g", &System::Guid::_g).Field("_h", &System::Guid::_h).Field("_i", &System::Guid::_i);
    d.Field("_j", &System::Guid::_j).Field("_k", &System::Guid::_k);
    d.Method("Parse", &System::Guid::Parse);
    d.Method("op_Equality", &System::Guid::op_Equality);
}
