#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <string>
#include <vector>

class GameObject;
class MonoBehaviour;

// The engine started in this process as the player starts it, on a bundle the data writer made whose
// script manager names the test assembly. The game clock advances 20 ms a frame, one fixed step.

// Runs frames through the player loop; "frame" is logged before each.
void RunFrames(int count);
// The events of loading the first scene and its first two frames.
const std::vector<std::string>& SceneLoadEvents();
// The events logged since the last call.
std::vector<std::string> TakeEvents();

GameObject& NewGameObject(const char* name, bool active = true);
// Scripting::AddComponentOfManagedType with the class's type object; null when refused.
MonoBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr klass);
// A scriptable object made at run time, as scripts create them.
MonoBehaviour& NewScriptableObject(const char* name, ScriptingClassPtr klass, bool persistent = false);
void DestroyImmediate(void* object);
// The player's shutdown, once; the environment's tear-down then has nothing left to do.
void ShutDownEngine();
