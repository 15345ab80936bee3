#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class GpuProgramParameters;

// The last values a program sent to the API, one float run per value parameter (globals first, then
// each constant buffer's), so that unchanged uniforms are not uploaded again.
struct UniformValueCache
{
    dynamic_array<int32_t> offsets = dynamic_array<int32_t>(kMemGfxDevice);
    dynamic_array<float> values = dynamic_array<float>(kMemGfxDevice);
};

// Lays out the cache for a program's parameters; every new float is a quiet NaN, which compares unequal
// to any value, so the first upload always happens.
void BuildUniformValueCache(UniformValueCache& cache, const GpuProgramParameters& params);
