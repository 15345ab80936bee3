#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

class GpuProgramParameters;
class ShaderPropertySheet;

// An OpenGL ES device on Mesa as the platform makes one for its display: the drawable's renderbuffer
// wrapped as the back buffer, presents going to the frame sink. One display at a time; made through the
// device factory, so that direct devices and clients alike can stand on it.
void SetDisplayDeviceSize(int size);
GfxDevice* MakeDisplayDeviceGLES(int rendererId);
// The present hook that hands the drawable to the frame sink; cleared by RemoveDisplayPresentHook.
void InstallDisplayPresentHook();
void RemoveDisplayPresentHook();
// Releases the display's surfaces on the thread that holds the context, before the device goes.
void ReleaseDisplayDeviceGLES();

// A pass with a vertex position and UV, sampling _MainTex and tinting it with _Tint.
extern const char kTintedTexturePass[];

// Binds a vertex-slot program with the material's values: a client records it, a device that takes
// prepared values gets them evaluated here, as the pass code does.
void BindProgramWithValues(GfxDevice& device, const GpuProgram* program,
                           const GpuProgramParameters* parameters, const ShaderPropertySheet& material);
