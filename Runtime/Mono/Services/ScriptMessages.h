#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

class GameObject;

// Messages sent by method name to the script components of a game object (and its parents or
// children): every script whose class has an instance method of that name receives it, with the
// argument converted to its parameter. A message nobody receives is dropped without a word.
namespace Scripting
{
// True when at least one method was called. An inactive game object receives nothing; a call that
// destroys the game object ends the send.
bool SendMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
// The game object, then each of its ancestors up to the root.
bool SendMessageUpwards(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
// The game object, then its descendants depth first in child order.
bool BroadcastMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
} // namespace Scripting
