/*
 * Makes the command buffer, device type, probe blend and spherical harmonics types known to the
 * runtime by name, with empty descriptions.
 */
#include "Managed/PlimoEngine/Rendering/RenderingTypes.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

// The macro follows the kind of type: this one is for classes, while enums and value types have
// their own forms below.
PLIMO_DESCRIBE(PlimoEngine::Rendering::CommandBuffer, kPlimoEngineImage, "PlimoEngine.Rendering",
               "CommandBuffer")
{
}

PLIMO_DESCRIBE_ENUM(PlimoEngine::Rendering::GraphicsDeviceType, kPlimoEngineImage, "PlimoEngine.Rendering",
                    "GraphicsDeviceType")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Rendering::ReflectionProbeBlendInfo, kPlimoEngineImage,
                          "PlimoEngine.Rendering", "ReflectionProbeBlendInfo")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Rendering::SphericalHarmonicsL2, kPlimoEngineImage,
                          "PlimoEngine.Rendering", "SphericalHarmonicsL2")
{
}
