#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Core/YieldInstructions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

// PlimoEngine.MonoBehaviour, the base of game components: delayed calls by name and coroutines, all
// run by the engine through internal calls; and PlimoEngine.ScriptableObject, the base of game data assets.

namespace PlimoEngine
{
class MonoBehaviour : public Behaviour
{
    PLIMO_CLASS(MonoBehaviour, Behaviour)
public:
    void Invoke(brenic::Ref<System::String> methodName, float time);
    void InvokeRepeating(brenic::Ref<System::String> methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(brenic::Ref<System::String> methodName);
    bool IsInvoking();
    bool IsInvoking(brenic::Ref<System::String> methodName);

    brenic::Ref<Coroutine> StartCoroutine(brenic::Ref<System::Collections::IEnumerator> routine);
    brenic::Ref<Coroutine> StartCoroutine_Auto(brenic::Ref<System::Collections::IEnumerator> routine);
    brenic::Ref<Coroutine>
    StartCoroutine_Auto_Internal(brenic::Ref<System::Collections::IEnumerator> routine);
    brenic::Ref<Coroutine> StartCoroutine(brenic::Ref<System::String> methodName,
                                          brenic::Ref<System::Object> value);
    brenic::Ref<Coroutine> StartCoroutine(brenic::Ref<System::String> methodName);
    void StopCoroutine(brenic::Ref<System::String> methodName);
    void StopCoroutine(brenic::Ref<System::Collections::IEnumerator> routine);
    void StopCoroutine(brenic::Ref<Coroutine> routine);
    void StopAllCoroutines();

    bool get_useGUILayout();
    void set_useGUILayout(bool value);
    brenic::Ref<System::String> GetScriptClassName();
    static void PrintToLog(brenic::Ref<System::Object> message);
};

class ScriptableObject : public Object
{
    PLIMO_CLASS(ScriptableObject, Object)
public:
    // Binds a native object to a handle made by new; one CreateInstance made is bound already.
    void Ctor();
    static brenic::Ref<ScriptableObject> CreateInstance(brenic::Ref<System::String> className);
    static brenic::Ref<ScriptableObject> CreateInstance(brenic::Ref<System::Type> type);
    // Raises InvalidCastException for a result that is not a T; null stays null.
    template <typename T>
    static brenic::Ref<T> CreateInstance()
    {
        return brenic::CastClass<T>(CreateInstance(brenic::TypeObjectOf<T>()));
    }
};
} // namespace PlimoEngine
