#pragma once

#include <cstdint>

struct BlitProgramGLES;
struct RenderSurfaceBase;
namespace mtl
{
class CommandQueue;
class Texture;
} // namespace mtl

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

// The platform hooks the OpenGL ES device calls to reach the rendering context. The platform layer's
// start-up installs its own; until then, and for every hook it leaves unset, the stand-in functions
// above serve (engine tests run without a platform layer).
struct GfxDevicePlatformHooksGLES
{
    // The main context for API 2 or 3 made and current on the calling thread; whether one exists.
    bool (*initPlatformContext)(int renderingAPI) = nullptr;
    bool (*makeRenderingContextCurrent)() = nullptr;
    void (*clearCurrentContext)() = nullptr;
    void* (*currentContext)() = nullptr;
    void* (*mainContext)() = nullptr;
    void (*present)() = nullptr;
    // The program that draws a display's target onto its drawable, made on first use.
    BlitProgramGLES* (*blitProgram)() = nullptr;
    void (*releaseBlitProgram)() = nullptr;
    // Two queries the platform answers the same way every time.
    bool (*fixedQuery)() = nullptr;
    bool (*fixedQueryWithOutput)(bool* output) = nullptr;
};
// Null puts the stand-in functions back.
void SetGfxDevicePlatformHooksGLES(const GfxDevicePlatformHooksGLES* hooks);
// Every entry set: the installed hook or its stand-in.
const GfxDevicePlatformHooksGLES& GetGfxDevicePlatformHooksGLES();

// The platform hooks the Metal device reaches the main display through. The platform layer's start-up
// installs them before the device is made; without them (engine tests) the device serves the screen from
// a stand-in layer of its own.
struct GfxDevicePlatformHooksMetal
{
    // The main display's queue, which the device takes its command buffers from.
    mtl::CommandQueue* (*commandQueue)() = nullptr;
    // The frame's drawable texture of a display (null: the main one): the first call of a frame takes the
    // drawable from the display's layer, later ones answer it again. While the layer has none, the
    // display's fallback texture.
    mtl::Texture* (*drawableTexture)(void* display) = nullptr;
    // At the start of each frame, before the screen's targets are taken: every display starts its frame.
    void (*startFrame)() = nullptr;
    // The main display's colour and depth surfaces, which the device makes its screen targets at each frame
    // start and after presenting. Null (or unset): the device's own back-buffer records.
    RenderSurfaceBase* (*colorSurface)() = nullptr;
    RenderSurfaceBase* (*depthSurface)() = nullptr;
    // Makes the main display's surfaces the active render target; the device reads the screen from there.
    void (*setTarget)() = nullptr;
    // After presenting: the display lets the frame's drawable go.
    void (*endFrame)() = nullptr;
};
// Null removes them.
void SetGfxDevicePlatformHooksMetal(const GfxDevicePlatformHooksMetal* hooks);
// Null while none are installed. The device checks each entry: an unset one keeps its stand-in.
const GfxDevicePlatformHooksMetal* GetGfxDevicePlatformHooksMetal();
