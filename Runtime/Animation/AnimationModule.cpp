#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"
#include "Runtime/Core/Modules/IAnimation.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

namespace
{
// What tells other classes that animation exists, so that they register their binders.
class AnimationModuleInterface final : public IAnimation
{
};
AnimationModuleInterface s_Interface;
} // namespace

void InitializeAnimationModule()
{
    kinevra::BuildHumanBindingNames();
    RegisterAnimationClipFieldRenames();
    kinevra::RegisterControllerConstantRenames();
    // Runs before the class initialisers, which register their binders into the cache.
    SetAnimationBindingRegistry(GetAnimationBindingCache());
    SetIAnimation(&s_Interface);
}

void CleanupAnimationModule()
{
    SetIAnimation(nullptr);
    if (GetAnimationBindingRegistry() == GetAnimationBindingCache())
        SetAnimationBindingRegistry(nullptr);
    if (AnimationBindingCache* cache = GetAnimationBindingCache())
        cache->ForgetBinders();
    kinevra::ReleaseHumanBindingNames();
}
