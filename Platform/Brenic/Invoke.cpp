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

System::Object* CatchEscapedException()
{
    System::Object* exception = nullptr;
    try
    {
        throw;
    }
    catch (const ManagedException& raised)
    {
        exception = raised.exception;
    }
    catch (const std::bad_alloc&)
    {
        exception = TranslateForeign(ClassOf<System::OutOfMemoryException>(), nullptr);
    }
    catch (const std::exception& foreign)
    {
        exception = TranslateForeign(ClassOf<System::ExecutionEngineException>(), foreign.what());
    }
    catch (...)
    {
        exception = TranslateForeign(ClassOf<System::ExecutionEngineException>(), nullptr);
    }
    if (ThreadRecord* thread = GetCurrentThread())
        thread->inFlightException = nullptr;
    return exception;
}
} // namespace brenic
