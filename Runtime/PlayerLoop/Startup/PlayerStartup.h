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

// Steps of subsystems that join the build separately (loading, scenes, time, screen, input, scripting).
// Each fills its entries while it registers; an empty entry is a step that does nothing.
struct PlayerStartupServices
{
    // The engine's class list, which lives in the top layer; run before the classes are numbered.
    void (*registerClasses)() = nullptr;
    // Engine without graphics.
    void (*createScreenManager)() = nullptr;
    void (*releaseScreenManager)() = nullptr;
    bool (*startScriptingRuntime)(const char* managedFolder) = nullptr;
    void (*shutdownScriptingRuntime)() = nullptr;
    // Scenes and loading.
    void (*resetTime)() = nullptr;
    core::string (*firstScenePath)() = nullptr;
    void (*createFirstRuntimeScene)() = nullptr;
    void (*detachDontDestroyOnLoadRoots)() = nullptr;
    // Loads the scene from its level file and shared assets; returns the operation when asynchronous.
    AsyncOperation* (*loadScene)(const core::string& scenePath, const char* levelFile, const char* sharedAssets,
                         bool asynchronous) = nullptr;
    void (*stopPreloadManager)() = nullptr;
    void (*destroyPreloadManager)() = nullptr;
    void (*releaseRuntimeScenes)() = nullptr;
    void (*syncPlayerPrefs)() = nullptr;
    // Life-cycle messages and steps of the managers.
    void (*setQuitRequests)() = nullptr;
    void (*setTimePaused)(bool paused) = nullptr;
    void (*screenQuitStep)() = nullptr;
    void (*screenPauseStep)() = nullptr;
};

PlayerStartupServices& GetPlayerStartupServices();
