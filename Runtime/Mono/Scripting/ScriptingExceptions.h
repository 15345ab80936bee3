#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

class Object;

// Managed exceptions raised by internal calls into their managed caller. A raise never returns: the
// engine frames in between unwind (scope-bound clean-up runs) and the exception reaches managed code.
// Messages are formatted into 5120 bytes; longer text is cut to 5119 characters.

namespace Scripting
{
enum
{
    kExceptionMessageBufferSize = 5120
};

// PlimoEngine.PlimoException of "PlimoEngine.dll".
[[noreturn]] void RaisePlimoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// The text is the argument's name.
[[noreturn]] void RaiseArgumentNullException(const char* argumentName);
// A NullReferenceException with an empty message, for a wrapper that has no engine object.
[[noreturn]] void RaiseNullReferenceForWrapper(ScriptingObjectPtr wrapper, void* unused);

// The value itself; null raises a NullReferenceException "(null)". For managed objects, reflection
// type objects and pointer-sized integers alike.
template <typename T>
T CheckArgumentNotNull(T value)
{
    if (value == T())
        RaiseNullReferenceException("(null)");
    return value;
}
} // namespace Scripting

// The engine object behind the wrapper the argument points at; a null wrapper, or one whose engine
// object is gone, raises a NullReferenceException with an empty message.
Object* RequireNativeObject(const ScriptingObjectPtr* wrapper);
template <typename T>
T* RequireNativeObject(const ScriptingObjectPtr* wrapper)
{
    return static_cast<T*>(RequireNativeObject(wrapper));
}
