#pragma once

#include "Platform/Brenic/ClassRecord.h"

namespace brenic
{
// One method the invoker entered, on the calling thread: stack traces name it even where the optimiser
// left no frame of it (a tail jump, a clone, inlining).
struct InvokeRecord
{
    const MethodRecord* method;
    const void* callerFrame; // the frame that called the invoker: the method's frames lie below it
    const InvokeRecord* outer;
};
// The innermost record of the calling thread, null outside managed calls.
const InvokeRecord* GetInnermostInvokeRecord();

// Calls the method's invoker with its record pushed; what it raises passes through.
System::Object* RunInvoker(const MethodRecord* method, void* target, void** arguments);

// Inside a catch handler: the exception in flight as a managed one (foreign C++ exceptions are
// translated); the thread's in-flight exception is cleared.
System::Object* CatchEscapedException();

// Runs the method. Target: the object for instance methods (the payload's address for methods of
// value types), null for static ones. One argument pointer per parameter: a value's address, an
// object itself, or for by-reference parameters the caller's variable. The exception slot is cleared,
// then receives whatever the method raised (foreign C++ exceptions become managed ones), and the
// result is null then. Results: null for void, the object, or a new box for values.
// Inline: script components call into managed code every frame, and the normal path is two calls;
// what escaped is sorted out of line.
inline System::Object* InvokeMethod(const MethodRecord* method, void* target, void** arguments,
                                    System::Object** exception)
{
    *exception = nullptr;
    try
    {
        return RunInvoker(method, target, arguments);
    }
    catch (...)
    {
        *exception = CatchEscapedException();
    }
    return nullptr;
}
} // namespace brenic
