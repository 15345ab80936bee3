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

namespace
{
constinit thread_local const InvokeRecord* t_InnermostInvokeRecord = nullptr;

struct PushedInvokeRecord
{
    InvokeRecord record;
    explicit PushedInvokeRecord(const MethodRecord* method, const void* frame)
        : record{method, frame, t_InnermostInvokeRecord}
    {
        t_InnermostInvokeRecord = &record;
    }
    ~PushedInvokeRecord() { t_InnermostInvokeRecord = record.outer; }
    PushedInvokeRecord(const PushedInvokeRecord&) = delete;
    PushedInvokeRecord& operator=(const PushedInvokeRecord&) = delete;
};
} // namespace

const InvokeRecord* GetInnermostInvokeRecord()
{
    return t_InnermostInvokeRecord;
}

// Out of line, so that its own frame is the one that calls the invoker: the frame address, unlike the
// record's (which a sanitizer may move to a fake stack), is a position on the machine stack.
__attribute__((noinline)) System::Object* RunInvoker(const MethodRecord* method, void* target, void** arguments)
{
    PushedInvokeRecord pushed(method, __builtin_frame_address(0));
    return method->invoker(method, target, arguments);
}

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
