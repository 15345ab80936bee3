#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Events/PlimoListener.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

// The callable entries of an event: a listener delegate bound to a target and a method, a stored
// argument for fixed-argument entries, and the ordered list an event walks.

namespace PlimoEngine::Events
{
typedef brenic::Array<brenic::Ref<System::Object>> ObjectArray;

// The generic definitions "ListenerCall`N" (1 to 4) and "FixedArgumentCall`1".
brenic::ClassRecord* ListenerCallDefinition(int argumentCount);
brenic::ClassRecord* FixedArgumentCallDefinition();

class ListenerCallBase : public System::Object
{
    PLIMO_CLASS(ListenerCallBase, System::Object)
public:
    virtual void Invoke(brenic::Ref<ObjectArray> args);

    // A delegate whose engine-object target was destroyed is not called.
    static bool CanInvoke(brenic::Ref<System::Delegate> callback)
    {
        System::Object* target = callback->m_target.GetObject();
        if (target == nullptr)
            return true;
        const uintptr_t last = s_LastTargetClass.load(std::memory_order_relaxed);
        if ((last & ~uintptr_t(1)) != reinterpret_cast<uintptr_t>(target->GetClass()))
            return TargetAlive(target);
        return (last & 1) == 0 || static_cast<PlimoEngine::Object*>(target)->GetNativeObject() != nullptr;
    }
    // Null or an instance of the class passes; anything else raises ArgumentException naming both types.
    static void CheckArgument(brenic::Ref<System::Object> argument, brenic::ClassRecord* expected);
    template <typename T>
    static void CheckArgument(brenic::Ref<System::Object> argument)
    {
        CheckArgument(argument, brenic::ClassOf<T>());
    }

protected:
    // Answers for a target of another class than the last, and keeps that class. Engine Object is a
    // class, so the base chain alone decides; the targets an event calls are mostly of one class, so
    // the last class and its answer share one word (class records are never freed, and their addresses
    // leave the low bit free).
    static bool TargetAlive(System::Object* target);
    static inline std::atomic<uintptr_t> s_LastTargetClass{0};
    static_assert(alignof(brenic::ClassRecord) >= 2);
    void CtorBase(brenic::Ref<System::Object> target, brenic::Ref<System::Reflection::MethodInfo> method);
    // A delegate of the listener class of the entry's own type arguments for the target and method.
    brenic::Ref<System::Delegate> NewListener(brenic::ClassRecord* listenerClass,
                                              brenic::Ref<System::Object> target,
                                              brenic::Ref<System::Reflection::MethodInfo> method);
    // The delegate stored by compare-and-swap, combined with what the field already holds.
    static void StoreCombined(brenic::Ref<System::Delegate>* field, brenic::Ref<System::Delegate> created);
    [[noreturn]] static void RaiseWrongArgumentCount();
};

// The no-argument entry ignores the arguments it is given, even a null array.
class ListenerCall : public ListenerCallBase
{
    PLIMO_CLASS(ListenerCall, ListenerCallBase)
public:
    void CtorWith(brenic::Ref<System::Object> target, brenic::Ref<System::Reflection::MethodInfo> method);
    void Invoke(brenic::Ref<ObjectArray> args) override;

    brenic::Ref<PlimoListener<>> m_Delegate;
};

// Element i as the delegate takes it: a class by a checked cast, a value by unboxing its exact type.
template <typename T>
T ArgumentAs(brenic::Ref<System::Object> item, brenic::ClassRecord* klass)
{
    if constexpr (brenic::IsDelegateRef<T>::value)
    {
        if (item && !brenic::IsInstanceOf(item.GetObject(), klass))
            brenic::RaiseInvalidCastException();
        return T::FromObject(item.GetObject());
    }
    else
    {
        if (!item)
            brenic::RaiseNullReferenceException();
        // The class record of T is the entry's type argument: no look-up per call.
        if (item->GetClass() != klass)
            brenic::RaiseInvalidCastException();
        T value;
        __builtin_memcpy(&value,
                         reinterpret_cast<const unsigned char*>(item.GetObject()) + brenic::kBoxPayloadOffset,
                         sizeof value);
        return value;
    }
}

template <typename T>
brenic::Ref<System::Object> BoxArgument(T value)
{
    if constexpr (brenic::IsDelegateRef<T>::value)
        return value;
    else
        return brenic::Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<T>(), &value));
}

// The event's own argument slot takes the value. A value refills the box the slot already holds when it
// is of the exact class: the boxes of an event's array never reach a listener (entries unbox them), so
// the refill is unseen and saves an allocation per invocation.
template <typename T>
void StoreArgument(brenic::Ref<System::Object>* slot, T value)
{
    if constexpr (!brenic::IsDelegateRef<T>::value)
    {
        System::Object* box = slot->GetObject();
        if (box != nullptr && box->GetClass() == brenic::ClassOf<T>())
        {
            __builtin_memcpy(reinterpret_cast<unsigned char*>(box) + brenic::kBoxPayloadOffset, &value,
                             sizeof value);
            return;
        }
    }
    *slot = BoxArgument<T>(value);
}

// Entries with one to four arguments. Over a reference class the one-argument body is shared: its type
// argument is read from the entry's class record.
template <typename... T>
class ListenerCallOf : public ListenerCallBase
{
    PLIMO_CLASS(ListenerCallOf, ListenerCallBase)
public:
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
    static constexpr bool kPlimoGenericInstance = true;
    static constexpr const char* kNames[] = {"", "ListenerCall`1", "ListenerCall`2", "ListenerCall`3",
                                             "ListenerCall`4"};
    typedef PlimoListener<T...> Listener;

    void CtorWith(brenic::Ref<System::Object> target, brenic::Ref<System::Reflection::MethodInfo> method)
    {
        CtorBase(target, method);
        brenic::ClassOf<Listener>();
        brenic::ClassRecord* listenerClass = brenic::MakeGenericInstance(
            PlimoListenerDefinition(sizeof...(T)), GetClass()->genericArguments, sizeof...(T));
        brenic::Ref<System::Delegate> created = NewListener(listenerClass, target, method);
        if constexpr (sizeof...(T) == 1)
            StoreCombined(reinterpret_cast<brenic::Ref<System::Delegate>*>(&m_Delegate), created);
        else
            m_Delegate = brenic::Ref<Listener>::FromObject(created.GetObject());
    }

    void Invoke(brenic::Ref<ObjectArray> args) override { InvokeWith(args, std::index_sequence_for<T...>()); }

    brenic::Ref<Listener> m_Delegate;

private:
    template <size_t... I>
    void InvokeWith(brenic::Ref<ObjectArray> args, std::index_sequence<I...>)
    {
        if (args->GetLength() != static_cast<int32_t>(sizeof...(T)))
            RaiseWrongArgumentCount();
        brenic::ClassRecord* const* classes = GetClass()->genericArguments;
        // The exact class, as the event stores it, passes without the full check.
        ((args->Data()[I] && args->Data()[I]->GetClass() != classes[I] ? CheckArgument(args->Data()[I], classes[I])
                                                                       : void()),
         ...);
        if (!CanInvoke(m_Delegate))
            return;
        m_Delegate->Invoke(ArgumentAs<T>(args->Data()[I], classes[I])...);
    }
};

template <typename... T>
brenic::ClassRecord ListenerCallOf<T...>::s_PlimoClass = {
    ListenerCallOf<T...>::kNames[sizeof...(T)],
    "PlimoEngine.Events",
    &kPlimoEngineImage,
    &ListenerCallBase::s_PlimoClass,
    brenic::kTypeAttributePublic,
    brenic::kTypeGenericInst,
    brenic::kClassGenericInstance,
    static_cast<int32_t>(sizeof(ListenerCallOf<T...>)),
    8,
    &brenic::ClassAccess::Construct<ListenerCallOf<T...>>,
    &brenic::DescribeClass<ListenerCallOf<T...>>};

// An entry calling its method with one stored argument, whatever the event passes.
template <typename T>
class FixedArgumentCall : public ListenerCallOf<T>
{
    PLIMO_CLASS(FixedArgumentCall, ListenerCallOf<T>)
public:
    static constexpr bool kPlimoGenericInstance = true;

    void CtorWith(brenic::Ref<PlimoEngine::Object> target, brenic::Ref<System::Reflection::MethodInfo> method,
                  T argument)
    {
        ListenerCallOf<T>::CtorWith(target, method);
        m_ArgumentArray = brenic::NewArrayOf<brenic::Ref<System::Object>>(1);
        m_ArgumentArray->Data()[0] = BoxArgument<T>(argument);
    }
    void Invoke(brenic::Ref<ObjectArray>) override { ListenerCallOf<T>::Invoke(m_ArgumentArray); }

    brenic::Ref<ObjectArray> m_ArgumentArray;
};

template <typename T>
brenic::ClassRecord FixedArgumentCall<T>::s_PlimoClass = {
    "FixedArgumentCall`1",
    "PlimoEngine.Events",
    &kPlimoEngineImage,
    &ListenerCallOf<T>::s_PlimoClass,
    brenic::kTypeAttributePublic,
    brenic::kTypeGenericInst,
    brenic::kClassGenericInstance,
    static_cast<int32_t>(sizeof(FixedArgumentCall<T>)),
    8,
    &brenic::ClassAccess::Construct<FixedArgumentCall<T>>,
    &brenic::DescribeClass<FixedArgumentCall<T>>};

// Persistent entries, then runtime ones; the executing list is their concatenation, rebuilt only when
// either changed.
class ListenerCallList : public System::Object
{
    PLIMO_CLASS(ListenerCallList, System::Object)
public:
    typedef System::Collections::Generic::List<brenic::Ref<ListenerCallBase>> CallList;

    void Ctor();
    void AddPersistent(brenic::Ref<ListenerCallBase> call);
    void ClearPersistent();
    void Invoke(brenic::Ref<ObjectArray> args);

    brenic::Ref<CallList> m_Persistent;
    brenic::Ref<CallList> m_Runtime;
    brenic::Ref<CallList> m_Executing;
    bool m_Dirty;
};
} // namespace PlimoEngine::Events

template <typename... T>
struct brenic::Describe<PlimoEngine::Events::ListenerCallOf<T...>>
{
    typedef PlimoEngine::Events::ListenerCallOf<T...> C;
    static void Run(Describer<C>& d)
    {
        d.SetGenericInstance(PlimoEngine::Events::ListenerCallDefinition(sizeof...(T)), {ClassOf<T>()...});
        d.Field("m_Delegate", &C::m_Delegate);
        d.Method("Invoke", &C::Invoke);
    }
};

template <typename T>
struct brenic::Describe<PlimoEngine::Events::FixedArgumentCall<T>>
{
    typedef PlimoEngine::Events::FixedArgumentCall<T> C;
    static void Run(Describer<C>& d)
    {
        d.SetGenericInstance(PlimoEngine::Events::FixedArgumentCallDefinition(), {ClassOf<T>()});
        d.Field("m_ArgumentArray", &C::m_ArgumentArray);
        d.Method(".ctor", &C::CtorWith);
        d.Method("Invoke", &C::Invoke);
    }
};
