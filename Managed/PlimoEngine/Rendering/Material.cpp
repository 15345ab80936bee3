#include "Managed/PlimoEngine/Rendering/Material.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Shader, kPlimoEngineImage, "PlimoEngine", "Shader")
{
}

PLIMO_DESCRIBE(PlimoEngine::Material, kPlimoEngineImage, "PlimoEngine", "Material")
{
}
