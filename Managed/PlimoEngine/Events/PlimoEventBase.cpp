/*
 * Keeps an event's persistent calls in step with its serialized listeners and finds the methods
 * they name. Construction and loading only set a dirty flag; the next InvokeWith rebuilds the
 * calls through the listener group and then runs the list. During that rebuild the group's
 * listeners call back into FindMethod, which turns a mode into parameter types and searches the
 * target's class chain, and into CreateCall for arguments that come from the event. The event
 * without arguments is completed here too.
 */
#include "Managed/PlimoEngine/Events/PlimoEventBase.h"

#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::ClassOf;
using brenic::Ref;
using namespace PlimoEngine::Events;
typedef System::Reflection::MethodInfo MethodInfo;

namespace
{
PLIMO_GENERIC_DEFINITION(kPlimoEvent1, kPlimoEngineImage, "PlimoEngine.Events", "PlimoEvent`1")
PLIMO_GENERIC_DEFINITION(kPlimoEvent2, kPlimoEngineImage, "PlimoEngine.Events", "PlimoEvent`2")
PLIMO_GENERIC_DEFINITION(kPlimoEvent3, kPlimoEngineImage, "PlimoEngine.Events", "PlimoEvent`3")
PLIMO_GENERIC_DEFINITION(kPlimoEvent4, kPlimoEngineImage, "PlimoEngine.Events", "PlimoEvent`4")
} // namespace

// The count must be 1 to 4 and is not checked: 2 selects index 1, the two-argument definition. The
// event without arguments is not generic and has no entry.
brenic::ClassRecord* PlimoEngine::Events::PlimoEventDefinition(int argumentCount)
{
    static brenic::ClassRecord* const kDefinitions[] = {&kPlimoEvent1, &kPlimoEvent2, &kPlimoEvent3,
                                                        &kPlimoEvent4};
    return kDefinitions[argumentCount - 1];
}

// Starts dirty, so the first invocation builds the calls even for an event that was never
// deserialized.
void PlimoEventBase::Ctor()
{
    m_PersistentDirty = true;
    m_CallList = brenic::New<ListenerCallList>();
    m_PersistentGroup = brenic::New<PersistentListenerGroup>();
    m_EventTypeName = brenic::GetTypeOf(Ref<System::Object>(this))->get_AssemblyQualifiedName();
}

// The call list must already exist, so Ctor has to run before this. The type name is taken again
// from the object's actual class, which replaces whatever name was loaded.
void PlimoEventBase::OnAfterDeserialize()
{
    MarkPersistentDirty();
    m_EventTypeName = brenic::GetTypeOf(Ref<System::Object>(this))->get_AssemblyQualifiedName();
}

// Old persistent calls are dropped at once, not at the next invocation, so none built from the
// earlier data remains in the list meanwhile.
void PlimoEventBase::MarkPersistentDirty()
{
    m_CallList->ClearPersistent();
    m_PersistentDirty = true;
}

void PlimoEventBase::RebuildPersistentIfDirty()
{
    if (!m_PersistentDirty)
        return;
    // Every build starts empty: a build an exception cut short leaves nothing to run twice.
    m_CallList->ClearPersistent();
    m_PersistentGroup->BuildCalls(m_CallList, Ref<PlimoEventBase>(this));
    // Cleared last on purpose: if BuildCalls throws, the flag stays set and the next invocation
    // builds again from an empty list.
    m_PersistentDirty = false;
}

// The rebuild must come before Invoke, otherwise the first invocation after loading would miss the
// persistent listeners.
void PlimoEventBase::InvokeWith(Ref<ObjectArray> args)
{
    RebuildPersistentIfDirty();
    m_CallList->Invoke(args);
}

// The type name is resolved whatever the mode, though only ObjectArgument uses the result. The
// listener's m_Arguments must not be null.
Ref<MethodInfo> PlimoEventBase::FindMethod(Ref<PersistentListener> listener)
{
    Ref<System::Type> argumentType = brenic::TypeObjectOf<PlimoEngine::Object>();
    Ref<System::String> typeName = listener->m_Arguments->m_ObjectArgumentAssemblyTypeName;
    if (typeName && typeName->GetLength() > 0)
        argumentType = ArgumentTypeByName(typeName);
    return FindMethod(listener->m_MethodName, listener->m_Instance, listener->m_Mode, argumentType);
}

// Fixed modes search for one parameter of the stored kind, NoArgument for none, and FromEvent
// leaves the types to the derived event. A mode outside the enum finds nothing.
Ref<MethodInfo> PlimoEventBase::FindMethod(Ref<System::String> name, Ref<System::Object> listener,
                                           int32_t mode, Ref<System::Type> argumentType)
{
    switch (static_cast<ListenerArgumentMode>(mode))
    {
    case ListenerArgumentMode::FromEvent:
        return FindEventMethod(name, listener);
    case ListenerArgumentMode::NoArgument:
        return FindValidMethod(listener, name, TypesOf<>());
    case ListenerArgumentMode::ObjectArgument:
    {
        Ref<TypeArray> types = brenic::NewArrayOf<Ref<System::Type>>(1);
        types->Data()[0] = argumentType ? argumentType : brenic::TypeObjectOf<PlimoEngine::Object>();
        return FindValidMethod(listener, name, types);
    }
    case ListenerArgumentMode::IntArgument:
        return FindValidMethod(listener, name, TypesOf<int32_t>());
    case ListenerArgumentMode::FloatArgument:
        return FindValidMethod(listener, name, TypesOf<float>());
    case ListenerArgumentMode::StringArgument:
        return FindValidMethod(listener, name, TypesOf<Ref<System::String>>());
    case ListenerArgumentMode::BoolArgument:
        return FindValidMethod(listener, name, TypesOf<bool>());
    }
    return nullptr;
}

Ref<MethodInfo> PlimoEventBase::FindValidMethod(Ref<System::Object> obj, Ref<System::String> functionName,
                                                Ref<TypeArray> argumentTypes)
{
    constexpr int32_t kInstanceMethods = System::Reflection::kBindingInstance |
                                         System::Reflection::kBindingPublic |
                                         System::Reflection::kBindingNonPublic;
    for (Ref<System::Type> type = brenic::GetTypeOf(obj);
         type && type->GetRecord() != ClassOf<System::Object>(); type = type->get_BaseType())
    {
        Ref<MethodInfo> method =
            type->GetMethod(functionName, kInstanceMethods, nullptr, argumentTypes, nullptr);
        // A miss, like a match refused below, moves the search on to the base class instead of
        // ending it.
        if (!method)
            continue;
        // A wider non-primitive parameter (an object where a float was asked) is refused.
        Ref<brenic::Array<Ref<System::Reflection::ParameterInfo>>> parameters = method->GetParameters();
        // With no parameters the loop does not run and the method is accepted. Asked for a string,
        // a method taking an object passes this test, as neither type is primitive; asked for a
        // float, the same method fails it. The index relies on GetMethod returning a method with
        // as many parameters as types given.
        bool agree = true;
        for (int32_t i = 0; i < parameters->GetLength() && agree; ++i)
            agree = argumentTypes->Data()[i]->get_IsPrimitive() ==
                    parameters->Data()[i]->get_ParameterType()->get_IsPrimitive();
        if (agree)
            return method;
    }
    return nullptr;
}

Ref<System::String> PlimoEventBase::ToString()
{
    Ref<System::String> name = brenic::GetTypeOf(Ref<System::Object>(this))->get_FullName();
    core::string text(brenic::Strings::ToUtf8(name).c_str(), kMemMono);
    text += " ";
    text += brenic::Strings::ToUtf8(name).c_str();
    return brenic::Strings::FromUtf8(text.c_str());
}

// The base knows no argument types, so without an override a FromEvent listener finds no method
// and is left out.
Ref<MethodInfo> PlimoEventBase::FindEventMethod(Ref<System::String>, Ref<System::Object>)
{
    return nullptr;
}

// Derived events override this together with FindEventMethod; the two must agree on the argument
// types.
Ref<ListenerCallBase> PlimoEventBase::CreateCall(Ref<System::Object>, Ref<MethodInfo>)
{
    return nullptr;
}

// A zero-length array lets the event go through the same InvokeWith path as events that carry
// arguments.
void PlimoEvent<>::Ctor()
{
    m_ArgumentArray = brenic::NewArrayOf<Ref<System::Object>>(0);
    PlimoEventBase::Ctor();
}

Ref<MethodInfo> PlimoEvent<>::FindEventMethod(Ref<System::String> name, Ref<System::Object> targetObj)
{
    return FindValidMethod(targetObj, name, TypesOf<>());
}

// Builds the same call class as NoArgument mode, so for this event both modes give equivalent
// calls.
Ref<ListenerCallBase> PlimoEvent<>::CreateCall(Ref<System::Object> target, Ref<MethodInfo> method)
{
    Ref<ListenerCall> call = brenic::New<ListenerCall>();
    call->CtorWith(target, method);
    return call;
}

// The call list and the dirty flag are marked as not serialized because they are derived from
// m_PersistentGroup and rebuilt after loading.
PLIMO_DESCRIBE(PlimoEventBase, kPlimoEngineImage, "PlimoEngine.Events", "PlimoEventBase")
{
    d.Serializable().Implements<PlimoEngine::ISerializationCallbackReceiver>();
    d.Field("m_CallList", &PlimoEventBase::m_CallList, brenic::kFieldPrivate | brenic::kFieldNotSerialized);
    d.Field("m_PersistentGroup", &PlimoEventBase::m_PersistentGroup).Attr<PlimoEngine::SerializeField>();
    d.Field("m_EventTypeName", &PlimoEventBase::m_EventTypeName).Attr<PlimoEngine::SerializeField>();
    d.Field("m_PersistentDirty", &PlimoEventBase::m_PersistentDirty,
            brenic::kFieldPrivate | brenic::kFieldNotSerialized);
    d.Method("OnBeforeSerialize", &PlimoEventBase::OnBeforeSerialize);
    d.Method("OnAfterDeserialize", &PlimoEventBase::OnAfterDeserialize);
    d.Method("ToString", &PlimoEventBase::ToString);
}

PLIMO_DESCRIBE(PlimoEvent<>, kPlimoEngineImage, "PlimoEngine.Events", "PlimoEvent")
{
    d.Serializable();
    d.Field("m_ArgumentArray", &PlimoEvent<>::m_ArgumentArray);
    d.Method("Invoke", &PlimoEvent<>::Invoke);
}
