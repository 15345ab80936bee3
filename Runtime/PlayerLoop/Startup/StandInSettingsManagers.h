#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"

class TypeRegistry;
struct PlayerStartupServices;

// Until the settings, loading and scene subsystems register their own classes, start-up needs the
// managers it loads to exist as classes: each one missing from the registry gets a minimal class that
// reads nothing. Call after every real class is registered and before the classes are numbered.
void RegisterStandInSettingsManagers(TypeRegistry& registry);

// The global-manager loading entries start-up installs; the loading subsystem replaces the stand-ins
// (object lists, whole files, the preload list) by filling this before engine start.
GlobalManagerLoadingHooks& GetPlayerGlobalManagerLoadingHooks();

// Reads an object of a serialized file on first dereference while no loader of the loading subsystem
// is installed; installed with the persistent manager's hooks at start-up.
void InstallStandInPersistentObjectLoader();

// Without the scene manager, the first scene is read whole from its files when it is requested.
void InstallStandInSceneLoading(PlayerStartupServices& services);
