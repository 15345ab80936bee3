#pragma once

#include "Platform/Brenic/ObjectModel.h"

// Managed exceptions. A raise throws a C++ exception carrying the managed exception object; the
// invoker catches it at the edge of managed code and hands the object back. Frames in between unwind
// normally, so scope-bound clean-up runs.

namespace System
{
class Exception;
}

namespace brenic
{
struct ManagedException
{
    System::Object* exception;
};

[[noreturn]] void Raise(System::Object* exception);
// Creates an exception of the class with the message (null: none) and raises it.
[[noreturn]] void RaiseNew(ClassRecord* exceptionClass, const char* message);
[[noreturn]] void RaiseOverflowException();
[[noreturn]] void RaiseMissingMethodException(const char* signature);

// A new exception of the class (a subclass of System.Exception) with its message; null when the class
// is no exception class. Raises what its creation raised.
System::Object* CreateException(ClassRecord* exceptionClass, const char* message);
// By namespace and name in an image; null when there is no such exception class.
System::Object* CreateExceptionFromName(const ImageRecord* image, const char* namespaze, const char* name,
                                        const char* message);

// The exception's message as UTF-8 text written into the buffer (empty when none).
void GetExceptionMessage(System::Object* exception, char* buffer, int bufferSize);

// The application domain's unhandled-exception handlers: each gets the exception, in the order added.
typedef void (*UnhandledExceptionHandler)(System::Object* exception);
void AddUnhandledExceptionHandler(UnhandledExceptionHandler handler);
// The runtime's notification of an exception nobody caught: runs the handlers.
void NotifyUnhandledException(System::Object* exception);
} // namespace brenic
