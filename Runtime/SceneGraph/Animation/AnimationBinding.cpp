#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

namespace
{
IAnimationBindingRegistry* s_Registry = nullptr;
}

IAnimationBindingRegistry* GetAnimationBindingRegistry()
{
    return s_Registry;
}

void SetAnimationBindingRegistry(IAnimationBindingRegistry* registry)
{
    s_Registry = registry;
}
