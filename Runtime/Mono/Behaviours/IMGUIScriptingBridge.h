#pragma once

#include "Runtime/PlayerLoop/IMGUI/IMGUIScriptingHooks.h"

// The GUI module's hooks as script behaviours and the managed GUI classes answer them.
IMGUIScriptingHooks MakeIMGUIScriptingHooks();
