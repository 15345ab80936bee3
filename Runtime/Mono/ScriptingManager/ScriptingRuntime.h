#pragma once

#include "Runtime/Core/Strings/CoreString.h"

struct RuntimeInitializeMethodHooks;
struct SceneManagerScriptingHooks;
struct GarbageCollectorScriptingHooks;

// Bringing the managed runtime up and down for the player, and the lists of the class records that
// follow the scripting side's life.

// Registers every internal call, hands the runtime its command line and folders and starts it with
// the main thread attached. Answers true.
bool InitializeScriptingRuntime(const char* dataFolder, const char* configurationFolder, int argc,
                                const char* const* argv);
// Takes the log's managed stack traces away; called once, from player shutdown.
void CleanupScriptingRuntime();

// What the runtime was started with.
struct ScriptingRuntimeStartInfo
{
    core::string dataFolder;
    core::string configurationFolder;
    core::string domainName;
    core::string applicationConfiguration;
    int argumentCount = 0;
    const char* const* arguments = nullptr;
};
const ScriptingRuntimeStartInfo& GetScriptingRuntimeStartInfo();

// The fill and release functions of class records: the first runs again whenever scripting comes up
// (the manager's post-load); nothing runs the second list.
typedef void (*ScriptingInitFunction)();
void RegisterScriptingInitAndCleanup(ScriptingInitFunction initialize, ScriptingInitFunction cleanup);
void RunScriptingInitializeList();

// What the lower layers ask of the scripting runtime.
RuntimeInitializeMethodHooks MakeRuntimeInitializeMethodHooks();
SceneManagerScriptingHooks MakeSceneManagerScriptingHooks();
GarbageCollectorScriptingHooks MakeGarbageCollectorScriptingHooks();
// The runtime's liveness calculation inside the state the collector's begin hook made; null for none.
struct ScriptingLivenessState;
ScriptingLivenessState* GetCollectionLiveness(void* state);
