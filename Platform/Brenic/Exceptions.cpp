#include "Platform/Brenic/Exceptions.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/StackTrace.h"
#include "Platform/Brenic/Threads.h"
#include "Runtime/Core/Strings/UTF8.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstring>

namespace brenic
{
namespace
{
constexpr int kMaxUnhandledHandlers = 16;
Mutex s_HandlerMutex;
UnhandledExceptionHandler s_Handlers[kMaxUnhandledHandlers];
int s_HandlerCount = 0;
} // namespace

void Raise(System::Object* exception)
{
    if (exception == nullptr)
        exception = CreateException(ClassOf<System::NullReferenceException>(), nullptr);
    CaptureStackTrace(exception);
    // The C++ exception's storage is malloc memory the collector does not scan; the thread record
    // keeps the object alive until the invoker takes it.
    if (ThreadRecord* thread = GetCurrentThread())
        thread->inFlightException = exception;
    throw ManagedException{exception};
}

System::Object* CreateException(ClassRecord* exceptionClass, const char* message)
{
    if (exceptionClass == nullptr || !InheritsFrom(exceptionClass, ClassOf<System::Exception>()))
        return nullptr;
    System::Exception* exception = static_cast<System::Exception*>(NewObject(exceptionClass));
    CallCtorOf(exception);
    if (message != nullptr)
        exception->_message = NewString(message);
    return exception;
}

System::Object* CreateExceptionFromName(const ImageRecord* image, const char* namespaze, const char* name,
                                        const char* message)
{
    return CreateException(FindClass(image, namespaze, name), message);
}

void RaiseNew(ClassRecord* exceptionClass, const char* message)
{
    Raise(CreateException(exceptionClass, message));
}

void RaiseNullReferenceException()
{
    RaiseNew(ClassOf<System::NullReferenceException>(), nullptr);
}

void RaiseIndexOutOfRangeException()
{
    RaiseNew(ClassOf<System::IndexOutOfRangeException>(), "Index was outside the bounds of the array.");
}

void RaiseOverflowException()
{
    RaiseNew(ClassOf<System::OverflowException>(), "Arithmetic operation resulted in an overflow.");
}

void RaiseMissingMethodException(const char* signature)
{
    RaiseNew(ClassOf<System::MissingMethodException>(), signature);
}

void GetExceptionMessage(System::Object* exception, char* buffer, int bufferSize)
{
    if (bufferSize <= 0)
        return;
    buffer[0] = '\0';
    if (exception == nullptr || !InheritsFrom(exception->GetClass(), ClassOf<System::Exception>()))
        return;
    System::String* message = static_cast<System::Exception*>(exception)->_message.Get();
    if (message == nullptr)
        return;
    const UTF16* source = message->GetChars();
    UTF8* target = reinterpret_cast<UTF8*>(buffer);
    ConvertUTF16toUTF8(&source, source + message->GetLength(), &target,
                       reinterpret_cast<UTF8*>(buffer) + bufferSize - 1, true);
    *target = '\0';
}

void AddUnhandledExceptionHandler(UnhandledExceptionHandler handler)
{
    Mutex::AutoLock lock(s_HandlerMutex);
    if (s_HandlerCount < kMaxUnhandledHandlers)
        s_Handlers[s_HandlerCount++] = handler;
}

void NotifyUnhandledException(System::Object* exception)
{
    UnhandledExceptionHandler handlers[kMaxUnhandledHandlers];
    int count;
    {
        Mutex::AutoLock lock(s_HandlerMutex);
        count = s_HandlerCount;
        std::memcpy(handlers, s_Handlers, sizeof handlers);
    }
    for (int i = 0; i < count; ++i)
        handlers[i](exception);
}
} // namespace brenic
