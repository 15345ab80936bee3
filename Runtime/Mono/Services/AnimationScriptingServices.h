#pragma once

#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"

// Animation's calls into scripts: class lookups in the loaded assemblies, script classes' methods and
// fields, managed objects and calls with exceptions logged under the script component.
namespace Scripting
{
AnimationScriptingHooks MakeAnimationScriptingHooks();
} // namespace Scripting
