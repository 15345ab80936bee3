#include "Managed/PlimoEngine/Rendering/Mesh.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Mesh, kPlimoEngineImage, "PlimoEngine", "Mesh")
{
}
