#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"

#include <cstddef>

// PlimoEngine.Object and PlimoEngine.ScriptableObject: identity, names, destruction and copies.

namespace
{
Object& ObjectOf(PlimoEngine::Object* self)
{
    return Scripting::RequireInstance<Object>(self);
}
} // namespace

namespace PlimoBindings
{
// Managed code reads the instance ID straight from the engine object.
int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return 8;
}
PLIMO_REGISTER_BINDING(Object, GetOffsetOfInstanceIDInCPlusPlusObject, Object_GetOffsetOfInstanceIDInCPlusPlusObject)

bool Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    if (instanceID == 0)
        return false;
    // The lock covers the map lookup only; the persistent manager takes its own.
    Object::LockInstanceIDMap();
    const bool inMap = Object::FindInstanceIDInMap(instanceID) != nullptr;
    Object::UnlockInstanceIDMap();
    if (inMap)
        return true;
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

ScriptingStringPtr Object_get_name(PlimoEngine::Object* self)
{
    return ScriptingStringNew(ObjectOf(self).GetName());
}
PLIMO_REGISTER_BINDING(Object, get_name, Object_get_name)

void Object_set_name(PlimoEngine::Object* self, ScriptingStringPtr name)
{
    const core::string text = ToUTF8(name);
    ObjectOf(self).SetName(text.c_str());
}
PLIMO_REGISTER_BINDING(Object, set_name, Object_set_name)

int32_t Object_get_hideFlags(PlimoEngine::Object* self)
{
    return static_cast<int32_t>(ObjectOf(self).GetHideFlags());
}
PLIMO_REGISTER_BINDING(Object, get_hideFlags, Object_get_hideFlags)

void Object_set_hideFlags(PlimoEngine::Object* self, int32_t flags)
{
    ObjectOf(self).SetHideFlags(static_cast<uint32_t>(flags));
}
PLIMO_REGISTER_BINDING(Object, set_hideFlags, Object_set_hideFlags)

ScriptingStringPtr Object_ToString(PlimoEngine::Object* self)
{
    Object* object = Scripting::GetCachedNativePointer(Scripting::AsWrapper(self));
    if (object == nullptr)
        return ScriptingStringNew("null");
    core::string className(kMemTempAlloc);
    if (MonoBehaviour* script = ObjectCast<MonoBehaviour>(object))
        className = script->GetScriptClassName();
    else
        className = core::string("PlimoEngine.", kMemTempAlloc) + object->GetClassName();
    core::string text = Format("%s (%s)", object->GetName(), className.c_str());
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}
PLIMO_REGISTER_BINDING(Object, ToString, Object_ToString)

// The flag that would allow destroying assets has no effect here.
void Object_DestroyImmediate(PlimoEngine::Object* object, bool)
{
    DestroyObjectImmediateChecked(Scripting::GetCachedNativePointer(Scripting::AsWrapper(object)), false);
}
PLIMO_REGISTER_BINDING(Object, DestroyImmediate, Object_DestroyImmediate)

void Object_DontDestroyOnLoad(PlimoEngine::Object* object)
{
    Object* native = Scripting::GetCachedNativePointer(Scripting::AsWrapper(object));
    RuntimeSceneManager* scenes = GetSceneManagerPtr();
    if (native != nullptr && scenes != nullptr)
        scenes->DontDestroyOnLoad(native);
}
PLIMO_REGISTER_BINDING(Object, DontDestroyOnLoad, Object_DontDestroyOnLoad)

PlimoEngine::Object* Object_Internal_CloneSingle(PlimoEngine::Object* source)
{
    return Scripting::WrapperOf<PlimoEngine::Object>(CloneSingle(ObjectOf(source)));
}
PLIMO_REGISTER_BINDING(Object, Internal_CloneSingle, Object_Internal_CloneSingle)

PlimoEngine::Object* Object_Internal_CloneSingleWithParent(PlimoEngine::Object* source, PlimoEngine::Transform* parent,
                                                         bool worldPositionStays)
{
    Object& original = ObjectOf(source);
    Transform& newParent = Scripting::RequireInstance<Transform>(parent);
    return Scripting::WrapperOf<PlimoEngine::Object>(CloneSingleWithParent(original, newParent, worldPositionStays));
}
PLIMO_REGISTER_BINDING(Object, Internal_CloneSingleWithParent, Object_Internal_CloneSingleWithParent)

PlimoEngine::Object* Object_INTERNAL_CALL_Internal_InstantiateSingle(PlimoEngine::Object* source,
                                                                   PlimoEngine::Vector3* position,
                                                                   PlimoEngine::Quaternion* rotation)
{
    return Scripting::WrapperOf<PlimoEngine::Object>(InstantiateSingle(ObjectOf(source), Scripting::InPlace<Vector3f>(position), Scripting::InPlace<Quaternionf>(rotation)));
}
PLIMO_REGISTER_BINDING(Object, INTERNAL_CALL_Internal_InstantiateSingle, Object_INTERNAL_CALL_Internal_InstantiateSingle)

PlimoEngine::Object* Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent(PlimoEngine::Object* source,
                                                                             PlimoEngine::Transform* parent,
                                                                             PlimoEngine::Vector3* position,
                                                                             PlimoEngine::Quaternion* rotation)
{
    Object& original = ObjectOf(source);
    Transform& newParent = Scripting::RequireInstance<Transform>(parent);
    return Scripting::WrapperOf<PlimoEngine::Object>(InstantiateSingleWithParent(original, newParent, Scripting::InPlace<Vector3f>(position), Scripting::InPlace<Quaternionf>(rotation)));
}
PLIMO_REGISTER_BINDING(Object, INTERNAL_CALL_Internal_InstantiateSingleWithParent,
                       Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent)

// An object the engine made is bound before its constructor runs: nothing to do. One made with `new`
// gets its native script component after the warning.
void ScriptableObject_Internal_CreateScriptableObject(PlimoEngine::ScriptableObject* self)
{
    if (self == nullptr || Scripting::GetCachedNativePointer(Scripting::AsWrapper(self)) != nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(Scripting::AsWrapper(self));
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    LogReport(kLogModeWarning, 0, "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
              nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    MonoBehaviour* script = static_cast<MonoBehaviour*>(
        Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
    script->SetScriptFromClass(klass, Scripting::AsWrapper(self));
    script->InitAfterCreate(true);
}
PLIMO_REGISTER_BINDING(ScriptableObject, Internal_CreateScriptableObject,
                       ScriptableObject_Internal_CreateScriptableObject)
} // namespace PlimoBindings
