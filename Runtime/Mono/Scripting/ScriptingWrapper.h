#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cstddef>
#include <cstdint>

// Engine objects and the managed wrappers that stand for them. A wrapper keeps its engine object's
// address in its first field (offset 16), cleared when the engine object drops the wrapper; the engine
// object keeps a strong handle on its wrapper.

namespace Scripting
{
// The engine object's wrapper, made on first request from the managed class registered for its type
// or its nearest base type. Objects whose managed side is a script instance never get a substitute:
// null when that instance is gone. Null in, null out.
ScriptingObjectPtr GetOrCreateScriptingWrapperSlowPath(Object* object);
// Engine objects go out to managed code through here all the time: a bound object's strong handle
// keeps its wrapper, which is read inline.
inline ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object)
{
    // Only strong handles keep the pointer.
    if (object != nullptr && object->GetManagedObjectHandle().object != nullptr)
        return static_cast<ScriptingObjectPtr>(object->GetManagedObjectHandle().object);
    return GetOrCreateScriptingWrapperSlowPath(object);
}
// Binds a new wrapper to the engine object under the instance-ID map lock; when a wrapper was bound
// meanwhile, that one is returned and the new one is dropped.
ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr wrapper, Object* object);

// The wrapper's first field, right after the two-word object header. Every binding reads it: inline.
constexpr size_t kWrapperNativePointerOffset = 16;
inline void** WrapperNativePointerSlot(ScriptingObjectPtr wrapper)
{
    return reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + kWrapperNativePointerOffset);
}
// Null in, null out.
inline Object* GetCachedNativePointer(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<Object*>(*WrapperNativePointerSlot(wrapper)) : nullptr;
}
inline void SetCachedNativePointer(ScriptingObjectPtr wrapper, Object* object)
{
    *WrapperNativePointerSlot(wrapper) = object;
}
// 0 for null or a wrapper without an engine object.
int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);
// 0 gives null; otherwise the object with that ID (loaded on demand) and then its wrapper.
ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID);

// The managed twin of a native record that is no engine object: the record holds a strong handle on
// it, and its first field holds the record's address. Made on first request; null for a null record.
ScriptingObjectPtr CreateWrapperForNativeRecord(ManagedObjectHandle* record, ScriptingClassPtr klass);
// A new object of the class bound to the engine object; null when allocation failed.
ScriptingObjectPtr NewScriptingObjectForNative(ScriptingClassPtr klass, Object* object);
// The same, then the class's parameterless constructor, whose exception goes to the slot.
ScriptingObjectPtr NewScriptInstanceForNative(ScriptingClassPtr klass, Object* object,
                                              ScriptingObjectPtr* exception);
} // namespace Scripting
