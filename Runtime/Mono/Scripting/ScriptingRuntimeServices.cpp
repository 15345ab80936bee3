/*
 * Connects the engine to the runtime's GC handles, threads, garbage collection, liveness walks and
 * internal call table. Handle access is offered to the object system as a table of function
 * pointers, while the other services are plain forwarding functions. A liveness walk has a fixed
 * order: begin it, feed it roots or statics with the returned state, then end it.
 */
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"

#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Liveness.h"
#include "Platform/Brenic/ObjectModel.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Threads.h"
#include "Runtime/SceneGraph/Objects/ManagedObjectHandle.h"

namespace
{
// Any type other than kWeak gives a strong handle, which keeps the object alive until it is
// released. A weak one does not.
int32_t AcquireHandle(void* managedObject, int32_t handleType)
{
    System::Object* object = static_cast<System::Object*>(managedObject);
    const uint32_t handle = handleType == ManagedObjectHandle::kWeak ? brenic::NewWeakHandle(object)
                                                                     : brenic::NewStrongHandle(object);
    // The hooks carry handles as signed numbers. The casts here and in the two functions below
    // keep the bits, so a handle with its top bit set would look negative but still come back
    // intact. Do not test handles with a greater-than-zero comparison.
    return static_cast<int32_t>(handle);
}

void ReleaseHandle(int32_t handle)
{
    brenic::FreeHandle(static_cast<uint32_t>(handle));
}

void* HandleTarget(int32_t handle)
{
    return brenic::GetHandleTarget(static_cast<uint32_t>(handle));
}

// The wrapper's first field points back at its engine object.
void ClearNativeObjectPointer(void* managedObject)
{
    // The field sits directly after the object header. Once it is null, the wrapper no longer
    // leads to its engine object.
    if (managedObject != nullptr)
        *reinterpret_cast<void**>(static_cast<char*>(managedObject) + brenic::kObjectHeaderSize) = nullptr;
}
} // namespace

ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle)
{
    return brenic::GetHandleTarget(handle);
}

// The functions in the table are private to this file, so these hooks are how other code reaches
// them.
ScriptingHandleHooks MakeBrenicScriptingHandleHooks()
{
    ScriptingHandleHooks hooks;
    hooks.acquire = &AcquireHandle;
    hooks.release = &ReleaseHandle;
    hooks.getTarget = &HandleTarget;
    hooks.clearNativeObjectPointer = &ClearNativeObjectPointer;
    return hooks;
}

ScriptingDomainPtr ScriptingGetCurrentDomain()
{
    return brenic::GetDomain();
}

ScriptingThreadPtr ScriptingThreadGetCurrent()
{
    return brenic::GetCurrentThread();
}

ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr)
{
    // The domain argument is ignored; the calling thread is the one attached.
    return brenic::AttachCurrentThread();
}

void ScriptingThreadDetach(ScriptingThreadPtr thread)
{
    // Only the calling thread can be detached. Null or another thread's pointer is ignored, so a
    // thread has to detach itself.
    if (thread != nullptr && thread == brenic::GetCurrentThread())
        brenic::DetachCurrentThread();
}

void ScriptingThreadAttachIfNeeded(ScriptingDomainPtr domain)
{
    // An already attached thread is left alone, so repeated calls on one thread attach it once.
    if (ScriptingThreadGetCurrent() == nullptr)
        ScriptingThreadAttach(domain);
}

// Does nothing, so a thread attached by the function above stays attached after this call.
void ScriptingThreadReleaseIfNeeded()
{
}

void ScriptingGCCollect()
{
    brenic::Collect();
}

void ScriptingNotifyUnhandledException(ScriptingObjectPtr exception)
{
    brenic::NotifyUnhandledException(exception);
}

ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t maxCount,
                                               ScriptingLivenessReportFunction report, void* userData,
                                               void (*worldStopped)(), void (*worldStarted)())
{
    // ScriptingLivenessState is only an engine-side name for the runtime's own state. The pointer
    // is cast back in the three functions below and should be treated as opaque in between.
    return reinterpret_cast<ScriptingLivenessState*>(
        brenic::LivenessBegin(filter, maxCount, report, userData, worldStopped, worldStarted));
}

void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state)
{
    brenic::LivenessFromRoot(root, reinterpret_cast<brenic::LivenessState*>(state));
}

void ScriptingLivenessFromStatics(ScriptingLivenessState* state)
{
    brenic::LivenessFromStatics(reinterpret_cast<brenic::LivenessState*>(state));
}

void ScriptingLivenessEnd(ScriptingLivenessState* state)
{
    brenic::LivenessEnd(reinterpret_cast<brenic::LivenessState*>(state));
}

// The pointer type carries no signature, so the registering code must make sure the function
// matches the managed declaration of that name.
void ScriptingAddInternalCall(const char* name, void (*function)())
{
    brenic::AddInternalCall(name, function);
}
