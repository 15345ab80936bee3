#include "Managed/PlimoEngine/Core/GameObject.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::GameObject, kPlimoEngineImage, "PlimoEngine", "GameObject")
{
}
