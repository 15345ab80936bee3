#include "Managed/PlimoEngine/Math/Vectors.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Vector2, kPlimoEngineImage, "PlimoEngine", "Vector2")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Vector3, kPlimoEngineImage, "PlimoEngine", "Vector3")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Vector4, kPlimoEngineImage, "PlimoEngine", "Vector4")
{
}
