#pragma once

#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

// For benchmarks that call the engine's managed image as scripts do: after StartBenchmarkRuntime, the
// internal calls, the runtime with its handle hooks, and the manager (which the caller keeps alive)
// over "PlimoEngine.dll" (and the benchmark's own script image, if any) with its engine type tables and
// core classes filled.
inline void StartBenchmarkManagedImage(ScriptingManager& manager, ScriptingImagePtr scripts = nullptr)
{
    RegisterCoreInternalCalls();
    brenic::Initialize();
    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    const ScriptingImagePtr images[] = {brenic::FindImage("PlimoEngine.dll"), scripts};
    SetScriptingManager(&manager);
    manager.SetAssemblyImages(images, scripts != nullptr ? 2 : 1);
    manager.BuildEngineTypeTables();
    FillCoreScriptingClasses();
}
