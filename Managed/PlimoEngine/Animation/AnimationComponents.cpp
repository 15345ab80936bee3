#include "Managed/PlimoEngine/Animation/AnimationComponents.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Animator, kPlimoEngineImage, "PlimoEngine", "Animator")
{
}
PLIMO_DESCRIBE(PlimoEngine::Motion, kPlimoEngineImage, "PlimoEngine", "Motion")
{
}
PLIMO_DESCRIBE(PlimoEngine::AnimationClip, kPlimoEngineImage, "PlimoEngine", "AnimationClip")
{
}
PLIMO_DESCRIBE(PlimoEngine::RuntimeAnimatorController, kPlimoEngineImage, "PlimoEngine",
               "RuntimeAnimatorController")
{
}
PLIMO_DESCRIBE(PlimoEngine::AvatarMask, kPlimoEngineImage, "PlimoEngine", "AvatarMask")
{
}
