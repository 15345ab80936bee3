/*
 * Looks up game objects and components for the rest of the runtime and turns objects into readable
 * text for messages. Searches by tag walk the list of active game objects, while tree and parent
 * searches follow transforms, so both depend on game objects having a transform. Searches for a
 * script class go through the hooks in ScriptComponentAccess and through one function pointer held
 * here, which has to be installed before such a search can find anything. The collecting functions
 * append to the caller's array and do not clear it first.
 */
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/ScriptComponentAccess.h"
#include "Runtime/SceneGraph/Tags/TagManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

namespace
{
// Null until SetScriptObjectClassFunction is called; FindScriptOrComponent then returns null for
// script searches instead of calling it.
void* (*s_GetScriptObjectClass)(void*) = nullptr;

enum : uint32_t
{
    kMainCameraTag = 5,
};

// Depth first, parent before children: an object's own matches are appended before those of its
// subtree. With inactive objects excluded, an inactive object only loses its own components; the
// recursion still goes on below it and tests each child for itself.
void CollectTree(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                 dynamic_array<Component*>& result)
{
    if (includeInactive || gameObject.IsActiveInHierarchy())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // The stored type index is tested before the component is touched, so an entry whose
            // index lies outside the class range is never dereferenced.
            if (IsRuntimeTypeIndexInRange(gameObject.GetComponentTypeIndexAtIndex(i), type))
                result.push_back(&gameObject.GetComponentAtIndex(i));
        }
    }
    Transform* transform = static_cast<Transform*>(gameObject.GetTransformComponent());
    // Without a transform there are no children to reach, so the walk ends here with this object's
    // own matches kept.
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            CollectTree(*child, includeInactive, type, result);
    }
}

void LogTagError(const core::string& message, Object* context)
{
    // Instance ID 0 stands for no context. The message is passed as an argument to "%s" because it
    // can contain a tag name from a script, and a percent sign in it must not be read as a format
    // specifier.
    LogReport(kLogModeError, context != nullptr ? context->GetInstanceID() : 0, "%s", message.c_str());
}
} // namespace

void SetScriptObjectClassFunction(void* (*getScriptObjectClass)(void* scriptObject))
{
    s_GetScriptObjectClass = getScriptObjectClass;
}

void BroadcastMessageToAllObjects(const MessageDef& message, MessageData& data)
{
    // IDs are gathered instead of pointers because a message handler can destroy game objects that
    // are still waiting in the list. Looking each ID up just before sending gives null for those,
    // and the active test also sees objects that an earlier handler switched off. Objects created
    // during the broadcast are not in the list and get no message.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(GameObject::GetClassTypeRecord(), ids, false);
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::FindInstanceIDInMap(id));
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
            gameObject->SendMessageToComponents(message, data);
    }
}

void CollectActiveGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& result)
{
    const GameObjectListNode* list = GameObject::GetActiveList(0);
    if (list == nullptr)
        return;
    // The list is circular and its head is only a marker: the walk starts after it and stops on
    // coming back to it, so the head's owner is never read. An empty list, whose head points to
    // itself, ends at once.
    for (const GameObjectListNode* node = list->next; node != list; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            result.push_back(node->owner);
    }
}

Component* FirstEnabledComponentWithTag(uint32_t tag, const TypeRecord* type)
{
    if (type == nullptr)
        return nullptr;
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    CollectActiveGameObjectsWithTag(tag, tagged);
    for (GameObject* gameObject : tagged)
    {
        // One component is looked up per game object. If that one is disabled, the search moves on
        // to the next tagged object.
        Component* component = gameObject->FindComponentOfType(type);
        if (component != nullptr && component->GetEnabled())
            return component;
    }
    return nullptr;
}

Component* FirstEnabledMainCamera()
{
    static const TypeRecord* cameraType = nullptr;
    // Only a successful lookup is cached. While the class is not registered the name is looked up
    // again on each call, and the null type makes the search below return null.
    if (cameraType == nullptr)
        cameraType = GetTypeRegistry().FindTypeByName("Camera");
    return FirstEnabledComponentWithTag(kMainCameraTag, cameraType);
}

Component* FindScriptOrComponent(GameObject& gameObject, const TypeRecord* type, void* scriptObject)
{
    const ScriptComponentAccess& scripts = GetScriptComponentAccess();
    // A type other than the script component class needs no script object, so scriptObject is
    // ignored and the plain search by type answers.
    if (scripts.scriptComponentType == nullptr || type != scripts.scriptComponentType)
        return gameObject.FindComponentOfType(type);
    if (scriptObject == nullptr || s_GetScriptObjectClass == nullptr ||
        scripts.getComponentScriptClass == nullptr)
        return nullptr;
    void* wanted = s_GetScriptObjectClass(scriptObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        // The comparison is exact, because getComponentScriptClass is meant for script components
        // only and must not be handed another kind.
        if (component.GetTypeRecord() != type)
            continue;
        void* scriptClass = scripts.getComponentScriptClass(&component);
        // A component matches when its script class is the wanted one or derives from it. Without
        // the isSubclassOf hook only the exact class matches.
        if (scriptClass != nullptr && (scriptClass == wanted || (scripts.isSubclassOf != nullptr &&
                                                                 scripts.isSubclassOf(scriptClass, wanted))))
            return &component;
    }
    return nullptr;
}

void CollectComponentsInTree(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                             dynamic_array<Component*>& result)
{
    CollectTree(gameObject, includeInactive, type, result);
}

Component* FindComponentInParents(GameObject& gameObject, const TypeRecord* type)
{
    // Starts at the object's own transform, so the object itself is searched before its ancestors
    // and the nearest match wins. A transform without a game object is stepped over, since
    // continue still moves on to the parent.
    for (Transform* transform = static_cast<Transform*>(gameObject.GetTransformComponent());
         transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObjectPtr();
        if (owner == nullptr)
            continue;
        if (Component* found = owner->FindComponentOfType(type))
            return found;
    }
    return nullptr;
}

Component* GetTransformOf(Object* object)
{
    if (GameObject* gameObject = ObjectCast<GameObject>(object))
        return gameObject->GetTransformComponent();
    // A component that belongs to no game object has no transform to offer and gives null.
    if (Component* component = ObjectCast<Component>(object))
        return component->GetGameObjectPtr() != nullptr
                   ? component->GetGameObjectPtr()->GetTransformComponent()
                   : nullptr;
    return nullptr;
}

int32_t TagFromNameForScript(const char* tagName, Object* context)
{
    if (tagName == nullptr || tagName[0] == '\0')
    {
        LogTagError(core::string("Tag: tag name is null or empty."), context);
        return -1;
    }
    TagManager* tags = GetTagManager();
    // A missing tag manager is treated like an unknown name: both give -1 and log the error.
    const int32_t tag = tags != nullptr ? tags->TagFromName(tagName) : -1;
    if (tag == -1)
        LogTagError(Format("Tag: %s is not defined.", tagName), context);
    return tag;
}

// Accepts a game object or a component, which stands for its owner. Anything else, null included,
// gives an empty path, and an object without a transform gives just its name.
core::string BuildHierarchyPath(Object* object)
{
    core::string path(kMemTempAlloc);
    GameObject* gameObject = ObjectCast<GameObject>(object);
    if (gameObject == nullptr)
    {
        Component* component = ObjectCast<Component>(object);
        gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    }
    if (gameObject == nullptr)
        return path;
    Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent());
    if (transform == nullptr)
    {
        path = gameObject->GetName();
        return path;
    }
    // Names from this game object up, then reversed into root-first order.
    dynamic_array<const char*> names(kMemTempAlloc);
    for (; transform != nullptr; transform = transform->GetParent())
        names.push_back(transform->GetGameObjectPtr() != nullptr ? transform->GetGameObjectPtr()->GetName()
                                                                 : "");
    // For Hand under Arm under Root the names are Hand, Arm, Root. The index runs 2, 1, 0 and
    // builds "Root/", "Root/Arm/", "Root/Arm/Hand"; the slash is left out at index 0. Decrementing
    // inside the condition keeps the unsigned index from wrapping below zero.
    for (size_t i = names.size(); i-- > 0;)
    {
        path += names[i];
        if (i != 0)
            path += "/";
    }
    return path;
}

core::string ScenePathText(Object* object)
{
    const core::string path = BuildHierarchyPath(object);
    core::string text(kMemTempAlloc);
    // An empty path yields empty text, so callers can append the result without printing a pair of
    // empty quotes.
    if (path.empty())
        return text;
    text = "Scene hierarchy path \"";
    text += path;
    text += "\"";
    return text;
}

core::string DescribeObject(Object* object)
{
    if (object == nullptr)
        return core::string("null");
    const ScriptComponentAccess& scripts = GetScriptComponentAccess();
    // The exact type match is what makes the cast to Component below valid. Script components show
    // the full name of their script class, while other objects show their native class name.
    if (scripts.scriptComponentType != nullptr && object->GetTypeRecord() == scripts.scriptComponentType &&
        scripts.getFullClassName != nullptr)
        return Format("%s (%s)", object->GetName(),
                      scripts.getFullClassName(static_cast<Component*>(object)));
    return Format("%s (PlimoEngine.%s)", object->GetName(), object->GetClassName());
}
