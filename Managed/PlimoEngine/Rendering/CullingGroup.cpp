#include "Managed/PlimoEngine/Rendering/CullingGroup.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::CullingGroup, kPlimoEngineImage, "PlimoEngine", "CullingGroup")
{
    d.Method("SendEvents", &PlimoEngine::CullingGroup::SendEvents);
}
