#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

class GameObject;

// Game objects and components made from scripts.
namespace Scripting
{
// Active, named "New Game Object" for a null name, with a Transform.
GameObject& CreateGameObject(const char* name);
// A script class becomes a script component bound to it (its script asset is made when it has none);
// another class is added as the engine type of its name. Null, after a log entry, when nothing was added.
ScriptingObjectPtr AddComponentOfManagedType(GameObject& gameObject, ScriptingObjectPtr systemType);
// The classes the class's RequiredComponent attributes name; null when none.
ScriptingArrayPtr GetRequiredComponentsOfClass(ScriptingClassPtr klass);
} // namespace Scripting
