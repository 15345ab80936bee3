/*
 * Holds one process-wide set of scripting hooks, which the setter replaces whole and the getter
 * hands out by reference.
 */
#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"

namespace
{
AnimationScriptingHooks s_AnimationHooks;
} // namespace

void SetAnimationScriptingHooks(const AnimationScriptingHooks& hooks)
{
    s_AnimationHooks = hooks;
}

const AnimationScriptingHooks& GetAnimationScriptingHooks()
{
    return s_AnimationHooks;
}
