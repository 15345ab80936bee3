/*
 * Builds the entries an event calls and runs them in order. An entry checks its target and method,
 * binds them into a listener delegate, and on invocation first asks whether an engine-object
 * target still exists. The call list keeps persistent and runtime entries apart and copies both
 * into an executing list when its dirty flag is set. The base class also holds the delegate
 * creation, argument checks and error raising that the generic entries in the header share.
 */
#include "Managed/PlimoEngine/Events/ListenerCall.h"

#include "Managed/PlimoEngine/Platform/PlimoString.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <atomic>
#include <cstdint>

using brenic::ClassOf;
using brenic::Ref;
using PlimoEngine::Events::ListenerCall;
using PlimoEngine::Events::ListenerCallBase;
using PlimoEngine::Events::ListenerCallList;
using PlimoEngine::Events::ObjectArray;

namespace
{
PLIMO_SHARED_GENERIC_DEFINITION(kListenerCall1, kPlimoEngineImage, "PlimoEngine.Events", "ListenerCall`1",
                                PlimoEngine::Events::ListenerCallOf<Ref<System::Object>>)
PLIMO_GENERIC_DEFINITION(kListenerCall2, kPlimoEngineImage, "PlimoEngine.Events", "ListenerCall`2")
PLIMO_GENERIC_DEFINITION(kListenerCall3, kPlimoEngineImage, "PlimoEngine.Events", "ListenerCall`3")
PLIMO_GENERIC_DEFINITION(kListenerCall4, kPlimoEngineImage, "PlimoEngine.Events", "ListenerCall`4")
PLIMO_SHARED_GENERIC_DEFINITION(kFixedArgumentCall, kPlimoEngineImage, "PlimoEngine.Events",
                                "FixedArgumentCall`1",
                                PlimoEngine::Events::FixedArgumentCall<Ref<System::Object>>)
} // namespace

brenic::ClassRecord* PlimoEngine::Events::ListenerCallDefinition(int argumentCount)
{
    static brenic::ClassRecord* const kDefinitions[] = {&kListenerCall1, &kListenerCall2, &kListenerCall3,
                                                        &kListenerCall4};
    // Counts start at 1 and the table at 0, so 2 picks the second record. The argument must be 1
    // to 4; nothing checks it here, but the generic entry class asserts that range at compile
    // time.
    return kDefinitions[argumentCount - 1];
}

brenic::ClassRecord* PlimoEngine::Events::FixedArgumentCallDefinition()
{
    return &kFixedArgumentCall;
}

void ListenerCallBase::Invoke(Ref<ObjectArray>)
{
}

void ListenerCallBase::CtorBase(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method)
{
    // The target is tested first, so when both are null the exception names "target".
    if (!target)
        brenic::RaiseNew(ClassOf<System::ArgumentNullException>(), "target");
    if (!method)
        brenic::RaiseNew(ClassOf<System::ArgumentNullException>(), "method");
}

bool ListenerCallBase::TargetAlive(System::Object* target)
{
    brenic::ClassRecord* klass = target->GetClass();
    const bool engineObject = brenic::InheritsFrom(klass, ClassOf<PlimoEngine::Object>());
    // Address and answer go into one word, with the answer in the low bit, so a concurrent reader
    // never pairs one class with another's answer. That is why relaxed order is enough. The
    // starting value 0 matches no class, so the first target with a class always comes through
    // here.
    s_LastTargetClass.store(reinterpret_cast<uintptr_t>(klass) | uintptr_t(engineObject), std::memory_order_relaxed);
    // A target that is not an engine object has no native side to lose and always counts as alive.
    return !engineObject || PlimoEngine::Object::HasNativeObject(Ref<PlimoEngine::Object>::FromObject(target));
}

void ListenerCallBase::CheckArgument(Ref<System::Object> argument, brenic::ClassRecord* expected)
{
    // Null passes for any expected class. The exact class match comes before the instance test as
    // the cheaper way to the same answer.
    if (!argument || argument->GetClass() == expected || brenic::IsInstanceOf(argument.GetObject(), expected))
        return;
    Ref<ObjectArray> names = brenic::NewArrayOf<Ref<System::Object>>(2);
    names->Data()[0] = brenic::GetTypeOf(argument)->get_FullName();
    names->Data()[1] = brenic::TypeObjectOf(expected)->get_FullName();
    Ref<System::String> message = PlimoEngine::PlimoString::Format(
        brenic::Strings::FromUtf8("Passed argument of type {0} where {1} is expected."), names);
    brenic::RaiseNew(ClassOf<System::ArgumentException>(), brenic::Strings::ToUtf8(message).c_str());
}

Ref<System::Delegate> ListenerCallBase::NewListener(brenic::ClassRecord* listenerClass,
                                                    Ref<System::Object> target,
                                                    Ref<System::Reflection::MethodInfo> method)
{
    Ref<System::Delegate> created =
        System::Delegate::CreateDelegate(brenic::TypeObjectOf(listenerClass), target, method);
    // Callers store the result in a typed delegate field through an unchecked cast, so a delegate
    // of any other class must be stopped here.
    if (created->GetClass() != listenerClass)
        brenic::RaiseInvalidCastException();
    return created;
}

void ListenerCallBase::StoreCombined(Ref<System::Delegate>* field, Ref<System::Delegate> created)
{
    System::Object** slot = reinterpret_cast<System::Object**>(field);
    System::Object* current = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    for (;;)
    {
        // Combining builds a new delegate and leaves the current one as it was, so a lost race
        // only discards this attempt.
        Ref<System::Delegate> combined =
            System::Delegate::Combine(Ref<System::Delegate>::FromObject(current), created);
        System::Object* desired = combined.GetObject();
        // On failure the exchange writes the value it found into current, so the next round
        // combines with the newer delegate and neither listener is lost.
        if (__atomic_compare_exchange_n(slot, &current, desired, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return;
    }
}

void ListenerCallBase::RaiseWrongArgumentCount()
{
    brenic::RaiseNew(ClassOf<System::ArgumentException>(),
                     "Passed argument 'args' has the wrong number of elements.");
}

void ListenerCall::CtorWith(Ref<System::Object> target, Ref<System::Reflection::MethodInfo> method)
{
    // Must run first: it raises for a null target or method before a delegate is made from them.
    CtorBase(target, method);
    StoreCombined(reinterpret_cast<Ref<System::Delegate>*>(&m_Delegate),
                  NewListener(ClassOf<PlimoListener<>>(), target, method));
}

void ListenerCall::Invoke(Ref<ObjectArray>)
{
    // An entry whose engine object was destroyed is skipped without an error. The test reads the
    // delegate's target, so the entry must have been constructed before it is invoked.
    if (CanInvoke(m_Delegate))
        m_Delegate->Invoke();
}

void ListenerCallList::Ctor()
{
    m_Persistent = brenic::New<CallList>();
    m_Runtime = brenic::New<CallList>();
    m_Executing = brenic::New<CallList>();
    // Starts dirty so that the first Invoke fills the executing list.
    m_Dirty = true;
}

void ListenerCallList::AddPersistent(Ref<ListenerCallBase> call)
{
    m_Persistent->Add(call);
    m_Dirty = true;
}

void ListenerCallList::ClearPersistent()
{
    // The executing list is left alone, so a walk already under way still reaches the removed
    // entries unless a nested Invoke rebuilds the list.
    m_Persistent->Clear();
    m_Dirty = true;
}

void ListenerCallList::Invoke(Ref<ObjectArray> args)
{
    if (m_Dirty)
    {
        // Rebuilt from nothing, persistent entries first: two persistent and one runtime entry
        // land at 0, 1 and 2. Any code that changes either source list must set the dirty flag, or
        // the change is not seen here.
        m_Executing->Clear();
        for (int32_t i = 0; i < m_Persistent->get_Count(); ++i)
            m_Executing->Add(m_Persistent->get_Item(i));
        for (int32_t i = 0; i < m_Runtime->get_Count(); ++i)
            m_Executing->Add(m_Runtime->get_Item(i));
        // Cleared before the entries run, so a listener that changes the lists marks them dirty
        // again and the next Invoke picks that up. Clearing it after the walk would wipe out that
        // mark.
        m_Dirty = false;
    }
    // The count is read before every step: a nested invocation refills this same list in place.
    for (int32_t i = 0; i < m_Executing->get_Count(); ++i)
        m_Executing->get_Item(i)->Invoke(args);
}

PLIMO_DESCRIBE(ListenerCallBase, kPlimoEngineImage, "PlimoEngine.Events", "ListenerCallBase")
{
    d.Method("Invoke", &ListenerCallBase::Invoke);
}

PLIMO_DESCRIBE(ListenerCall, kPlimoEngineImage, "PlimoEngine.Events", "ListenerCall")
{
    d.Field("m_Delegate", &ListenerCall::m_Delegate);
    d.Method("Invoke", &ListenerCall::Invoke);
}

PLIMO_DESCRIBE(ListenerCallList, kPlimoEngineImage, "PlimoEngine.Events", "ListenerCallList")
{
    d.Field("m_Persistent", &ListenerCallList::m_Persistent);
    d.Field("m_Runtime", &ListenerCallList::m_Runtime);
    d.Field("m_Executing", &ListenerCallList::m_Executing);
    d.Field("m_Dirty", &ListenerCallList::m_Dirty);
}
