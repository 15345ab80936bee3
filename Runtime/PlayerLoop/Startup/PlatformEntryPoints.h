#pragma once

#include <cstdint>

// The plain functions the platform layer calls: start and stop the player, run a frame, pass on the
// application's life cycle. Main thread only.
void PlatformPreInit(int argc, const char* const* argv);
void PlatformInitApplication(const char* bundlePath);
void PlatformInitGraphics(bool resetFlag);
void PlatformLoadFirstScene();
void PlatformQuit();
// The platform's input before the frame; false when it has no hand-over of its own.
bool PlatformBeforeFrame();
void PlatformFrame();
void PlatformFrameStep(bool paused);
int32_t GetDisplayLinkFrameRate();

// The platform layer's queue of application messages, broadcast to scripts by the next frame.
class PlatformPauseMessageQueue
{
public:
    virtual void QueuePauseMessage(bool paused) = 0;
    virtual bool IsPauseMessageQueued(bool paused) const = 0;

protected:
    ~PlatformPauseMessageQueue() = default;
};

void CheckMainThread();
void PlatformPause(int paused);
bool PlatformIsPaused();
// The platform layer passes the queue the pause or resume message goes to.
void PlatformWillResignActive(PlatformPauseMessageQueue& messages);
void PlatformDidBecomeActive(PlatformPauseMessageQueue& messages);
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
// Runs in NotifyQuit after "OnApplicationQuit" when a quit was requested: the legacy network manager's
// (installed by the start-up function).
void SetNetworkQuitHook(void (*hook)());
bool IsOrientationEnabled(int code);
// Maps the build's graphics APIs to the platform's (16 Metal -> 4, 11 GLES3 -> 3, 8 GLES2 -> 2).
int SelectRenderingAPIs(int maxCount, int* apis);

// The platform layer's handlers for the quit requests the frame step acts on. Empty entries do
// nothing.
struct PlatformEntryHooks
{
    // Ends the process.
    void (*applicationQuitHandler)() = nullptr;
    // Stops the display link.
    void (*playerQuitHandler)() = nullptr;
    // The displays' engine surfaces go before the graphics device at shutdown.
    void (*destroyDisplayEngineSurfaces)() = nullptr;
    // The platform's input: the sensors start and the touches reset once graphics have started, the
    // touches reset again at the first frame with a device; before each frame the motion is sampled and
    // the touches handed over; at shutdown the touches are let go and the sensors stop.
    void (*startMotionSensors)() = nullptr;
    void (*stopMotionSensors)() = nullptr;
    void (*initTouches)() = nullptr;
    void (*sampleDeviceMotion)() = nullptr;
    void (*processTouchesForFrame)() = nullptr;
    void (*shutdownTouches)() = nullptr;
};

PlatformEntryHooks& GetPlatformEntryHooks();
