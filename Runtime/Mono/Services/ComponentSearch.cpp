/*
 * Answers component lookups from managed code. GetComponents turns the requested type into a match
 * rule, walks one game object, its children or its parents, and returns one wrapper, a new array,
 * or null after filling the caller's List. The walk and the test are separate: VisitGameObjects
 * decides which objects are seen and when to stop, while Matches decides about a single component.
 * Lookup by name takes its own route, through engine types first, then script assets, then the
 * classes of scripts already attached.
 */
#include "Runtime/Mono/Services/ComponentSearch.h"

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstring>

namespace
{
// Layout of the class library's List<T>: after the 16-byte header.
constexpr size_t kListItemsOffset = 16;
// The items pointer takes 8 bytes from offset 16, which puts the 4-byte size at 24 and the version
// at 28. These offsets must follow the class library's field order and assume 64-bit pointers.
constexpr size_t kListSizeOffset = 24;
constexpr size_t kListVersionOffset = 28;

// Reads or writes raw memory without any check: T has to be the exact type of the field at that
// offset, and list must be a List.
template <typename T>
T& ListField(ScriptingObjectPtr list, size_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(list) + offset);
}

// A script component carries its own class; other components get the class paired with their
// engine type, or null while there is no manager.
ScriptingClassPtr ManagedClassOf(Component& component)
{
    if (MonoBehaviour* script = ObjectCast<MonoBehaviour>(&component))
        return script->GetClass();
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetScriptingClassOfEngineType(component.GetTypeRecord()) : nullptr;
}

bool Matches(const Scripting::ComponentMatch& match, Component& component)
{
    switch (match.kind)
    {
    case Scripting::kSearchEngineType:
        return component.IsDerivedFrom(match.engineType);
    case Scripting::kSearchScriptClass:
    {
        // Only script components can match here, and one whose class is null never does.
        MonoBehaviour* script = ObjectCast<MonoBehaviour>(&component);
        ScriptingClassPtr klass = script != nullptr ? script->GetClass() : nullptr;
        return klass != nullptr && ScriptingClassInheritsFrom(klass, match.klass);
    }
    case Scripting::kSearchInterface:
    {
        // Engine components take part as well, through their paired managed class, so an interface
        // search is not limited to scripts.
        ScriptingClassPtr klass = ManagedClassOf(component);
        return klass != nullptr && ScriptingClassIsSubclassOf(klass, match.klass);
    }
    }
    return false;
}

Transform* TransformOf(const GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.GetTransformComponent());
}

// Visits in the request's order; the visitor answers true to stop.
template <typename Visit>
bool VisitChildren(GameObject& gameObject, bool includeInactive, Visit& visit)
{
    Transform* transform = TransformOf(gameObject);
    if (transform == nullptr)
        return false;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        // The object's own flag is enough on the way down, because skipping an inactive child
        // skips everything below it too.
        if (child == nullptr || (!child->IsActive() && !includeInactive))
            continue;
        // Depth first, parent before child: for children A (with child A1) and B the order is A,
        // A1, B. A true answer travels up through all levels and ends the walk.
        if (visit(*child) || VisitChildren(*child, includeInactive, visit))
            return true;
    }
    return false;
}

template <typename Visit>
void VisitGameObjects(const ComponentSearchRequest& request, Visit visit)
{
    GameObject& start = *request.gameObject;
    if (!request.recursive)
    {
        // The start object is visited here even when inactive; includeInactive has no say in a
        // search that is not recursive.
        visit(start);
        return;
    }
    if (request.parents)
    {
        for (GameObject* current = &start; current != nullptr;)
        {
            // An inactive object is passed over but the climb goes on to its parent. Unlike the
            // walk downwards, this one tests the start object too.
            if ((request.includeInactive || current->IsActiveInHierarchy()) && visit(*current))
                return;
            Transform* transform = TransformOf(*current);
            Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
            // A missing transform, parent or game object sets null, which ends the loop.
            current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        }
        return;
    }
    // The start object comes first, whatever its active state, and its children are walked only if
    // the visitor did not stop there.
    if (!visit(start))
        VisitChildren(start, request.includeInactive, visit);
}

ScriptingClassPtr ArrayElementClass(const ComponentSearchRequest& request, ScriptingClassPtr klass)
{
    // Without typedArray the elements are declared as the base component class, although the
    // wrappers stored are the same.
    return request.typedArray ? klass : GetCoreScriptingClasses().component;
}

ScriptingArrayPtr NewComponentArray(ScriptingClassPtr elementClass, int32_t length)
{
    return ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr), length);
}
} // namespace

namespace Scripting
{
// An engine type wins over the interface test, and anything left is treated as a script class. A
// null class also ends up as a script search with nothing to compare, so callers must drop it
// before matching, as GetComponents does.
ComponentMatch MakeComponentMatch(ScriptingClassPtr klass)
{
    ComponentMatch match{kSearchScriptClass, klass, nullptr};
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager != nullptr && klass != nullptr)
        match.engineType = manager->FindEngineTypeOfClass(klass);
    if (match.engineType != nullptr)
        match.kind = kSearchEngineType;
    else if (klass != nullptr && ScriptingClassIsInterface(klass))
        match.kind = kSearchInterface;
    return match;
}

// Component order on the object decides which of several matches is returned.
Component* FindFirstMatch(const ComponentMatch& match, GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Matches(match, gameObject.GetComponentAtIndex(i)))
            return &gameObject.GetComponentAtIndex(i);
    return nullptr;
}

void CollectMatches(const ComponentMatch& match, GameObject& gameObject, dynamic_array<Component*>& matches)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Matches(match, gameObject.GetComponentAtIndex(i)))
            matches.push_back(&gameObject.GetComponentAtIndex(i));
}

ScriptingObjectPtr GetComponents(const ComponentSearchRequest& request)
{
    if (request.type == nullptr)
        RaiseArgumentException("Type cannot be null.");
    ScriptingClassPtr klass = ScriptingClassFromSystemTypeObject(request.type);
    const TypeRecord* engineType = EngineTypeOfTypeObject(request.type);
    // A pairing found through the type object spares the second lookup; MakeComponentMatch is
    // needed only to tell interfaces from script classes, or when no engine type was found.
    const ComponentMatch match = engineType != nullptr ? ComponentMatch{kSearchEngineType, klass, engineType}
                                                       : MakeComponentMatch(klass);
    // Unlike a null type, which raises, these cases answer null quietly, and a result list passed
    // in stays as it was.
    if (klass == nullptr || request.gameObject == nullptr)
        return nullptr;

    if (request.single)
    {
        Component* found = nullptr;
        // The visitor's answer is the pointer just assigned, so the first non-null match counts as
        // true and stops the walk.
        VisitGameObjects(request,
                         [&](GameObject& gameObject) { return (found = FindFirstMatch(match, gameObject)); });
        return found != nullptr ? GetOrCreateScriptingWrapper(found) : nullptr;
    }

    // Native pointers are gathered first, so the exact count is known before the array is made and
    // no wrapper is created during the walk.
    dynamic_array<Component*> matches(kMemTempAlloc);
    VisitGameObjects(request,
                     [&](GameObject& gameObject)
                     {
                         CollectMatches(match, gameObject, matches);
                         return false;
                     });
    const int32_t count = static_cast<int32_t>(matches.size());
    ScriptingArrayPtr items;
    if (request.resultList == nullptr)
        items = NewComponentArray(ArrayElementClass(request, klass), count);
    else
    {
        items = ListField<ScriptingArrayPtr>(request.resultList, kListItemsOffset);
        // The list's own array is kept when it has room: capacity 8 serves 5 matches, while 12
        // matches get a new array of exactly 12.
        if (items == nullptr || GetScriptingArrayLength(items) < count)
        {
            items = NewComponentArray(ArrayElementClass(request, klass), count);
            ListField<ScriptingArrayPtr>(request.resultList, kListItemsOffset) = items;
        }
    }
    // Leaves before the list's size and version change.
    if (items == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetElement(items, i, GetOrCreateScriptingWrapper(matches[static_cast<size_t>(i)]));
    if (request.resultList == nullptr)
        return reinterpret_cast<ScriptingObjectPtr>(items);
    // Size is set once the elements are in place. The version goes up as with the list's own
    // changes, so an enumerator already running over it notices the modification.
    ListField<int32_t>(request.resultList, kListSizeOffset) = count;
    ++ListField<int32_t>(request.resultList, kListVersionOffset);
    // With a result list the matches are in the list, and null is the normal answer.
    return nullptr;
}

ScriptingObjectPtr GetComponentOfManagedType(GameObject& gameObject, ScriptingObjectPtr type)
{
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.single = true;
    request.includeInactive = true;
    // Has no effect on a single search, which returns before any array is made.
    request.typedArray = true;
    return GetComponents(request);
}

ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name)
{
    if (name == nullptr)
        return nullptr;
    const TypeRecord* type = GetTypeRegistry().FindTypeByName(name);
    if (type != nullptr && type->IsDerivedFrom(Component::GetClassTypeRecord()))
    {
        // A name that belongs to an engine component type is settled here, even when the object
        // has no such component; scripts are not tried after it.
        Component* component = gameObject.FindComponentOfType(type);
        return component != nullptr ? GetOrCreateScriptingWrapper(component) : nullptr;
    }
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindScriptByName(name) : nullptr;
    ScriptingClassPtr klass = script != nullptr ? script->GetClass() : nullptr;
    // Only a missing script asset leads to the search by class name. An asset that exists without
    // a class leaves klass null and ends in the null answer below.
    if (script == nullptr)
    {
        if (name[0] == '\0')
            return nullptr;
        // A class no script asset names: the last script component of that class name gives it.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&gameObject.GetComponentAtIndex(i)))
                if (behaviour->GetScriptClassName() == name)
                    klass = behaviour->GetClass();
    }
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&gameObject.GetComponentAtIndex(i));
        // This second pass starts again from the first component, so the script returned may be
        // another one than the script that supplied the class. Scripts without a live instance are
        // passed over.
        if (behaviour == nullptr || !behaviour->IsInstanceAlive())
            continue;
        ScriptingClassPtr own = behaviour->GetClass();
        // Scripts of a derived class fit as well, and the existing instance is returned.
        if (own != nullptr && ScriptingClassIsSubclassOf(own, klass))
            return behaviour->GetInstance();
    }
    return nullptr;
}
} // namespace Scripting
