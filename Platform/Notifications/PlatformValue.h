#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// Stands in for the platform's property-list objects that a notification's user information is made of:
// strings, numbers (with the one-letter type code of the value they were made from), byte data, dates
// (seconds since 2001-01-01 UTC), arrays and dictionaries. A container owns what it holds; the whole tree
// goes with its root.
class PlatformValue
{
public:
    enum Kind
    {
        kString,
        kNumber,
        kData,
        kDate,
        kArray,
        kDictionary
    };

    static PlatformValue* NewString(const char* text);
    // Type codes: 'c' boolean, 'i' 32-bit, 'q' 64-bit, 'f' float, 'd' double; others ('s', 'Q', ...)
    // are kept as they are.
    static PlatformValue* NewInteger(char type, int64_t value);
    static PlatformValue* NewReal(char type, double value);
    static PlatformValue* NewData(const uint8_t* bytes, size_t size);
    static PlatformValue* NewDate(double secondsSinceReferenceDate);
    static PlatformValue* NewArray();
    static PlatformValue* NewDictionary();
    // A deep copy, owned by the caller; null gives null.
    static PlatformValue* Copy(const PlatformValue* value);
    // Frees the value and everything it holds; null does nothing.
    static void Release(PlatformValue* value);

    Kind GetKind() const { return m_Kind; }
    const core::string& GetString() const { return m_Text; }
    char GetNumberType() const { return m_NumberType; }
    int64_t GetInteger() const { return m_Integer; }
    double GetReal() const { return m_Real; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    double GetDate() const { return m_Real; }

    // Arrays: elements in order. Dictionaries: keys and values side by side, in insertion order.
    size_t GetCount() const { return m_Values.size(); }
    PlatformValue* GetElement(size_t index) const { return m_Values[index]; }
    PlatformValue* GetKey(size_t index) const { return m_Keys[index]; }
    void Append(PlatformValue* element) { m_Values.push_back(element); }
    // Takes both; a key equal to a present string key replaces that entry's value.
    void SetObjectForKey(PlatformValue* value, PlatformValue* key);
    // The value under a string key, or null.
    PlatformValue* ObjectForKey(const char* key) const;

    // Through Release only.
    ~PlatformValue();

private:
    explicit PlatformValue(Kind kind);

    Kind m_Kind;
    char m_NumberType = 0;
    int64_t m_Integer = 0;
    double m_Real = 0;
    core::string m_Text;
    dynamic_array<uint8_t> m_Data;
    dynamic_array<PlatformValue*> m_Keys;
    dynamic_array<PlatformValue*> m_Values;
};
