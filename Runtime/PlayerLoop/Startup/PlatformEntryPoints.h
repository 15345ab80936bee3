#pragma once

#include <cstdint>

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

// What the platform layer gives the entry points. Empty entries do nothing (the exit handler defaults
// to ending the process).
struct PlatformEntryHooks
{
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
};

PlatformEntryHooks& GetPlatformEntryHooks();
