/*
 * Turns raw values into boxed objects for string formatting and raises the index error for the
 * math types.
 */
#include "Managed/PlimoEngine/Math/ValueSupport.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"

namespace PlimoEngine::MathSupport
{
brenic::Ref<System::String> FormatBoxed(const char* format, brenic::ClassRecord* klass, const void* values,
                                        size_t stride, int32_t count)
{
    auto args = brenic::NewArrayOf<brenic::Ref<System::Object>>(count);
    const unsigned char* value = static_cast<const unsigned char*>(values);
    // Value i fills placeholder {i}. The pointer moves by stride bytes, so for Vector3, stride 12,
    // the second value is read at byte 12.
    for (int32_t i = 0; i < count; ++i, value += stride)
        (*args)[i] = brenic::Ref<System::Object>::FromObject(brenic::BoxValue(klass, value));
    return PlimoString::Format(brenic::Strings::FromUtf8(format), args);
}

// Control leaves by the exception; GetColumn relies on that to skip its read.
void RaiseIndexOutOfRange(const char* message)
{
    brenic::RaiseNew(brenic::ClassOf<System::IndexOutOfRangeException>(), message);
}
} // namespace PlimoEngine::MathSupport
