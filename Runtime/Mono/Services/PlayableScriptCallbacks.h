#pragma once

#include "Runtime/Animation/Playables/ScriptCallbacks.h"

// The playable graph's calls into script behaviours: their classes and methods are the runtime's, found
// by name in the script's own classes, and a callback that throws is logged without stopping the graph.
namespace Scripting
{
PlayableScriptingHooks MakePlayableScriptingHooks();
} // namespace Scripting
