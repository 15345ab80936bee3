#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/KinevraAnimation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/IAnimation.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

namespace
{
// Also what tells other classes that animation exists, so that they register their binders.
KinevraAnimation* s_Interface = nullptr;
} // namespace

void InitializeAnimationModule()
{
    kinevra::BuildHumanBindingNames();
    RegisterAnimationClipFieldRenames();
    kinevra::RegisterControllerConstantRenames();
    // Runs before the class initialisers, which register their binders into the cache.
    SetAnimationBindingRegistry(GetAnimationBindingCache());
    if (s_Interface == nullptr)
        s_Interface = PLIMO_NEW(KinevraAnimation, kMemAnimation);
    SetIAnimation(s_Interface);
}

void CleanupAnimationModule()
{
    SetIAnimation(nullptr);
    PLIMO_DELETE(s_Interface, kMemAnimation);
    s_Interface = nullptr;
    if (GetAnimationBindingRegistry() == GetAnimationBindingCache())
        SetAnimationBindingRegistry(nullptr);
    if (AnimationBindingCache* cache = GetAnimationBindingCache())
        cache->ForgetBinders();
    kinevra::ReleaseHumanBindingNames();
}
