#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

class Object;

// The messages a script cache checks by fixed index, and the signature checks behind them.

extern const char kScriptCacheSourceName[];

// Answers the method when its signature fits the message, else null (after logging why).
typedef ScriptingMethodPtr (*ScriptMethodChecker)(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                  Object* errorContext);
struct ScriptMessageSlot
{
    const char* name;
    // Null: the plain check (no parameters, no coroutine).
    ScriptMethodChecker checker;
};
const ScriptMessageSlot& GetScriptMessageSlot(int index);
// For the animator's slots: a name and its checker in a fixed entry.
void RegisterScriptMessageSlot(int index, ScriptMethodChecker checker, const char* name);

// True when the method takes exactly count parameters, each of the expected class or a base of it (or
// System.Object); otherwise logs the script error and answers false.
bool CheckScriptMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                const ScriptingClassPtr* expected, int count, Object* errorContext);

// One script-cache error entry for the object (instance ID 0 without one).
void ReportScriptError(const core::string& message, Object* errorContext);

// The legacy networking module's registration of RPC methods; null until it installs one.
typedef void (*ScriptRPCRegistrationCallback)(const char* methodName, uint8_t methodFlag);
void SetRPCRegistrationCallback(ScriptRPCRegistrationCallback callback);
ScriptRPCRegistrationCallback GetRPCRegistrationCallback();
