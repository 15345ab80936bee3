#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

class GfxDevice;

// Process-wide state of the shader-lab module: its start-up order, the global maximum LOD, the
// render-pipeline name sub-shaders can be tagged for and the built-in time values.
namespace ShaderLab
{
// Runtime steps (order -1): the keyword registry with its built-in keywords, then the tag registry.
void InitializeRuntime();
void CleanupRuntime();

// Sets the global maximum LOD to INT_MAX unless it is set already; Reset marks it unset again.
void InitGlobalMaximumLOD();
void ResetGlobalMaximumLOD();
int GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int lod);

// A sub-shader tagged "RenderPipeline" is eligible only for this name; empty outside the runtime.
const core::string& GetRenderPipelineName();

// The name grab passes without a name of their own write to ("_GrabTexture").
FastPropertyName GetDefaultGrabTextureName();
// What a failed buffer look-up points to.
int& GetDefaultBufferHandle();

// The clock the time values are taken from; the player passes its time manager's.
struct FrameTimes
{
    double currentTime;
    float deltaTime;
    float smoothDeltaTime;
};

// Writes _Time, _SinTime, _CosTime, _PiTime and plimo_DeltaTime into the device's built-in values;
// a negative time takes the clock's current time. Delta times are clamped to 0.005..0.2.
void SetTimeShaderValues(GfxDevice& device, float time, const FrameTimes& frameTimes);
} // namespace ShaderLab
