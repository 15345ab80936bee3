/*
 * Forwards delayed calls, coroutines and the making of script data objects to the engine. Each
 * method names an internal call by its managed signature and casts it to a matching function type;
 * no timers or coroutine state are kept on this side. Overloads that share a C++ name often go to
 * engine calls with different names, so the signature string, and not the method name, decides
 * what runs.
 */
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

using brenic::Ref;
using PlimoEngine::Coroutine;
using PlimoEngine::MonoBehaviour;
using PlimoEngine::ScriptableObject;
using System::Collections::IEnumerator;

// Internal calls take the receiver first and managed references as their objects.
void MonoBehaviour::Invoke(Ref<System::String> methodName, float time)
{
    // The string and the function type must describe the same call: System.String and
    // System.Single here stand for String* and float, after the receiver. A change to one needs
    // the same change to the other, as the compiler cannot compare them.
    PLIMO_ICALL("PlimoEngine.MonoBehaviour::Invoke(System.String,System.Single)",
                void (*)(System::Object*, System::String*, float))
    (this, methodName.Get(), time);
}

void MonoBehaviour::InvokeRepeating(Ref<System::String> methodName, float time, float repeatRate)
{
    PLIMO_ICALL("PlimoEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
                void (*)(System::Object*, System::String*, float, float))
    (this, methodName.Get(), time, repeatRate);
}

void MonoBehaviour::CancelInvoke()
{
    // The form without a name has its own engine call, and does not pass a null name to the one
    // below.
    PLIMO_ICALL("PlimoEngine.MonoBehaviour::Internal_CancelInvokeAll()", void (*)(System::Object*))(this);
}

void MonoBehaviour::CancelInvoke(Ref<System::String> methodName)
{
    PLIMO_ICALL("PlimoEngine.MonoBehaviour::CancelInvoke(System.String)",
                void (*)(System::Object*, System::String*))
    (this, methodName.Get());
}

bool MonoBehaviour::IsInvoking()
{
    return PLIMO_ICALL("PlimoEngine.MonoBehaviour::Internal_IsInvokingAll()", bool (*)(System::Object*))(this);
}

bool MonoBehaviour::IsInvoking(Ref<System::String> methodName)
{
    return PLIMO_ICALL("PlimoEngine.MonoBehaviour::IsInvoking(System.String)",
                       bool (*)(System::Object*, System::String*))(this, methodName.Get());
}

Ref<Coroutine> MonoBehaviour::StartCoroutine(Ref<IEnumerator> routine)
{
    // Same path as StartCoroutine_Auto, so the two are interchangeable.
    return StartCoroutine_Auto_Internal(routine);
}

Ref<Coroutine> MonoBehaviour::StartCoroutine_Auto(Ref<IEnumerator> routine)
{
    return StartCoroutine_Auto_Internal(routine);
}

Ref<Coroutine> MonoBehaviour::StartCoroutine_Auto_Internal(Ref<IEnumerator> routine)
{
    // The enumerator is an interface reference, so GetObject() supplies the object behind it. The
    // engine's answer is cast to Coroutine without a check.
    return static_cast<Coroutine*>(PLIMO_ICALL(
        "PlimoEngine.MonoBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)",
        System::Object * (*)(System::Object*, System::Object*))(this, routine.GetObject()));
}

Ref<Coroutine> MonoBehaviour::StartCoroutine(Ref<System::String> methodName, Ref<System::Object> value)
{
    return static_cast<Coroutine*>(
        PLIMO_ICALL("PlimoEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)",
                    System::Object * (*)(System::Object*, System::String*, System::Object*))(
            this, methodName.Get(), value.GetObject()));
}

Ref<Coroutine> MonoBehaviour::StartCoroutine(Ref<System::String> methodName)
{
    // Null stands for no argument to the named method.
    return StartCoroutine(methodName, nullptr);
}

// The three StopCoroutine overloads reach three different engine calls, chosen by how the
// coroutine is identified: by method name, by its enumerator, or by the handle that StartCoroutine
// returned.
void MonoBehaviour::StopCoroutine(Ref<System::String> methodName)
{
    PLIMO_ICALL("PlimoEngine.MonoBehaviour::StopCoroutine(System.String)",
                void (*)(System::Object*, System::String*))
    (this, methodName.Get());
}

void MonoBehaviour::StopCoroutine(Ref<IEnumerator> routine)
{
    PLIMO_ICALL("PlimoEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)",
                void (*)(System::Object*, System::Object*))
    (this, routine.GetObject());
}

void MonoBehaviour::StopCoroutine(Ref<Coroutine> routine)
{
    PLIMO_ICALL("PlimoEngine.MonoBehaviour::StopCoroutine_Auto(PlimoEngine.Coroutine)",
                void (*)(System::Object*, System::Object*))
    (this, routine.Get());
}

void MonoBehaviour::StopAllCoroutines()
{
    PLIMO_ICALL("PlimoEngine.MonoBehaviour::StopAllCoroutines()", void (*)(System::Object*))(this);
}

bool MonoBehaviour::get_useGUILayout()
{
    return PLIMO_ICALL("PlimoEngine.MonoBehaviour::get_useGUILayout()", bool (*)(System::Object*))(this);
}

void MonoBehaviour::set_useGUILayout(bool value)
{
    PLIMO_ICALL("PlimoEngine.MonoBehaviour::set_useGUILayout(System.Boolean)", void (*)(System::Object*, bool))
    (this, value);
}

Ref<System::String> MonoBehaviour::GetScriptClassName()
{
    return PLIMO_ICALL("PlimoEngine.MonoBehaviour::GetScriptClassName()",
                       System::String * (*)(System::Object*))(this);
}

void MonoBehaviour::PrintToLog(Ref<System::Object> message)
{
    // Static, so the log entry carries the message alone and no reference to a behaviour.
    Debug::Log(message);
}

void ScriptableObject::Ctor()
{
    // The handle is the call's declared parameter here, not a receiver: the signature lists a
    // ScriptableObject, and the function type has one object in all.
    PLIMO_ICALL("PlimoEngine.ScriptableObject::Internal_CreateScriptableObject(PlimoEngine.ScriptableObject)",
                void (*)(System::Object*))
    (this);
}

Ref<ScriptableObject> ScriptableObject::CreateInstance(Ref<System::String> className)
{
    // No receiver, as the method is static. The cast to ScriptableObject is unchecked; the typed
    // CreateInstance adds a check for T on top of the Type overload.
    return static_cast<ScriptableObject*>(PLIMO_ICALL("PlimoEngine.ScriptableObject::CreateInstance(System.String)",
                                                      System::Object * (*)(System::String*))(className.Get()));
}

Ref<ScriptableObject> ScriptableObject::CreateInstance(Ref<System::Type> type)
{
    // The engine gives the lookup by type a name of its own, CreateInstanceFromType.
    return static_cast<ScriptableObject*>(
        PLIMO_ICALL("PlimoEngine.ScriptableObject::CreateInstanceFromType(System.Type)",
                    System::Object * (*)(System::Type*))(type.Get()));
}

PLIMO_DESCRIBE(MonoBehaviour, kPlimoEngineImage, "PlimoEngine", "MonoBehaviour")
{
}

PLIMO_DESCRIBE(ScriptableObject, kPlimoEngineImage, "PlimoEngine", "ScriptableObject")
{
    // The cast selects the overload that takes a class name; the one that takes a System::Type is
    // not registered in this description.
    d.Method("CreateInstance",
             static_cast<Ref<ScriptableObject> (*)(Ref<System::String>)>(&ScriptableObject::CreateInstance));
}
