#include "Managed/PlimoEngine/Rendering/Font.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Font, kPlimoEngineImage, "PlimoEngine", "Font")
{
}
