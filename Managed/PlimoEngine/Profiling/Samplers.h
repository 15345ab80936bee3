#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Profiler samplers and recorders.
// Skeleton: the classes the engine looks up exist here; their members come later.

namespace PlimoEngine::Profiling
{
class Sampler : public System::Object
{
    PLIMO_CLASS(Sampler, System::Object)
};

class CustomSampler : public Sampler
{
    PLIMO_CLASS(CustomSampler, Sampler)
};

class Recorder : public System::Object
{
    PLIMO_CLASS(Recorder, System::Object)
};
} // namespace PlimoEngine::Profiling
