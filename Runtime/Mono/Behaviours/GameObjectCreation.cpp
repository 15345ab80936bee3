/*
 * Makes game objects and components for scripts and hands new components back as managed objects.
 * AddComponentOfManagedType resolves a System.Type object to a class and splits on whether that
 * class derives from MonoBehaviour: script classes share one engine type record and pass their
 * class along, while other classes are looked up by name in the type registry. Both branches feed
 * the same result and reason variables, so success and refusal are handled once at the end.
 */
#include "Runtime/Mono/Behaviours/GameObjectCreation.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

namespace Scripting
{
GameObject& CreateGameObject(const char* name)
{
    return *NewGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

ScriptingObjectPtr AddComponentOfManagedType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    // Taken up front because adding a component can run script code that destroys the game object;
    // the final report then works from the ID and not from the reference.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    ScriptingClassPtr klass = ScriptingClassFromSystemTypeObject(systemType);
    if (klass == nullptr)
    {
        LogReport(kLogModeWarning, gameObjectID, "AddComponent asking for invalid type");
        return nullptr;
    }
    ScriptingClassPtr monoBehaviour = FindEngineClass("MonoBehaviour");
    if (klass == monoBehaviour)
    {
        LogReport(kLogModeError, gameObjectID,
                  "AddComponent with MonoBehaviour is not allowed. Create a class that derives from "
                  "MonoBehaviour and add it instead.");
        return nullptr;
    }

    core::string reason(kMemTempAlloc);
    Component* added = nullptr;
    // MonoBehaviour itself was turned away above, so this branch sees derived classes. If the
    // engine class cannot be found, every class is treated as an engine type.
    if (monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        if (manager != nullptr && manager->FindScriptByClass(klass) == nullptr)
            MonoScript::CreateForClass(klass);
        added = AddComponent(gameObject, MonoBehaviour::GetClassTypeRecord(), klass, &reason);
    }
    else
    {
        const TypeRecord* type = GetTypeRegistry().FindTypeByName(ScriptingClassGetName(klass));
        if (type == nullptr)
        {
            LogReport(kLogModeWarning, gameObjectID,
                      "AddComponent asking for \"%s\" which is not a Plimo engine type.",
                      ScriptingClassGetName(klass));
            return nullptr;
        }
        added = AddComponent(gameObject, type, nullptr, &reason);
    }
    if (added != nullptr)
        return GetOrCreateScriptingWrapper(added);
    if (!reason.empty())
    {
        // The ID is looked up again because the object may be gone by now; 0 logs the reason
        // without tying it to an object.
        Object* stillThere = Object::IDToPointer(gameObjectID);
        LogReport(kLogModeLog, stillThere != nullptr ? gameObjectID : 0, "%s", reason.c_str());
    }
    return nullptr;
}

ScriptingArrayPtr GetRequiredComponentsOfClass(ScriptingClassPtr klass)
{
    ScriptingMethodPtr method =
        GetMethod(kEngineAssemblyName, "PlimoEngine", "AttributeHelperEngine", "GetRequiredComponents");
    if (!method || klass == nullptr)
        return nullptr;
    // No instance is passed, so the method is called as a static one with the System.Type object
    // as its argument.
    ManagedCall call(method);
    call.AddObject(ScriptingClassGetSystemTypeObject(klass));
    ScriptingObjectPtr exception = nullptr;
    return reinterpret_cast<ScriptingArrayPtr>(call.Invoke(&exception));
}
} // namespace Scripting
