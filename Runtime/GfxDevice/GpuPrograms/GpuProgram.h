#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"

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

// The device-side object made from one compiled shader subprogram. Back ends derive from it; one that
// fails to build its program still returns the object, marked not supported.
class GpuProgram
{
public:
    enum
    {
        kChannelCount = 8,
    };

    GpuProgram() = default;
    virtual ~GpuProgram() {}

    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    bool IsSupported() const { return m_NotSupported == 0; }

    int32_t m_StageKind = -1; // 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain, 6 all stages of a pass
    uint8_t m_NotSupported = 0;
    uint8_t m_SecondFlag = 0;
    int32_t m_ProgramForm = 1; // 1 GLSL, 2 Metal
    // Per shader vertex channel, the vertex input the program reads it from; -1 when unread.
    int32_t m_ChannelMap[kChannelCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// What creation fills in besides the program. Owns the parameters a reflecting back end creates.
struct CreateGpuProgramOutput
{
    CreateGpuProgramOutput() = default;
    ~CreateGpuProgramOutput();

    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    // A back end that reflects its own parameters calls this once per creation.
    GpuProgramParameters* CreateParameters();

    GpuProgramParameters* parameters = nullptr;
    int32_t vertexChannelMask = -1;
    ReferencedPropertyNames* referencedNames = nullptr;
    const core::string* shaderName = nullptr;
    int32_t channelMap[GpuProgram::kChannelCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    GpuProgramParameters inputParameters;
    uint8_t pluginFlag = 0;
};

// The shader level 20, 25, 30, 35, 40, 45, 46 or 50 of a capability record's shader-feature bits, and
// its index 0 to 7.
int GetShaderCapabilityLevelIndex(uint32_t features);
int GetShaderCapabilityLevel(uint32_t features);
