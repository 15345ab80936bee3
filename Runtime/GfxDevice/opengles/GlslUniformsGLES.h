#pragma once

#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"

#include <cstdint>

class CallLayerGLES;
class ConstantBufferSetGLES;

// Integer uniforms arrive as floats: truncated toward zero, NaN as 0, out-of-range values saturated
// to the integer type's limits.
int32_t ConvertUniformFloatToInt(float value);
uint32_t ConvertUniformFloatToUInt(float value);

const uint32_t kUniformEntrySentMatrixGLES = 0x80000000u;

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
    // When set, receives the byte offset within the section of every entry's header, with
    // kUniformEntrySentMatrixGLES added for a globals matrix that was sent; entriesSeen counts the
    // entries (an offset that could not be stored leaves the list short of the count).
    dynamic_array<uint32_t>* entryOffsets;
    uint32_t entriesSeen;
};

// Uploads one section and answers the address after its end marker; null when the section names a
// parameter the list does not hold, so the rest of the buffer cannot be trusted.
const uint8_t* ApplyUniformSectionGLES(CallLayerGLES& layer, ConstantBufferSetGLES& buffers,
                                       UniformSectionTargetGLES& target, const uint8_t* section);

// Whether a section holds the same bytes as an earlier one whose entry offsets ApplyUniformSectionGLES
// recorded. The headers are compared first, in order, so that no byte past the section's end is read.
bool IsSameUniformSectionGLES(const uint8_t* section, const dynamic_array<uint8_t>& earlier,
                              const dynamic_array<uint32_t>& entryOffsets);

// Sends the globals matrices of a section recorded as sent again: matrices bypass the value cache, so a
// repeated section still sends them while every cached uniform stays as it is.
void ResendUniformMatricesGLES(CallLayerGLES& layer, const dynamic_array<ValueParameter>& parameters,
                               const uint8_t* section, const dynamic_array<uint32_t>& entryOffsets);
