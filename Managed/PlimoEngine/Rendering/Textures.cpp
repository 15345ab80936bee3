#include "Managed/PlimoEngine/Rendering/Textures.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Texture, kPlimoEngineImage, "PlimoEngine", "Texture")
{
}

PLIMO_DESCRIBE(PlimoEngine::Texture2D, kPlimoEngineImage, "PlimoEngine", "Texture2D")
{
}

PLIMO_DESCRIBE(PlimoEngine::RenderTexture, kPlimoEngineImage, "PlimoEngine", "RenderTexture")
{
}

PLIMO_DESCRIBE(PlimoEngine::CustomRenderTexture, kPlimoEngineImage, "PlimoEngine", "CustomRenderTexture")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::CustomRenderTextureUpdateZone, kPlimoEngineImage, "PlimoEngine",
                          "CustomRenderTextureUpdateZone")
{
}

PLIMO_DESCRIBE(PlimoEngine::ProceduralPropertyDescription, kPlimoEngineImage, "PlimoEngine",
               "ProceduralPropertyDescription")
{
}
