#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

class Object;

// Destruction, object search and scriptable-object creation as scripts ask for them.
namespace Scripting
{
// Destroy: behaviours are disabled at once when the delay is 0 or less (for a game object, its own and
// its direct children's), and the object goes through the delayed destruction.
void DestroyObject(int32_t instanceID, float delay);
bool DestroyObjectImmediate(Object* object, bool allowDestroyingAssets);

// Every live object of the managed type, by ascending instance ID; with sceneOnly, only those in the
// scene and active. Null, with an error, for a type that is not an engine object's.
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr type, bool sceneOnly);

// The managed instance of a new scriptable object; null when none could be made.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr type, bool initialize);
ScriptingObjectPtr CreateScriptableObjectByName(const char* className);
// The managed constructor's part: an object made with new gets its native object (with a warning).
void CreateScriptableObjectForWrapper(ScriptingObjectPtr object);
} // namespace Scripting
