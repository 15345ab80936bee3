/*
 * Describes the attribute class to the runtime by image, namespace and name, without members.
 */
#include "Managed/PlimoEngine/Animation/SharedBetweenAnimatorsAttribute.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::SharedBetweenAnimatorsAttribute, kPlimoEngineImage, "PlimoEngine",
               "SharedBetweenAnimatorsAttribute")
{
}
