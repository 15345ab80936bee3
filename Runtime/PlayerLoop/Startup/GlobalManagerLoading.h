#pragma once

#include "Runtime/SceneGraph/Managers/GameManager.h"

// How start-up loads the global managers and what their preload data lists, through the persistent
// manager.
GlobalManagerLoadingHooks MakePlayerGlobalManagerLoadingHooks();
