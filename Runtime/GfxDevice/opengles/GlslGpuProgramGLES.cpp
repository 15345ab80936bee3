#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

GlslGpuProgramGLES::GlslGpuProgramGLES(MemLabelIdentifier label) : GpuProgram(label), m_ValueCache(label)
{
    m_StageKind = 6;
}

float* GlslGpuProgramGLES::ApplyProgram(DeviceStateGLES& state, CallLayerGLES& layer,
                                        const GpuProgramParameters&, const uint8_t*)
{
    const bool tessellation =
        m_StagePresent[kProgramStageHullGLES] != 0 || m_StagePresent[kProgramStageDomainGLES] != 0;
    SetProgramState(state, layer, m_Program, tessellation, m_PatchVertices, m_ClipDistanceMask);
    return m_ValueCache.data();
}
