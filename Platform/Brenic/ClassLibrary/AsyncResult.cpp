/*
 * Carries a delegate call over to a worker thread and its outcome back. BeginInvokeWith records
 * the call in an AsyncResult and queues it; RunAsyncCall looks up Invoke, runs it, stores the
 * value or exception, sets the handle and then calls the callback. EndInvokeWith waits on that
 * handle and returns or raises what was stored. The AsyncResult is what the two threads share, and
 * the handle marks when the worker has finished writing to it.
 */
#include "Platform/Brenic/ClassLibrary/AsyncResult.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/ThreadPool.h"
#include "Platform/Brenic/Threads.h"

using brenic::ClassOf;
using brenic::Ref;
using System::Runtime::Remoting::Messaging::AsyncResult;

namespace
{
// Runs the delegate's Invoke on the call's arguments; what it raises comes back in the slot.
System::Object* InvokeCaught(const brenic::MethodRecord* method, System::Object* target, System::Object* arguments,
                             System::Object** exception)
{
    void* pointers[brenic::kMaxObjectArguments];
    try
    {
        // This can raise before InvokeMethod is reached, so it has its own catch that feeds the
        // same exception slot.
        brenic::ObjectArgumentPointers(method, arguments, pointers);
    }
    catch (const brenic::ManagedException& raised)
    {
        *exception = raised.exception;
        // The exception now travels in the slot, so the thread must not go on counting it as in
        // flight.
        brenic::GetCurrentThread()->inFlightException = nullptr;
        return nullptr;
    }
    return brenic::InvokeMethod(method, target, pointers, exception);
}

const brenic::MethodRecord* FindInvoke(System::Object* target, int32_t parameterCount)
{
    // Found by name and parameter count: a call with two boxed arguments needs an Invoke that
    // takes two. Callers need no null test, as a miss raises.
    const brenic::MethodRecord* method = brenic::FindMethod(target->GetClass(), "Invoke", parameterCount);
    if (method == nullptr)
        brenic::RaiseMissingMethodException("Invoke");
    return method;
}

// On a worker: the call, then the completion, then the callback.
void RunAsyncCall(System::Object* item)
{
    Ref<AsyncResult> call = Ref<AsyncResult>::FromObject(item);
    System::Object* callee = call->async_delegate.GetObject();
    System::Object* exception = nullptr;
    System::Object* value = nullptr;
    try
    {
        // FindInvoke may raise too, and the catch below stores that like an exception from the
        // call itself, so EndInvoke reports it instead of the worker losing it.
        value = InvokeCaught(FindInvoke(callee, brenic::LengthOf(call->arguments.GetObject())), callee,
                             call->arguments.GetObject(), &exception);
    }
    catch (const brenic::ManagedException& raised)
    {
        exception = raised.exception;
        brenic::GetCurrentThread()->inFlightException = nullptr;
    }
    call->return_value = Ref<System::Object>::FromObject(value);
    call->exception = Ref<System::Object>::FromObject(exception);
    // The arguments are no longer needed: let the collector have them even while the result is kept.
    call->arguments = nullptr;
    // Has to follow the writes above, since it releases EndInvoke, and come before the callback: a
    // callback that calls EndInvoke would otherwise wait on its own worker for ever.
    call->handle->Set();

    Ref<System::AsyncCallback> callback = call->async_callback;
    if (!callback)
        return;
    // Nobody is there to catch what the callback raises: it goes to the domain's unhandled handlers, and
    // the worker stays for the next call.
    System::Object* raised = nullptr;
    void* pointers[] = {call.GetObject()};
    brenic::InvokeMethod(FindInvoke(callback.GetObject(), 1), callback.GetObject(), pointers, &raised);
    if (raised != nullptr)
        brenic::NotifyUnhandledException(raised);
}
} // namespace

namespace brenic
{
Ref<System::IAsyncResult> BeginInvokeWith(System::Delegate* callee, Ref<Array<Ref<System::Object>>> arguments,
                                          Ref<System::AsyncCallback> callback, Ref<System::Object> state)
{
    // Checked on the calling thread, so the caller gets the exception at once and not from
    // EndInvoke.
    if (callee == nullptr)
        RaiseNullReferenceException();
    Ref<System::Threading::ManualResetEvent> handle = Ref<System::Threading::ManualResetEvent>::FromObject(
        NewObject(ClassOf<System::Threading::ManualResetEvent>()));
    Ref<AsyncResult> call = Ref<AsyncResult>::FromObject(NewObject(ClassOf<AsyncResult>()));
    call->async_delegate = Ref<System::Object>(callee);
    call->async_callback = callback;
    call->async_state = state;
    call->arguments = arguments;
    call->handle = handle;
    // Queued last: a worker may start on the call before this returns, and by then the fields it
    // reads must be filled.
    QueueOnThreadPool(&RunAsyncCall, call.GetObject());
    return call;
}

System::Object* EndInvokeWith(System::Delegate* callee, Ref<System::IAsyncResult> result)
{
    if (!result)
        RaiseNew(ClassOf<System::ArgumentNullException>(), "result");
    // As answers null for an IAsyncResult of some other class, which the next test turns into an
    // ArgumentException.
    Ref<AsyncResult> call = As<AsyncResult>(result);
    if (!call)
        RaiseNew(ClassOf<System::ArgumentException>(),
                 "The IAsyncResult object was not returned from the corresponding asynchronous method on this "
                 "class.");
    // Compared by identity, and before the call is claimed below, so a mistaken delegate does not
    // use up the one EndInvoke.
    if (call->async_delegate.GetObject() != callee)
        RaiseNew(ClassOf<System::InvalidOperationException>(),
                 "The IAsyncResult object provided does not match this delegate.");
    // Two threads ending one call at once: only one gets past here.
    if (__atomic_exchange_n(&call->endinvoke_called, true, __ATOMIC_ACQ_REL))
        RaiseNew(ClassOf<System::InvalidOperationException>(),
                 "EndInvoke can only be called once for each asynchronous operation.");
    // The handle's lock orders the worker's writes before this thread's reads.
    call->handle->WaitOne();
    // Raised here on the waiting thread; the call counts as ended all the same, so a second try
    // gets InvalidOperationException.
    if (call->exception)
        Raise(call->exception.GetObject());
    return call->return_value.GetObject();
}
} // namespace brenic

PLIMO_DESCRIBE_INTERFACE(System::IAsyncResult, brenic::kCorlibImage, "System", "IAsyncResult")
{
    d.Method("get_AsyncState", &System::IAsyncResult::get_AsyncState);
    d.Method("get_AsyncWaitHandle", &System::IAsyncResult::get_AsyncWaitHandle);
    d.Method("get_CompletedSynchronously", &System::IAsyncResult::get_CompletedSynchronously);
    d.Method("get_IsCompleted", &System::IAsyncResult::get_IsCompleted);
}

PLIMO_DESCRIBE(System::AsyncCallback, brenic::kCorlibImage, "System", "AsyncCallback")
{
    // RunAsyncCall finds the callback's method by this name with one parameter.
    d.Method("Invoke", &System::AsyncCallback::Invoke);
}

PLIMO_DESCRIBE(AsyncResult, brenic::kCorlibImage, "System.Runtime.Remoting.Messaging", "AsyncResult")
{
    d.Implements<System::IAsyncResult>();
    d.Field("async_state", &AsyncResult::async_state);
    d.Field("async_delegate", &AsyncResult::async_delegate);
    d.Field("async_callback", &AsyncResult::async_callback);
    d.Field("arguments", &AsyncResult::arguments);
    d.Field("handle", &AsyncResult::handle);
    d.Field("return_value", &AsyncResult::return_value);
    d.Field("exception", &AsyncResult::exception);
    d.Field("endinvoke_called", &AsyncResult::endinvoke_called);
    d.Method("get_AsyncState", &AsyncResult::get_AsyncState);
    d.Method("get_AsyncWaitHandle", &AsyncResult::get_AsyncWaitHandle);
    d.Method("get_CompletedSynchronously", &AsyncResult::get_CompletedSynchronously);
    d.Method("get_IsCompleted", &AsyncResult::get_IsCompleted);
    d.Method("get_AsyncDelegate", &AsyncResult::get_AsyncDelegate);
    d.Method("get_EndInvokeCalled", &AsyncResult::get_EndInvokeCalled);
}
