#pragma once

#include <cstdint>

class AsyncOperation;

// The plain functions the platform layer calls: start and stop the player, run a frame, pass on the
// application's life cycle. Main thread only.
void PlatformPreInit(int argc, const char* const* argv);
void PlatformInitApplication(const char* bundlePath);
void PlatformInitGraphics(bool resetFlag);
void PlatformLoadFirstScene();
void PlatformQuit();
void PlatformBeforeFrame();
void PlatformFrame();
void PlatformFrameStep(bool paused);
int32_t GetDisplayLinkFrameRate();

void CheckMainThread();
void PlatformPause(int paused);
bool PlatformIsPaused();
void PlatformWillResignActive();
void PlatformDidBecomeActive();
void PlatformSetFocus(bool focused);
void PlatformLowMemory();

enum PlayerPauseState : int
{
    kPlayerRunning = 0,
    kPlayerPaused = 1,
};
PlayerPauseState GetPlayerPauseState();
void SetPlayerPause(bool paused, bool notify);
void SetApplicationFocus(bool focused);
void NotifyLowMemory();
void NotifyQuit();
bool IsOrientationEnabled(int code);
// Maps the build's graphics APIs to the platform's (16 Metal -> 4, 11 GLES3 -> 3, 8 GLES2 -> 2).
int SelectRenderingAPIs(int maxCount, int* apis);

// What the platform layer and the managers above give the entry points. Empty entries do nothing
// (the exit handler defaults to ending the process).
struct PlatformEntryHooks
{
    // Platform layer.
    void (*exitProcess)(int status) = nullptr;
    void (*applicationQuitHandler)() = nullptr;
    void (*playerQuitHandler)() = nullptr;
    void (*clearStoredResetValue)() = nullptr;
    void (*startMotionSensors)() = nullptr;
    void (*enableInputProcessing)() = nullptr;
    void (*sampleSensorsAndAgeTouches)() = nullptr;
    void (*releaseDisplays)() = nullptr;
    void (*queuePauseMessage)(bool paused) = nullptr;
    bool (*isPauseMessageQueued)(bool paused) = nullptr;
    // Managers.
    bool (*isQuitApplicationRequested)() = nullptr;
    bool (*isQuitPlayerRequested)() = nullptr;
    bool (*buildSettingsExist)() = nullptr;
    void (*getGraphicsAPIs)(const int** apis, int* count) = nullptr;
    int (*defaultOrientation)() = nullptr;
    void (*setAllowedOrientationsFromSettings)() = nullptr;
    void (*requestOrientation)(int orientation) = nullptr;
    uint32_t (*enabledOrientationMask)() = nullptr;
    void (*createLowerResBlitTexture)() = nullptr;
    // Splash screen.
    bool (*isSplashScreenEnabled)() = nullptr;
    void (*beginSplashScreen)() = nullptr;
    bool (*isSplashPastFirstStage)() = nullptr;
    bool (*isSplashFinished)() = nullptr;
    void (*fadeOutSplashScreen)() = nullptr;
    void (*setSplashTimerPaused)(bool paused) = nullptr;
    // The first scene's load operation behind the splash screen.
    bool (*isOperationDone)(AsyncOperation* operation) = nullptr;
    bool (*isSceneActivationAllowed)(AsyncOperation* operation) = nullptr;
    void (*allowSceneActivation)(AsyncOperation* operation) = nullptr;
    void (*releaseOperation)(AsyncOperation* operation) = nullptr;
};

PlatformEntryHooks& GetPlatformEntryHooks();
