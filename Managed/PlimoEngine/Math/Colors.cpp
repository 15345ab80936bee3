#include "Managed/PlimoEngine/Math/Colors.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Color, kPlimoEngineImage, "PlimoEngine", "Color")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Color32, kPlimoEngineImage, "PlimoEngine", "Color32")
{
}
