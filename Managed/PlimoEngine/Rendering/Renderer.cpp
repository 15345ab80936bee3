#include "Managed/PlimoEngine/Rendering/Renderer.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Renderer, kPlimoEngineImage, "PlimoEngine", "Renderer")
{
}

PLIMO_DESCRIBE(PlimoEngine::MeshFilter, kPlimoEngineImage, "PlimoEngine", "MeshFilter")
{
}
