/*
 * Turns listeners saved as data into calls an event can run. An event hands its call list to
 * BuildCalls, which passes over incomplete entries and asks the remaining listeners for a call. A
 * listener first has the event find the method by name, then picks the call class from its mode:
 * written out in the switch for the plain kinds, or closed through reflection for an object
 * argument whose class is known only by its stored name. A listener that cannot be resolved yields
 * null and adds nothing to the list.
 */
#include "Managed/PlimoEngine/Events/PersistentListener.h"

#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Managed/PlimoEngine/Events/PlimoEventBase.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <cstring>

using brenic::ClassOf;
using brenic::Ref;
using namespace PlimoEngine::Events;

namespace
{
// The parts of an assembly-qualified name that follow the assembly's own name.
const char* const kAssemblyNameMarkers[] = {", Version=", ", Culture=", ", PublicKeyToken="};
} // namespace

// Called both before saving and after loading, so a long name arriving by either route ends up
// short. A name that is already short contains no marker, and its string object is then left in
// place.
void ListenerArguments::TrimAssemblyTypeName()
{
    if (!m_ObjectArgumentAssemblyTypeName || m_ObjectArgumentAssemblyTypeName->GetLength() == 0)
        return;
    const core::string name = brenic::Strings::ToUtf8(m_ObjectArgumentAssemblyTypeName);
    size_t cut = core::string::npos;
    for (const char* marker : kAssemblyNameMarkers)
    {
        const size_t found = name.find(marker);
        if (found != core::string::npos && (cut == core::string::npos || found < cut))
            cut = found;
    }
    if (cut != core::string::npos)
        m_ObjectArgumentAssemblyTypeName =
            brenic::Strings::FromUtf8(core::string(name.c_str(), cut, kMemMono).c_str());
}

// PlimoEventBase::FindMethod and CreateObjectArgumentCall both resolve the stored name here, so
// the parameter type searched for and the type argument of the call agree. Changing the lookup in
// one place only would let them drift apart.
Ref<System::Type> PlimoEngine::Events::ArgumentTypeByName(Ref<System::String> name)
{
    if (!name || name->GetLength() == 0)
        return brenic::TypeObjectOf<PlimoEngine::Object>();
    const core::string text = brenic::Strings::ToUtf8(name);
    // A comma is taken as the sign of an assembly part. "Foo.Bar" is first tried as "Foo.Bar,
    // PlimoEngine" and falls through to the plain lookup if that finds nothing, while "Foo.Bar,
    // MyAsm" goes straight to the plain lookup.
    if (text.find(',') == core::string::npos)
    {
        core::string qualified(text.c_str(), kMemMono);
        qualified += ", PlimoEngine";
        if (Ref<System::Type> found = System::Type::GetType(brenic::Strings::FromUtf8(qualified.c_str())))
            return found;
    }
    Ref<System::Type> found = System::Type::GetType(name);
    return found ? found : brenic::TypeObjectOf<PlimoEngine::Object>();
}

// The argument holder is needed in every mode, even those without a stored argument, because the
// event's FindMethod reads the type name from it before looking at the mode.
void PersistentListener::Ctor()
{
    m_Mode = static_cast<int32_t>(ListenerArgumentMode::FromEvent);
    m_Arguments = brenic::New<ListenerArguments>();
    m_State = static_cast<int32_t>(ListenerCallState::PlayerOnly);
}

// A destroyed target fails the engine's op_Implicit test just as a null one does. BuildCalls
// checks this before CreateRuntimeCall because the method search reads the target's class with no
// null test of its own.
bool PersistentListener::IsValid()
{
    return PlimoEngine::Object::op_Implicit(m_Instance) && m_MethodName && m_MethodName->GetLength() > 0;
}

namespace
{
// T is spelled out at each use, so the call class is visible beside its mode. The base class as
// return type lets the cases of the switch share one result type.
template <typename T>
Ref<ListenerCallBase> NewFixedCall(Ref<PlimoEngine::Object> target,
                                   Ref<System::Reflection::MethodInfo> method, T argument)
{
    Ref<FixedArgumentCall<T>> call = brenic::New<FixedArgumentCall<T>>();
    call->CtorWith(target, method, argument);
    return call;
}
} // namespace

Ref<ListenerCallBase> PersistentListener::CreateRuntimeCall(Ref<PlimoEventBase> theEvent)
{
    // Only Off is told apart here: EditorAndPlayer and PlayerOnly both go on to build a call.
    if (m_State == static_cast<int32_t>(ListenerCallState::Off) || !theEvent)
        return nullptr;
    // The event does the search because in FromEvent mode the parameter types are its own type
    // arguments. A mode outside the enum already gives null here, before the switch is reached.
    Ref<System::Reflection::MethodInfo> method = theEvent->FindMethod(Ref<PersistentListener>(this));
    if (!method)
        return nullptr;
    switch (static_cast<ListenerArgumentMode>(m_Mode))
    {
    // The event also makes this call, since its type arguments decide which call class fits the
    // arguments passed at invocation.
    case ListenerArgumentMode::FromEvent:
        return theEvent->CreateCall(m_Instance, method);
    case ListenerArgumentMode::NoArgument:
    {
        Ref<ListenerCall> call = brenic::New<ListenerCall>();
        call->CtorWith(m_Instance, method);
        return call;
    }
    // The argument's class is known only at run time, so no NewFixedCall instantiation can be
    // written out for it.
    case ListenerArgumentMode::ObjectArgument:
        return CreateObjectArgumentCall(m_Instance, method, m_Arguments);
    case ListenerArgumentMode::IntArgument:
        return NewFixedCall<int32_t>(m_Instance, method, m_Arguments->m_IntArgument);
    case ListenerArgumentMode::FloatArgument:
        return NewFixedCall<float>(m_Instance, method, m_Arguments->m_FloatArgument);
    case ListenerArgumentMode::StringArgument:
        return NewFixedCall<Ref<System::String>>(m_Instance, method, m_Arguments->m_StringArgument);
    case ListenerArgumentMode::BoolArgument:
        return NewFixedCall<bool>(m_Instance, method, m_Arguments->m_BoolArgument);
    }
    return nullptr;
}

// Does through reflection what NewFixedCall does with a template: for a stored name that resolves
// to Foo.Bar, it closes the generic definition over Foo.Bar, looks up the constructor and invokes
// it.
Ref<ListenerCallBase> PersistentListener::CreateObjectArgumentCall(Ref<PlimoEngine::Object> target,
                                                                   Ref<System::Reflection::MethodInfo> method,
                                                                   Ref<ListenerArguments> arguments)
{
    Ref<System::Type> argumentType = ArgumentTypeByName(arguments->m_ObjectArgumentAssemblyTypeName);
    Ref<TypeArray> typeArguments = brenic::NewArrayOf<Ref<System::Type>>(1);
    typeArguments->Data()[0] = argumentType;
    Ref<System::Type> callType =
        brenic::TypeObjectOf(FixedArgumentCallDefinition())->MakeGenericType(typeArguments);
    // The third parameter is the resolved type, not engine Object, because the constructor of the
    // closed class takes its own type argument. The values passed to Invoke below must keep this
    // same order.
    Ref<TypeArray> parameters = brenic::NewArrayOf<Ref<System::Type>>(3);
    parameters->Data()[0] = brenic::TypeObjectOf<PlimoEngine::Object>();
    parameters->Data()[1] = brenic::TypeObjectOf<System::Reflection::MethodInfo>();
    parameters->Data()[2] = argumentType;
    Ref<System::Reflection::ConstructorInfo> ctor = callType->GetConstructor(parameters);
    if (!ctor)
        return nullptr;
    // An argument of another type passes as null; a destroyed one passes as it is.
    Ref<PlimoEngine::Object> value = arguments->m_ObjectArgument;
    // The liveness test comes first, so GetTypeOf is not asked about a null reference. A live
    // value of an unrelated class is replaced by null, but the call is still built and the
    // listener still runs.
    if (PlimoEngine::Object::op_Implicit(value) && !argumentType->IsAssignableFrom(brenic::GetTypeOf(value)))
        value = nullptr;
    Ref<ObjectArray> values = brenic::NewArrayOf<Ref<System::Object>>(3);
    values->Data()[0] = target;
    values->Data()[1] = method;
    values->Data()[2] = value;
    Ref<System::Object> call = ctor->Invoke(values);
    // Invoke hands back a plain object, so its class is checked before the reference is narrowed;
    // anything else becomes null and BuildCalls skips it.
    return call && brenic::IsInstanceOf(call.GetObject(), ClassOf<ListenerCallBase>())
               ? Ref<ListenerCallBase>::FromObject(call.GetObject())
               : nullptr;
}

void PersistentListenerGroup::Ctor()
{
    m_Entries = brenic::New<EntryList>();
}

// Appends without clearing, so the caller must empty the persistent part of the list first or
// listeners would be entered twice. Calls are added in the order of m_Entries, which must hold no
// null entry.
void PersistentListenerGroup::BuildCalls(Ref<ListenerCallList> calls, Ref<PlimoEventBase> theEvent)
{
    for (int32_t i = 0; i < m_Entries->get_Count(); ++i)
    {
        Ref<PersistentListener> listener = m_Entries->get_Item(i);
        if (!listener->IsValid())
            continue;
        if (Ref<ListenerCallBase> call = listener->CreateRuntimeCall(theEvent))
            calls->AddPersistent(call);
    }
}

PLIMO_DESCRIBE_ENUM(ListenerArgumentMode, kPlimoEngineImage, "PlimoEngine.Events", "ListenerArgumentMode")
{
}
PLIMO_DESCRIBE_ENUM(ListenerCallState, kPlimoEngineImage, "PlimoEngine.Events", "ListenerCallState")
{
}

// All the argument fields are serialized whatever the mode is; the mode only decides which one is
// read when the call is built.
PLIMO_DESCRIBE(ListenerArguments, kPlimoEngineImage, "PlimoEngine.Events", "ListenerArguments")
{
    d.Serializable().Implements<PlimoEngine::ISerializationCallbackReceiver>();
    d.Field("m_ObjectArgument", &ListenerArguments::m_ObjectArgument).Attr<PlimoEngine::SerializeField>();
    d.Field("m_ObjectArgumentAssemblyTypeName", &ListenerArguments::m_ObjectArgumentAssemblyTypeName)
        .Attr<PlimoEngine::SerializeField>();
    d.Field("m_IntArgument", &ListenerArguments::m_IntArgument).Attr<PlimoEngine::SerializeField>();
    d.Field("m_FloatArgument", &ListenerArguments::m_FloatArgument).Attr<PlimoEngine::SerializeField>();
    d.Field("m_StringArgument", &ListenerArguments::m_StringArgument).Attr<PlimoEngine::SerializeField>();
    d.Field("m_BoolArgument", &ListenerArguments::m_BoolArgument).Attr<PlimoEngine::SerializeField>();
    d.Method("get_objectArgument", &ListenerArguments::get_objectArgument);
    d.Method("get_objectArgumentAssemblyTypeName", &ListenerArguments::get_objectArgumentAssemblyTypeName);
    d.Method("get_intArgument", &ListenerArguments::get_intArgument);
    d.Method("get_floatArgument", &ListenerArguments::get_floatArgument);
    d.Method("get_stringArgument", &ListenerArguments::get_stringArgument);
    d.Method("get_boolArgument", &ListenerArguments::get_boolArgument);
    d.Method("OnBeforeSerialize", &ListenerArguments::OnBeforeSerialize);
    d.Method("OnAfterDeserialize", &ListenerArguments::OnAfterDeserialize);
}

// m_Mode and m_State are described as plain int32_t fields, so saved data depends on the numeric
// values of the two enums. Renumbering an enumerator would change the meaning of listeners already
// saved.
PLIMO_DESCRIBE(PersistentListener, kPlimoEngineImage, "PlimoEngine.Events", "PersistentListener")
{
    d.Serializable();
    d.Field("m_Instance", &PersistentListener::m_Instance).Attr<PlimoEngine::SerializeField>();
    d.Field("m_MethodName", &PersistentListener::m_MethodName).Attr<PlimoEngine::SerializeField>();
    d.Field("m_Mode", &PersistentListener::m_Mode).Attr<PlimoEngine::SerializeField>();
    d.Field("m_Arguments", &PersistentListener::m_Arguments).Attr<PlimoEngine::SerializeField>();
    d.Field("m_State", &PersistentListener::m_State).Attr<PlimoEngine::SerializeField>();
    d.Method("get_target", &PersistentListener::get_target);
    d.Method("get_methodName", &PersistentListener::get_methodName);
    d.Method("get_mode", &PersistentListener::get_mode);
    d.Method("get_arguments", &PersistentListener::get_arguments);
}

PLIMO_DESCRIBE(PersistentListenerGroup, kPlimoEngineImage, "PlimoEngine.Events", "PersistentListenerGroup")
{
    d.Serializable();
    d.Field("m_Entries", &PersistentListenerGroup::m_Entries).Attr<PlimoEngine::SerializeField>();
}
