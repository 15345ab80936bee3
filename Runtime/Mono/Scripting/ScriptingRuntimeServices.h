#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

struct ScriptingHandleHooks;

// Collector handles, the domain, threads, collection, reachability and the internal-call table.

// The object a handle refers to; null for a collected weak target or no handle.
ScriptingObjectPtr ScriptingGCHandleGetTarget(ScriptingGCHandle handle);
// What engine objects' managed-object handles call (installed at start-up).
ScriptingHandleHooks MakeBrenicScriptingHandleHooks();

ScriptingDomainPtr ScriptingGetCurrentDomain();
// Null when the calling thread is not attached.
ScriptingThreadPtr ScriptingThreadGetCurrent();
ScriptingThreadPtr ScriptingThreadAttach(ScriptingDomainPtr domain);
void ScriptingThreadDetach(ScriptingThreadPtr thread);
// Before a thread other than the main one runs managed code: attaches it once, for its whole life.
void ScriptingThreadAttachIfNeeded(ScriptingDomainPtr domain);
// After that code returned: nothing to do, the thread stays attached.
void ScriptingThreadReleaseIfNeeded();

void ScriptingGCCollect();

// The runtime's notification of an exception nobody caught: runs the application domain's
// unhandled-exception handlers.
void ScriptingNotifyUnhandledException(ScriptingObjectPtr exception);

struct ScriptingLivenessState;
typedef void (*ScriptingLivenessReportFunction)(ScriptingObjectPtr* objects, int32_t count, void* userData);
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t maxCount,
                                               ScriptingLivenessReportFunction report, void* userData,
                                               void (*worldStopped)(), void (*worldStarted)());
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessEnd(ScriptingLivenessState* state);

// Registers a native implementation under its managed name; a name added again is replaced.
void ScriptingAddInternalCall(const char* name, void (*function)());
template <typename F>
void ScriptingAddInternalCall(const char* name, F* function)
{
    ScriptingAddInternalCall(name, reinterpret_cast<void (*)()>(function));
}
