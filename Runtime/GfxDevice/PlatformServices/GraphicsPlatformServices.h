#pragma once

#include <cstdint>

// What the graphics device asks of the platform layer: the master GL context, making it current on a
// thread, and presenting a frame through the application controller. Implemented over the EAGL stand-in.

// Has the main display initialise rendering for API 2 (OpenGL ES 2) or 3 (OpenGL ES 3) and makes the
// master context current on the calling thread. A master of the other API is replaced. Whether a context
// exists afterwards.
bool CreateMasterGraphicsContext(int renderingAPI);
// Makes the master context current on the calling thread; false when there is none or another thread
// holds it.
bool MakeMasterContextCurrent();
void ClearCurrentContext();
// The calling thread's current context object; null when none.
void* GetCurrentGLContextObject();
// The platform layer's GL helper objects go with the device; the master context stays with the display.
void ReleasePlatformGraphicsResources();
// Hands the frame's display information to the application controller's present callback.
void PresentFrameThroughAppController();

// The API the master context was made for; 0 before any.
int GetMasterGraphicsContextAPI();
// The master context itself, null before any; the engine names it by this value.
void* GetMasterGraphicsContext();

// What a presentation tells the application controller; it does not read the values.
struct PlimoFrameStats
{
    uint64_t presentedFrames;
    int32_t displayIndex;
};

// The application controller's callbacks, which the harness sets; unset ones are skipped.
struct AppControllerGraphicsHooks
{
    // The graphics device has started.
    void (*callbackGfxInited)() = nullptr;
    // The frame is ready to be shown.
    void (*callbackPresent)(const PlimoFrameStats& stats) = nullptr;
};
void SetAppControllerGraphicsHooks(const AppControllerGraphicsHooks& hooks);
// Sends callbackGfxInited; device creation calls it once the device exists.
void NotifyGfxDeviceStarted();
