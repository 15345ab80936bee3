#pragma once

#include "Runtime/GfxDevice/ComputeTypes.h"

#include <cstddef>
#include <cstdint>

class CallLayerGLES;

// A compiled and linked one-stage compute program: the GL name, or 0 when the source did not compile
// or link (a link failure is reported).
uint32_t CreateComputeProgramGLES(CallLayerGLES& layer, const char* source);

// Reads what a linked compute program really uses into the kernel: its loose uniforms, where each
// constant buffer of the variant binds, and its textures, samplers, storage buffers and images with their
// units. With update clear the kernel's resource lists are rebuilt in the driver's order; with it set
// the lists keep their order and are matched by name, and textures the program no longer has are
// dropped with their samplers. The program must be current.
void ResolveComputeProgramResourcesGLES(CallLayerGLES& layer, uint32_t program, ComputeShaderKernel& kernel,
                                        ComputeShaderCB* constantBuffers, unsigned constantBufferCount,
                                        bool update);

// Sets a loose uniform of the program from byteSize bytes: too many values are cut with a warning, too
// few are refused with an error.
void SetComputeUniformGLES(CallLayerGLES& layer, uint32_t program, const ComputeShaderParam& param,
                           size_t byteSize, const void* data);
