/*
 * Connects the calls on components, behaviours and game objects to the engine's internal calls.
 * Most methods pass the object and raw pointers across and wrap the answer in a typed reference;
 * nothing is cached here, so each getter asks the engine again. Searches by type and tag access on
 * a Component fetch its game object and repeat the call there, while lookup by name, list filling
 * and messages have Component functions of their own. Shorter overloads fill in defaults and end
 * in the fullest one. The searches on GameObject that return arrays share GetComponentsInternal
 * and differ in its flags.
 */
#include "Managed/PlimoEngine/Core/GameObject.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Behaviour;
using PlimoEngine::Component;
using PlimoEngine::GameObject;
using PlimoEngine::SendMessageOptions;
using PlimoEngine::Transform;
using System::String;
using System::Type;

namespace PlimoEngine
{
// Component and GameObject each have their own engine function for the fast path. Both share one
// function type, so the class name in the string is all that tells the two sites apart.
PLIMO_DEFINE_ICALL_SITE(ComponentFastPathSite,
                        "PlimoEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)",
                        FastPathFunction);
PLIMO_DEFINE_ICALL_SITE(GameObjectFastPathSite,
                        "PlimoEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
                        FastPathFunction);
} // namespace PlimoEngine

typedef Array<Ref<Component>> ComponentArray;
typedef System::Collections::Generic::List<Ref<Component>> ComponentList;

namespace
{
// Gives the raw pointer from an internal call its typed reference. The function types used here
// mostly return a plain System::Object, so the caller must name the T that the engine function
// really answers with.
template <typename T>
Ref<T> Answer(System::Object* object)
{
    return Ref<T>::FromObject(object);
}

// Untyped searches answer arrays of components.
Ref<Type> UntypedSearch(Ref<Type> type)
{
    // The result is dropped on purpose: the call is made so that the runtime has looked up the
    // component array class before the engine is asked for such an array. The search type itself
    // passes through unchanged.
    brenic::ClassOf<ComponentArray>();
    return type;
}
} // namespace

// Component

Ref<Transform> Component::get_transform()
{
    // The function type starts with the object, which the signature in the string leaves out.
    // Instance calls all follow this pattern, and the arguments after the object must match the
    // string in order and type.
    return Answer<Transform>(
        PLIMO_ICALL("PlimoEngine.Component::get_transform()", System::Object * (*)(System::Object*))(this));
}

Ref<GameObject> Component::get_gameObject()
{
    return Answer<GameObject>(
        PLIMO_ICALL("PlimoEngine.Component::get_gameObject()", System::Object * (*)(System::Object*))(this));
}

// Costs two engine calls, one to fetch the game object and one to search it, so the search covers
// the whole game object and not just this component.
Ref<Component> Component::GetComponent(Ref<Type> type)
{
    return get_gameObject()->GetComponent(type);
}

// Lookup by class name has a Component function of its own and, unlike the overload that takes a
// Type, does not go through the game object.
Ref<Component> Component::GetComponent(Ref<String> type)
{
    return Answer<Component>(PLIMO_ICALL("PlimoEngine.Component::GetComponent(System.String)",
                                         System::Object * (*)(System::Object*, String*))(this, type.Get()));
}

Ref<Component> Component::GetComponentInChildren(Ref<Type> type, bool includeInactive)
{
    return get_gameObject()->GetComponentInChildren(type, includeInactive);
}

// Inactive objects are left out by default; pass true to the longer overload to include them.
Ref<Component> Component::GetComponentInChildren(Ref<Type> type)
{
    return GetComponentInChildren(type, false);
}

Ref<Component> Component::GetComponentInParent(Ref<Type> type)
{
    return get_gameObject()->GetComponentInParent(type);
}

Ref<ComponentArray> Component::GetComponents(Ref<Type> type)
{
    return get_gameObject()->GetComponents(type);
}

// Fills the caller's list instead of returning a new array. The list is handed on as a plain
// System::Object, because that is what the internal call takes.
void Component::GetComponents(Ref<Type> type, Ref<ComponentList> results)
{
    GetComponentsForListInternal(type, results);
}

Ref<ComponentArray> Component::GetComponentsInChildren(Ref<Type> type, bool includeInactive)
{
    return get_gameObject()->GetComponentsInChildren(type, includeInactive);
}

// Uses the same default as the single search: inactive objects are not included.
Ref<ComponentArray> Component::GetComponentsInChildren(Ref<Type> type)
{
    return GetComponentsInChildren(type, false);
}

Ref<ComponentArray> Component::GetComponentsInParent(Ref<Type> type, bool includeInactive)
{
    return get_gameObject()->GetComponentsInParent(type, includeInactive);
}

// Inactive parents are left out too, unless the caller uses the longer overload.
Ref<ComponentArray> Component::GetComponentsInParent(Ref<Type> type)
{
    return GetComponentsInParent(type, false);
}

void Component::GetComponentsForListInternal(Ref<Type> searchType, Ref<System::Object> resultList)
{
    PLIMO_ICALL("PlimoEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
                void (*)(System::Object*, Type*, System::Object*))
    (this, searchType.Get(), resultList.Get());
}

// A component keeps no tag of its own; reading, writing and comparing all act on its game object.
Ref<String> Component::get_tag()
{
    return get_gameObject()->get_tag();
}

// Changes the tag of the whole game object, so its other components report the new tag as well.
void Component::set_tag(Ref<String> value)
{
    get_gameObject()->set_tag(value);
}

bool Component::CompareTag(Ref<String> tag)
{
    return get_gameObject()->CompareTag(tag);
}

void Component::SendMessageUpwards(Ref<String> methodName, Ref<System::Object> value,
                                   SendMessageOptions options)
{
    // The other SendMessageUpwards overloads end here. The options cross as their int32_t value,
    // so the numbers of SendMessageOptions must stay in step with the engine's.
    PLIMO_ICALL("PlimoEngine.Component::SendMessageUpwards(System.String,System.Object,"
                "PlimoEngine.SendMessageOptions)",
                void (*)(System::Object*, String*, System::Object*, int32_t))
    (this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

// A receiver is required by default; a caller that can do without one has to pass the options
// itself.
void Component::SendMessageUpwards(Ref<String> methodName, Ref<System::Object> value)
{
    SendMessageUpwards(methodName, value, SendMessageOptions::RequireReceiver);
}

void Component::SendMessageUpwards(Ref<String> methodName)
{
    SendMessageUpwards(methodName, nullptr, SendMessageOptions::RequireReceiver);
}

// The second argument is the options and not a value for the receiver, which gets null.
void Component::SendMessageUpwards(Ref<String> methodName, SendMessageOptions options)
{
    SendMessageUpwards(methodName, nullptr, options);
}

// The three message families, SendMessageUpwards, SendMessage and BroadcastMessage, have the same
// four overloads and the same defaults. They differ only in the engine function that the fullest
// overload calls, so a change to one family's defaults belongs in the other two.
void Component::SendMessage(Ref<String> methodName, Ref<System::Object> value, SendMessageOptions options)
{
    PLIMO_ICALL(
        "PlimoEngine.Component::SendMessage(System.String,System.Object,PlimoEngine.SendMessageOptions)",
        void (*)(System::Object*, String*, System::Object*, int32_t))
    (this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

void Component::SendMessage(Ref<String> methodName, Ref<System::Object> value)
{
    SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
}

// Null stands for a message without a value, so the engine cannot tell this call from one that
// passes null explicitly.
void Component::SendMessage(Ref<String> methodName)
{
    SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
}

void Component::SendMessage(Ref<String> methodName, SendMessageOptions options)
{
    SendMessage(methodName, nullptr, options);
}

// Here the value is called parameter, but it takes the same place in the call as in SendMessage.
void Component::BroadcastMessage(Ref<String> methodName, Ref<System::Object> parameter,
                                 SendMessageOptions options)
{
    PLIMO_ICALL("PlimoEngine.Component::BroadcastMessage(System.String,System.Object,"
                "PlimoEngine.SendMessageOptions)",
                void (*)(System::Object*, String*, System::Object*, int32_t))
    (this, methodName.Get(), parameter.Get(), static_cast<int32_t>(options));
}

void Component::BroadcastMessage(Ref<String> methodName, Ref<System::Object> parameter)
{
    BroadcastMessage(methodName, parameter, SendMessageOptions::RequireReceiver);
}

void Component::BroadcastMessage(Ref<String> methodName)
{
    BroadcastMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
}

// Sends no parameter and leaves the receiver rule to the caller.
void Component::BroadcastMessage(Ref<String> methodName, SendMessageOptions options)
{
    BroadcastMessage(methodName, nullptr, options);
}

// Behaviour

bool Behaviour::get_enabled()
{
    return PLIMO_ICALL("PlimoEngine.Behaviour::get_enabled()", bool (*)(System::Object*))(this);
}

// The flag lives on the engine's side; there is no copy here that would have to be kept in step.
void Behaviour::set_enabled(bool value)
{
    PLIMO_ICALL("PlimoEngine.Behaviour::set_enabled(System.Boolean)", void (*)(System::Object*, bool))
    (this, value);
}

// The engine answers this as a question of its own; it is not put together here from the enabled
// flag and the game object's state.
bool Behaviour::get_isActiveAndEnabled()
{
    return PLIMO_ICALL("PlimoEngine.Behaviour::get_isActiveAndEnabled()", bool (*)(System::Object*))(this);
}

// GameObject

void GameObject::CtorName(Ref<String> name)
{
    // The managed object exists already, and this call has the engine create the game object
    // behind it. The other instance methods hand this object to the engine, so construction has to
    // come first.
    Internal_CreateGameObject(Ref<GameObject>(this), name);
}

Ref<GameObject> GameObject::New(Ref<String> name)
{
    Ref<GameObject> gameObject = brenic::New<GameObject>();
    // brenic::New is not given the name; CtorName passes it on and creates the engine's side, so
    // it must run before the object is returned.
    gameObject->CtorName(name);
    return gameObject;
}

void GameObject::Internal_CreateGameObject(Ref<GameObject> mono, Ref<String> name)
{
    // The engine function is declared to return an object, but the result is not needed: mono is
    // the object being set up, and the caller already holds it.
    PLIMO_ICALL("PlimoEngine.GameObject::Internal_CreateGameObject(PlimoEngine.GameObject,System.String)",
                System::Object * (*)(System::Object*, String*))
    (mono.Get(), name.Get());
}

// Searches by type that start on a Component end here as well, so both classes give the same
// answer for one game object.
Ref<Component> GameObject::GetComponent(Ref<Type> type)
{
    return Answer<Component>(PLIMO_ICALL("PlimoEngine.GameObject::GetComponent(System.Type)",
                                         System::Object * (*)(System::Object*, Type*))(this, type.Get()));
}

Ref<Component> GameObject::GetComponentInChildren(Ref<Type> type, bool includeInactive)
{
    return Answer<Component>(
        PLIMO_ICALL("PlimoEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
                    System::Object * (*)(System::Object*, Type*, bool))(this, type.Get(), includeInactive));
}

Ref<Component> GameObject::GetComponentInParent(Ref<Type> type)
{
    return Answer<Component>(PLIMO_ICALL("PlimoEngine.GameObject::GetComponentInParent(System.Type)",
                                         System::Object * (*)(System::Object*, Type*))(this, type.Get()));
}

Ref<ComponentArray> GameObject::GetComponents(Ref<Type> type)
{
    // The flags are, in order: no array of the search type, not recursive, inactive included, not
    // reversed. Inactive is fixed at true because the search stays on this object, and its own
    // state should not hide its components.
    return AsArrayOf<Component>(
        GetComponentsInternal(UntypedSearch(type), false, false, true, false, nullptr));
}

Ref<ComponentArray> GameObject::GetComponentsInChildren(Ref<Type> type, bool includeInactive)
{
    // Recursive and not reversed means downwards, to the children; here the caller decides about
    // inactive objects.
    return AsArrayOf<Component>(
        GetComponentsInternal(UntypedSearch(type), false, true, includeInactive, false, nullptr));
}

Ref<ComponentArray> GameObject::GetComponentsInParent(Ref<Type> type, bool includeInactive)
{
    // Differs from the search in children by the reverse flag alone, which turns the recursive
    // walk towards the parents.
    return AsArrayOf<Component>(
        GetComponentsInternal(UntypedSearch(type), false, true, includeInactive, true, nullptr));
}

// Four bool parameters stand side by side, so the compiler does not notice when two are swapped;
// check their order at each call. The callers here pass a null resultList and take the answer from
// the returned array. They also pass false for the first flag and treat the result as an array of
// Component, whatever type was searched for.
Ref<System::Array> GameObject::GetComponentsInternal(Ref<Type> type, bool useSearchTypeAsArrayReturnType,
                                                     bool recursive, bool includeInactive, bool reverse,
                                                     Ref<System::Object> resultList)
{
    return Answer<System::Array>(
        PLIMO_ICALL("PlimoEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,"
                    "System.Boolean,System.Boolean,System.Object)",
                    System::Array * (*)(System::Object*, Type*, bool, bool, bool, bool, System::Object*))(
            this, type.Get(), useSearchTypeAsArrayReturnType, recursive, includeInactive, reverse,
            resultList.Get()));
}

Ref<Component> GameObject::AddComponent(Ref<Type> componentType)
{
    return Internal_AddComponentWithType(componentType);
}

// The answer is typed as Component whatever class was asked for; a caller that needs the exact
// class has to convert it.
Ref<Component> GameObject::Internal_AddComponentWithType(Ref<Type> componentType)
{
    return Answer<Component>(
        PLIMO_ICALL("PlimoEngine.GameObject::Internal_AddComponentWithType(System.Type)",
                    System::Object * (*)(System::Object*, Type*))(this, componentType.Get()));
}

Ref<Transform> GameObject::get_transform()
{
    return Answer<Transform>(
        PLIMO_ICALL("PlimoEngine.GameObject::get_transform()", System::Object * (*)(System::Object*))(this));
}

int32_t GameObject::get_layer()
{
    return PLIMO_ICALL("PlimoEngine.GameObject::get_layer()", int32_t(*)(System::Object*))(this);
}

void GameObject::set_layer(int32_t value)
{
    PLIMO_ICALL("PlimoEngine.GameObject::set_layer(System.Int32)", void (*)(System::Object*, int32_t))
    (this, value);
}

// Sets the state that belongs to this object; get_activeSelf is the matching read.
void GameObject::SetActive(bool value)
{
    PLIMO_ICALL("PlimoEngine.GameObject::SetActive(System.Boolean)", void (*)(System::Object*, bool))
    (this, value);
}

bool GameObject::get_activeSelf()
{
    return PLIMO_ICALL("PlimoEngine.GameObject::get_activeSelf()", bool (*)(System::Object*))(this);
}

Ref<String> GameObject::get_tag()
{
    return Answer<String>(
        PLIMO_ICALL("PlimoEngine.GameObject::get_tag()", String * (*)(System::Object*))(this));
}

void GameObject::set_tag(Ref<String> value)
{
    PLIMO_ICALL("PlimoEngine.GameObject::set_tag(System.String)", void (*)(System::Object*, String*))
    (this, value.Get());
}

// The engine does the comparison, so no tag string has to be handed back to managed code as with
// get_tag.
bool GameObject::CompareTag(Ref<String> tag)
{
    return PLIMO_ICALL("PlimoEngine.GameObject::CompareTag(System.String)",
                       bool (*)(System::Object*, String*))(this, tag.Get());
}

// Uses GameObject's own engine function, with the same parameters as the Component one; only the
// class name in the string differs.
void GameObject::SendMessage(Ref<String> methodName, Ref<System::Object> value, SendMessageOptions options)
{
    PLIMO_ICALL(
        "PlimoEngine.GameObject::SendMessage(System.String,System.Object,PlimoEngine.SendMessageOptions)",
        void (*)(System::Object*, String*, System::Object*, int32_t))
    (this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
}

// A static call: the function type begins with the name, with no object in front of it.
Ref<GameObject> GameObject::Find(Ref<String> name)
{
    return Answer<GameObject>(PLIMO_ICALL("PlimoEngine.GameObject::Find(System.String)",
                                          System::Object * (*)(String*))(name.Get()));
}

PLIMO_DESCRIBE_ENUM(SendMessageOptions, kPlimoEngineImage, "PlimoEngine", "SendMessageOptions")
{
}

PLIMO_DESCRIBE(Component, kPlimoEngineImage, "PlimoEngine", "Component")
{
    d.Method("get_transform", &Component::get_transform);
    d.Method("get_gameObject", &Component::get_gameObject);
    // GetComponent is registered twice under one name, and the parameter type, Type or String,
    // tells the entries apart. The casts are needed to pick each overload's address.
    d.Method("GetComponent", static_cast<Ref<Component> (Component::*)(Ref<Type>)>(&Component::GetComponent));
    d.Method("GetComponent",
             static_cast<Ref<Component> (Component::*)(Ref<String>)>(&Component::GetComponent));
    d.Method("get_tag", &Component::get_tag);
    d.Method("set_tag", &Component::set_tag);
    d.Method("CompareTag", &Component::CompareTag);
}

PLIMO_DESCRIBE(Behaviour, kPlimoEngineImage, "PlimoEngine", "Behaviour")
{
    d.Method("get_enabled", &Behaviour::get_enabled);
    d.Method("set_enabled", &Behaviour::set_enabled);
    d.Method("get_isActiveAndEnabled", &Behaviour::get_isActiveAndEnabled);
}

PLIMO_DESCRIBE(GameObject, kPlimoEngineImage, "PlimoEngine", "GameObject")
{
    d.Method(".ctor", &GameObject::CtorName);
    // The casts select the overloads that take a Type, which are the ones offered to the runtime
    // by name.
    d.Method("GetComponent",
             static_cast<Ref<Component> (GameObject::*)(Ref<Type>)>(&GameObject::GetComponent));
    d.Method("AddComponent",
             static_cast<Ref<Component> (GameObject::*)(Ref<Type>)>(&GameObject::AddComponent));
    d.Method("get_transform", &GameObject::get_transform);
    d.Method("get_gameObject", &GameObject::get_gameObject);
    d.Method("get_layer", &GameObject::get_layer);
    d.Method("set_layer", &GameObject::set_layer);
    d.Method("SetActive", &GameObject::SetActive);
    d.Method("get_activeSelf", &GameObject::get_activeSelf);
    d.Method("get_tag", &GameObject::get_tag);
    d.Method("set_tag", &GameObject::set_tag);
    d.Method("CompareTag", &GameObject::CompareTag);
    d.Method("Find", &GameObject::Find);
}
