#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstdint>

// Flags of CreateGfxDevice and of the device-creation call below it.
enum GfxDeviceCreationFlags : uint32_t
{
    kGfxCreateThreaded = 0x1,
    kGfxCreateRealDeviceFlag = 0x2,
    kGfxCreateDirect = 0x4,
    kGfxCreateNotCurrent = 0x20,
};

// Requested threading: 3 automatic until a command-line option asks otherwise.
enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2,
    kGfxThreadingModeAuto = 3,
};

namespace gfxdevicesetup_detail
{
// Written only by device creation and destruction in GfxDeviceSetup.cpp.
extern GfxDevice* s_CurrentGfxDevice;
}

// The device all engine code records into (the client when one exists), and the real API device the
// render thread drives (the same one when the device is direct). Inline: every pass set and draw asks.
inline GfxDevice& CurrentGfxDevice()
{
    return *gfxdevicesetup_detail::s_CurrentGfxDevice;
}
GfxDevice* GetUncheckedGfxDevice();
GfxDevice& RenderThreadGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
bool IsGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
// True when there is no real device, or when the caller is the thread that owns it.
bool IsRealGfxDeviceThread();

// Start-up: batch mode, or no rendering API, gives the null device; otherwise the device of the selected
// API. Null when none could be made.
GfxDevice* CreateGfxDevice(uint32_t flags);
GfxDevice* CreateRealGfxDevice(int rendererId, bool flag);
GfxDevice* CreateGfxDeviceClient(int rendererId, uint32_t flags);
void DestroyGfxDevice();
void DestroyRealGfxDevice();

// The threading mode the command line asks for ("force-gfx-direct" over "force-gfx-st" over
// "force-gfx-mt"), read by CreateGfxDevice.
GfxThreadingMode ReadGfxThreadingModeOptions();
GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingModeInEffect(int mode);
int GetGfxThreadingModeInEffect();
// Applies "force-gfx-jobs" to the player settings' graphicsJobs and graphicsJobMode.
void ApplyGraphicsJobsOption(bool& graphicsJobs, int32_t& graphicsJobMode);

// The flags CreateGfxDevice hands to CreateGfxDeviceClient for a run.
uint32_t ComputeGfxDeviceClientFlags(GfxThreadingMode mode, int processorCount, bool interactive,
                                     int rendererId);
// The renderer of a platform API choice: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal; none otherwise.
GfxDeviceRenderer RendererFromRenderingAPI(int api);

// The API the platform layer chose (0 none until it chooses).
int GetSelectedRenderingAPI();
void SetSelectedRenderingAPI(int api);

// Whether Metal is turned down on this system: the two OS versions whose Metal drivers fail, unless the
// run forces Metal or the build asks for nothing else. Logs the warning when an interactive run is
// refused.
bool IsMetalRefused(int osVersionNumber);

// Real devices come from the back ends in this library as they arrive; a factory installed here is
// asked first (tests make their devices through it). Null from it falls through.
typedef GfxDevice* (*GfxDeviceFactory)(int rendererId);
void SetGfxDeviceFactory(GfxDeviceFactory factory);

// The device's per-frame step for the player loop's device slot: when the render step does not run it,
// syncs the frame's job fences and steps the dynamic VBO.
void GfxDeviceFrameStep();
// What the render step runs after rendering when the frame step is in the render.
void RunDeviceFrameStepInRender(GfxDevice& device);

// Neighbours above the device that its defaults and creation call; each waits for its subsystem to
// install it and does nothing until then.
struct GfxDeviceNeighbourHooks
{
    void (*createRenderTextureIdMap)() = nullptr;
    void (*destroyRenderTextureIdMap)() = nullptr;
    void (*activateBackBuffer)() = nullptr;
    void (*asyncUploadStep)(GfxDevice& device, int timeSliceMs, int bufferSizeMB, uint32_t flags) = nullptr;
    bool (*isAsyncUploadComplete)(const void* request, int requestArg) = nullptr;
    // Blocks until the oldest pending streamed read has landed, between the blocking upload's steps.
    void (*waitForOldestAsyncRead)() = nullptr;
    void (*refreshFrustumFromDevice)(GfxDevice& device) = nullptr;
    // Frees a shader sub-program the device is done with.
    void (*destroySubProgram)(ShaderLab::SubProgram* subProgram) = nullptr;
    // The device program of a sub-program and its parameters (none without a program), for the client
    // that records them.
    void (*subProgramDeviceProgram)(const ShaderLab::SubProgram* subProgram, const GpuProgram*& program,
                                    const GpuProgramParameters*& parameters) = nullptr;
};
void SetGfxDeviceNeighbourHooks(const GfxDeviceNeighbourHooks& hooks);
const GfxDeviceNeighbourHooks& GetGfxDeviceNeighbourHooks();
