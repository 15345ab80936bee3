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
