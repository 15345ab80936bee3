#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/Services/ClassEngineTypeCache.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

// Components of a game object found by managed type: an engine component type, a script class or an
// interface; on the game object alone, or down its children, or up its parents.
struct ComponentSearchRequest
{
    GameObject* gameObject = nullptr;
    ScriptingObjectPtr type = nullptr;
    // A managed generic list to fill instead of answering an array.
    ScriptingObjectPtr resultList = nullptr;
    bool recursive = false;
    bool single = false;
    bool includeInactive = false;
    // Direction of a recursive search: up (true) or down.
    bool parents = false;
    // A new array's element class is the searched class; otherwise Component.
    bool typedArray = false;
};

namespace Scripting
{
enum ComponentSearchKind
{
    kSearchEngineType,
    kSearchScriptClass,
    kSearchInterface,
};

// Decided once per request from the searched class.
struct ComponentMatch
{
    ComponentSearchKind kind;
    ScriptingClassPtr klass;
    const TypeRecord* engineType;
};
ComponentMatch MakeComponentMatch(ScriptingClassPtr klass);

// One game object's components in order: the first match, or every match appended.
Component* FindFirstMatch(const ComponentMatch& match, GameObject& gameObject);
void CollectMatches(const ComponentMatch& match, GameObject& gameObject, dynamic_array<Component*>& matches);

// A null type raises ArgumentException. Answers the single match's wrapper, a new array, or null after
// filling the request's list.
ScriptingObjectPtr GetComponents(const ComponentSearchRequest& request);
// The common single-component request for types that are no engine type (script classes, interfaces).
ScriptingObjectPtr GetComponentOfManagedType(GameObject& gameObject, ScriptingObjectPtr type);
// The common single-component request: engine types are found here, inline, without a request record.
inline ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr type)
{
    if (const TypeRecord* engineType = EngineTypeOfTypeObject(type))
    {
        Component* component = gameObject.FindComponentOfType(engineType);
        return component != nullptr ? GetOrCreateScriptingWrapper(component) : nullptr;
    }
    return GetComponentOfManagedType(gameObject, type);
}
// By engine type name, else by script class name.
ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name);
} // namespace Scripting
