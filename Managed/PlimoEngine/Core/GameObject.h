/*
 * Gives game code typed component lookups over an engine that deals in untyped objects. A typed
 * call turns T into the runtime's type object, sends it through an internal call and converts the
 * answer: single results through a stack slot or a cast, arrays through AsArrayOf, lists by
 * handing the caller's list over. Component's typed array forms, and its children and parent list
 * forms, go on to its game object, where GetComponentsInternal serves them through its flags. The
 * type objects for the fast path are cached once per T, and several threads may fill that cache at
 * the same time.
 */
#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"

#include <atomic>
#include <cstdint>

// Game objects and what is attached to them: components and behaviours. Component lookups are internal
// calls; the forms without all arguments fill in the defaults, and the typed forms convert the result.

namespace PlimoEngine
{
// Component names this class in its signatures, while the definition further down uses Component
// in turn.
class GameObject;

enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

// An engine answer taken as an array of T: the same array when its elements are Ts, else
// InvalidCastException; null stays null.
template <typename T>
brenic::Ref<brenic::Array<brenic::Ref<T>>> AsArrayOf(brenic::Ref<System::Array> array)
{
    // Null skips the check, as it has no class to read.
    if (array)
    {
        const brenic::ClassRecord* klass = array.GetObject()->GetClass();
        // The array trait is tested first, so elementClass is read only from a class known to be
        // an array. With T = Component, an array whose element class is Behaviour passes, because
        // Behaviour derives from Component; one whose element class is GameObject raises.
        if ((klass->traits & brenic::kClassArray) == 0 ||
            !brenic::IsSubclassOf(klass->elementClass, brenic::ClassOf<T>()))
            brenic::RaiseInvalidCastException();
    }
    return brenic::Ref<brenic::Array<brenic::Ref<T>>>::FromObject(array.GetObject());
}

// T's class object, asked of the runtime once: the runtime keeps it for the life of the process, and the
// typed lookup runs every frame.
template <typename T>
brenic::Ref<System::Type> CachedTypeObject()
{
    // Constant-initialised, so a call reads one word instead of a guard and then the value; two first
    // callers store the same object.
    static std::atomic<System::Object*> s_Type{nullptr};
    // Acquire pairs with the release store below: a thread that sees the pointer also sees
    // everything written before it was stored.
    System::Object* type = s_Type.load(std::memory_order_acquire);
    if (type == nullptr) [[unlikely]]
    {
        type = brenic::TypeObjectOf<T>().GetObject();
        s_Type.store(type, std::memory_order_release);
    }
    return brenic::Ref<System::Type>::FromObject(type);
}

// The class object of T for a search whose answer is read as an array of T: arrays of T made from here
// on are of that C++ type.
template <typename T>
brenic::Ref<System::Type> ArrayElementType()
{
    // Called for its effect, the result is dropped. The typed forms evaluate this function as an
    // argument, so it has run before the engine makes the array that AsArrayOf<T> reads.
    brenic::ClassOf<brenic::Array<brenic::Ref<T>>>();
    return brenic::TypeObjectOf<T>();
}

// The typed lookups' internal calls, made from the inline templates below.
using FastPathFunction = System::Object* (*)(System::Object*, System::Type*, void*);
// Both sites take the same arguments: the receiver, the type searched for, and the address one
// pointer past the slot for the answer. Component and GameObject have one each, because the
// receiver is a different kind of object.
PLIMO_DECLARE_ICALL_SITE(ComponentFastPathSite, FastPathFunction);
PLIMO_DECLARE_ICALL_SITE(GameObjectFastPathSite, FastPathFunction);

// Typed lookups for one component use this class's own calls. The typed array forms need
// GetComponentsInternal, a member of GameObject, so they are only declared here and get their
// bodies after that class.
class Component : public Object
{
    PLIMO_CLASS(Component, Object)
public:
    brenic::Ref<Transform> get_transform();
    brenic::Ref<GameObject> get_gameObject();

    // The engine writes its answer one pointer before the address it is given.
    void GetComponentFastPath(brenic::Ref<System::Type> type, void* oneFurtherThanResultValue)
    {
        PLIMO_ICALL_AT(ComponentFastPathSite)(this, type.Get(), oneFurtherThanResultValue);
    }
    brenic::Ref<Component> GetComponent(brenic::Ref<System::Type> type);
    brenic::Ref<Component> GetComponent(brenic::Ref<System::String> type);
    brenic::Ref<Component> GetComponentInChildren(brenic::Ref<System::Type> type, bool includeInactive);
    brenic::Ref<Component> GetComponentInChildren(brenic::Ref<System::Type> type);
    brenic::Ref<Component> GetComponentInParent(brenic::Ref<System::Type> type);
    brenic::Ref<brenic::Array<brenic::Ref<Component>>> GetComponents(brenic::Ref<System::Type> type);
    void GetComponents(brenic::Ref<System::Type> type,
                       brenic::Ref<System::Collections::Generic::List<brenic::Ref<Component>>> results);
    brenic::Ref<brenic::Array<brenic::Ref<Component>>> GetComponentsInChildren(brenic::Ref<System::Type> type,
                                                                               bool includeInactive);
    brenic::Ref<brenic::Array<brenic::Ref<Component>>>
    GetComponentsInChildren(brenic::Ref<System::Type> type);
    brenic::Ref<brenic::Array<brenic::Ref<Component>>> GetComponentsInParent(brenic::Ref<System::Type> type,
                                                                             bool includeInactive);
    brenic::Ref<brenic::Array<brenic::Ref<Component>>> GetComponentsInParent(brenic::Ref<System::Type> type);
    // The list is passed as a plain object, so nothing here ties its element type to searchType.
    // The typed GetComponents below does, by taking both from T.
    void GetComponentsForListInternal(brenic::Ref<System::Type> searchType,
                                      brenic::Ref<System::Object> resultList);

    // One internal call, two zeroed slots on the stack, no cast: the engine writes only a T or null.
    template <typename T>
    brenic::Ref<T> GetComponent()
    {
        // Passing the address of index 1 makes the engine write index 0, one pointer earlier. If
        // it writes nothing, index 0 keeps the null set here and the caller gets a null reference.
        // Index 1 only supplies the address and is not read.
        System::Object* castHelper[2] = {nullptr, nullptr};
        GetComponentFastPath(CachedTypeObject<T>(), &castHelper[1]);
        return brenic::Ref<T>::FromObject(castHelper[0]);
    }
    template <typename T>
    brenic::Ref<T> GetComponentInChildren(bool includeInactive)
    {
        // Two arguments select the untyped overload, as the template form takes one, so this does
        // not call itself. CastClass raises for an answer that is not a T and lets null through.
        return brenic::CastClass<T>(GetComponentInChildren(brenic::TypeObjectOf<T>(), includeInactive));
    }
    template <typename T>
    brenic::Ref<T> GetComponentInChildren()
    {
        return GetComponentInChildren<T>(false);
    }
    template <typename T>
    brenic::Ref<T> GetComponentInParent()
    {
        return brenic::CastClass<T>(GetComponentInParent(brenic::TypeObjectOf<T>()));
    }
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponents();
    // Calls the engine for the component itself, without the step over the game object that the
    // children and parent list forms take.
    template <typename T>
    void GetComponents(brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> results)
    {
        GetComponentsForListInternal(brenic::TypeObjectOf<T>(), results);
    }
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponentsInChildren(bool includeInactive);
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponentsInChildren()
    {
        return GetComponentsInChildren<T>(false);
    }
    template <typename T>
    void GetComponentsInChildren(bool includeInactive,
                                 brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> results);
    // Uses the same default as the array form, so both short forms search with the same setting.
    template <typename T>
    void GetComponentsInChildren(brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> results)
    {
        GetComponentsInChildren<T>(false, results);
    }
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponentsInParent(bool includeInactive);
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponentsInParent()
    {
        return GetComponentsInParent<T>(false);
    }
    template <typename T>
    void GetComponentsInParent(bool includeInactive,
                               brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> results);

    brenic::Ref<System::String> get_tag();
    void set_tag(brenic::Ref<System::String> value);
    bool CompareTag(brenic::Ref<System::String> tag);

    void SendMessageUpwards(brenic::Ref<System::String> methodName, brenic::Ref<System::Object> value,
                            SendMessageOptions options);
    void SendMessageUpwards(brenic::Ref<System::String> methodName, brenic::Ref<System::Object> value);
    void SendMessageUpwards(brenic::Ref<System::String> methodName);
    void SendMessageUpwards(brenic::Ref<System::String> methodName, SendMessageOptions options);
    void SendMessage(brenic::Ref<System::String> methodName, brenic::Ref<System::Object> value,
                     SendMessageOptions options);
    void SendMessage(brenic::Ref<System::String> methodName, brenic::Ref<System::Object> value);
    void SendMessage(brenic::Ref<System::String> methodName);
    void SendMessage(brenic::Ref<System::String> methodName, SendMessageOptions options);
    void BroadcastMessage(brenic::Ref<System::String> methodName, brenic::Ref<System::Object> parameter,
                          SendMessageOptions options);
    void BroadcastMessage(brenic::Ref<System::String> methodName, brenic::Ref<System::Object> parameter);
    void BroadcastMessage(brenic::Ref<System::String> methodName);
    void BroadcastMessage(brenic::Ref<System::String> methodName, SendMessageOptions options);
};

class Behaviour : public Component
{
    PLIMO_CLASS(Behaviour, Component)
public:
    bool get_enabled();
    void set_enabled(bool value);
    bool get_isActiveAndEnabled();
};

// The typed forms that yield many components differ in the flags they give GetComponentsInternal
// and in where the results go: the array forms convert its answer with AsArrayOf, the list forms
// drop the return value and leave the results in the caller's list.
class GameObject : public Object
{
    PLIMO_CLASS(GameObject, Object)
public:
    // The constructor: a new engine game object with a transform, bound to this handle.
    void CtorName(brenic::Ref<System::String> name);
    static brenic::Ref<GameObject> New(brenic::Ref<System::String> name);
    static void Internal_CreateGameObject(brenic::Ref<GameObject> mono, brenic::Ref<System::String> name);

    brenic::Ref<Component> GetComponent(brenic::Ref<System::Type> type);
    void GetComponentFastPath(brenic::Ref<System::Type> type, void* oneFurtherThanResultValue)
    {
        PLIMO_ICALL_AT(GameObjectFastPathSite)(this, type.Get(), oneFurtherThanResultValue);
    }
    brenic::Ref<Component> GetComponentInChildren(brenic::Ref<System::Type> type, bool includeInactive);
    brenic::Ref<Component> GetComponentInParent(brenic::Ref<System::Type> type);
    brenic::Ref<brenic::Array<brenic::Ref<Component>>> GetComponents(brenic::Ref<System::Type> type);
    brenic::Ref<brenic::Array<brenic::Ref<Component>>> GetComponentsInChildren(brenic::Ref<System::Type> type,
                                                                               bool includeInactive);
    brenic::Ref<brenic::Array<brenic::Ref<Component>>> GetComponentsInParent(brenic::Ref<System::Type> type,
                                                                             bool includeInactive);
    // As the typed forms use the flags, recursive false stays on this object; recursive true
    // searches the children when reverse is false and the parents when reverse is true. A null
    // resultList asks for a new array.
    brenic::Ref<System::Array> GetComponentsInternal(brenic::Ref<System::Type> type,
                                                     bool useSearchTypeAsArrayReturnType, bool recursive,
                                                     bool includeInactive, bool reverse,
                                                     brenic::Ref<System::Object> resultList);
    brenic::Ref<Component> AddComponent(brenic::Ref<System::Type> componentType);
    brenic::Ref<Component> Internal_AddComponentWithType(brenic::Ref<System::Type> componentType);

    brenic::Ref<Transform> get_transform();
    // Lets code that calls get_gameObject() work on a game object as well as on a component.
    brenic::Ref<GameObject> get_gameObject() { return brenic::Ref<GameObject>(this); }
    int32_t get_layer();
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf();
    brenic::Ref<System::String> get_tag();
    void set_tag(brenic::Ref<System::String> value);
    bool CompareTag(brenic::Ref<System::String> tag);
    void SendMessage(brenic::Ref<System::String> methodName, brenic::Ref<System::Object> value,
                     SendMessageOptions options);
    static brenic::Ref<GameObject> Find(brenic::Ref<System::String> name);

    template <typename T>
    brenic::Ref<T> GetComponent()
    {
        // Same slot arrangement as in Component::GetComponent: index 0 receives the answer or
        // stays null, index 1 supplies the address.
        System::Object* castHelper[2] = {nullptr, nullptr};
        GetComponentFastPath(CachedTypeObject<T>(), &castHelper[1]);
        return brenic::Ref<T>::FromObject(castHelper[0]);
    }
    template <typename T>
    brenic::Ref<T> GetComponentInChildren(bool includeInactive)
    {
        return brenic::CastClass<T>(GetComponentInChildren(brenic::TypeObjectOf<T>(), includeInactive));
    }
    template <typename T>
    brenic::Ref<T> GetComponentInChildren()
    {
        return GetComponentInChildren<T>(false);
    }
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponents()
    {
        // In order: array typed for T, not recursive, inactive included, not reversed, no list.
        // Inactive is true here, whereas the short children and parent forms pass false.
        return AsArrayOf<T>(GetComponentsInternal(ArrayElementType<T>(), true, false, true, false, nullptr));
    }
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponentsInChildren(bool includeInactive)
    {
        return AsArrayOf<T>(
            GetComponentsInternal(ArrayElementType<T>(), true, true, includeInactive, false, nullptr));
    }
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponentsInChildren()
    {
        return GetComponentsInChildren<T>(false);
    }
    template <typename T>
    void GetComponentsInChildren(bool includeInactive,
                                 brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> results)
    {
        // TypeObjectOf is enough, since no array of T is read back. T fixes both the search type
        // and the element type of the list, which must agree.
        GetComponentsInternal(brenic::TypeObjectOf<T>(), true, true, includeInactive, false, results);
    }
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponentsInParent(bool includeInactive)
    {
        // Differs from the children form in one flag: reverse is true, which turns the search
        // towards the parents.
        return AsArrayOf<T>(
            GetComponentsInternal(ArrayElementType<T>(), true, true, includeInactive, true, nullptr));
    }
    template <typename T>
    brenic::Ref<brenic::Array<brenic::Ref<T>>> GetComponentsInParent()
    {
        return GetComponentsInParent<T>(false);
    }
    template <typename T>
    void GetComponentsInParent(bool includeInactive,
                               brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> results)
    {
        GetComponentsInternal(brenic::TypeObjectOf<T>(), true, true, includeInactive, true, results);
    }
    // A result that is no T (the engine refused, or made something else) becomes null.
    template <typename T>
    brenic::Ref<T> AddComponent()
    {
        // Callers have to test for null, whereas GetComponentInChildren<T> reports a wrong type by
        // raising.
        return brenic::As<T>(AddComponent(brenic::TypeObjectOf<T>()));
    }
};

// These bodies call members through get_gameObject(), which needs the complete GameObject; inside
// Component that class is only forward declared.
template <typename T>
brenic::Ref<brenic::Array<brenic::Ref<T>>> Component::GetComponents()
{
    return get_gameObject()->GetComponents<T>();
}
template <typename T>
brenic::Ref<brenic::Array<brenic::Ref<T>>> Component::GetComponentsInChildren(bool includeInactive)
{
    return get_gameObject()->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
void Component::GetComponentsInChildren(
    bool includeInactive, brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> results)
{
    get_gameObject()->GetComponentsInChildren<T>(includeInactive, results);
}
template <typename T>
brenic::Ref<brenic::Array<brenic::Ref<T>>> Component::GetComponentsInParent(bool includeInactive)
{
    return get_gameObject()->GetComponentsInParent<T>(includeInactive);
}
template <typename T>
void Component::GetComponentsInParent(bool includeInactive,
                                      brenic::Ref<System::Collections::Generic::List<brenic::Ref<T>>> results)
{
    get_gameObject()->GetComponentsInParent<T>(includeInactive, results);
}
} // namespace PlimoEngine
// Stands outside the namespace, so it names the enum in full, and it has to come after the enum's
// definition.
PLIMO_DECLARE_ENUM(PlimoEngine::SendMessageOptions)
