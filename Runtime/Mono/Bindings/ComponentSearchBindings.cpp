#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Services/ComponentSearch.h"
#include "Runtime/Mono/Services/ScriptMessages.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

// Component searches and messages by name, on a game object or on a component's game object.

namespace
{
GameObject& SearchedGameObjectOf(PlimoEngine::GameObject* self)
{
    return Scripting::RequireInstance<GameObject>(self);
}

GameObject& GameObjectOfComponent(PlimoEngine::Component* self)
{
    GameObject* gameObject = Scripting::RequireInstance<Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        Scripting::RaiseNullReferenceForWrapper(Scripting::AsWrapper(self), nullptr);
    return *gameObject;
}

PlimoEngine::Component* Search(GameObject& gameObject, System::Type* type, bool recursive, bool includeInactive,
                               bool parents)
{
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.type = Scripting::AsWrapper(type);
    request.recursive = recursive;
    request.single = true;
    request.includeInactive = includeInactive;
    request.parents = parents;
    request.typedArray = true;
    return reinterpret_cast<PlimoEngine::Component*>(Scripting::GetComponents(request));
}

// The managed caller passes the address just past its result slot. The slot holds null before a raise.
PlimoEngine::Component* StoreFastPathResult(GameObject* gameObject, System::Type* type, void* slotEnd)
{
    ScriptingObjectPtr* slot = reinterpret_cast<ScriptingObjectPtr*>(static_cast<char*>(slotEnd) - sizeof(void*));
    *slot = nullptr;
    if (gameObject == nullptr)
        Scripting::RaiseNullReferenceForWrapper(nullptr, nullptr);
    *slot = Scripting::GetComponentFastPath(*gameObject, Scripting::AsWrapper(type));
    return reinterpret_cast<PlimoEngine::Component*>(*slot);
}

core::string MethodName(ScriptingStringPtr name)
{
    return ToUTF8(name);
}
} // namespace

namespace PlimoBindings
{
PlimoEngine::Component* GameObject_GetComponent(PlimoEngine::GameObject* self, System::Type* type)
{
    return Search(SearchedGameObjectOf(self), type, false, true, false);
}
PLIMO_REGISTER_BINDING(GameObject, GetComponent, GameObject_GetComponent)

PlimoEngine::Component* GameObject_GetComponentInChildren(PlimoEngine::GameObject* self, System::Type* type,
                                                          bool includeInactive)
{
    return Search(SearchedGameObjectOf(self), type, true, includeInactive, false);
}
PLIMO_REGISTER_BINDING(GameObject, GetComponentInChildren, GameObject_GetComponentInChildren)

PlimoEngine::Component* GameObject_GetComponentInParent(PlimoEngine::GameObject* self, System::Type* type)
{
    return Search(SearchedGameObjectOf(self), type, true, false, true);
}
PLIMO_REGISTER_BINDING(GameObject, GetComponentInParent, GameObject_GetComponentInParent)

System::Array* GameObject_GetComponentsInternal(PlimoEngine::GameObject* self, System::Type* type, bool typedArray,
                                                bool recursive, bool includeInactive, bool parents,
                                                System::Object* resultList)
{
    ComponentSearchRequest request;
    request.gameObject = &SearchedGameObjectOf(self);
    request.type = Scripting::AsWrapper(type);
    request.resultList = resultList;
    request.recursive = recursive;
    request.includeInactive = includeInactive;
    request.parents = parents;
    request.typedArray = typedArray;
    return reinterpret_cast<System::Array*>(Scripting::GetComponents(request));
}
PLIMO_REGISTER_BINDING(GameObject, GetComponentsInternal, GameObject_GetComponentsInternal)

PlimoEngine::Component* GameObject_GetComponentFastPath(PlimoEngine::GameObject* self, System::Type* type,
                                                        void* slotEnd)
{
    GameObject* gameObject = static_cast<GameObject*>(Scripting::GetCachedNativePointer(Scripting::AsWrapper(self)));
    return StoreFastPathResult(gameObject, type, slotEnd);
}
PLIMO_REGISTER_BINDING(GameObject, GetComponentFastPath, GameObject_GetComponentFastPath)

void GameObject_SendMessage(PlimoEngine::GameObject* self, ScriptingStringPtr name, System::Object* value, int32_t)
{
    const core::string method = MethodName(name);
    Scripting::SendMessage(SearchedGameObjectOf(self), method.c_str(), value);
}
PLIMO_REGISTER_BINDING(GameObject, SendMessage, GameObject_SendMessage)

PlimoEngine::Component* Component_GetComponentFastPath(PlimoEngine::Component* self, System::Type* type,
                                                       void* slotEnd)
{
    Component* component = static_cast<Component*>(Scripting::GetCachedNativePointer(Scripting::AsWrapper(self)));
    return StoreFastPathResult(component != nullptr ? component->GetGameObjectPtr() : nullptr, type, slotEnd);
}
PLIMO_REGISTER_BINDING(Component, GetComponentFastPath, Component_GetComponentFastPath)

PlimoEngine::Component* Component_GetComponent(PlimoEngine::Component* self, ScriptingStringPtr className)
{
    GameObject& gameObject = GameObjectOfComponent(self);
    const core::string name = ToUTF8(className);
    return reinterpret_cast<PlimoEngine::Component*>(Scripting::GetComponentByName(gameObject, name.c_str()));
}
PLIMO_REGISTER_BINDING(Component, GetComponent, Component_GetComponent)

void Component_GetComponentsForListInternal(PlimoEngine::Component* self, System::Type* type,
                                            System::Object* resultList)
{
    ComponentSearchRequest request;
    request.gameObject = &GameObjectOfComponent(self);
    request.type = Scripting::AsWrapper(type);
    request.resultList = resultList;
    request.includeInactive = true;
    Scripting::GetComponents(request);
}
PLIMO_REGISTER_BINDING(Component, GetComponentsForListInternal, Component_GetComponentsForListInternal)

// The options argument changes nothing: a message nobody receives is dropped.
void Component_SendMessage(PlimoEngine::Component* self, ScriptingStringPtr name, System::Object* value, int32_t)
{
    const core::string method = MethodName(name);
    Scripting::SendMessage(GameObjectOfComponent(self), method.c_str(), value);
}
PLIMO_REGISTER_BINDING(Component, SendMessage, Component_SendMessage)

void Component_SendMessageUpwards(PlimoEngine::Component* self, ScriptingStringPtr name, System::Object* value,
                                  int32_t)
{
    const core::string method = MethodName(name);
    Scripting::SendMessageUpwards(GameObjectOfComponent(self), method.c_str(), value);
}
PLIMO_REGISTER_BINDING(Component, SendMessageUpwards, Component_SendMessageUpwards)

void Component_BroadcastMessage(PlimoEngine::Component* self, ScriptingStringPtr name, System::Object* value,
                                int32_t)
{
    const core::string method = MethodName(name);
    Scripting::BroadcastMessage(GameObjectOfComponent(self), method.c_str(), value);
}
PLIMO_REGISTER_BINDING(Component, BroadcastMessage, Component_BroadcastMessage)
} // namespace PlimoBindings
