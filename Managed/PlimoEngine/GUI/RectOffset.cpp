#include "Managed/PlimoEngine/GUI/RectOffset.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::RectOffset, kPlimoEngineImage, "PlimoEngine", "RectOffset")
{
}
