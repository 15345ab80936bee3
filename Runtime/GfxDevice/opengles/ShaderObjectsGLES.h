#pragma once

#include <cstdint>

class CallLayerGLES;

// GLSL shader and program objects. A failed shader or program is deleted and its name becomes
// 0xFFFFFFFF, so deleting it again is harmless; the logs go to the console for the developer.

// Stage: 0 vertex, 1 tessellation control, 2 tessellation evaluation, 3 geometry, 4 fragment, 5 compute.
// Compiled but not checked: CheckShaderCompiled reads the status.
uint32_t CreateShader(CallLayerGLES& layer, int stage, const char* source);
bool CheckShaderCompiled(CallLayerGLES& layer, uint32_t& shader);
void DeleteShader(CallLayerGLES& layer, uint32_t& shader);

uint32_t CreateProgram(CallLayerGLES& layer);
// Attaches each non-zero shader in stage order; the caller links.
uint32_t CreateProgramWithShaders(CallLayerGLES& layer, uint32_t vertex, uint32_t tessControl,
                                  uint32_t tessEvaluation, uint32_t geometry, uint32_t fragment);
uint32_t CreateComputeProgramObject(CallLayerGLES& layer, uint32_t computeShader);
void LinkProgram(CallLayerGLES& layer, uint32_t program);
bool CheckProgramLinked(CallLayerGLES& layer, uint32_t& program);
// The current program is first replaced by program 0, so GL never runs a deleted one.
void DeleteProgram(CallLayerGLES& layer, uint32_t& program);
