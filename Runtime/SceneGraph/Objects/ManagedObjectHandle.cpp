/*
 * Wraps the scripting runtime's handle functions, which are installed as one copied set of hooks
 * and may each be null; a ManagedObjectHandle holds at most one handle at a time.
 */
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

namespace
{
ScriptingHandleHooks s_ScriptingHooks;
}

void SetScriptingHandleHooks(const ScriptingHandleHooks& hooks)
{
    s_ScriptingHooks = hooks;
}

const ScriptingHandleHooks& GetScriptingHandleHooks()
{
    return s_ScriptingHooks;
}

void ManagedObjectHandle::Acquire(void* managedObject, int32_t type)
{
    ReleaseAndClear();
    // Without an acquire hook the handle becomes 0, which still counts as held, so GetTarget can
    // return the stored pointer for a strong handle.
    handle = s_ScriptingHooks.acquire != nullptr ? s_ScriptingHooks.acquire(managedObject, type) : 0;
    handleType = type;
    object = type == kStrong ? managedObject : nullptr;
}

void ManagedObjectHandle::ReleaseAndClear()
{
    if (handle != kNoHandle && s_ScriptingHooks.release != nullptr)
        s_ScriptingHooks.release(handle);
    handle = kNoHandle;
    handleType = 0;
    object = nullptr;
}

void* ManagedObjectHandle::GetTarget() const
{
    if (handle == kNoHandle)
        return nullptr;
    if (s_ScriptingHooks.getTarget != nullptr)
        return s_ScriptingHooks.getTarget(handle);
    return object;
}
