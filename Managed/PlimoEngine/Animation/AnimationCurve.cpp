#include "Managed/PlimoEngine/Animation/AnimationCurve.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::AnimationCurve, kPlimoEngineImage, "PlimoEngine", "AnimationCurve")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Keyframe, kPlimoEngineImage, "PlimoEngine", "Keyframe")
{
}
