/*
 * Answers the engine's screen queries from the shared ScreenState and writes resolution and
 * orientation requests into it. Each request goes to the base class first, is then recorded, and
 * ends with the aspect fix for the orientation that will apply. The sleep timeout is the
 * exception: it maps directly to the application's idle timer.
 */
#include "Classes/UI/ScreenManagerIPhone.h"

#include "Platform/Display/PlatformDisplay.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/PlayerLoop/Screen/ScreenState.h"

#include <cstdio>

namespace
{
// The system's idle timeout, as scripts read it while the device may dim.
const int32_t kSystemSleepTimeout = 15;
} // namespace

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullscreen,
                                            int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    ScreenState& state = GetScreenState();
    state.requestedWidth = width;
    state.requestedHeight = height;
    // An orientation request still waiting decides the aspect, since the screen is about to turn
    // to it; otherwise the current orientation does.
    ApplyScreenAspectFix(state.orientationRequestPending == 1 ? state.requestedOrientation
                                                              : state.currentOrientation);
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    // The views pick the request up when they rebuild the surface.
    return true;
}

void ScreenManagerIPhone::GetResolutions(dynamic_array<Resolution>& resolutions)
{
    // The caller's array is emptied, so entries from an earlier use don't survive.
    resolutions.resize_uninitialized(0);
}

Resolution ScreenManagerIPhone::GetCurrentResolution()
{
    const ScreenState& state = GetScreenState();
    // The refresh rate is a fixed 60, not a measured value.
    return Resolution{state.currentWidth, state.currentHeight, 60};
}

int32_t ScreenManagerIPhone::GetSleepTimeout()
{
    return uikit::Application::Shared().idleTimerDisabled ? kSleepTimeoutNever : kSystemSleepTimeout;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout)
{
    // The idle timer is only on or off, so the number of seconds is not kept: setting 30 reads
    // back as 15.
    uikit::Application::Shared().idleTimerDisabled = timeout == kSleepTimeoutNever;
}

int32_t ScreenManagerIPhone::GetWidth()
{
    return GetScreenState().currentWidth;
}

int32_t ScreenManagerIPhone::GetHeight()
{
    return GetScreenState().currentHeight;
}

float ScreenManagerIPhone::GetDPI()
{
    return GetPlatformScreenDPI();
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    ScreenManager::RequestOrientation(orientation);
    ScreenState& state = GetScreenState();
    state.requestedOrientation = orientation;
    state.autorotationRequested = orientation == kAutoRotation ? 1 : 0;
    // While this is 1, RequestResolution uses the orientation stored above instead of the current
    // one.
    state.orientationRequestPending = 1;
    ApplyScreenAspectFix(orientation);
}

int32_t ScreenManagerIPhone::GetScreenOrientation()
{
    return GetScreenState().currentOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    // Just logs; the state stays as it was.
    std::printf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void InstallScreenManagerIPhone()
{
    CreateScreenManager(PLIMO_NEW(ScreenManagerIPhone, kMemManager)());
}
