/*
 * Chooses, creates, publishes and tears down the process's graphics device. CreateGfxDevice
 * combines the command line, the selected API and the session kind into either a null device or a
 * client device, then makes it current unless told not to. Two plain pointers hold the state: the
 * current device and an optional real one, and lookups of the real device fall back to the current
 * one. Only the owning thread's id is atomic. The selected API, factory and neighbour hooks are
 * read during creation, so they must be set before it.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/CreateGfxDeviceGLES.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <atomic>
#include <strings.h>

GfxDevice* gfxdevicesetup_detail::s_CurrentGfxDevice = nullptr;

namespace
{
using gfxdevicesetup_detail::s_CurrentGfxDevice;
GfxDevice* s_RealGfxDevice = nullptr;
// Written when the real device is set or changes owner; read by any thread asking whether it owns it.
std::atomic<pthread_t> s_RenderThreadId{pthread_t()};
// The mode requested on the command line, refreshed by each CreateGfxDevice call; the mode in
// effect is kept separately below and changes only through its setter.
GfxThreadingMode s_GfxThreadingMode = kGfxThreadingModeAuto;
int s_GfxThreadingModeInEffect = 0;
int s_SelectedRenderingAPI = 0;
GfxDeviceFactory s_Factory = nullptr;
GfxDeviceNeighbourHooks s_Neighbours;

// Renderers that may run behind the threaded client: bit (renderer - 1).
const uint32_t kClientCapableRenderers = 0x3AB803;
// The two OS versions whose Metal drivers fail.
const int kMetalBrokenVersionFirst = 101202;
const int kMetalBrokenVersionLast = 101203;
// The platform's API number for Metal, as the build settings list it.
const int kRenderingAPIMetal = 4;

bool IsClientCapable(int renderer)
{
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 or
    // more is undefined. Renderer 2 tests bit 1, which is set, so it passes; renderer 3 tests bit
    // 2, which is clear, so it does not.
    return renderer >= 1 && renderer <= 32 && ((kClientCapableRenderers >> (renderer - 1)) & 1) != 0;
}

// The build lists exactly one graphics API, and it is Metal.
bool BuildWantsOnlyMetal()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr && build->m_GraphicsAPIs.size() == 1 &&
           build->m_GraphicsAPIs[0] == kRenderingAPIMetal;
}
} // namespace

GfxDevice* GetUncheckedGfxDevice()
{
    return s_CurrentGfxDevice;
}

GfxDevice& RenderThreadGfxDevice()
{
    // At least one of the two devices must exist, since the fallback is dereferenced without a
    // test. GetUncheckedRealGfxDevice makes the same choice but can return null.
    return s_RealGfxDevice != nullptr ? *s_RealGfxDevice : *s_CurrentGfxDevice;
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    return s_RealGfxDevice != nullptr ? s_RealGfxDevice : s_CurrentGfxDevice;
}

bool IsGfxDevice()
{
    return s_CurrentGfxDevice != nullptr;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
    // The calling thread becomes the owner, so call this on the thread that will use the device.
    // SetRealGfxDeviceThreadOwnership moves ownership later without changing the device.
    s_RenderThreadId.store(Thread::GetCurrentThreadID(), std::memory_order_release);
}

void SetRealGfxDeviceThreadOwnership()
{
    s_RenderThreadId.store(Thread::GetCurrentThreadID(), std::memory_order_release);
}

bool IsRealGfxDeviceThread()
{
    // With no separate real device there is no owner to compare against, so every thread gets
    // true.
    if (s_RealGfxDevice == nullptr)
        return true;
    return pthread_equal(s_RenderThreadId.load(std::memory_order_acquire), Thread::GetCurrentThreadID()) != 0;
}

GfxThreadingMode ReadGfxThreadingModeOptions()
{
    // The tests run in order of priority: if several switches are given, direct beats
    // single-threaded, which beats threaded.
    if (HasCommandLineArgument("force-gfx-direct"))
        return kGfxThreadingModeDirect;
    if (HasCommandLineArgument("force-gfx-st"))
        return kGfxThreadingModeNonThreaded;
    if (HasCommandLineArgument("force-gfx-mt"))
        return kGfxThreadingModeThreaded;
    return kGfxThreadingModeAuto;
}

GfxThreadingMode GetGfxThreadingMode()
{
    return s_GfxThreadingMode;
}

void SetGfxThreadingModeInEffect(int mode)
{
    s_GfxThreadingModeInEffect = mode;
}

int GetGfxThreadingModeInEffect()
{
    return s_GfxThreadingModeInEffect;
}

// Both arguments are in-out: without the switch they keep the values from the player settings. The
// value is compared ignoring case.
void ApplyGraphicsJobsOption(bool& graphicsJobs, int32_t& graphicsJobMode)
{
    if (!HasCommandLineArgument("force-gfx-jobs"))
        return;
    const core::string value = GetCommandLineValue("force-gfx-jobs");
    if (strcasecmp(value.c_str(), "native") == 0)
    {
        graphicsJobs = true;
        graphicsJobMode = 0;
    }
    else if (strcasecmp(value.c_str(), "legacy") == 0)
    {
        graphicsJobs = true;
        graphicsJobMode = 1;
    }
    else if (strcasecmp(value.c_str(), "off") == 0)
    {
        // The job mode is left as it was, since only the on/off flag changes here.
        graphicsJobs = false;
    }
    else
    {
        // A missing or unrecognised value still turns jobs on, with the configured job mode kept.
        graphicsJobs = true;
    }
}

uint32_t ComputeGfxDeviceClientFlags(GfxThreadingMode mode, int processorCount, bool interactive,
                                     int rendererId)
{
    // An explicit threaded request wins even on one processor. Otherwise threading needs several
    // processors and an interactive session: auto mode with 8 processors is threaded when
    // interactive, but not when unattended.
    const bool threaded = mode == kGfxThreadingModeThreaded ||
                          (processorCount > 1 && interactive && mode != kGfxThreadingModeNonThreaded);
    uint32_t flags = threaded ? uint32_t(kGfxCreateThreaded) : 0u;
    // This bit is independent of the threaded one, so both can be set together, as in direct mode
    // on an interactive machine with 8 processors.
    if (mode == kGfxThreadingModeDirect || !IsClientCapable(rendererId))
        flags |= kGfxCreateDirect;
    return flags;
}

GfxDeviceRenderer RendererFromRenderingAPI(int api)
{
    switch (api)
    {
    case 2:
        return kGfxRendererOpenGLES20;
    case 3:
        return kGfxRendererOpenGLES3x;
    case 4:
        return kGfxRendererMetal;
    default:
        return kGfxRendererNull;
    }
}

int GetSelectedRenderingAPI()
{
    return s_SelectedRenderingAPI;
}

void SetSelectedRenderingAPI(int api)
{
    s_SelectedRenderingAPI = api;
}

bool IsMetalRefused(int osVersionNumber)
{
    // Both ends are inclusive: 101202 and 101203 go on to the override checks, while 101204 is
    // accepted at once.
    if (osVersionNumber < kMetalBrokenVersionFirst || osVersionNumber > kMetalBrokenVersionLast)
        return false;
    // Forcing Metal, or a build with no other API to fall back on, overrides the refusal.
    if (HasCommandLineArgument("force-metal") || BuildWantsOnlyMetal())
        return false;
    if (IsInteractiveSession() && !IsTestRun())
        LogReport(kLogModeWarning, 0, "Metal support disabled for macOS versions 10.12.2 and 10.12.3\n");
    return true;
}

void SetGfxDeviceFactory(GfxDeviceFactory factory)
{
    s_Factory = factory;
}

GfxDevice* CreateRealGfxDevice(int rendererId, bool)
{
    if (rendererId < kGfxRendererOpenGLES20 || rendererId > kGfxRendererOpenGLCore)
        return nullptr;
    const bool handled = rendererId == kGfxRendererOpenGLES20 || rendererId == kGfxRendererOpenGLES3x ||
                         rendererId == kGfxRendererOpenGLCore || rendererId == kGfxRendererMetal;
    if (!handled)
        return nullptr;
    if (rendererId == kGfxRendererMetal && IsMetalRefused(GetOSVersionNumber()))
        return nullptr;
    if (s_Factory != nullptr)
    {
        // An installed factory gets the first try; if it returns null, creation carries on with
        // the built-in backends.
        if (GfxDevice* device = s_Factory(rendererId))
            return device;
    }
    if (rendererId == kGfxRendererMetal)
        return CreateGfxDeviceMetal();
    return CreateGfxDeviceGLES(rendererId);
}

GfxDevice* CreateGfxDeviceClient(int rendererId, uint32_t flags)
{
    if ((flags & kGfxCreateDirect) != 0)
        SetGfxThreadingModeInEffect(kGfxThreadingModeDirect);
    return CreateThreadedGfxDeviceClient(rendererId, flags);
}

GfxDevice* CreateGfxDevice(uint32_t flags)
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        ApplyGraphicsJobsOption(settings->graphicsJobs, settings->graphicsJobMode);
    s_GfxThreadingMode = ReadGfxThreadingModeOptions();
    const bool makeCurrent = (flags & kGfxCreateNotCurrent) == 0;
    // A second start keeps the current device rather than losing it.
    if (makeCurrent && s_CurrentGfxDevice != nullptr)
        return s_CurrentGfxDevice;
    if (makeCurrent)
        EngineCallbackHub::Get().beforeGfxDeviceCreation.Invoke();

    // The selected API starts at 0, which maps to the null renderer, so starting without selecting
    // one yields a null device.
    const GfxDeviceRenderer renderer = RendererFromRenderingAPI(s_SelectedRenderingAPI);
    GfxDevice* device = nullptr;
    if (IsBatchMode() || renderer == kGfxRendererNull)
    {
        device = PLIMO_NEW(NullGfxDevice, kMemGfxDevice)();
        // It makes no render surfaces: its lights draw unshadowed instead of failing a map every frame.
        GetGraphicsCaps().hasShadowDepthTargets = false;
    }
    else
    {
        const uint32_t clientFlags = ComputeGfxDeviceClientFlags(s_GfxThreadingMode, GetProcessorCount(),
                                                                 IsInteractiveSession(), renderer);
        // Whether the device becomes current is this function's business, not the client's.
        device = CreateGfxDeviceClient(renderer, clientFlags | (flags & ~uint32_t(kGfxCreateNotCurrent)));
    }
    // The current pointer is still null on this path if the device was to become current, so a
    // later call can try again.
    if (device == nullptr)
        return nullptr;

    // Published before the hooks below run, so they can already reach the device through the
    // global accessors.
    if (makeCurrent)
        s_CurrentGfxDevice = device;
    // Physical memory is unknown until the platform layer reports it.
    GetGraphicsCaps().PostDeviceInit(device->GetRenderer(), 0);
    if (makeCurrent)
    {
        TextureIdMap::Create();
        if (s_Neighbours.createRenderTextureIdMap != nullptr)
            s_Neighbours.createRenderTextureIdMap();
        if (s_Neighbours.activateBackBuffer != nullptr)
            s_Neighbours.activateBackBuffer();
    }
    NotifyGfxDeviceStarted();
    return device;
}

void DestroyGfxDevice()
{
    if (s_CurrentGfxDevice == nullptr)
        return;
    // Rendering is finished while the device is still alive and current; the texture id maps go
    // only after it has been deleted.
    s_CurrentGfxDevice->FinishRendering();
    PLIMO_DELETE(s_CurrentGfxDevice, s_CurrentGfxDevice->GetMemoryLabel());
    s_CurrentGfxDevice = nullptr;
    GetGraphicsCaps().ReleaseStrings();
    TextureIdMap::Destroy();
    if (s_Neighbours.destroyRenderTextureIdMap != nullptr)
        s_Neighbours.destroyRenderTextureIdMap();
}

void DestroyRealGfxDevice()
{
    if (s_RealGfxDevice == nullptr)
        return;
    PLIMO_DELETE(s_RealGfxDevice, s_RealGfxDevice->GetMemoryLabel());
    s_RealGfxDevice = nullptr;
}

void RunDeviceFrameStepInRender(GfxDevice& device)
{
    // Fences are waited on only when graphics jobs are enabled, whereas GfxDeviceFrameStep does so
    // unconditionally.
    if (device.AreGraphicsJobsEnabled())
        device.SyncFrameJobFences();
    device.HandleDynamicVBOFrame(DynamicVBO::AdvanceFrame());
}

void GfxDeviceFrameStep()
{
    GfxDevice* device = s_CurrentGfxDevice;
    // A device that steps its frame while rendering is skipped, otherwise the dynamic vertex
    // buffers would advance twice for one frame.
    if (device == nullptr || device->IsFrameStepInRender())
        return;
    device->SyncFrameJobFences();
    device->HandleDynamicVBOFrame(DynamicVBO::AdvanceFrame());
}

void SetGfxDeviceNeighbourHooks(const GfxDeviceNeighbourHooks& hooks)
{
    // The whole table is copied, so a null member switches that hook off. Destruction uses
    // whichever table is installed at that time.
    s_Neighbours = hooks;
}

const GfxDeviceNeighbourHooks& GetGfxDeviceNeighbourHooks()
{
    return s_Neighbours;
}

core::string CheckGPURequirements(const GraphicsCaps& caps)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int renderer = s_CurrentGfxDevice != nullptr ? s_CurrentGfxDevice->GetRenderer() : kGfxRendererNull;
    // Without player settings the colour space is passed as -1, and without a device the renderer
    // is the null one.
    return CheckGPURequirements(caps, renderer, settings != nullptr ? settings->GetActiveColorSpace() : -1);
}
