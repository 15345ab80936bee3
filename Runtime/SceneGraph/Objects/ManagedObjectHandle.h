#pragma once

#include <cstdint>

// The scripting runtime's handle on an object's managed counterpart. The runtime lives above the
// object model, so it installs its handle functions here when it starts; without it there are no
// managed objects and the handle only remembers the pointer it was given.
struct ScriptingHandleHooks
{
    // Returns the new handle for a managed object of the given handle type (1 weak, 2 strong).
    int32_t (*acquire)(void* managedObject, int32_t handleType) = nullptr;
    void (*release)(int32_t handle) = nullptr;
    void* (*getTarget)(int32_t handle) = nullptr;
    // Clears the managed object's field that points back at its native object.
    void (*clearNativeObjectPointer)(void* managedObject) = nullptr;
};

void SetScriptingHandleHooks(const ScriptingHandleHooks& hooks);
const ScriptingHandleHooks& GetScriptingHandleHooks();

struct ManagedObjectHandle
{
    enum : int32_t
    {
        kNoHandle = -1,
        kWeak = 1,
        kStrong = 2,
    };

    int32_t handle = kNoHandle;
    int32_t handleType = 0;
    void* object = nullptr; // kept for strong handles

    bool HasHandle() const { return handle != kNoHandle; }
    void Acquire(void* managedObject, int32_t type);
    void AcquireStrong(void* managedObject) { Acquire(managedObject, kStrong); }
    void ReleaseAndClear();
    void* GetTarget() const;
};
