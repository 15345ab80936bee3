/*
 * Builds, copies and frees trees of property-list values. One class serves every kind: the
 * factories fill just the fields their kind uses, and the others stay empty or zero. Because of
 * that, copying and destroying need no switch on the kind and simply walk the key and value
 * arrays, recursing into each child. Containers take the pointers handed to them, so a child must
 * belong to one parent only.
 */
#include "Platform/Notifications/PlatformValue.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

PlatformValue::PlatformValue(Kind kind)
    : m_Kind(kind), m_Text(kMemString), m_Data(kMemDefault), m_Keys(kMemDefault), m_Values(kMemDefault)
{
}

PlatformValue::~PlatformValue()
{
    // Release deletes the child, whose destructor does the same for its own children. Arrays have
    // no keys, so this loop does nothing for them.
    for (PlatformValue* key : m_Keys)
        Release(key);
    for (PlatformValue* value : m_Values)
        Release(value);
}

void PlatformValue::Release(PlatformValue* value)
{
    PLIMO_DELETE(value, kMemDefault);
}

PlatformValue* PlatformValue::NewString(const char* text)
{
    PlatformValue* value = PLIMO_NEW(PlatformValue, kMemDefault)(kString);
    // A null text gives a string value with empty text, not a null value.
    value->m_Text = text != nullptr ? text : "";
    return value;
}

PlatformValue* PlatformValue::NewInteger(char type, int64_t integer)
{
    PlatformValue* value = PLIMO_NEW(PlatformValue, kMemDefault)(kNumber);
    value->m_NumberType = type;
    value->m_Integer = integer;
    // Both number fields are filled, so GetInteger and GetReal each answer whichever factory made
    // the number.
    value->m_Real = double(integer);
    return value;
}

PlatformValue* PlatformValue::NewReal(char type, double real)
{
    PlatformValue* value = PLIMO_NEW(PlatformValue, kMemDefault)(kNumber);
    value->m_NumberType = type;
    value->m_Real = real;
    // The conversion drops the fraction: 3.5 is kept as 3.5 in the real field and as 3 in the
    // integer field.
    value->m_Integer = int64_t(real);
    return value;
}

PlatformValue* PlatformValue::NewData(const uint8_t* bytes, size_t size)
{
    PlatformValue* value = PLIMO_NEW(PlatformValue, kMemDefault)(kData);
    value->m_Data.assign(bytes, bytes + size);
    return value;
}

PlatformValue* PlatformValue::NewDate(double secondsSinceReferenceDate)
{
    PlatformValue* value = PLIMO_NEW(PlatformValue, kMemDefault)(kDate);
    value->m_Real = secondsSinceReferenceDate;
    return value;
}

PlatformValue* PlatformValue::NewArray()
{
    return PLIMO_NEW(PlatformValue, kMemDefault)(kArray);
}

PlatformValue* PlatformValue::NewDictionary()
{
    return PLIMO_NEW(PlatformValue, kMemDefault)(kDictionary);
}

void PlatformValue::SetObjectForKey(PlatformValue* value, PlatformValue* key)
{
    // Only string keys are matched against present ones. A key of another kind is appended even if
    // an equal one is there.
    if (key->m_Kind == kString)
        for (size_t i = 0; i < m_Keys.size(); ++i)
            if (m_Keys[i]->m_Kind == kString && m_Keys[i]->m_Text == key->m_Text)
            {
                Release(m_Values[i]);
                m_Values[i] = value;
                // The entry keeps its first key and its position; the new key was handed over too,
                // so it has to be freed here.
                Release(key);
                return;
            }
    // Keys and values must be pushed as a pair, as an entry's key and value are found by the same
    // index.
    m_Keys.push_back(key);
    m_Values.push_back(value);
}

PlatformValue* PlatformValue::ObjectForKey(const char* key) const
{
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i]->m_Kind == kString && std::strcmp(m_Keys[i]->m_Text.c_str(), key) == 0)
            return m_Values[i];
    return nullptr;
}

PlatformValue* PlatformValue::Copy(const PlatformValue* value)
{
    if (value == nullptr)
        return nullptr;
    PlatformValue* copy = PLIMO_NEW(PlatformValue, kMemDefault)(value->m_Kind);
    copy->m_NumberType = value->m_NumberType;
    copy->m_Integer = value->m_Integer;
    copy->m_Real = value->m_Real;
    copy->m_Text = value->m_Text;
    copy->m_Data = value->m_Data;
    // Children are copied in order, so each copied key still lines up with its copied value.
    for (const PlatformValue* key : value->m_Keys)
        copy->m_Keys.push_back(Copy(key));
    for (const PlatformValue* element : value->m_Values)
        copy->m_Values.push_back(Copy(element));
    return copy;
}
