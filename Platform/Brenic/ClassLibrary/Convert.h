#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// System.Convert's Base64 pair: the standard alphabet with "=" padding and no line breaks. Decoding skips
// white space between the characters, as the class library does.

namespace System
{
class Convert : public Object
{
    PLIMO_CLASS(Convert, Object)
public:
    // ArgumentNullException for null.
    static brenic::Ref<String> ToBase64String(brenic::Ref<brenic::Array<uint8_t>> inArray);
    // FormatException for a character outside the alphabet, padding anywhere but at the end, more than two
    // padding characters or a length that is no multiple of four; ArgumentNullException for null.
    static brenic::Ref<brenic::Array<uint8_t>> FromBase64String(brenic::Ref<String> s);
};
} // namespace System
