#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstdint>

class CallLayerGLES;
class GpuProgramParameters;
struct DeviceStateGLES;

// Shader stages by the index programs use: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain.
enum
{
    kProgramStageCountGLES = 6,
    kProgramStageHullGLES = 4,
    kProgramStageDomainGLES = 5,
};

// The OpenGL ES device's GPU program: one GL program object holding every stage of a pass, which is
// why its stage kind is always 6.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    explicit GlslGpuProgramGLES(MemLabelIdentifier label);

    // Makes the program current for the device state; answers the program's value cache, the last
    // values it uploaded.
    float* ApplyProgram(DeviceStateGLES& state, CallLayerGLES& layer, const GpuProgramParameters& parameters,
                        const uint8_t* values);

    bool IsStagePresent(int stage) const
    {
        return stage >= 0 && stage < kProgramStageCountGLES && m_StagePresent[stage] != 0;
    }

    uint32_t m_Program = 0;
    uint8_t m_StagePresent[kProgramStageCountGLES] = {};
    int32_t m_PatchVertices = 0;
    uint32_t m_ClipDistanceMask = 0;
    dynamic_array<float> m_ValueCache;
};
