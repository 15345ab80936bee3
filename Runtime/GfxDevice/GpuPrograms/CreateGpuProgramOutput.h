#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"

#include <cstdint>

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
