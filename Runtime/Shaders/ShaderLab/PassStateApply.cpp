#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderLab/PassState.h"
#include "Runtime/Shaders/ShaderLab/ProgramStageParameters.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

namespace ShaderLab
{
namespace
{
// Devices a render thread may drive take programs with their parameter values already written.
void BindPrepared(GfxThreadableDevice& device, SubProgram* const* programs, const ShaderPropertySheet* local,
                  const ShaderPassContext& context)
{
    const GpuProgram* gpuPrograms[kProgramStageCount] = {};
    const GpuProgramParameters* parameters[kProgramStageCount] = {};
    const uint8_t* buffers[kProgramStageCount] = {};
    dynamic_array<uint8_t> values(kMemTempAlloc);
    PrepareProgramStageParameters(values, programs, gpuPrograms, parameters, buffers, local, context);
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
        BindPrepared(*threadable, programs, local, context);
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
