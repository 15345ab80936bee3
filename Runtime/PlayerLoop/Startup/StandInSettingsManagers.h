#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"

class TypeRegistry;

// The graphics and quality settings managers are loaded at start-up before their subsystems exist:
// each one missing from the registry gets a minimal class that reads nothing. Call after every real
// class is registered and before the classes are numbered.
void RegisterStandInSettingsManagers(TypeRegistry& registry);
