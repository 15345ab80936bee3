#pragma once

#include "Runtime/Core/Strings/CoreString.h"

class AsyncOperation;
class Object;

// Bringing the player up and down: early runtime start, the engine without and with graphics, the
// first scene, shutdown and the last clean-up. Main thread only; each step runs once.
void InitializeRuntimeEarly();
bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationFolder);
bool InitializeEngineNoGraphics();
bool PlayerInitEngineGraphics();
bool InitializeEngineGraphics();
// The first scene's load operation when asynchronous, else null.
AsyncOperation* PlayerLoadFirstScene(bool asynchronous);
AsyncOperation* LoadFirstScene(bool asynchronous);
bool PlayerShutdown();
void CleanupEngine();
void CleanupEngineGraphics();
void DestroyWorld();
void CleanupRuntimeLate();

bool IsRuntimeInitializedEarly();
bool IsEngineGraphicsInitialized();
bool IsMainThread();

// The engine's class list, which lives in the top layer; start-up runs it before numbering the classes.
void SetEngineClassList(void (*registerClasses)());

// The scripting runtime sits above the player loop; start-up installs its start and shutdown. The
// platform start passes the "Managed" folder of the bundle's "Data" folder for both folders.
struct ScriptingRuntimeHooks
{
    bool (*startScriptingRuntime)(const char* dataFolder, const char* configurationFolder, int argc,
                                  const char* const* argv) = nullptr;
    void (*shutdownScriptingRuntime)() = nullptr;
};
void SetScriptingRuntimeHooks(const ScriptingRuntimeHooks& hooks);
// False when the runtime failed to start; true without a runtime to start.
bool StartScriptingRuntime(const char* managedFolder, int argc, const char* const* argv);
void ShutdownScriptingRuntime();
