#pragma once

#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"

#include <cstdint>

class CallLayerGLES;
class ConstantBufferSetGLES;

// Integer uniforms arrive as floats: truncated toward zero, NaN as 0, out-of-range values saturated
// to the integer type's limits.
int32_t ConvertUniformFloatToInt(float value);
uint32_t ConvertUniformFloatToUInt(float value);

// Where one value section of a values buffer goes: the program's global uniforms, whose last values
// sit in the cache (floats from cacheOffsets[i] for parameter i), or a constant buffer of the set
// (bufferIndex -1 when the program's buffer has no binding: the values are skipped).
struct UniformSectionTargetGLES
{
    const dynamic_array<ValueParameter>* parameters;
    bool globals;
    int bufferIndex;
    float* cache;
    const int32_t* cacheOffsets;
};

// Uploads one section and answers the address after its end marker; null when the section names a
// parameter the list does not hold, so the rest of the buffer cannot be trusted.
const uint8_t* ApplyUniformSectionGLES(CallLayerGLES& layer, ConstantBufferSetGLES& buffers,
                                       const UniformSectionTargetGLES& target, const uint8_t* section);
