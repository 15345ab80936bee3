#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderLab/PassState.h"

#include <cstdint>

class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
struct ShaderPassContext;

namespace ShaderLab
{
class SubProgram;

// Appends each stage's current parameter values to one buffer and gives, per stage, its program, its
// parameter set and where its values start; stages without a program get nulls. The pointers are taken
// once every stage is written, as the buffer may move while it grows.
void PrepareProgramStageParameters(dynamic_array<uint8_t>& buffer, SubProgram* const* programs,
                                   const GpuProgram** outPrograms, const GpuProgramParameters** outParameters,
                                   const uint8_t** outStageData, const ShaderPropertySheet* local,
                                   const ShaderPassContext& context);
} // namespace ShaderLab
