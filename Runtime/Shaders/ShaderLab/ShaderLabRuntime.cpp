/*
 * Holds the module's process-wide state and fills the device's time vectors. A static object
 * registers the start-up and cleanup callbacks before the runtime starts; these create and destroy
 * the pipeline name and the keyword and tag registries. The remaining functions read or write
 * file-level variables without locking.
 */
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/ShaderProperties/ShaderTagRegistry.h"

#include <climits>
#include <cmath>

namespace
{
enum
{
    kBuiltinTime = 73,
    kBuiltinSinTime = 74,
    kBuiltinCosTime = 75,
    kBuiltinPiTime = 76,
    kBuiltinDeltaTime = 77,
};

int s_GlobalMaximumLOD = INT_MAX;
bool s_GlobalMaximumLODSet = false;
core::string* s_RenderPipelineName = nullptr;
int s_DefaultBufferHandle = 0;
// Resolved from the property-name registry's start-up queue.
FastPropertyName s_DefaultGrabTextureName;

// The lower bound also keeps the reciprocals in SetTimeShaderValues finite: a paused frame with
// delta 0 becomes 0.005 and gives 200, while 0.2 gives 5.
float ClampDeltaTime(float delta)
{
    return delta < 0.005f ? 0.005f : (delta > 0.2f ? 0.2f : delta);
}

// Objects in one source file are constructed from top to bottom, so this instance must stay below
// s_DefaultGrabTextureName, which its constructor initializes.
struct StaticInitializer
{
    StaticInitializer()
    {
        s_DefaultGrabTextureName.Init("_GrabTexture");
        RegisterRuntimeInitializeAndCleanup::Register(
            [](void*) { s_RenderPipelineName = PLIMO_NEW(core::string, kMemString)(kMemString); },
            [](void*)
            {
                PLIMO_DELETE(s_RenderPipelineName, kMemString);
                // Cleared so that GetRenderPipelineName returns its empty string after cleanup
                // instead of reading a deleted object.
                s_RenderPipelineName = nullptr;
            },
            0, nullptr);
        RegisterRuntimeInitializeAndCleanup::Register([](void*) { ShaderLab::InitializeRuntime(); },
                                                      [](void*) { ShaderLab::CleanupRuntime(); }, -1,
                                                      nullptr);
    }
} s_StaticInitializer;
} // namespace

void ShaderLab::InitializeRuntime()
{
    ShaderKeywords::Initialize();
    ShaderTagRegistry::Initialize();
}

void ShaderLab::CleanupRuntime()
{
    ShaderKeywords::Cleanup();
    ShaderTagRegistry::Cleanup();
}

void ShaderLab::InitGlobalMaximumLOD()
{
    // Repeated calls do nothing until ResetGlobalMaximumLOD clears the flag, so a limit set after
    // the first call survives them. Reset leaves the limit itself unchanged.
    if (s_GlobalMaximumLODSet)
        return;
    s_GlobalMaximumLODSet = true;
    s_GlobalMaximumLOD = INT_MAX;
}

void ShaderLab::ResetGlobalMaximumLOD()
{
    s_GlobalMaximumLODSet = false;
}

int ShaderLab::GetGlobalMaximumLOD()
{
    return s_GlobalMaximumLOD;
}

void ShaderLab::SetGlobalMaximumLOD(int lod)
{
    s_GlobalMaximumLOD = lod;
}

const core::string& ShaderLab::GetRenderPipelineName()
{
    static const core::string kEmpty;
    return s_RenderPipelineName != nullptr ? *s_RenderPipelineName : kEmpty;
}

FastPropertyName ShaderLab::GetDefaultGrabTextureName()
{
    return s_DefaultGrabTextureName;
}

// Hands out the shared variable itself, so a write through the reference is seen by every later
// caller.
int& ShaderLab::GetDefaultBufferHandle()
{
    return s_DefaultBufferHandle;
}

void ShaderLab::SetTimeShaderValues(GfxDevice& device, float time, const FrameTimes& frameTimes)
{
    // Zero is a valid explicit time; only negative values select the clock, whose double is
    // narrowed to float here.
    const float t = time < 0.0f ? static_cast<float>(frameTimes.currentTime) : time;
    const float dt = ClampDeltaTime(frameTimes.deltaTime);
    const float sdt = ClampDeltaTime(frameTimes.smoothDeltaTime);
    const float pi = 3.1415927f;
    // At t = 20 this stores 1, 20, 40 and 60.
    device.SetBuiltinVector(kBuiltinTime, BuiltinVector{t / 20.0f, t, t * 2.0f, t * 3.0f});
    device.SetBuiltinVector(kBuiltinSinTime, BuiltinVector{std::sin(t / 8.0f), std::sin(t / 4.0f),
                                                           std::sin(t / 2.0f), std::sin(t)});
    device.SetBuiltinVector(kBuiltinCosTime, BuiltinVector{std::cos(t / 8.0f), std::cos(t / 4.0f),
                                                           std::cos(t / 2.0f), std::cos(t)});
    // Wrapping keeps the values small however long the clock runs: t = 4 gives about 0.858 in the
    // first component.
    device.SetBuiltinVector(kBuiltinPiTime, BuiltinVector{std::fmod(t, pi), std::fmod(t * 2.0f, pi),
                                                          std::fmod(t * 3.0f, pi), std::fmod(t * 4.0f, pi)});
    // Each delta is followed by its reciprocal, taken after clamping: 0.02 is stored with 50.
    device.SetBuiltinVector(kBuiltinDeltaTime, BuiltinVector{dt, 1.0f / dt, sdt, 1.0f / sdt});
}
