/*
 * Describes the string formatting class to the runtime, with Format as its one listed method.
 */
#include "Managed/PlimoEngine/Platform/PlimoString.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::PlimoString, kPlimoEngineImage, "PlimoEngine", "PlimoString")
{
    d.Method("Format", &PlimoEngine::PlimoString::Format);
}
