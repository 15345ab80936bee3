#include "Managed/PlimoEngine/Rendering/Gradient.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Gradient, kPlimoEngineImage, "PlimoEngine", "Gradient")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::GradientColorKey, kPlimoEngineImage, "PlimoEngine", "GradientColorKey")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::GradientAlphaKey, kPlimoEngineImage, "PlimoEngine", "GradientAlphaKey")
{
}
