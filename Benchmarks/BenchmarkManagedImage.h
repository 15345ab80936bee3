#pragma once

#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

// For benchmarks that call the engine's managed image as scripts do: after StartBenchmarkRuntime, the
// internal calls, the runtime with its handle hooks, and the manager (which the caller keeps alive)
// over "PlimoEngine.dll" with its engine type tables and core classes filled.
inline void StartBenchmarkManagedImage(ScriptingManager& manager)
{
    RegisterCoreInternalCalls();
    brenic::Initialize();
    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    const ScriptingImagePtr images[] = {brenic::FindImage("PlimoEngine.dll")};
    SetScriptingManager(&manager);
    manager.SetAssemblyImages(images, 1);
    manager.BuildEngineTypeTables();
    FillCoreScriptingClasses();
}
