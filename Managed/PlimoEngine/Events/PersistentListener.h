#pragma once

#include "Managed/PlimoEngine/Core/MarkerAttributes.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Events/ListenerCall.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/Describe.h"

#include <cstdint>

// Listeners stored with scene or asset data: a target, a method name, how the method takes its
// argument and the stored argument.

namespace PlimoEngine::Events
{
enum class ListenerArgumentMode : int32_t
{
    FromEvent = 0,
    NoArgument = 1,
    ObjectArgument = 2,
    IntArgument = 3,
    FloatArgument = 4,
    StringArgument = 5,
    BoolArgument = 6,
};

enum class ListenerCallState : int32_t
{
    Off = 0,
    EditorAndPlayer = 1,
    PlayerOnly = 2,
};

class PlimoEventBase;

class ListenerArguments : public System::Object, public ISerializationCallbackReceiver
{
    PLIMO_CLASS(ListenerArguments, System::Object)
public:
    brenic::Ref<PlimoEngine::Object> get_objectArgument() { return m_ObjectArgument; }
    brenic::Ref<System::String> get_objectArgumentAssemblyTypeName()
    {
        return m_ObjectArgumentAssemblyTypeName;
    }
    int32_t get_intArgument() { return m_IntArgument; }
    float get_floatArgument() { return m_FloatArgument; }
    brenic::Ref<System::String> get_stringArgument() { return m_StringArgument; }
    bool get_boolArgument() { return m_BoolArgument; }

    void OnBeforeSerialize() override { TrimAssemblyTypeName(); }
    void OnAfterDeserialize() override { TrimAssemblyTypeName(); }
    // Keeps the type name before its version, culture and key parts: those change with every build.
    void TrimAssemblyTypeName();

    brenic::Ref<PlimoEngine::Object> m_ObjectArgument;
    brenic::Ref<System::String> m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument;
    float m_FloatArgument;
    brenic::Ref<System::String> m_StringArgument;
    bool m_BoolArgument;
};

class PersistentListener : public System::Object
{
    PLIMO_CLASS(PersistentListener, System::Object)
public:
    void Ctor();
    brenic::Ref<PlimoEngine::Object> get_target() { return m_Instance; }
    brenic::Ref<System::String> get_methodName() { return m_MethodName; }
    int32_t get_mode() { return m_Mode; }
    brenic::Ref<ListenerArguments> get_arguments() { return m_Arguments; }

    bool IsValid();
    brenic::Ref<ListenerCallBase> CreateRuntimeCall(brenic::Ref<PlimoEventBase> theEvent);
    static brenic::Ref<ListenerCallBase>
    CreateObjectArgumentCall(brenic::Ref<PlimoEngine::Object> target,
                             brenic::Ref<System::Reflection::MethodInfo> method,
                             brenic::Ref<ListenerArguments> arguments);

    brenic::Ref<PlimoEngine::Object> m_Instance;
    brenic::Ref<System::String> m_MethodName;
    int32_t m_Mode;
    brenic::Ref<ListenerArguments> m_Arguments;
    int32_t m_State;
};

class PersistentListenerGroup : public System::Object
{
    PLIMO_CLASS(PersistentListenerGroup, System::Object)
public:
    typedef System::Collections::Generic::List<brenic::Ref<PersistentListener>> EntryList;

    void Ctor();
    void BuildCalls(brenic::Ref<ListenerCallList> calls, brenic::Ref<PlimoEventBase> theEvent);

    brenic::Ref<EntryList> m_Entries;
};

// The type a stored name selects: with no assembly part the interface's own image first; engine Object
// when the name is empty or names nothing compiled in.
brenic::Ref<System::Type> ArgumentTypeByName(brenic::Ref<System::String> name);
} // namespace PlimoEngine::Events

PLIMO_DECLARE_ENUM(PlimoEngine::Events::ListenerArgumentMode)
PLIMO_DECLARE_ENUM(PlimoEngine::Events::ListenerCallState)
