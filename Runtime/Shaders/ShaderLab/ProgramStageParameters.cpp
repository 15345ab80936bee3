/*
 * Gathers the parameter values of all stages into one buffer in two passes: the first writes
 * values and notes offsets, the second turns the offsets into pointers.
 */
#include "Runtime/Shaders/ShaderLab/ProgramStageParameters.h"

#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

namespace ShaderLab
{
void PrepareProgramStageParameters(dynamic_array<uint8_t>& buffer, SubProgram* const* programs,
                                   const GpuProgram** outPrograms, const GpuProgramParameters** outParameters,
                                   const uint8_t** outStageData, const ShaderPropertySheet* local,
                                   const ShaderPassContext& context)
{
    size_t offsets[kProgramStageCount] = {};
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        const SubProgram* program = programs[stage];
        outPrograms[stage] = program != nullptr ? program->GetGpuProgram() : nullptr;
        outParameters[stage] = program != nullptr ? program->GetParameters() : nullptr;
        // Offsets count from the start of the buffer, so content already there is kept. If the
        // vertex stage adds 64 bytes to an empty buffer, the fragment stage starts at 64.
        offsets[stage] = buffer.size();
        if (outParameters[stage] != nullptr)
            outParameters[stage]->PrepareValues(local, &context.properties, buffer, 0, nullptr, nullptr);
    }
    // The pointers hold only until the buffer next grows or is freed.
    for (int stage = 0; stage < kProgramStageCount; ++stage)
        outStageData[stage] = outParameters[stage] != nullptr ? buffer.data() + offsets[stage] : nullptr;
}
} // namespace ShaderLab
