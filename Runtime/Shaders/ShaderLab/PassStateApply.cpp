#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderLab/PassState.h"
#include "Runtime/Shaders/ShaderLab/Program.h"
#include "Runtime/Shaders/ShaderLab/ProgramStageParameters.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

namespace ShaderLab
{
namespace
{
// Devices a render thread may drive take programs with their parameter values already written. Out of
// line: its value buffer would otherwise weigh on every apply on the main thread.
__attribute__((noinline)) void BindPrepared(GfxThreadableDevice& device, SubProgram* const* programs,
                                            const ShaderPropertySheet* local,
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

// The per-apply path: the memo of the last program choice and the state entry, kept beside Apply.
inline void PassState::SetStateObjects(GfxDevice& device, const ShaderPassContext& context,
                                       const ShaderPropertySheet* local, const PassStateObjects& entry,
                                       const StateValue& reference) const
{
    device.SetBlendState(entry.blend);
    device.SetDepthState(entry.depth);
    device.SetRasterState(entry.raster);
    // A render loop that owns the stencil state sets it with its own reference.
    if (context.applyStencilState)
        device.SetStencilState(entry.stencil,
                               TruncateStateValue(reference.Resolve(local, &context.properties)));
}

int PassState::Apply(uint32_t key, const ShaderPropertySheet* local, const ShaderPassContext& context,
                     Shader* shader, SubProgram** outPrograms)
{
    GfxDevice& device = CurrentGfxDevice();
    device.AddSetPassCallStat();
    SubProgram* chosen[kProgramStageCount];
    SubProgram** programs = outPrograms != nullptr ? outPrograms : chosen;
    if (!ReadSelectionMemo(context.keywords, programs))
        SelectSubPrograms(shader, programs, context);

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
