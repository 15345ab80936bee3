#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderLab/PassState.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

namespace ShaderLab
{
namespace
{
// Devices a render thread may drive take programs with their parameter values already written.
void BindPrepared(GfxThreadableDevice& device, SubProgram* const* programs, const ShaderPropertySheet* local,
                  const ShaderPropertySheet* global)
{
    const GpuProgram* gpuPrograms[kProgramStageCount] = {};
    const GpuProgramParameters* parameters[kProgramStageCount] = {};
    const uint8_t* buffers[kProgramStageCount] = {};
    dynamic_array<uint8_t> values[kProgramStageCount] = {
        dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
        dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc),
        dynamic_array<uint8_t>(kMemTempAlloc), dynamic_array<uint8_t>(kMemTempAlloc)};
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        const SubProgram* program = programs[stage];
        if (program == nullptr)
            continue;
        gpuPrograms[stage] = program->GetGpuProgram();
        parameters[stage] = program->GetParameters();
        if (parameters[stage] != nullptr)
        {
            parameters[stage]->PrepareValues(local, global, values[stage], 0, nullptr, nullptr);
            buffers[stage] = values[stage].data();
        }
    }
    device.SetShadersThreadable(gpuPrograms, parameters, buffers);
}
} // namespace

int PassState::Apply(uint32_t key, const ShaderPropertySheet* local, const ShaderPassContext& context,
                     Shader* shader, const Pass&, SubProgram** outPrograms)
{
    SubProgram* programs[kProgramStageCount];
    SelectSubPrograms(shader, programs, context);
    if (outPrograms != nullptr)
    {
        for (int stage = 0; stage < kProgramStageCount; ++stage)
            outPrograms[stage] = programs[stage];
    }

    GfxDevice& device = CurrentGfxDevice();
    if (GfxThreadableDevice* threadable = device.GetThreadableDevice())
        BindPrepared(*threadable, programs, local, &context.properties);
    else
        device.SetShadersMainThread(programs, local, &context.properties);
    device.ClearMatrixChangeFlags();

    const SubProgram* vertex = programs[kProgramStageVertex];
    const int result = vertex != nullptr ? vertex->GetChannelSourceMap() : -1;

    if (m_PerApply)
    {
        // States that read a global property are made afresh; the device's caches keep this cheap.
        PassStateObjects entry = {};
        CreateStateObjects(device, local, &context.properties, entry);
        SetStateObjects(device, context, local, entry, stencilRef);
    }
    else if (const PassStateObjects* entry = FindStateObjects(key))
        SetStateObjects(device, context, local, *entry, stencilRef);
    return result;
}
} // namespace ShaderLab
