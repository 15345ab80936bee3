#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

struct IMGUIScriptingHooks;

// The managed side of GUI windows: the references a window keeps to its function, skin and frame style
// hold their objects for the collector until the GUI module lets go of them.

// Null for a null object. Each reference is let go of once, through the module's release hook.
void* MakeGUIWindowReference(ScriptingObjectPtr object);
ScriptingObjectPtr GUIWindowReferenceTarget(void* reference);

// The three window hooks: the window function run through GUI.CallWindowDelegate, the frame style's
// native record, and letting go of a reference.
void AddGUIWindowHooks(IMGUIScriptingHooks& hooks);
