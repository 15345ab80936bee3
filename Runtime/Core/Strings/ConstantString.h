#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstring>

// A shared immutable string for names that many objects repeat. Texts equal to an entry of the common
// type-name table point into the table and cost nothing; other texts share one reference-counted
// heap copy.
class ConstantString
{
public:
    ConstantString();
    ConstantString(const char* text, MemLabelIdentifier label) : m_Buffer(nullptr) { assign(text, label); }
    ConstantString(const ConstantString& other);
    ~ConstantString();

    ConstantString& operator=(const ConstantString& other);
    void assign(const char* text, MemLabelIdentifier label);
    void reset();

    const char* c_str() const { return m_Buffer; }
    bool empty() const { return m_Buffer[0] == '\0'; }
    // True when the text is an entry of the common table (no heap copy).
    bool owns_no_memory() const;

    bool operator==(const ConstantString& other) const
    {
        return m_Buffer == other.m_Buffer || std::strcmp(m_Buffer, other.m_Buffer) == 0;
    }
    bool operator!=(const ConstantString& other) const { return !(*this == other); }
    bool operator==(const char* text) const { return std::strcmp(m_Buffer, text) == 0; }
    bool operator!=(const char* text) const { return !(*this == text); }

private:
    void release();

    const char* m_Buffer;
};

// Reference count of a heap copy, or -1 for a text inside the common table (for diagnostics).
int GetConstantStringReferenceCount(const ConstantString& text);
