/*
 * Defines the class record for "ExposedReference`1" that the header declares extern.
 */
#include "Managed/PlimoEngine/Playables/ExposedReference.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

namespace PlimoEngine
{
PLIMO_GENERIC_DEFINITION(kExposedReferenceDefinition, kPlimoEngineImage, "PlimoEngine", "ExposedReference`1")
}
