/*
 * Defines the listener delegate as a template over its argument types, with a separate
 * specialisation for no arguments. Each call forwards to the runtime's delegate functions, which
 * get the delegate object and its arguments. Every instance with arguments has its own class
 * record, and describing that record ties it to the shared generic definition for its argument
 * count and to the classes of its arguments.
 */
#pragma once

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/AsyncResult.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

// The listener delegates with zero to four arguments that events and the engine's notifications call.
// Invoking a combined delegate calls the earlier ones first; BeginInvoke runs the same call on a worker
// thread of the runtime, with value arguments boxed into the request.

namespace PlimoEngine::Events
{
// The generic definition "PlimoListener`N" for 1 to 4 arguments.
brenic::ClassRecord* PlimoListenerDefinition(int argumentCount);

template <typename... T>
class PlimoListener : public System::MulticastDelegate
{
    PLIMO_CLASS(PlimoListener, System::MulticastDelegate)
public:
    // The limit of 4 matches kNames and the table behind PlimoListenerDefinition; a fifth argument
    // needs an entry in both, or the lookups would run past their ends.
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
    static constexpr bool kPlimoGenericInstance = true;
    // Indexed by the number of arguments, so two arguments pick "PlimoListener`2". The empty entry
    // only fills index 0, which the assertion above keeps out of use.
    static constexpr const char* kNames[] = {"", "PlimoListener`1", "PlimoListener`2", "PlimoListener`3",
                                             "PlimoListener`4"};

    void Invoke(T... arguments) { brenic::InvokeDelegate(this, arguments...); }
    // The callback and state object come last in this signature but go before the arguments in the
    // runtime call, because the arguments are a pack of varying length.
    brenic::Ref<System::IAsyncResult> BeginInvoke(T... arguments, brenic::Ref<System::AsyncCallback> callback,
                                                  brenic::Ref<System::Object> object)
    {
        return brenic::BeginInvokeDelegate(this, callback, object, arguments...);
    }
    // Listeners return nothing, hence the void result type; the result passed in is the one
    // BeginInvoke returned for this delegate.
    void EndInvoke(brenic::Ref<System::IAsyncResult> result) { brenic::EndInvokeDelegate<void>(this, result); }
};

// The parameterless listener is no generic instance.
template <>
class PlimoListener<> : public System::MulticastDelegate
{
    PLIMO_CLASS(PlimoListener, System::MulticastDelegate)
public:
    void Invoke() { brenic::InvokeDelegate(this); }
    brenic::Ref<System::IAsyncResult> BeginInvoke(brenic::Ref<System::AsyncCallback> callback,
                                                  brenic::Ref<System::Object> object)
    {
        return brenic::BeginInvokeDelegate(this, callback, object);
    }
    void EndInvoke(brenic::Ref<System::IAsyncResult> result) { brenic::EndInvokeDelegate<void>(this, result); }
};

// Being a template member, this can be defined in a header: each argument list gets one record
// across all translation units. The record itself carries only the open name, such as
// "PlimoListener`2"; the argument classes are added when Describe runs.
template <typename... T>
brenic::ClassRecord PlimoListener<T...>::s_PlimoClass = {PlimoListener<T...>::kNames[sizeof...(T)],
                                                         "PlimoEngine.Events",
                                                         &kPlimoEngineImage,
                                                         &System::MulticastDelegate::s_PlimoClass,
                                                         brenic::kTypeAttributePublic |
                                                             brenic::kTypeAttributeSealed,
                                                         brenic::kTypeGenericInst,
                                                         brenic::kClassGenericInstance,
                                                         static_cast<int32_t>(sizeof(PlimoListener<T...>)),
                                                         8,
                                                         &brenic::ClassAccess::Construct<PlimoListener<T...>>,
                                                         &brenic::DescribeClass<PlimoListener<T...>>};
} // namespace PlimoEngine::Events

template <typename... T>
struct brenic::Describe<PlimoEngine::Events::PlimoListener<T...>>
{
    typedef PlimoEngine::Events::PlimoListener<T...> L;
    static void Run(Describer<L>& d)
    {
        // Classes are listed in declaration order. A listener over two types gets definition 2 and
        // a list of two classes, the first type's class first.
        d.SetGenericInstance(PlimoEngine::Events::PlimoListenerDefinition(sizeof...(T)), {ClassOf<T>()...});
        d.Method("Invoke", &L::Invoke);
        d.Method("BeginInvoke", &L::BeginInvoke);
        d.Method("EndInvoke", &L::EndInvoke);
    }
};
