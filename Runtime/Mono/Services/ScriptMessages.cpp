/*
 * Calls a named method on the live script components of a game object and, by repeating that send,
 * on its ancestors or descendants. SendMessage does the calling; the other two functions choose
 * which game object comes next. Called methods may destroy or move objects, so instance IDs are
 * kept across calls to find out whether an object still exists. The result is true once one method
 * has been called, whatever happens to the object afterwards.
 */
#include "Runtime/Mono/Services/ScriptMessages.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Services/MethodByNameCache.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/InstanceIDMap.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

namespace
{
// Set while Awake, consistency checks or validation run.
constexpr uint32_t kDisallowedDuringAwake = 2;

GameObject* FindGameObject(int32_t instanceID)
{
    return ObjectCast<GameObject>(Object::FindInstanceIDInMap(instanceID));
}

Transform* MessageTransformOf(const GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.GetTransformComponent());
}
} // namespace

namespace Scripting
{
bool SendMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    if (name == nullptr || !gameObject.IsActiveInHierarchy())
        return false;
    // Only a warning: the message is still sent.
    if ((GetDisallowedCallsMask() & kDisallowedDuringAwake) != 0)
        LogReport(kLogModeWarning, 0, "%s",
                  "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
    const int32_t instanceID = gameObject.GetInstanceID();
    const uint32_t nameHash = MethodByNameCache::HashName(name);
    // Components of one class side by side ask the cache once.
    ScriptingClassPtr lastClass = nullptr;
    ScriptingMethodPtr method;
    bool called = false;
    // Calls may add or remove components: the count is read again at every step.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* script = ObjectCast<MonoBehaviour>(&gameObject.GetComponentAtIndex(i));
        if (script == nullptr || !script->IsInstanceAlive())
            continue;
        // An empty method is kept for the class too, so neighbouring components of a class without
        // the method skip a second lookup.
        if (script->GetClass() != lastClass)
        {
            lastClass = script->GetClass();
            method = LookupMethodCached(lastClass, name, nameHash);
        }
        if (!method)
            continue;
        // While no ID left the map, the game object is still there: most calls destroy nothing.
        const uint64_t removals = GetInstanceIDMapRemovalCount();
        script->InvokeMethodOrStartCoroutine(method, argument);
        called = true;
        // The reference may dangle now, so the function returns before the loop reads the
        // component count again.
        if (GetInstanceIDMapRemovalCount() != removals && FindGameObject(instanceID) == nullptr)
            return true;
    }
    return called;
}

// The parent is read after the send, so a call that reparents the object changes the rest of the
// path. An inactive object receives nothing but the climb goes on past it; a destroyed one ends
// the climb.
bool SendMessageUpwards(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    bool called = false;
    GameObject* current = &gameObject;
    while (current != nullptr)
    {
        const int32_t instanceID = current->GetInstanceID();
        called |= SendMessage(*current, name, argument);
        current = FindGameObject(instanceID);
        if (current == nullptr)
            break;
        Transform* transform = MessageTransformOf(*current);
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return called;
}

bool BroadcastMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    const int32_t instanceID = gameObject.GetInstanceID();
    bool called = SendMessage(gameObject, name, argument);
    GameObject* self = FindGameObject(instanceID);
    Transform* transform = self != nullptr ? MessageTransformOf(*self) : nullptr;
    if (transform == nullptr)
        return called;
    // The children as they are now; a call may move or destroy them.
    dynamic_array<int32_t> children(kMemTempAlloc);
    children.reserve(static_cast<size_t>(transform->GetChildrenCount()));
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    // A child destroyed since the list was taken is skipped; one moved elsewhere still gets the
    // message. The |= evaluates its right side even when called is already true, so siblings after
    // a first receiver are reached.
    for (int32_t childID : children)
        if (GameObject* child = FindGameObject(childID))
            called |= BroadcastMessage(*child, name, argument);
    return called;
}
} // namespace Scripting
