#pragma once

#include "Platform/Brenic/ObjectModel.h"

// The exception classes of the class library that the runtime and the engine raise.

namespace System
{
class Exception : public Object
{
    PLIMO_CLASS(Exception, Object)
public:
    brenic::Ref<String> _message;
    brenic::Ref<Exception> _innerException;
    brenic::Ref<String> _stackTraceString;
    // Return addresses captured by the first raise.
    brenic::Ref<brenic::Array<void*>> _traceIPs;
};

#define PLIMO_EXCEPTION_CLASS(Class, Base)                                                                 \
    class Class : public Base                                                                              \
    {                                                                                                      \
        PLIMO_CLASS(Class, Base)                                                                           \
    };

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
PLIMO_EXCEPTION_CLASS(KeyNotFoundException, SystemException)
}

#undef PLIMO_EXCEPTION_CLASS
} // namespace System
