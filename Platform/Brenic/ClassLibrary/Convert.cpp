#include "Platform/Brenic/ClassLibrary/Convert.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;

namespace
{
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(uint16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsSpace(uint16_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

[[noreturn]] void RaiseBadCharacter()
{
    brenic::RaiseNew(
        brenic::ClassOf<System::FormatException>(),
        "The input is not a valid Base-64 string as it contains a non-base 64 character, more than "
        "two padding characters, or an illegal character among the padding characters.");
}

[[noreturn]] void RaiseBadLength()
{
    brenic::RaiseNew(brenic::ClassOf<System::FormatException>(),
                     "Invalid length for a Base-64 char array or string.");
}
} // namespace

Ref<System::String> System::Convert::ToBase64String(Ref<brenic::Array<uint8_t>> inArray)
{
    if (!inArray)
        brenic::RaiseNew(brenic::ClassOf<ArgumentNullException>(), "inArray");
    const int32_t length = inArray->GetLength();
    const uint8_t* bytes = inArray->Data();
    // Four characters per started group of three bytes: the text of a large array outgrows a string.
    const int64_t units = (static_cast<int64_t>(length) + 2) / 3 * 4;
    if (units > INT32_MAX)
        brenic::RaiseNew(brenic::ClassOf<OutOfMemoryException>(),
                         "The Base-64 text is too long for a string.");
    String* text = brenic::AllocateString(static_cast<int32_t>(units));
    uint16_t* out = text->GetChars();
    int32_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    if (i < length)
    {
        const bool two = i + 1 < length;
        const uint32_t group = (uint32_t(bytes[i]) << 16) | (two ? uint32_t(bytes[i + 1]) << 8 : 0u);
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = two ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    return Ref<String>(text);
}

Ref<brenic::Array<uint8_t>> System::Convert::FromBase64String(Ref<String> s)
{
    if (!s)
        brenic::RaiseNew(brenic::ClassOf<ArgumentNullException>(), "s");
    const uint16_t* chars = s->GetChars();
    const int32_t count = s->GetLength();
    // First pass: the significant characters and the padding, checked before anything is allocated.
    int64_t significant = 0;
    int32_t padding = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const uint16_t c = chars[i];
        if (IsSpace(c))
            continue;
        if (c == '=')
        {
            if (++padding > 2)
                RaiseBadCharacter();
        }
        else if (SextetOf(c) < 0 || padding > 0)
            RaiseBadCharacter();
        ++significant;
    }
    if (significant % 4 != 0)
        RaiseBadLength();
    const int32_t length = static_cast<int32_t>(significant / 4 * 3 - padding);
    Ref<brenic::Array<uint8_t>> bytes = brenic::NewArrayOf<uint8_t>(length);
    uint8_t* out = bytes->Data();
    int32_t written = 0;
    uint32_t group = 0;
    int32_t sextets = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int value = SextetOf(chars[i]);
        if (value < 0)
            continue; // white space or padding, both checked above
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++sextets == 4)
        {
            out[written++] = static_cast<uint8_t>(group >> 16);
            out[written++] = static_cast<uint8_t>(group >> 8);
            out[written++] = static_cast<uint8_t>(group);
            group = 0;
            sextets = 0;
        }
    }
    // A last group of two or three characters before its padding: the unused low bits are dropped.
    if (sextets == 2)
        out[written++] = static_cast<uint8_t>(group >> 4);
    else if (sextets == 3)
    {
        out[written++] = static_cast<uint8_t>(group >> 10);
        out[written++] = static_cast<uint8_t>(group >> 2);
    }
    return bytes;
}

PLIMO_DESCRIBE(System::Convert, brenic::kCorlibImage, "System", "Convert")
{
    d.Method("ToBase64String", &System::Convert::ToBase64String);
    d.Method("FromBase64String", &System::Convert::FromBase64String);
}
