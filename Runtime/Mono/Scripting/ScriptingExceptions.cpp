/*
 * Builds managed exceptions and raises them from engine code. The formatted variants write their
 * text into a fixed stack buffer, create an exception of the chosen class and raise it, so control
 * does not come back to the caller. The wrapper check at the end uses the same machinery to turn a
 * missing engine object into a NullReferenceException.
 */
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"

#include <cstdarg>
#include <cstdio>

namespace
{
__attribute__((format(printf, 2, 0))) void FormatExceptionMessage(char* message, const char* format,
                                                                  va_list args)
{
    // vsnprintf cuts long text and still terminates it, returning the full length: 6000 characters
    // give 6000 here and 5119 in the buffer. Only a negative result, a formatting error, leaves
    // the contents unreliable, so the message is then emptied.
    if (std::vsnprintf(message, Scripting::kExceptionMessageBufferSize, format, args) < 0)
        message[0] = '\0';
}

[[noreturn]] void RaiseWithMessage(ScriptingClassPtr exceptionClass, const char* message)
{
    brenic::Raise(brenic::CreateException(exceptionClass, message));
}
} // namespace

namespace Scripting
{
// The message is formatted before the raise, so the argument list is closed on every path.
#define PLIMO_RAISE_FORMATTED(exceptionClass)                                                                \
    char message[kExceptionMessageBufferSize];                                                               \
    va_list args;                                                                                            \
    va_start(args, format);                                                                                  \
    FormatExceptionMessage(message, format, args);                                                           \
    va_end(args);                                                                                            \
    RaiseWithMessage(exceptionClass, message)

void RaisePlimoException(const char* format, ...)
{
    // The macro declares locals and reads the parameter named format, so it can be used once per
    // function and only in a variadic one. The class expression is evaluated after the text is
    // formatted.
    PLIMO_RAISE_FORMATTED(GetCoreScriptingClasses().plimoException);
}

void RaiseNullReferenceException(const char* format, ...)
{
    PLIMO_RAISE_FORMATTED(brenic::ClassOf<System::NullReferenceException>());
}

void RaiseArgumentException(const char* format, ...)
{
    PLIMO_RAISE_FORMATTED(brenic::ClassOf<System::ArgumentException>());
}

void RaiseInvalidOperationException(const char* format, ...)
{
    PLIMO_RAISE_FORMATTED(brenic::ClassOf<System::InvalidOperationException>());
}

#undef PLIMO_RAISE_FORMATTED

void RaiseArgumentNullException(const char* argumentName)
{
    // The object is an ArgumentNullException, but it is held as its base ArgumentException, the
    // type through which _paramName is reached.
    brenic::Ref<System::ArgumentException> exception = brenic::Ref<System::ArgumentException>::FromObject(
        brenic::CreateException(brenic::ClassOf<System::ArgumentNullException>(), nullptr));
    // The name has to be stored before the raise, as nothing after the raise runs.
    exception->_paramName = brenic::NewString(argumentName);
    brenic::Raise(exception.GetObject());
}

void RaiseNullReferenceForWrapper(ScriptingObjectPtr, void*)
{
    brenic::RaiseNew(brenic::ClassOf<System::NullReferenceException>(), "");
}
} // namespace Scripting

Object* RequireNativeObject(const ScriptingObjectPtr* wrapper)
{
    // The null test comes first so that the native pointer is read only from a real wrapper. The
    // argument itself, the address of the wrapper variable, must not be null.
    Object* object = *wrapper != nullptr ? Scripting::GetCachedNativePointer(*wrapper) : nullptr;
    if (object == nullptr)
        Scripting::RaiseNullReferenceForWrapper(*wrapper, nullptr);
    // Reached only with a non-null object, because the raise above does not return.
    return object;
}
