#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"

// Connects the frame, start-up and platform entries to the preload manager, the runtime scene
// manager and the build settings. Entries that are already filled (by tests) are kept.
void InstallPlayerSceneServices();

// How start-up loads the global managers and what their preload data lists, through the persistent
// manager.
GlobalManagerLoadingHooks MakePlayerGlobalManagerLoadingHooks();
