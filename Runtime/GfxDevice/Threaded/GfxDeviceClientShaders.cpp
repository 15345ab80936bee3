// Programs and their parameter values: evaluated on the calling thread at the moment of the call, so
// the render thread only copies value bytes.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// A program of this stage kind serves the vertex and fragment stages together.
constexpr int32_t kLinkedStageKind = 6;
} // namespace

void GfxDeviceClient::SetShadersMainThread(const ShaderLab::SubProgram* const* programs,
                                           const ShaderPropertySheet* props,
                                           const ShaderPropertySheet* globals)
{
    // Sub-programs live above the device: their device programs come through the neighbour hook.
    const GfxDeviceNeighbourHooks& hooks = GetGfxDeviceNeighbourHooks();
    const GpuProgram* gpuPrograms[kGfxShaderStageCount] = {};
    const GpuProgramParameters* parameters[kGfxShaderStageCount] = {};
    for (int stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        if (programs[stage] != nullptr && hooks.subProgramDeviceProgram != nullptr)
            hooks.subProgramDeviceProgram(programs[stage], gpuPrograms[stage], parameters[stage]);
    }
    if (!m_Serialize && m_Real != nullptr && m_Real->GetThreadableDevice() == nullptr)
    {
        MarkActiveStages(gpuPrograms);
        m_Real->SetShadersMainThread(programs, props, globals);
        m_Real->ClearMatrixChangeFlags();
        return;
    }
    SetShaders(gpuPrograms, parameters, props, globals);
}

void GfxDeviceClient::MarkActiveStages(const GpuProgram* const* programs)
{
    RecordingContext& context = *m_CurrentContext;
    std::memset(context.stageActive, 0, sizeof(context.stageActive));
    for (int stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        if (programs[stage]->m_StageKind == stage)
            context.stageActive[stage] = true;
        if (programs[stage]->m_StageKind == kLinkedStageKind)
            context.stageActive[1] = context.stageActive[2] = true;
    }
    context.shaderStateCaptured = true;
}

void GfxDeviceClient::SetShaders(const GpuProgram* const* programs,
                                 const GpuProgramParameters* const* parameters,
                                 const ShaderPropertySheet* props, const ShaderPropertySheet* globals)
{
    MarkActiveStages(programs);
    GfxSetShadersPayload payload{};
    for (int stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        payload.programs[stage] = programs[stage];
        payload.parameters[stage] = programs[stage] != nullptr ? parameters[stage] : nullptr;
    }
    if (!m_Serialize)
    {
        if (m_Real == nullptr)
            return;
        if (GfxThreadableDevice* threadable = m_Real->GetThreadableDevice())
            SetPreparedShaders(*threadable, payload.programs, payload.parameters, props, globals);
        m_Real->ClearMatrixChangeFlags();
        return;
    }

    RecordingContext& context = *m_CurrentContext;
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    GfxCommandWriter out = Out();
    out.Command(kGfxCmd_SetShaders);
    out.Record(payload);
    GpuProgramPatchList* patches = IsRecording() ? &context.patches : nullptr;
    // The client's own built-in block: it mirrors what the render thread will have at this point.
    const BuiltinShaderValues builtins = GetBuiltinShaderValues(*this);
    for (int stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        if (payload.programs[stage] == nullptr)
            continue;
        const GpuProgramParameters* parameters = payload.parameters[stage];
        // The values are written in place into room for the set's size bound; the block is self-ending,
        // so the reader takes the whole room and reads only what was written.
        const uint32_t size = parameters != nullptr ? parameters->GetValuesSizeBound() : 0;
        out.U32(size);
        if (size == 0)
            continue;
        const uint64_t offset = static_cast<uint64_t>(stream.GetWritePosition());
        uint8_t* room = static_cast<uint8_t*>(stream.GetWriteDataPointer(static_cast<int>(size), 4));
        m_ValuesView.assign_external(room, room, room + size);
        bool fallback = false;
        parameters->PrepareValues(builtins, props, globals, m_ValuesView, offset, patches, &fallback);
        // A texture no sheet supplied got the default: a later play could not find it either way.
        if (fallback && patches != nullptr)
            context.notReplayable = true;
        m_ValuesView.clear_dealloc();
    }
    out.Submit();
}

void GfxDeviceClient::SetPreparedShaders(GfxThreadableDevice& device, const GpuProgram* const* programs,
                                         const GpuProgramParameters* const* parameters,
                                         const ShaderPropertySheet* props, const ShaderPropertySheet* globals)
{
    const BuiltinShaderValues builtins = GetBuiltinShaderValues(*this);
    const uint8_t* values[kGfxShaderStageCount] = {};
    for (int stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        m_StageValues[stage].clear();
        if (programs[stage] == nullptr || parameters[stage] == nullptr)
            continue;
        parameters[stage]->PrepareValues(builtins, props, globals, m_StageValues[stage], 0, nullptr, nullptr);
        values[stage] = m_StageValues[stage].data();
    }
    device.SetShadersThreadable(programs, parameters, values);
}

bool GfxDeviceClient::IsShaderActive(ShaderType stage)
{
    const int index = static_cast<int>(stage);
    return index >= 0 && index < kGfxShaderStageCount && m_CurrentContext->stageActive[index];
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (properties.GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->SetShaderPropertiesCopied(properties);
        return;
    }
    GfxCommandWriter out = Out();
    GfxCommandWrite::SetShaderPropertiesCopied(out, properties);
}

void GfxDeviceClient::SetShaderPropertiesShared(const SharedShaderProperties& properties)
{
    if (properties.properties == nullptr || properties.properties->GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
    {
        if (m_Real != nullptr)
            m_Real->SetShaderPropertiesShared(properties);
        return;
    }
    // The render thread drops this reference when it has applied the sheet.
    SharedShaderProperties& shared = const_cast<SharedShaderProperties&>(properties);
    shared.refCount.fetch_add(1, std::memory_order_relaxed);
    GfxCommandWriter out = Out();
    GfxCommandWrite::SetShaderPropertiesShared(out, &shared);
}

void GfxDeviceClient::SetShaderStageResources(ShaderType stage, int count, void* const* items)
{
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::SetShaderStageResources(out, stage, count, items);
    }
    else if (m_Real != nullptr)
    {
        m_Real->SetShaderStageResources(stage, count, items);
    }
}

void GfxDeviceClient::UpdateConstantBuffer(int bufferId, size_t size, const void* data)
{
    if (m_Serialize)
    {
        GfxCommandWriter out = Out();
        GfxCommandWrite::UpdateConstantBuffer(out, bufferId, size, data);
    }
    else if (m_Real != nullptr)
    {
        m_Real->UpdateConstantBuffer(bufferId, size, data);
    }
}

bool GfxDeviceClient::IsRenderThreadElsewhere() const
{
    // Without a render thread the worker runs at the waits, behind what is queued; inside an ownership span
    // this thread holds the device.
    if (!m_Threaded || m_Real == nullptr || m_Worker == nullptr || m_OwnershipCount > 0)
        return false;
    return m_Worker->GetThread() == nullptr || !IsRealGfxDeviceThread();
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(ShaderGpuProgramType type, const core::string& source,
                                              CreateGpuProgramOutput& output)
{
    if (!IsRenderThreadElsewhere())
        return m_Real != nullptr ? m_Real->CreateGpuProgram(type, source, output)
                                 : GfxDevice::CreateGpuProgram(type, source, output);
    // The program is made on the render thread, where the device's context is; the call waits for it.
    GfxGpuProgramRequest* request = PLIMO_NEW(GfxGpuProgramRequest, kMemGfxThread)();
    GpuProgram* program = nullptr;
    request->programType = type;
    request->source = source;
    request->output = &output;
    request->result = &program;
    m_Worker->EnqueueGpuProgramRequest(request);
    // Always into the main stream: a list being recorded does not hold the request back.
    GfxCommandWriter out(*m_Contexts[0].stream, false);
    GfxCommandWrite::Simple(out, kGfxCmd_CreateGpuProgram);
    out.Submit();
    PumpWorker();
    request->done.WaitForSignal();
    PLIMO_DELETE(request, kMemGfxThread);
    return program;
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (!IsRenderThreadElsewhere())
    {
        if (m_Real != nullptr)
            m_Real->DestroyGpuProgram(program);
        else
            GfxDevice::DestroyGpuProgram(program);
        return;
    }
    MarkNotReplayable();
    GfxCommandWriter out = Out();
    GfxCommandWrite::DestroyGpuProgram(out, program);
}
