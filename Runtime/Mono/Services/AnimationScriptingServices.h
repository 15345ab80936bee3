#pragma once

#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"

// Animation's calls into scripts: class lookups in the loaded assemblies, script classes' methods and
// fields, managed objects and calls with exceptions logged under the script component.
namespace Scripting
{
AnimationScriptingHooks MakeAnimationScriptingHooks();
// The state-machine-behaviour messages in the script caches' entries 22 to 28, with their signature
// checks, and the two state-machine-behaviour flags of every new cache. Once, at start-up.
void InstallAnimatorScriptMessages();
} // namespace Scripting
