#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/WaitHandle.h"

#include <type_traits>

// Asynchronous delegate calls: a delegate's BeginInvoke queues its invocation list on a worker thread
// of the runtime and answers an IAsyncResult; EndInvoke waits for the call and hands back its result or
// raises what it raised.

namespace System
{
class IAsyncResult
{
    PLIMO_INTERFACE(IAsyncResult)
public:
    virtual brenic::Ref<Object> get_AsyncState() = 0;
    virtual brenic::Ref<Threading::WaitHandle> get_AsyncWaitHandle() = 0;
    virtual bool get_CompletedSynchronously() = 0;
    virtual bool get_IsCompleted() = 0;
};

class AsyncCallback : public MulticastDelegate
{
    PLIMO_CLASS(AsyncCallback, MulticastDelegate)
public:
    void Invoke(brenic::Ref<IAsyncResult> ar) { brenic::InvokeDelegate(this, ar); }
};

namespace Runtime::Remoting::Messaging
{
// One asynchronous call: what BeginInvoke was given (arguments boxed into an object array), then what
// the call gave back.
class AsyncResult : public Object, public IAsyncResult
{
    PLIMO_CLASS(AsyncResult, Object)
public:
    brenic::Ref<Object> get_AsyncState() override { return async_state; }
    brenic::Ref<Threading::WaitHandle> get_AsyncWaitHandle() override { return handle; }
    // The call always runs on a worker.
    bool get_CompletedSynchronously() override { return false; }
    bool get_IsCompleted() override { return handle->WaitOneFor(0); }
    brenic::Ref<Object> get_AsyncDelegate() { return async_delegate; }
    bool get_EndInvokeCalled() { return __atomic_load_n(&endinvoke_called, __ATOMIC_ACQUIRE); }

    brenic::Ref<Object> async_state;
    brenic::Ref<Object> async_delegate;
    brenic::Ref<AsyncCallback> async_callback;
    brenic::Ref<brenic::Array<brenic::Ref<Object>>> arguments;
    // Set once the call returned; the result and exception are written before it is.
    brenic::Ref<Threading::ManualResetEvent> handle;
    brenic::Ref<Object> return_value;
    brenic::Ref<Object> exception;
    bool endinvoke_called;
};
} // namespace Runtime::Remoting::Messaging
} // namespace System

namespace brenic
{
// Queues the call of the delegate's Invoke with the arguments (an object array as MethodBase.Invoke
// takes it); the worker then calls the callback, when there is one, with the result. NullReferenceException
// for a null delegate.
Ref<System::IAsyncResult> BeginInvokeWith(System::Delegate* callee, Ref<Array<Ref<System::Object>>> arguments,
                                          Ref<System::AsyncCallback> callback, Ref<System::Object> state);

// Waits until the call BeginInvoke started on this delegate has returned: its result (null for none, a
// box for a value), or a raise of what it raised. ArgumentNullException for null, ArgumentException for
// a result no BeginInvoke made, InvalidOperationException for another delegate's result and for a
// second EndInvoke of one call.
System::Object* EndInvokeWith(System::Delegate* callee, Ref<System::IAsyncResult> result);

template <typename A>
Ref<System::Object> BoxCallArgument(A& argument)
{
    if constexpr (IsDelegateRef<std::remove_cv_t<A>>::value)
        return Ref<System::Object>::FromObject(argument.GetObject());
    else
        return Ref<System::Object>::FromObject(BoxValue(ClassOf<A>(), &argument));
}

// A delegate class's BeginInvoke: value arguments are boxed into the call's object array.
template <typename... A>
Ref<System::IAsyncResult> BeginInvokeDelegate(System::Delegate* callee, Ref<System::AsyncCallback> callback,
                                              Ref<System::Object> state, A... arguments)
{
    Ref<Array<Ref<System::Object>>> boxed = NewArrayOf<Ref<System::Object>>(sizeof...(A));
    int32_t index = 0;
    ((boxed->Data()[index++] = BoxCallArgument(arguments)), ...);
    return BeginInvokeWith(callee, boxed, callback, state);
}

// A delegate class's EndInvoke, answering the Invoke's result type.
template <typename R>
R EndInvokeDelegate(System::Delegate* callee, Ref<System::IAsyncResult> result)
{
    System::Object* value = EndInvokeWith(callee, result);
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (IsDelegateRef<R>::value)
        return R::FromObject(value);
    else
        return *reinterpret_cast<const R*>(reinterpret_cast<const unsigned char*>(value) + kBoxPayloadOffset);
}
} // namespace brenic
