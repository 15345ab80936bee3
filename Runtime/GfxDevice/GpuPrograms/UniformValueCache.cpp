/*
 * Lays a program's value parameters end to end in one float array and records where each starts. A
 * first pass counts them to size the offsets; a second walks the same lists in the same order, and
 * its running total sizes the values.
 */
#include "Runtime/GfxDevice/GpuPrograms/UniformValueCache.h"

#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"

#include <cstring>

namespace
{
// Both at and floats carry over from list to list, so offsets are in floats from the start of the
// whole cache.
void AddOffsets(UniformValueCache& cache, size_t& at, int32_t& floats, const dynamic_array<ValueParameter>& list)
{
    for (const ValueParameter& parameter : list)
    {
        cache.offsets[at++] = floats;
        const int32_t elements = parameter.arraySize > 1 ? parameter.arraySize : 1;
        // A 4x4 matrix array of 3 takes 48 floats; an array size of 0 or 1 counts as one element.
        floats += parameter.rowCount * parameter.columnCount * elements;
    }
}
} // namespace

void BuildUniformValueCache(UniformValueCache& cache, const GpuProgramParameters& params)
{
    size_t count = params.GetValueParams().size();
    for (const ConstantBuffer& buffer : params.GetConstantBuffers())
        count += buffer.parameters.size();
    cache.offsets.resize_uninitialized(count);

    size_t at = 0;
    int32_t floats = 0;
    AddOffsets(cache, at, floats, params.GetValueParams());
    for (const ConstantBuffer& buffer : params.GetConstantBuffers())
        AddOffsets(cache, at, floats, buffer.parameters);

    const uint32_t quietNaNBits = 0x7FC00000;
    float quietNaN;
    std::memcpy(&quietNaN, &quietNaNBits, sizeof(quietNaN));
    cache.values.resize_initialized(static_cast<size_t>(floats), quietNaN);
}
