#pragma once

#include <cstdarg>
#include <cstdint>

class PlatformPauseMessageQueue;
struct RenderSurfaceBase;

// The engine's entry points under the names the application controller calls, over the platform entry
// points beside them. Main thread only.

// Parses the command line ("-" + name, any case) and starts the runtime; remembers -batchmode.
void EngineInitRuntime(int argc, const char* const* argv);
// The command line asked for a headless run on the null device.
bool EngineIsBatchMode();
// Scripting, the global managers and the default orientation; failures end the process with status 1.
void EngineStartWithoutGraphics(const char* bundlePath);
// The graphics device and the engine's graphics; failures end the process with status 1.
void EngineStartGraphics(int resetFlag);
void EngineLoadFirstScene();
// Runs the player loop once (its platform stages deliver the application messages) and acts on a quit
// request: AppQuit after the shutdown for the application's quit, AppDestroyDisplayLink for the
// player's.
void EngineRunPlayerLoop();
// Once per start: later calls do nothing.
void EngineShutdown();
void EngineSetQuitHandlers(void (*appQuit)(), void (*destroyDisplayLink)());

bool EngineIsPaused();
// Queue "OnApplicationPause" (true on pause, false on resume) for the next frame in the platform's
// queue, as its resign and become-active events ask.
void EngineWillPause(PlatformPauseMessageQueue& messages);
void EngineWillResume(PlatformPauseMessageQueue& messages);
void PlimoPause(int pause);
void EngineSetFocus(bool focused);
void EngineOnLowMemory();
int32_t EngineBackgroundBehavior();
// The target frame rate for the display link: 30 below 1, at most 60.
int32_t EngineTargetFrameRate();
int32_t DisplayLinkFrameRateFor(int32_t targetFrameRate);
int EngineRenderingAPIList(int maxCount, int* apis);
// The touches and motion since the last frame, before the player loop runs.
void EngineUpdateInput();

// A handler answering true has consumed the console line; the engine then writes nothing itself.
typedef bool (*EngineLogHandler)(int logType, const char* format, va_list args);
void EngineSetLogHandler(EngineLogHandler handler);

// Orientation: engine numbers 1-4 are the interface's; 5 asks for autorotation.
bool EngineAutorotationEnabled();
int32_t EngineRequestedOrientation();
bool EngineOrientationChangePending();
void EngineOrientationRequestApplied();
bool EngineOrientationAllowed(int orientation);
void EngineOrientationChanged();
bool EngineUsesSystemAutorotation();
// Reports the view's size in pixels; answers the content orientation to use.
int32_t EngineViewSizeChanged(uint32_t width, uint32_t height, int32_t orientation);

// What the main display surface should be: the requested rendering size (0 for the drawable's), the
// quality level's anti-aliasing, linear colour space and the depth setting.
void EngineRenderingResolution(int32_t* width, int32_t* height);
int EngineAntiAliasingSamples();
bool EngineLinearColorSpace();
bool EngineDepthStencilDisabled();
// The main display's surfaces become the device's back buffer.
void EngineSetMainSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
