/*
 * Collects text in one managed array of UTF-16 units, of which the first m_ChunkLength are in use.
 * Strings, single units and numbers all reach the array through AppendUnits or AppendUtf8, which
 * call Reserve before they write. The appends and Clear return the builder itself, so calls can be
 * chained. ToString makes a string of the used part and leaves the builder as it was.
 */
#include "Platform/Brenic/ClassLibrary/StringBuilder.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Numbers.h"
#include "Platform/Brenic/Runtime.h"

#include <cstring>

using brenic::Ref;
using System::Text::StringBuilder;

void StringBuilder::CtorWithCapacity(int32_t capacity)
{
    if (capacity < 0)
        brenic::RaiseNew(brenic::ClassOf<ArgumentOutOfRangeException>(), "capacity");
    m_ChunkChars = brenic::NewArrayOf<char16_t>(capacity);
    m_ChunkLength = 0;
}

Ref<StringBuilder> StringBuilder::New(int32_t capacity)
{
    Ref<StringBuilder> builder =
        Ref<StringBuilder>::FromObject(brenic::NewObject(brenic::ClassOf<StringBuilder>()));
    builder->CtorWithCapacity(capacity);
    return builder;
}

// Growth doubles the array so that a run of short appends reallocates rarely. A capacity below 8
// goes to 16, and a need beyond the doubled size is met exactly: from 16, needing 20 gives 32 and
// needing 50 gives 50.
void StringBuilder::Reserve(int32_t needed)
{
    const int32_t capacity = get_Capacity();
    if (needed <= capacity)
        return;
    int32_t grown = capacity < 8 ? 16 : capacity * 2;
    if (grown < needed)
        grown = needed;
    Ref<brenic::Array<char16_t>> chars = brenic::NewArrayOf<char16_t>(grown);
    // With no units in use the old array is not read, so a builder that has no array yet can grow
    // too.
    if (m_ChunkLength > 0)
        std::memcpy(chars->Data(), m_ChunkChars->Data(),
                    static_cast<size_t>(m_ChunkLength) * sizeof(char16_t));
    m_ChunkChars = chars;
}

Ref<StringBuilder> StringBuilder::AppendUnits(const uint16_t* units, int32_t count)
{
    if (count > 0)
    {
        // Reserve may replace m_ChunkChars, so the destination address is taken only after it
        // returns.
        Reserve(m_ChunkLength + count);
        std::memcpy(m_ChunkChars->Data() + m_ChunkLength, units,
                    static_cast<size_t>(count) * sizeof(char16_t));
        m_ChunkLength += count;
    }
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Append(Ref<String> value)
{
    // Null adds nothing and is no error.
    if (!value)
        return Ref<StringBuilder>(this);
    // The string stays reachable through the argument while the buffer may grow.
    return AppendUnits(value->GetChars(), value->GetLength());
}

Ref<StringBuilder> StringBuilder::Append(char16_t value)
{
    const uint16_t unit = value;
    return AppendUnits(&unit, 1);
}

Ref<StringBuilder> StringBuilder::Append(int32_t value)
{
    // The longest decimal int32, -2147483648, takes 11 characters and a terminator, well inside
    // 32.
    char text[32];
    brenic::FormatInt32(value, text, sizeof text);
    return AppendUtf8(text);
}

Ref<StringBuilder> StringBuilder::AppendObject(Ref<Object> value)
{
    return Append(brenic::ObjectToString(value));
}

Ref<StringBuilder> StringBuilder::AppendUtf8(const char* text)
{
    // ASCII, the usual case, goes straight in; anything else through a managed string.
    const size_t length = std::strlen(text);
    bool ascii = true;
    for (size_t i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    // From 0x80 up, bytes and units no longer match one to one: C3 A9 is two bytes but the single
    // unit U+00E9, so widening byte by byte would garble it.
    if (!ascii)
        return Append(Ref<String>(brenic::NewString(text)));
    Reserve(m_ChunkLength + static_cast<int32_t>(length));
    for (size_t i = 0; i < length; ++i)
        m_ChunkChars->Data()[m_ChunkLength++] = static_cast<char16_t>(text[i]);
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Clear()
{
    // The array is kept, so later appends reuse its capacity.
    m_ChunkLength = 0;
    return Ref<StringBuilder>(this);
}

Ref<System::String> StringBuilder::ToString()
{
    if (!m_ChunkChars)
        return Ref<String>(brenic::NewStringUTF16(nullptr, 0));
    return Ref<String>(
        brenic::NewStringUTF16(reinterpret_cast<const uint16_t*>(m_ChunkChars->Data()), m_ChunkLength));
}

PLIMO_DESCRIBE(StringBuilder, brenic::kCorlibImage, "System.Text", "StringBuilder")
{
    d.Field("m_ChunkChars", &StringBuilder::m_ChunkChars);
    d.Field("m_ChunkLength", &StringBuilder::m_ChunkLength);
    d.Method(".ctor", &StringBuilder::CtorWithCapacity);
    d.Method("get_Length", &StringBuilder::get_Length);
    d.Method("get_Capacity", &StringBuilder::get_Capacity);
    // Append is overloaded, so the cast picks the string version; AppendObject is registered under
    // the same name next.
    d.Method("Append",
             static_cast<Ref<StringBuilder> (StringBuilder::*)(Ref<System::String>)>(&StringBuilder::Append));
    d.Method("Append", &StringBuilder::AppendObject);
    d.Method("Clear", &StringBuilder::Clear);
    d.Method("ToString", &StringBuilder::ToString);
}
