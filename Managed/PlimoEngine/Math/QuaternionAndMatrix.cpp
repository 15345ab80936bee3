#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Quaternion, kPlimoEngineImage, "PlimoEngine", "Quaternion")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Matrix4x4, kPlimoEngineImage, "PlimoEngine", "Matrix4x4")
{
}
