#include "Platform/Brenic/ClassLibrary/Exceptions.h"

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h"

using brenic::kCorlibImage;
using brenic::kFieldPrivate;

PLIMO_DESCRIBE(System::Exception, kCorlibImage, "System", "Exception")
{
    d.Field("_message", &System::Exception::_message);
    d.Field("_innerException", &System::Exception::_innerException);
    d.Field("_stackTraceString", &System::Exception::_stackTraceString);
    d.Field("_traceIPs", &System::Exception::_traceIPs);
}

PLIMO_DESCRIBE(System::ArgumentException, kCorlibImage, "System", "ArgumentException")
{
    d.Field("_paramName", &System::ArgumentException::_paramName);
}

#define PLIMO_DESCRIBE_EXCEPTION(Class, Namespace, Name)                                                   \
    PLIMO_DESCRIBE(Class, kCorlibImage, Namespace, Name) {}

PLIMO_DESCRIBE_EXCEPTION(System::SystemException, "System", "SystemException")
PLIMO_DESCRIBE_EXCEPTION(System::NullReferenceException, "System", "NullReferenceException")
PLIMO_DESCRIBE_EXCEPTION(System::IndexOutOfRangeException, "System", "IndexOutOfRangeException")
PLIMO_DESCRIBE_EXCEPTION(System::InvalidCastException, "System", "InvalidCastException")
PLIMO_DESCRIBE_EXCEPTION(System::ArithmeticException, "System", "ArithmeticException")
PLIMO_DESCRIBE_EXCEPTION(System::OverflowException, "System", "OverflowException")
PLIMO_DESCRIBE_EXCEPTION(System::InvalidOperationException, "System", "InvalidOperationException")
PLIMO_DESCRIBE_EXCEPTION(System::NotSupportedException, "System", "NotSupportedException")
PLIMO_DESCRIBE_EXCEPTION(System::FormatException, "System", "FormatException")
PLIMO_DESCRIBE_EXCEPTION(System::OutOfMemoryException, "System", "OutOfMemoryException")
PLIMO_DESCRIBE_EXCEPTION(System::ExecutionEngineException, "System", "ExecutionEngineException")
PLIMO_DESCRIBE_EXCEPTION(System::MemberAccessException, "System", "MemberAccessException")
PLIMO_DESCRIBE_EXCEPTION(System::MissingMemberException, "System", "MissingMemberException")
PLIMO_DESCRIBE_EXCEPTION(System::MissingMethodException, "System", "MissingMethodException")
PLIMO_DESCRIBE_EXCEPTION(System::TypeInitializationException, "System", "TypeInitializationException")
PLIMO_DESCRIBE_EXCEPTION(System::ArgumentNullException, "System", "ArgumentNullException")
PLIMO_DESCRIBE_EXCEPTION(System::ArgumentOutOfRangeException, "System", "ArgumentOutOfRangeException")
PLIMO_DESCRIBE_EXCEPTION(System::Collections::Generic::KeyNotFoundException, "System.Collections.Generic",
                         "KeyNotFoundException")
