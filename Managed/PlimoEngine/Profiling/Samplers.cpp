/*
 * Describes the three profiler classes to the runtime under the PlimoEngine.Profiling namespace;
 * the empty bodies register no members, so only the classes themselves are exposed.
 */
#include "Managed/PlimoEngine/Profiling/Samplers.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Profiling::Sampler, kPlimoEngineImage, "PlimoEngine.Profiling", "Sampler")
{
}

PLIMO_DESCRIBE(PlimoEngine::Profiling::CustomSampler, kPlimoEngineImage, "PlimoEngine.Profiling",
               "CustomSampler")
{
}

PLIMO_DESCRIBE(PlimoEngine::Profiling::Recorder, kPlimoEngineImage, "PlimoEngine.Profiling", "Recorder")
{
}
