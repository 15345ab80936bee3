#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// System.Guid: sixteen bytes in the class library's field order; parsed from the 32-digit forms with or
// without hyphens, braces or parentheses.

namespace System
{
struct Guid
{
    PLIMO_VALUE_TYPE(Guid)
public:
    // FormatException when the text is no GUID; ArgumentNullException for null.
    static Guid Parse(brenic::Ref<String> input);
    bool Equals(Guid other) const;
    static bool op_Equality(Guid a, Guid b) { return a.Equals(b); }
    brenic::Ref<String> ToString() const;

    int32_t _a;
    int16_t _b;
    int16_t _c;
    uint8_t _d, _e, _f, _g, _h, _i, _j, _k;
};
} // namespace System
