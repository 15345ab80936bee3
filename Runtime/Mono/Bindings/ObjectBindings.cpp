/*
 * Gives managed code an engine object's identity, name, flags, text form, destruction, copying and
 * lookup by type, along with scriptable object creation and coroutine release. Calls that need a
 * live object turn the wrapper into a reference through one helper, while several that may meet a
 * destroyed object work from the cached pointer or the instance ID. Copies are made natively first
 * and then wrapped for the caller. The functions hold no state of their own.
 */
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Coroutines/ScriptCoroutine.h"
#include "Runtime/Mono/Services/ScriptObjectServices.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

#include <cstddef>

// PlimoEngine.Object and PlimoEngine.ScriptableObject: identity, names, destruction and copies.

namespace
{
// Yields a reference, so callers have no null case of their own. A function that has to accept a
// destroyed object uses GetCachedNativePointer instead.
Object& ObjectOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Object>(self);
}
} // namespace

namespace PlimoBindings
{
// Managed code reads the instance ID straight from the engine object.
int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    // A byte offset written as a literal, so it must change together with the field layout of
    // Object; otherwise managed code would read other bytes as the ID.
    return 8;
}
PLIMO_REGISTER_BINDING(Object, GetOffsetOfInstanceIDInCPlusPlusObject,
                       Object_GetOffsetOfInstanceIDInCPlusPlusObject)

bool Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    // ID 0 stands for no object, so it is answered without taking the lock.
    if (instanceID == 0)
        return false;
    // The lock covers the map lookup only; the persistent manager takes its own.
    Object::LockInstanceIDMap();
    // Just the yes or no is kept. The pointer found is not used after the unlock, when another
    // thread could already have removed the object.
    const bool inMap = Object::FindInstanceIDInMap(instanceID) != nullptr;
    Object::UnlockInstanceIDMap();
    if (inMap)
        return true;
    // An ID missing from the map can still belong to an object that persistence can supply.
    // Without a persistence manager the answer is false.
    ObjectPersistence* persistence = GetObjectPersistence();
    return persistence != nullptr && persistence->IsObjectAvailable(instanceID);
}
PLIMO_REGISTER_BINDING(Object, DoesObjectWithInstanceIDExist, Object_DoesObjectWithInstanceIDExist)

void Object_EnsureRunningOnMainThread()
{
    if (!Thread::CurrentThreadIsMainThread())
        Scripting::RaisePlimoException("EnsureRunningOnMainThread can only be called from the main thread");
}
PLIMO_REGISTER_BINDING(Object, EnsureRunningOnMainThread, Object_EnsureRunningOnMainThread)

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return ScriptingStringNew(ObjectOf(self).GetName());
}
PLIMO_REGISTER_BINDING(Object, get_name, Object_get_name)

void Object_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    // The converted text is held in a local because SetName receives a bare character pointer,
    // which must stay valid during the call.
    const core::string text = ToUTF8(name);
    ObjectOf(self).SetName(text.c_str());
}
PLIMO_REGISTER_BINDING(Object, set_name, Object_set_name)

int32_t Object_get_hideFlags(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(ObjectOf(self).GetHideFlags());
}
PLIMO_REGISTER_BINDING(Object, get_hideFlags, Object_get_hideFlags)

void Object_set_hideFlags(ScriptingObjectPtr self, int32_t flags)
{
    // The cast keeps the bit pattern, so flags read through the getter above can be written back
    // unchanged.
    ObjectOf(self).SetHideFlags(static_cast<uint32_t>(flags));
}
PLIMO_REGISTER_BINDING(Object, set_hideFlags, Object_set_hideFlags)

ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    // Uses the cached pointer, so a destroyed object prints as the text null and raises nothing.
    Object* object = Scripting::GetCachedNativePointer(self);
    if (object == nullptr)
        return ScriptingStringNew("null");
    // Scripts show their own class name, other objects the engine class name with a prefix. A
    // Transform whose name is Arm gives "Arm (PlimoEngine.Transform)"; a script whose class name
    // comes back as Enemy gives "Arm (Enemy)".
    core::string className(kMemTempAlloc);
    if (MonoBehaviour* script = ObjectCast<MonoBehaviour>(object))
        className = script->GetScriptClassName();
    else
        className = core::string("PlimoEngine.", kMemTempAlloc) + object->GetClassName();
    core::string text = Format("%s (%s)", object->GetName(), className.c_str());
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}
PLIMO_REGISTER_BINDING(Object, ToString, Object_ToString)

void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    // Passes the instance ID and not a native pointer, so nothing here depends on the object's
    // address staying valid through the delay.
    Scripting::DestroyObject(Scripting::GetInstanceIDFromScriptingWrapper(object), delay);
}
PLIMO_REGISTER_BINDING(Object, Destroy, Object_Destroy)

void Object_DestroyObject(ScriptingObjectPtr object, float delay)
{
    Scripting::DestroyObject(Scripting::GetInstanceIDFromScriptingWrapper(object), delay);
}
PLIMO_REGISTER_BINDING(Object, DestroyObject, Object_DestroyObject)

void Object_DestroyImmediate(ScriptingObjectPtr object, bool allowDestroyingAssets)
{
    // Takes the native pointer and no delay, unlike the two calls above; the flag says whether
    // assets may be destroyed as well.
    Scripting::DestroyObjectImmediate(Scripting::GetCachedNativePointer(object), allowDestroyingAssets);
}
PLIMO_REGISTER_BINDING(Object, DestroyImmediate, Object_DestroyImmediate)

void Object_DontDestroyOnLoad(ScriptingObjectPtr object)
{
    Object* native = Scripting::GetCachedNativePointer(object);
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    // Either one can be absent, and the request is then dropped without an error.
    if (native != nullptr && scenes != nullptr)
        scenes->DontDestroyOnLoad(native);
}
PLIMO_REGISTER_BINDING(Object, DontDestroyOnLoad, Object_DontDestroyOnLoad)

ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr source)
{
    return Scripting::GetOrCreateScriptingWrapper(CloneSingle(ObjectOf(source)));
}
PLIMO_REGISTER_BINDING(Object, Internal_CloneSingle, Object_Internal_CloneSingle)

ScriptingObjectPtr Object_Internal_CloneSingleWithParent(ScriptingObjectPtr source, ScriptingObjectPtr parent,
                                                         bool worldPositionStays)
{
    // Source and parent are both resolved before cloning, so a failure on the parent leaves no
    // copy behind.
    Object& original = ObjectOf(source);
    Transform& newParent = Scripting::RequireInstance<Transform>(parent);
    return Scripting::GetOrCreateScriptingWrapper(
        CloneSingleWithParent(original, newParent, worldPositionStays));
}
PLIMO_REGISTER_BINDING(Object, Internal_CloneSingleWithParent, Object_Internal_CloneSingleWithParent)

ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr source,
                                                                   Vector3f* position, Quaternionf* rotation)
{
    return Scripting::GetOrCreateScriptingWrapper(InstantiateSingle(ObjectOf(source), *position, *rotation));
}
PLIMO_REGISTER_BINDING(Object, INTERNAL_CALL_Internal_InstantiateSingle,
                       Object_INTERNAL_CALL_Internal_InstantiateSingle)

ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent(ScriptingObjectPtr source,
                                                                             ScriptingObjectPtr parent,
                                                                             Vector3f* position,
                                                                             Quaternionf* rotation)
{
    // Resolves both objects before the copy, for the same reason as
    // Internal_CloneSingleWithParent.
    Object& original = ObjectOf(source);
    Transform& newParent = Scripting::RequireInstance<Transform>(parent);
    return Scripting::GetOrCreateScriptingWrapper(
        InstantiateSingleWithParent(original, newParent, *position, *rotation));
}
PLIMO_REGISTER_BINDING(Object, INTERNAL_CALL_Internal_InstantiateSingleWithParent,
                       Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent)

// Mode 1 leaves out persistent assets and objects of inactive game objects; mode 0 takes them in.
ScriptingArrayPtr Object_FindObjectsOfType(System::Type* type)
{
    return Scripting::FindObjectsOfType(type, true);
}
PLIMO_REGISTER_BINDING(Object, FindObjectsOfType, Object_FindObjectsOfType)

ScriptingArrayPtr Object_FindSceneObjectsOfType(System::Type* type)
{
    // Passes the same mode as FindObjectsOfType, so both searches leave out assets and inactive
    // objects.
    return Scripting::FindObjectsOfType(type, true);
}
PLIMO_REGISTER_BINDING(Object, FindSceneObjectsOfType, Object_FindSceneObjectsOfType)

ScriptingArrayPtr Object_FindObjectsOfTypeIncludingAssets(System::Type* type)
{
    return Scripting::FindObjectsOfType(type, false);
}
PLIMO_REGISTER_BINDING(Object, FindObjectsOfTypeIncludingAssets, Object_FindObjectsOfTypeIncludingAssets)

// Objects the engine made are bound before their constructor runs; one made with `new` gets its native
// object here.
void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    Scripting::CreateScriptableObjectForWrapper(self);
}
PLIMO_REGISTER_BINDING(ScriptableObject, Internal_CreateScriptableObject,
                       ScriptableObject_Internal_CreateScriptableObject)

ScriptingObjectPtr ScriptableObject_CreateInstance(ScriptingStringPtr className)
{
    // The local string keeps the name's characters valid until the creation call returns.
    const core::string name = ToUTF8(className);
    return Scripting::CreateScriptableObjectByName(name.c_str());
}
PLIMO_REGISTER_BINDING(ScriptableObject, CreateInstance, ScriptableObject_CreateInstance)

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(System::Type* type)
{
    return Scripting::CreateScriptableObjectFromType(type, true);
}
PLIMO_REGISTER_BINDING(ScriptableObject, CreateInstanceFromType, ScriptableObject_CreateInstanceFromType)

// The managed Coroutine's finaliser, at the main thread's drain: the record goes with its last reference.
void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self)
{
    // Gives up the managed side's reference; a record still referenced elsewhere outlives the
    // managed Coroutine.
    Coroutines::ReleaseFromManaged(Coroutines::RecordOf(self));
}
PLIMO_REGISTER_BINDING(Coroutine, ReleaseCoroutine, Coroutine_ReleaseCoroutine)
} // namespace PlimoBindings
