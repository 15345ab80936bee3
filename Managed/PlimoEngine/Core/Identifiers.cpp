/*
 * Registers two value types with the runtime by namespace and name; both descriptions list no
 * members.
 */
#include "Managed/PlimoEngine/Core/Identifiers.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::Hash128, kPlimoEngineImage, "PlimoEngine", "Hash128")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::PropertyName, kPlimoEngineImage, "PlimoEngine", "PropertyName")
{
}
