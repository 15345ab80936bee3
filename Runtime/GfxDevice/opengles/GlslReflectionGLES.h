#pragma once

#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"

#include <cstdint>

class CallLayerGLES;

// The texture dimension a GL sampler type binds (2 2D, 3 3D, 4 cube, 5 2D array, 6 cube array,
// 7 buffer), or -1 for types that are no texture parameter.
int GetSamplerDimensionGLES(uint32_t glType);

// Asks the driver which uniforms, uniform blocks, atomic counters and storage blocks a linked program
// really has and records each under its property name, undoing the shader compiler's naming
// conventions ("hlslcc_mtx" matrices, "hlslcc_zcmp" samplers, "_counter" atomic counters). The program
// must be current: samplers get their units through glUniform1i.
void ReflectGLSLProgramParameters(CallLayerGLES& layer, uint32_t program, GpuProgramParameters& params,
                                  ReferencedPropertyNames* names);
