#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Engine API classes and callback methods of "PlimoEngine.dll", resolved once and read from here
// afterwards. A slot stays null when its class or method is absent.
struct CoreScriptingClasses
{
    ScriptingMethodPtr extractStackTrace;                  // StackTraceUtility
    ScriptingMethodPtr postprocessStacktrace;              // StackTraceUtility
    ScriptingMethodPtr extractStringFromExceptionInternal; // StackTraceUtility
    ScriptingMethodPtr setProjectFolder;                   // StackTraceUtility
    ScriptingClassPtr plimoException;
};

// Filled on first use from the scripting manager's assemblies.
CoreScriptingClasses& GetCoreScriptingClasses();
// Looks every slot up again (after the manager's assemblies changed).
void FillCoreScriptingClasses();
