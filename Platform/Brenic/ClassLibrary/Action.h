/*
 * Defines the delegate template for both argument counts and the record that makes each
 * instantiation a runtime class. Calls pass straight to the shared delegate helpers, which take
 * the argument types from the parameter pack. The record names the class by its argument count,
 * and Describe ties the instance to the open definition from ActionDefinition and lists its
 * methods by name.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/AsyncResult.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

// The class library's generic action delegates with one and two arguments: "Action`1" and "Action`2".
// Invoking a combined delegate calls the earlier ones first; BeginInvoke runs the same call on a worker.

namespace brenic
{
// One answers Action`1; whatever else answers Action`2 without a check. The static_assert in
// Action keeps the count to 1 or 2.
ClassRecord* ActionDefinition(int argumentCount);
}

namespace System
{
template <typename... T>
class Action : public MulticastDelegate
{
    PLIMO_CLASS(Action, MulticastDelegate)
public:
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 2);
    static constexpr bool kPlimoGenericInstance = true;
    // Indexed by the number of type arguments: Action<int32_t, bool> has two, so its record takes
    // kNames[2], "Action`2". Slot 0 only keeps the index equal to the count.
    static constexpr const char* kNames[] = {"", "Action`1", "Action`2"};

    void Invoke(T... arguments) { brenic::InvokeDelegate(this, arguments...); }
    brenic::Ref<IAsyncResult> BeginInvoke(T... arguments, brenic::Ref<AsyncCallback> callback,
                                          brenic::Ref<Object> object)
    {
        // The arguments go last here, since the helper's parameter pack has to end its list to be
        // deduced.
        return brenic::BeginInvokeDelegate(this, callback, object, arguments...);
    }
    void EndInvoke(brenic::Ref<IAsyncResult> result) { brenic::EndInvokeDelegate<void>(this, result); }
};

template <typename... T>
brenic::ClassRecord Action<T...>::s_PlimoClass = {Action<T...>::kNames[sizeof...(T)],
                                                  "System",
                                                  &brenic::kCorlibImage,
                                                  &MulticastDelegate::s_PlimoClass,
                                                  brenic::kTypeAttributePublic | brenic::kTypeAttributeSealed,
                                                  brenic::kTypeGenericInst,
                                                  brenic::kClassGenericInstance,
                                                  static_cast<int32_t>(sizeof(Action<T...>)),
                                                  8,
                                                  &brenic::ClassAccess::Construct<Action<T...>>,
                                                  &brenic::DescribeClass<Action<T...>>};
} // namespace System

template <typename... T>
struct brenic::Describe<System::Action<T...>>
{
    typedef System::Action<T...> A;
    static void Run(Describer<A>& d)
    {
        d.SetGenericInstance(brenic::ActionDefinition(sizeof...(T)), {ClassOf<T>()...});
        // BeginInvoke's worker looks the method up as "Invoke" by its parameter count, so this
        // name has to stay.
        d.Method("Invoke", &A::Invoke);
        d.Method("BeginInvoke", &A::BeginInvoke);
        d.Method("EndInvoke", &A::EndInvoke);
    }
};
