#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"

namespace
{
AnimationScriptingHooks s_Hooks;
} // namespace

void SetAnimationScriptingHooks(const AnimationScriptingHooks& hooks)
{
    s_Hooks = hooks;
}

const AnimationScriptingHooks& GetAnimationScriptingHooks()
{
    return s_Hooks;
}
