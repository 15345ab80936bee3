/*
 * Ties engine objects and native records to managed objects so that each side can find the other.
 * A request first resolves the handle stored on the native side; only if that gives nothing is a
 * managed object allocated and bound. Binding writes two links: the native address into the
 * managed object and a handle into the native one. For engine objects both are written under the
 * instance-ID map lock, after a second look at the handle.
 */
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"

#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

namespace
{
// Strong handles keep the pointer, so the usual case reads one field instead of asking the runtime.
ScriptingObjectPtr ResolveHandle(const ManagedObjectHandle& handle)
{
    if (handle.handleType == ManagedObjectHandle::kStrong)
        return static_cast<ScriptingObjectPtr>(handle.object);
    return static_cast<ScriptingObjectPtr>(handle.GetTarget());
}

// Holds the lock for a scope, so the early return in ConnectScriptingWrapper releases it too.
class InstanceIDMapLock
{
public:
    InstanceIDMapLock() { Object::LockInstanceIDMap(); }
    ~InstanceIDMapLock() { Object::UnlockInstanceIDMap(); }
    InstanceIDMapLock(const InstanceIDMapLock&) = delete;
    InstanceIDMapLock& operator=(const InstanceIDMapLock&) = delete;
};

ScriptingClassPtr FindWrapperClass(const Object* object)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const TypeRecord* root = Object::GetClassTypeRecord();
    // Goes from the object's own type towards its bases and stops before the root. If C derives
    // from B and only B has a class, C gets B's; if no type on the way has one, the result is
    // null.
    for (const TypeRecord* type = object->GetTypeRecord(); type != nullptr && type != root; type = type->base)
    {
        if (ScriptingClassPtr klass = manager->GetScriptingClassOfEngineType(type))
            return klass;
    }
    return nullptr;
}
} // namespace

namespace Scripting
{
ScriptingObjectPtr GetOrCreateScriptingWrapperSlowPath(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr existing = ResolveHandle(object->GetManagedObjectHandle()))
        return existing;
    if (object->CreatesOwnManagedInstance())
        return nullptr;
    ScriptingClassPtr klass = FindWrapperClass(object);
    if (klass == nullptr)
        return nullptr;
    return NewScriptingObjectForNative(klass, object);
}

ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    InstanceIDMapLock lock;
    // The caller's check ran without the lock, so two threads may both have allocated a wrapper.
    // The second finds the first one's here, and its own is never linked to the object.
    if (ScriptingObjectPtr existing = ResolveHandle(object->GetManagedObjectHandle()))
        return existing;
    // The native address goes in first: the inline getter reads the handle without this lock and
    // may hand out the wrapper as soon as the handle is set.
    SetCachedNativePointer(wrapper, object);
    object->SetCachedManagedObject(wrapper);
    return wrapper;
}

int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    const Object* object = GetCachedNativePointer(wrapper);
    return object != nullptr ? object->GetInstanceID() : 0;
}

ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateScriptingWrapper(Object::IDToPointer(instanceID));
}

ScriptingObjectPtr CreateWrapperForNativeRecord(ManagedObjectHandle* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (ScriptingObjectPtr existing = ResolveHandle(*record))
        return existing;
    // The handle can still be held although its target is gone, so it is released before a new one
    // is taken. If the allocation then fails, the record is left without a handle.
    record->ReleaseAndClear();
    ScriptingObjectPtr twin = ScriptingObjectNew(klass);
    if (twin == nullptr)
        return nullptr;
    record->AcquireStrong(twin);
    *WrapperNativePointerSlot(twin) = record;
    return twin;
}

ScriptingObjectPtr NewScriptingObjectForNative(ScriptingClassPtr klass, Object* object)
{
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    if (wrapper == nullptr)
        return nullptr;
    return ConnectScriptingWrapper(wrapper, object);
}

ScriptingObjectPtr NewScriptInstanceForNative(ScriptingClassPtr klass, Object* object,
                                              ScriptingObjectPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = NewScriptingObjectForNative(klass, object);
    // The constructor runs after binding, so script code in it can already reach the engine
    // object. An exception does not undo the binding: the instance is returned along with it, and
    // the caller has to check both.
    if (instance != nullptr)
        ScriptingObjectRunDefaultConstructor(instance, exception);
    return instance;
}
} // namespace Scripting
