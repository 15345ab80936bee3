#include "Managed/PlimoEngine/Math/Geometry.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Rect, kPlimoEngineImage, "PlimoEngine", "Rect")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Plane, kPlimoEngineImage, "PlimoEngine", "Plane")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::LayerMask, kPlimoEngineImage, "PlimoEngine", "LayerMask")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Resolution, kPlimoEngineImage, "PlimoEngine", "Resolution")
{
}
