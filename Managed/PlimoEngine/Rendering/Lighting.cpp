/*
 * Makes a lightmap class and two value types known to the runtime by name; their descriptions are
 * empty, so no fields are listed.
 */
#include "Managed/PlimoEngine/Rendering/Lighting.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::LightmapData, kPlimoEngineImage, "PlimoEngine", "LightmapData")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::LOD, kPlimoEngineImage, "PlimoEngine", "LOD")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::BoneWeight, kPlimoEngineImage, "PlimoEngine", "BoneWeight")
{
}
