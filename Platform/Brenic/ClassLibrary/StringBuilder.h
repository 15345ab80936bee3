/*
 * Declares a text builder whose whole state is a managed array of units and the number of them in
 * use.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// System.Text.StringBuilder: one growing buffer of UTF-16 code units.

namespace System::Text
{
class StringBuilder : public Object
{
    PLIMO_CLASS(StringBuilder, Object)
public:
    static constexpr int32_t kDefaultCapacity = 16;

    void Ctor() { CtorWithCapacity(kDefaultCapacity); }
    void CtorWithCapacity(int32_t capacity);
    static brenic::Ref<StringBuilder> New(int32_t capacity = kDefaultCapacity);

    int32_t get_Length() { return m_ChunkLength; }
    // Zero while there is no array, which lets Reserve handle the first growth like any other.
    int32_t get_Capacity() { return m_ChunkChars ? m_ChunkChars->GetLength() : 0; }
    brenic::Ref<StringBuilder> Append(brenic::Ref<String> value);
    brenic::Ref<StringBuilder> Append(char16_t value);
    brenic::Ref<StringBuilder> Append(int32_t value);
    // The object's text form (nothing for null).
    brenic::Ref<StringBuilder> AppendObject(brenic::Ref<Object> value);
    brenic::Ref<StringBuilder> AppendUtf8(const char* text);
    brenic::Ref<StringBuilder> AppendUnits(const uint16_t* units, int32_t count);
    brenic::Ref<StringBuilder> Clear();
    brenic::Ref<String> ToString();

    // Replaced by a larger array on growth, so a pointer from Data() holds only until the next
    // append.
    brenic::Ref<brenic::Array<char16_t>> m_ChunkChars;
    // Units in use; what lies beyond them in the array is not part of the text.
    int32_t m_ChunkLength;

private:
    void Reserve(int32_t needed);
};
} // namespace System::Text
