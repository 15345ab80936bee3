#include "Platform/Brenic/Invoke.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Threads.h"

#include <exception>
#include <new>

namespace brenic
{
namespace
{
// A foreign C++ exception reaching the edge of managed code becomes a managed one.
System::Object* TranslateForeign(ClassRecord* exceptionClass, const char* message)
{
    try
    {
        return CreateException(exceptionClass, message);
    }
    catch (const ManagedException& raised)
    {
        return raised.exception;
    }
}
} // namespace

System::Object* InvokeMethod(const MethodRecord* method, void* target, void** arguments, System::Object** exception)
{
    *exception = nullptr;
    try
    {
        return method->invoker(method, target, arguments);
    }
    catch (const ManagedException& raised)
    {
        *exception = raised.exception;
    }
    catch (const std::bad_alloc&)
    {
        *exception = TranslateForeign(ClassOf<System::OutOfMemoryException>(), nullptr);
    }
    catch (const std::exception& foreign)
    {
        *exception = TranslateForeign(ClassOf<System::ExecutionEngineException>(), foreign.what());
    }
    catch (...)
    {
        *exception = TranslateForeign(ClassOf<System::ExecutionEngineException>(), nullptr);
    }
    if (ThreadRecord* thread = GetCurrentThread())
        thread->inFlightException = nullptr;
    return nullptr;
}
} // namespace brenic
