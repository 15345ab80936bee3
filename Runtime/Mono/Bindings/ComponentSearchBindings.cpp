#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Services/ComponentSearch.h"
#include "Runtime/Mono/Services/ScriptMessages.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

// Component searches and messages by name, on a game object or on a component's game object.

namespace
{
GameObject& SearchedGameObjectOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<GameObject>(self);
}

GameObject& GameObjectOfComponent(ScriptingObjectPtr self)
{
    GameObject* gameObject = Scripting::RequireInstance<Component>(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        Scripting::RaiseNullReferenceForWrapper(self, nullptr);
    return *gameObject;
}

ScriptingObjectPtr Search(GameObject& gameObject, System::Type* type, bool recursive, bool includeInactive,
                          bool parents)
{
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.type = type;
    request.recursive = recursive;
    request.single = true;
    request.includeInactive = includeInactive;
    request.parents = parents;
    request.typedArray = true;
    return Scripting::GetComponents(request);
}

// The managed caller passes the address just past its result slot. The slot holds null before a raise.
ScriptingObjectPtr* FastPathSlot(void* slotEnd)
{
    return reinterpret_cast<ScriptingObjectPtr*>(static_cast<char*>(slotEnd) - sizeof(void*));
}

__attribute__((noinline)) ScriptingObjectPtr StoreFastPathResultSlowly(GameObject* gameObject,
                                                                       System::Type* type, void* slotEnd)
{
    ScriptingObjectPtr* slot = FastPathSlot(slotEnd);
    *slot = nullptr;
    if (gameObject == nullptr)
        Scripting::RaiseNullReferenceForWrapper(nullptr, nullptr);
    *slot = Scripting::GetComponentFastPath(*gameObject, type);
    return *slot;
}

// Game code runs this every frame: a kept engine type and a bound wrapper are answered here without a
// call or a stack frame; everything else goes the full way.
inline ScriptingObjectPtr StoreFastPathResult(GameObject* gameObject, System::Type* type, void* slotEnd)
{
    if (gameObject != nullptr && type != nullptr) [[likely]]
    {
        if (const TypeRecord* engineType = Scripting::KeptEngineTypeOfTypeObject(type)) [[likely]]
        {
            const ComponentPair* pair = gameObject->FindComponentPairOfType(engineType);
            if (pair == nullptr)
            {
                *FastPathSlot(slotEnd) = nullptr;
                return nullptr;
            }
            ScriptingObjectPtr wrapper =
                static_cast<ScriptingObjectPtr>(pair->component->GetManagedObjectHandle().object);
            if (wrapper != nullptr) [[likely]]
            {
                *FastPathSlot(slotEnd) = wrapper;
                return wrapper;
            }
        }
    }
    return StoreFastPathResultSlowly(gameObject, type, slotEnd);
}

core::string MethodName(ScriptingStringPtr name)
{
    return ToUTF8(name);
}
} // namespace

namespace PlimoBindings
{
ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, System::Type* type)
{
    return Search(SearchedGameObjectOf(self), type, false, true, false);
}
PLIMO_REGISTER_BINDING(GameObject, GetComponent, GameObject_GetComponent)

ScriptingObjectPtr GameObject_GetComponentInChildren(ScriptingObjectPtr self, System::Type* type,
                                                     bool includeInactive)
{
    return Search(SearchedGameObjectOf(self), type, true, includeInactive, false);
}
PLIMO_REGISTER_BINDING(GameObject, GetComponentInChildren, GameObject_GetComponentInChildren)

ScriptingObjectPtr GameObject_GetComponentInParent(ScriptingObjectPtr self, System::Type* type)
{
    return Search(SearchedGameObjectOf(self), type, true, false, true);
}
PLIMO_REGISTER_BINDING(GameObject, GetComponentInParent, GameObject_GetComponentInParent)

ScriptingArrayPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, System::Type* type,
                                                   bool typedArray, bool recursive, bool includeInactive,
                                                   bool parents, ScriptingObjectPtr resultList)
{
    ComponentSearchRequest request;
    request.gameObject = &SearchedGameObjectOf(self);
    request.type = type;
    request.resultList = resultList;
    request.recursive = recursive;
    request.includeInactive = includeInactive;
    request.parents = parents;
    request.typedArray = typedArray;
    return static_cast<ScriptingArrayPtr>(Scripting::GetComponents(request));
}
PLIMO_REGISTER_BINDING(GameObject, GetComponentsInternal, GameObject_GetComponentsInternal)

// Both fast paths start a cache line, so wherever the linker puts them the hit path spans two lines and
// the component loop sits inside one: with that loop across a line boundary a lookup ran about a fifth
// slower.
__attribute__((aligned(64))) ScriptingObjectPtr
GameObject_GetComponentFastPath(ScriptingObjectPtr self, System::Type* type, void* slotEnd)
{
    GameObject* gameObject = static_cast<GameObject*>(Scripting::GetCachedNativePointer(self));
    return StoreFastPathResult(gameObject, type, slotEnd);
}
PLIMO_REGISTER_BINDING(GameObject, GetComponentFastPath, GameObject_GetComponentFastPath)

void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                            int32_t)
{
    const core::string method = MethodName(name);
    Scripting::SendMessage(SearchedGameObjectOf(self), method.c_str(), value);
}
PLIMO_REGISTER_BINDING(GameObject, SendMessage, GameObject_SendMessage)

__attribute__((aligned(64))) ScriptingObjectPtr
Component_GetComponentFastPath(ScriptingObjectPtr self, System::Type* type, void* slotEnd)
{
    Component* component = static_cast<Component*>(Scripting::GetCachedNativePointer(self));
    return StoreFastPathResult(component != nullptr ? component->GetGameObjectPtr() : nullptr, type, slotEnd);
}
PLIMO_REGISTER_BINDING(Component, GetComponentFastPath, Component_GetComponentFastPath)

ScriptingObjectPtr Component_GetComponent(ScriptingObjectPtr self, ScriptingStringPtr className)
{
    GameObject& gameObject = GameObjectOfComponent(self);
    const core::string name = ToUTF8(className);
    return Scripting::GetComponentByName(gameObject, name.c_str());
}
PLIMO_REGISTER_BINDING(Component, GetComponent, Component_GetComponent)

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, System::Type* type,
                                            ScriptingObjectPtr resultList)
{
    ComponentSearchRequest request;
    request.gameObject = &GameObjectOfComponent(self);
    request.type = type;
    request.resultList = resultList;
    request.includeInactive = true;
    Scripting::GetComponents(request);
}
PLIMO_REGISTER_BINDING(Component, GetComponentsForListInternal, Component_GetComponentsForListInternal)

// The options argument changes nothing: a message nobody receives is dropped.
void Component_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                           int32_t)
{
    const core::string method = MethodName(name);
    Scripting::SendMessage(GameObjectOfComponent(self), method.c_str(), value);
}
PLIMO_REGISTER_BINDING(Component, SendMessage, Component_SendMessage)

void Component_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                  int32_t)
{
    const core::string method = MethodName(name);
    Scripting::SendMessageUpwards(GameObjectOfComponent(self), method.c_str(), value);
}
PLIMO_REGISTER_BINDING(Component, SendMessageUpwards, Component_SendMessageUpwards)

void Component_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value,
                                int32_t)
{
    const core::string method = MethodName(name);
    Scripting::BroadcastMessage(GameObjectOfComponent(self), method.c_str(), value);
}
PLIMO_REGISTER_BINDING(Component, BroadcastMessage, Component_BroadcastMessage)
} // namespace PlimoBindings
