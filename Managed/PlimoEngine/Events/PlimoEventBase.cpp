#include "Managed/PlimoEngine/Events/PlimoEventBase.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Events::PlimoEventBase, kPlimoEngineImage, "PlimoEngine.Events", "PlimoEventBase")
{
}
