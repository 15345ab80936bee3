/*
 * Describes the safety handle to the runtime as a value type without any fields or methods.
 */
#include "Managed/PlimoEngine/Collections/AtomicSafetyHandle.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::AtomicSafetyHandle, kPlimoEngineImage, "PlimoEngine",
                          "AtomicSafetyHandle")
{
}
