#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class GpuProgram;
struct CreateGpuProgramOutput;
struct GraphicsCaps;

// Which back end builds a serialized subprogram's program type. Creation is decided by the device that
// executes commands, classification (before shader loading asks for creation) by the recording one.
GpuProgram* CreateGpuProgramForRenderer(int rendererId, const GraphicsCaps& caps, int32_t programType,
                                        const core::string& source, CreateGpuProgramOutput& output);
// 0: create it; 1: skip it silently.
int ClassifyGpuProgramTypeForRenderer(int rendererId, const GraphicsCaps& caps, int32_t programType);
// Against the recording device and the capability record; shader loading asks before creation.
int ClassifyGpuProgramType(int32_t programType);
