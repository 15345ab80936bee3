#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"

#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/IMGUI/TouchMouseEmulation.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Screen/ScreenState.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

namespace
{
bool s_BatchMode = false;
bool s_EngineRunning = false;
void (*s_AppQuit)() = nullptr;
void (*s_DestroyDisplayLink)() = nullptr;
EngineLogHandler s_LogHandler = nullptr;

// "OnApplicationPause" waiting for the next frame: at most one, the newest request wins.

// The frame step has shut the engine down already when it calls these.
void QuitApplication()
{
    s_EngineRunning = false;
    if (s_AppQuit != nullptr)
        s_AppQuit();
}

void QuitPlayer()
{
    s_EngineRunning = false;
    if (s_DestroyDisplayLink != nullptr)
        s_DestroyDisplayLink();
}

int ConsoleToLogHandler(int level, const char* format, va_list args)
{
    // Console levels 0..3 are error, assert, warning and log; plain output counts as log.
    const int logType = level == 0 ? 0 : level == 1 ? 1 : level == 2 ? 2 : 3;
    return s_LogHandler != nullptr && s_LogHandler(logType, format, args) ? 0 : 1;
}
} // namespace

void EngineInitRuntime(int argc, const char* const* argv)
{
    PlatformPreInit(argc, argv);
    // The batch flag is overwritten before every frame; keep what the command line asked for.
    s_BatchMode = IsBatchMode();
}

bool EngineIsBatchMode()
{
    return s_BatchMode;
}

void EngineStartWithoutGraphics(const char* bundlePath)
{
    PlatformEntryHooks& hooks = GetPlatformEntryHooks();
    hooks.applicationQuitHandler = &QuitApplication;
    hooks.playerQuitHandler = &QuitPlayer;
    s_EngineRunning = true;
    PlatformInitApplication(bundlePath);
}

void EngineStartGraphics(int resetFlag)
{
    PlatformInitGraphics(resetFlag != 0);
}

void EngineLoadFirstScene()
{
    PlatformLoadFirstScene();
}

void EngineRunPlayerLoop()
{
    PlatformFrameStep(s_BatchMode);
}

void EngineShutdown()
{
    if (!s_EngineRunning)
        return;
    s_EngineRunning = false;
    PlatformQuit();
}

void EngineSetQuitHandlers(void (*appQuit)(), void (*destroyDisplayLink)())
{
    s_AppQuit = appQuit;
    s_DestroyDisplayLink = destroyDisplayLink;
}

bool EngineIsPaused()
{
    return GetPlayerPauseState() != kPlayerRunning;
}

void EngineWillPause(PlatformPauseMessageQueue& messages)
{
    PlatformWillResignActive(messages);
}

void EngineWillResume(PlatformPauseMessageQueue& messages)
{
    PlatformDidBecomeActive(messages);
}

void PlimoPause(int pause)
{
    PlatformPause(pause);
    // A paused application may be ended without another word: what was set so far reaches the disk.
    if (pause != 0)
        PlayerPrefs::Sync();
}

void EngineSetFocus(bool focused)
{
    PlatformSetFocus(focused);
}

void EngineOnLowMemory()
{
    PlatformLowMemory();
}

int32_t EngineBackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

int32_t EngineTargetFrameRate()
{
    return DisplayLinkFrameRateFor(GetTargetFrameRate());
}

int32_t DisplayLinkFrameRateFor(int32_t targetFrameRate)
{
    return targetFrameRate < 1 ? 30 : targetFrameRate > 60 ? 60 : targetFrameRate;
}

int EngineRenderingAPIList(int maxCount, int* apis)
{
    return SelectRenderingAPIs(maxCount, apis);
}

void EngineUpdateInput()
{
    // The platform layer's hand-over refreshes the mouse from its touches itself; without one the
    // published touches drive the mouse and the GUI's mouse events.
    if (!PlatformBeforeFrame())
        SimulateMouseWithTouches(0);
}

void EngineSetLogHandler(EngineLogHandler handler)
{
    s_LogHandler = handler;
    SetConsoleLogHandler(handler != nullptr ? &ConsoleToLogHandler : nullptr);
}

bool EngineAutorotationEnabled()
{
    return GetScreenState().autorotationRequested == 1;
}

int32_t EngineRequestedOrientation()
{
    // Nothing requested counts as portrait, the platform's own start.
    const int32_t requested = GetRequestedScreenOrientation();
    return requested != kOrientationUnknown ? requested : kPortrait;
}

bool EngineOrientationChangePending()
{
    return GetScreenState().orientationRequestPending == 1;
}

void EngineOrientationRequestApplied()
{
    ScreenState& state = GetScreenState();
    state.orientationRequestPending = 0;
    state.requestedOrientation = 0;
}

bool EngineOrientationAllowed(int orientation)
{
    return orientation >= 1 && orientation <= 4 && IsOrientationEnabled(orientation);
}

void EngineOrientationChanged()
{
    // The OpenGL ES and null devices keep nothing that depends on the interface orientation.
}

bool EngineUsesSystemAutorotation()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->useOSAutorotation;
}

int32_t EngineViewSizeChanged(uint32_t width, uint32_t height, int32_t orientation)
{
    return UpdateScreenSize(static_cast<int32_t>(width), static_cast<int32_t>(height), orientation);
}

void EngineRenderingResolution(int32_t* width, int32_t* height)
{
    const ScreenState& state = GetScreenState();
    *width = state.requestedWidth > 0 ? state.requestedWidth : state.currentWidth;
    *height = state.requestedHeight > 0 ? state.requestedHeight : state.currentHeight;
}

int EngineAntiAliasingSamples()
{
    const QualitySettings* quality = TryGetQualitySettings();
    if (quality == nullptr)
        return 0;
    // The display surfaces take at most 4 samples.
    const int32_t samples = quality->GetCurrentLevel().antiAliasing;
    return samples < 0 ? 0 : samples > 4 ? 4 : samples;
}

bool EngineLinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetActiveColorSpace() == 1;
}

bool EngineDepthStencilDisabled()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

void EngineSetMainSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* /*depth*/)
{
    if (color != nullptr)
        SetScreenSize(color->width, color->height);
    // The OpenGL ES device made the surfaces its back buffer and render target as the display attached
    // them; the null device has none.
}
