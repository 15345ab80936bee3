/*
 * Lays out the managed exception hierarchy as C++ classes. Exception holds the shared state, which
 * is the message, inner exception, trace and result code, and the other classes differ from their
 * bases by identity alone, except ArgumentException, which adds a field. The constructors are
 * plain methods that fill an object which already exists, and the text methods read what they and
 * the raise left in it.
 */
#pragma once

#include "Platform/Brenic/ObjectModel.h"

// The exception classes of the class library that the runtime and the engine raise.

namespace System
{
// The constructors store just what they are given, so a null message stays null and get_Message
// supplies no default text.
class Exception : public Object
{
    PLIMO_CLASS(Exception, Object)
public:
    void CtorMessage(brenic::Ref<String> message) { _message = message; }
    void CtorMessageInner(brenic::Ref<String> message, brenic::Ref<Exception> innerException)
    {
        _message = message;
        _innerException = innerException;
    }
    brenic::Ref<String> get_Message() { return _message; }
    int32_t get_HResult() { return _HResult; }
    brenic::Ref<Exception> get_InnerException() { return _innerException; }
    // One line per described method the raise passed, innermost first: "  at Namespace.Type.Method
    // (ParameterType, ...)"; null before the first raise.
    brenic::Ref<String> get_StackTrace();
    // "Namespace.Type: message", the inner exceptions' texts, then the stack trace.
    brenic::Ref<String> ToString();

    brenic::Ref<String> _message;
    brenic::Ref<Exception> _innerException;
    // When set, get_StackTrace returns this text and does not look at the captured frames.
    brenic::Ref<String> _stackTraceString;
    // The frames captured by the first raise, two slots each: return address, described method.
    brenic::Ref<brenic::Array<void*>> _traceFrames;
    // Neither constructor sets this; get_HResult returns it unchanged.
    int32_t _HResult;
};

// Declares a class that adds nothing to its base but its own type, which is what a catch by type
// needs. The macro supplies the closing semicolon, so its uses have none.
#define PLIMO_EXCEPTION_CLASS(Class, Base)                                                                 \
    class Class : public Base                                                                              \
    {                                                                                                      \
        PLIMO_CLASS(Class, Base)                                                                           \
    };

// A base must come before the classes derived from it: MissingMethodException needs
// MissingMemberException, which needs MemberAccessException.
PLIMO_EXCEPTION_CLASS(SystemException, Exception)
PLIMO_EXCEPTION_CLASS(NullReferenceException, SystemException)
PLIMO_EXCEPTION_CLASS(IndexOutOfRangeException, SystemException)
PLIMO_EXCEPTION_CLASS(InvalidCastException, SystemException)
PLIMO_EXCEPTION_CLASS(ArithmeticException, SystemException)
PLIMO_EXCEPTION_CLASS(OverflowException, ArithmeticException)
PLIMO_EXCEPTION_CLASS(InvalidOperationException, SystemException)
PLIMO_EXCEPTION_CLASS(NotSupportedException, SystemException)
PLIMO_EXCEPTION_CLASS(FormatException, SystemException)
PLIMO_EXCEPTION_CLASS(OutOfMemoryException, SystemException)
PLIMO_EXCEPTION_CLASS(ExecutionEngineException, SystemException)
PLIMO_EXCEPTION_CLASS(MemberAccessException, SystemException)
PLIMO_EXCEPTION_CLASS(MissingMemberException, MemberAccessException)
PLIMO_EXCEPTION_CLASS(MissingMethodException, MissingMemberException)
PLIMO_EXCEPTION_CLASS(TypeInitializationException, SystemException)
PLIMO_EXCEPTION_CLASS(ApplicationException, Exception)
PLIMO_EXCEPTION_CLASS(UriFormatException, FormatException)

namespace Threading
{
PLIMO_EXCEPTION_CLASS(SynchronizationLockException, SystemException)
}

// Written out in full because the macro leaves no room for a field.
class ArgumentException : public SystemException
{
    PLIMO_CLASS(ArgumentException, SystemException)
public:
    brenic::Ref<String> _paramName;
};

PLIMO_EXCEPTION_CLASS(ArgumentNullException, ArgumentException)
PLIMO_EXCEPTION_CLASS(ArgumentOutOfRangeException, ArgumentException)

namespace Collections::Generic
{
// The base is found through the enclosing System namespace.
PLIMO_EXCEPTION_CLASS(KeyNotFoundException, SystemException)
}

#undef PLIMO_EXCEPTION_CLASS
} // namespace System
