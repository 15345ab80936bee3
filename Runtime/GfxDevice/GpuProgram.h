#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

// The program type a serialized subprogram stores.
enum GpuProgramTypeRange : int32_t
{
    kGpuProgramTypeUnknown = 0,
    kGpuProgramTypeNone = 1,
    kGpuProgramTypeFirstGLSL = 2,
    kGpuProgramTypeLastGLSL = 8,
    // 9 to 22: interfaces this engine does not draw through.
    kGpuProgramTypeFirstForeign = 9,
    kGpuProgramTypeLastForeign = 22,
    kGpuProgramTypeMetalVertex = 23,
    kGpuProgramTypeMetalFragment = 24,
    kGpuProgramTypeNeverCreated = 25,
};

// What ClassifyGpuProgramType answers.
enum GpuProgramTypeClass : int
{
    kGpuProgramCreate = 0,
    kGpuProgramSkip = 1,
};

// The device-side object made from one compiled shader subprogram; each back end derives its own and
// allocates it under the label it gives here, which the device deletes it with. A back end that fails to
// build its program still returns the object, marked not supported.
class GpuProgram
{
public:
    enum
    {
        kChannelCount = 8,
    };

    explicit GpuProgram(MemLabelIdentifier label) : m_MemLabel(label) {}
    virtual ~GpuProgram() {}
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    MemLabelIdentifier GetMemoryLabel() const { return m_MemLabel; }
    bool IsSupported() const { return m_NotSupported == 0; }

    int32_t m_StageKind = -1; // 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain, 6 all stages of a pass
    uint8_t m_NotSupported = 0;
    uint8_t m_SecondFlag = 0;
    int32_t m_ProgramForm = 1; // 1 GLSL, 2 Metal
    // Per shader vertex channel, the vertex input the program reads it from; -1 when unread.
    int32_t m_ChannelMap[kChannelCount] = {-1, -1, -1, -1, -1, -1, -1, -1};

private:
    MemLabelIdentifier m_MemLabel;
};
