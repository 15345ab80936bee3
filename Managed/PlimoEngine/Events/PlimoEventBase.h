/*
 * Defines the common event base and the typed events on top of it. Invoke stores its arguments in
 * the event's array and passes that to InvokeWith, which brings the persistent calls up to date
 * before running the list. A typed event supplies the two things the base cannot know, namely the
 * parameter types to search for and the call class that takes them. The templates at the end give
 * each instantiation its own class record and description, so reflection sees it as an instance of
 * the matching generic definition.
 */
#pragma once

#include "Managed/PlimoEngine/Core/MarkerAttributes.h"
#include "Managed/PlimoEngine/Events/ListenerCall.h"
#include "Managed/PlimoEngine/Events/PersistentListener.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Serialized events: persistent listeners turned into entries by reflection the first time the event
// fires after loading, then runtime entries. No reflection runs per invocation.

namespace PlimoEngine::Events
{
typedef brenic::Array<brenic::Ref<System::Type>> TypeArray;

class PlimoEventBase : public System::Object, public ISerializationCallbackReceiver
{
    PLIMO_CLASS(PlimoEventBase, System::Object)
public:
    void Ctor();
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override;

    // Reads name, target, mode and argument type out of the listener and forwards them to the
    // overload below.
    brenic::Ref<System::Reflection::MethodInfo> FindMethod(brenic::Ref<PersistentListener> listener);
    brenic::Ref<System::Reflection::MethodInfo> FindMethod(brenic::Ref<System::String> name,
                                                           brenic::Ref<System::Object> listener, int32_t mode,
                                                           brenic::Ref<System::Type> argumentType);
    // A registered instance method of the object's class chain, below the root object class, whose
    // parameters take the types and agree with them on being primitive.
    static brenic::Ref<System::Reflection::MethodInfo>
    FindValidMethod(brenic::Ref<System::Object> obj, brenic::Ref<System::String> functionName,
                    brenic::Ref<TypeArray> argumentTypes);
    brenic::Ref<System::String> ToString();

    // Used for listeners in FromEvent mode; an override searches with the event's own type
    // arguments.
    virtual brenic::Ref<System::Reflection::MethodInfo>
    FindEventMethod(brenic::Ref<System::String> name, brenic::Ref<System::Object> targetObj);
    // The method passed in is the one FindEventMethod returned, so its parameters already fit the
    // event.
    virtual brenic::Ref<ListenerCallBase> CreateCall(brenic::Ref<System::Object> target,
                                                     brenic::Ref<System::Reflection::MethodInfo> method);

    brenic::Ref<ListenerCallList> m_CallList;
    brenic::Ref<PersistentListenerGroup> m_PersistentGroup;
    brenic::Ref<System::String> m_EventTypeName;
    // True while m_CallList may lack calls for the listeners in m_PersistentGroup. Code that
    // changes the group has to set it through MarkPersistentDirty, or the change is not seen at
    // invocation.
    bool m_PersistentDirty;

protected:
    void MarkPersistentDirty();
    void RebuildPersistentIfDirty();
    void InvokeWith(brenic::Ref<ObjectArray> args);
};

// Types of the type arguments, for method searches.
template <typename... T>
brenic::Ref<TypeArray> TypesOf()
{
    // TypesOf<>() gives an array of length zero, which asks for a method without parameters, and
    // not a null array.
    brenic::Ref<TypeArray> types = brenic::NewArrayOf<brenic::Ref<System::Type>>(sizeof...(T));
    // The comma fold runs left to right, so TypesOf<int32_t, float>() puts int32_t in slot 0 and
    // float in slot 1.
    int32_t i = 0;
    ((types->Data()[i++] = brenic::TypeObjectOf<T>()), ...);
    return types;
}

// Takes the number of type arguments, from 1 to 4.
brenic::ClassRecord* PlimoEventDefinition(int argumentCount);

// Events with zero to four arguments; one argument array per event serves every invocation.
template <typename... T>
class PlimoEvent : public PlimoEventBase
{
    PLIMO_CLASS(PlimoEvent, PlimoEventBase)
public:
    // Zero arguments go to the specialization below. A larger upper limit would also need another
    // name in kNames and another generic definition in PlimoEventDefinition.
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
    static constexpr bool kPlimoGenericInstance = true;
    // Indexed directly by the number of type arguments, so slot 0 is only a filler that keeps the
    // others aligned.
    static constexpr const char* kNames[] = {"", "PlimoEvent`1", "PlimoEvent`2", "PlimoEvent`3",
                                             "PlimoEvent`4"};

    // The array is allocated once here and its length stays fixed; Invoke only overwrites its
    // slots, so Ctor must run before the first Invoke.
    void Ctor()
    {
        m_ArgumentArray = brenic::NewArrayOf<brenic::Ref<System::Object>>(sizeof...(T));
        PlimoEventBase::Ctor();
    }
    void Invoke(T... arguments)
    {
        // Slots are filled in parameter order: Invoke(5, 2.5f) on an event of int32_t and float
        // stores 5 in slot 0 and 2.5 in slot 1. The call classes receive this same array, so the
        // order must match the order of T.
        int32_t i = 0;
        (StoreArgument<T>(&m_ArgumentArray->Data()[i++], arguments), ...);
        InvokeWith(m_ArgumentArray);
    }
    brenic::Ref<System::Reflection::MethodInfo>
    FindEventMethod(brenic::Ref<System::String> name, brenic::Ref<System::Object> targetObj) override
    {
        return FindValidMethod(targetObj, name, TypesOf<T...>());
    }
    // ListenerCallOf takes the same T pack as FindEventMethod, which keeps the call's argument
    // types equal to those the method was matched against.
    brenic::Ref<ListenerCallBase> CreateCall(brenic::Ref<System::Object> target,
                                             brenic::Ref<System::Reflection::MethodInfo> method) override
    {
        brenic::Ref<ListenerCallOf<T...>> call = brenic::New<ListenerCallOf<T...>>();
        call->CtorWith(target, method);
        return call;
    }

    brenic::Ref<ObjectArray> m_ArgumentArray;
};

// Needed because the primary template rejects an empty pack. It is an ordinary class, so its
// method bodies and description live in the source file.
template <>
class PlimoEvent<> : public PlimoEventBase
{
    PLIMO_CLASS(PlimoEvent, PlimoEventBase)
public:
    void Ctor();
    void Invoke() { InvokeWith(m_ArgumentArray); }
    brenic::Ref<System::Reflection::MethodInfo>
    FindEventMethod(brenic::Ref<System::String> name, brenic::Ref<System::Object> targetObj) override;
    brenic::Ref<ListenerCallBase> CreateCall(brenic::Ref<System::Object> target,
                                             brenic::Ref<System::Reflection::MethodInfo> method) override;

    brenic::Ref<ObjectArray> m_ArgumentArray;
};

// Each instantiation gets its own record, with its own size, constructor and describer, while the
// name and parent are shared by all events with the same argument count.
template <typename... T>
brenic::ClassRecord PlimoEvent<T...>::s_PlimoClass = {PlimoEvent<T...>::kNames[sizeof...(T)],
                                                      "PlimoEngine.Events",
                                                      &kPlimoEngineImage,
                                                      &PlimoEventBase::s_PlimoClass,
                                                      brenic::kTypeAttributePublic |
                                                          brenic::kTypeAttributeSerializable,
                                                      brenic::kTypeGenericInst,
                                                      brenic::kClassGenericInstance,
                                                      static_cast<int32_t>(sizeof(PlimoEvent<T...>)),
                                                      8,
                                                      &brenic::ClassAccess::Construct<PlimoEvent<T...>>,
                                                      &brenic::DescribeClass<PlimoEvent<T...>>};
} // namespace PlimoEngine::Events

// Being a partial specialization, this describes every typed event without a separate description
// for each set of arguments.
template <typename... T>
struct brenic::Describe<PlimoEngine::Events::PlimoEvent<T...>>
{
    typedef PlimoEngine::Events::PlimoEvent<T...> E;
    static void Run(Describer<E>& d)
    {
        // Links the instantiation to its open definition and lists its type arguments in order; an
        // event of int32_t and float is tied to PlimoEvent`2 with those two classes.
        d.SetGenericInstance(PlimoEngine::Events::PlimoEventDefinition(sizeof...(T)), {ClassOf<T>()...});
        d.Field("m_ArgumentArray", &E::m_ArgumentArray);
        d.Method("Invoke", &E::Invoke);
        d.Method("FindEventMethod", &E::FindEventMethod);
        d.Method("CreateCall", &E::CreateCall);
    }
};
