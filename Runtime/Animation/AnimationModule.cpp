#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"

void InitializeAnimationModule()
{
    kinevra::BuildHumanBindingNames();
    RegisterAnimationClipFieldRenames();
}

void CleanupAnimationModule()
{
    kinevra::ReleaseHumanBindingNames();
}
