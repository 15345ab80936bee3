/*
 * Keeps the process's master GL context and the tables of callbacks through which the GLES and
 * Metal devices reach the platform. Creation and replacement of the context run under a mutex,
 * while readers load the atomics without it. A GLES table always has every entry filled, from the
 * installed hooks or the defaults here, whereas the Metal table is handed out only while one is
 * installed. Presenting by default ends in the application controller's callback.
 */
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"

#include "Platform/EAGL/EAGLContext.h"

#include <atomic>
#include <mutex>

namespace
{
// The main display's context: made by the first device, kept for the process as the display is.
std::mutex s_MasterMutex;
// Written only under the mutex, but read without it, hence atomic.
std::atomic<EAGLNativeContext> s_MasterContext{nullptr};
// Goes with the context: 0 while there is none.
std::atomic<int> s_MasterAPI{0};

uint64_t s_PresentedFrames = 0;
AppControllerGraphicsHooks s_Hooks;
} // namespace

bool CreateMasterGraphicsContext(int renderingAPI)
{
    std::lock_guard<std::mutex> lock(s_MasterMutex);
    EAGLNativeContext master = s_MasterContext.load();
    // With a master for API 2, a request for 3 destroys it and makes a new one; a second request
    // for 2 keeps it and just makes it current.
    if (master != nullptr && s_MasterAPI.load() != renderingAPI)
    {
        EAGLDestroyContext(master);
        master = nullptr;
        // Cleared before the new context is tried, so a failed creation leaves null and 0 and not
        // the destroyed context.
        s_MasterContext.store(nullptr);
        s_MasterAPI.store(0);
    }
    if (master == nullptr)
    {
        master = EAGLCreateContext(renderingAPI, nullptr);
        if (master == nullptr)
            return false;
        s_MasterContext.store(master);
        s_MasterAPI.store(renderingAPI);
    }
    EAGLSetCurrentContext(master);
    return true;
}

bool MakeMasterContextCurrent()
{
    // Loaded once, so the null test and the call see the same context.
    EAGLNativeContext master = s_MasterContext.load();
    return master != nullptr && EAGLSetCurrentContext(master);
}

void ClearCurrentContext()
{
    EAGLSetCurrentContext(nullptr);
}

void* GetCurrentGLContextObject()
{
    return EAGLGetCurrentContext();
}

void ReleasePlatformGraphicsResources()
{
    // The stand-in keeps no GL helper objects of its own: the display draws nothing yet.
}

void PresentFrameThroughAppController()
{
    // Incremented before use: the first frame reports 1. The display index is always 0.
    const PlimoFrameStats stats = {++s_PresentedFrames, 0};
    if (s_Hooks.callbackPresent != nullptr)
        s_Hooks.callbackPresent(stats);
}

int GetMasterGraphicsContextAPI()
{
    return s_MasterAPI.load();
}

void* GetMasterGraphicsContext()
{
    return s_MasterContext.load();
}

void SetAppControllerGraphicsHooks(const AppControllerGraphicsHooks& hooks)
{
    // Replaces the whole set, so a callback left null in the new one is switched off.
    s_Hooks = hooks;
}

void NotifyGfxDeviceStarted()
{
    if (s_Hooks.callbackGfxInited != nullptr)
        s_Hooks.callbackGfxInited();
}

namespace
{
bool DefaultFixedQuery()
{
    return true;
}

bool DefaultFixedQueryWithOutput(bool* output)
{
    // The output is optional. The return value and the output differ: true is returned, false is
    // stored.
    if (output != nullptr)
        *output = false;
    return true;
}

BlitProgramGLES* NoBlitProgram()
{
    return nullptr;
}

GfxDevicePlatformHooksGLES MakeDefaultHooks()
{
    GfxDevicePlatformHooksGLES hooks;
    hooks.initPlatformContext = &CreateMasterGraphicsContext;
    hooks.makeRenderingContextCurrent = &MakeMasterContextCurrent;
    hooks.clearCurrentContext = &ClearCurrentContext;
    hooks.currentContext = &GetCurrentGLContextObject;
    hooks.mainContext = &GetMasterGraphicsContext;
    hooks.present = &PresentFrameThroughAppController;
    hooks.blitProgram = &NoBlitProgram;
    hooks.releaseBlitProgram = &ReleasePlatformGraphicsResources;
    hooks.fixedQuery = &DefaultFixedQuery;
    hooks.fixedQueryWithOutput = &DefaultFixedQueryWithOutput;
    return hooks;
}

// Set once by the platform's start-up on the main thread, before the device exists.
GfxDevicePlatformHooksGLES s_DeviceHooks = MakeDefaultHooks();

// Overwrites an entry only with a non-null hook, which keeps the table free of null entries.
template <class Hook>
void Take(Hook& entry, Hook installed)
{
    if (installed != nullptr)
        entry = installed;
}
} // namespace

void SetGfxDevicePlatformHooksGLES(const GfxDevicePlatformHooksGLES* hooks)
{
    // Starting from the defaults drops what an earlier call installed: if the first table set
    // present and the second does not, the default present is back.
    s_DeviceHooks = MakeDefaultHooks();
    if (hooks == nullptr)
        return;
    Take(s_DeviceHooks.initPlatformContext, hooks->initPlatformContext);
    Take(s_DeviceHooks.makeRenderingContextCurrent, hooks->makeRenderingContextCurrent);
    Take(s_DeviceHooks.clearCurrentContext, hooks->clearCurrentContext);
    Take(s_DeviceHooks.currentContext, hooks->currentContext);
    Take(s_DeviceHooks.mainContext, hooks->mainContext);
    Take(s_DeviceHooks.present, hooks->present);
    Take(s_DeviceHooks.blitProgram, hooks->blitProgram);
    Take(s_DeviceHooks.releaseBlitProgram, hooks->releaseBlitProgram);
    Take(s_DeviceHooks.fixedQuery, hooks->fixedQuery);
    Take(s_DeviceHooks.fixedQueryWithOutput, hooks->fixedQueryWithOutput);
}

const GfxDevicePlatformHooksGLES& GetGfxDevicePlatformHooksGLES()
{
    return s_DeviceHooks;
}

namespace
{
// Set once by the platform's start-up on the main thread, before the device exists.
GfxDevicePlatformHooksMetal s_MetalHooks;
bool s_MetalHooksInstalled = false;
} // namespace

void SetGfxDevicePlatformHooksMetal(const GfxDevicePlatformHooksMetal* hooks)
{
    s_MetalHooksInstalled = hooks != nullptr;
    // Without a table the entries are emptied too, so no old function pointers stay behind.
    s_MetalHooks = hooks != nullptr ? *hooks : GfxDevicePlatformHooksMetal();
}

const GfxDevicePlatformHooksMetal* GetGfxDevicePlatformHooksMetal()
{
    // Points at the static table itself, so a later install changes what the holder sees.
    return s_MetalHooksInstalled ? &s_MetalHooks : nullptr;
}
