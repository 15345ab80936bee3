#pragma once

#include "Platform/Brenic/ClassRecord.h"

namespace brenic
{
// Inside a catch handler: the exception in flight as a managed one (foreign C++ exceptions are
// translated); the thread's in-flight exception is cleared.
System::Object* CatchEscapedException();

// Runs the method. Target: the object for instance methods (the payload's address for methods of
// value types), null for static ones. One argument pointer per parameter: a value's address, an
// object itself, or for by-reference parameters the caller's variable. The exception slot is cleared,
// then receives whatever the method raised (foreign C++ exceptions become managed ones), and the
// result is null then. Results: null for void, the object, or a new box for values.
// Inline: script components call into managed code every frame, and the normal path is one indirect
// call; what escaped is sorted out of line.
inline System::Object* InvokeMethod(const MethodRecord* method, void* target, void** arguments,
                                    System::Object** exception)
{
    *exception = nullptr;
    try
    {
        return method->invoker(method, target, arguments);
    }
    catch (...)
    {
        *exception = CatchEscapedException();
    }
    return nullptr;
}
} // namespace brenic
