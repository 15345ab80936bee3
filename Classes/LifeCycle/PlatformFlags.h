#pragma once

#include "Platform/OSVersion/PlatformOSVersion.h"

// The platform layer's process-wide flags, all false at load.
extern bool iosAtLeast70;
extern bool iosAtLeast80;
extern bool iosAtLeast90;
extern bool iosAtLeast91;
// The graphics device has started.
extern bool graphicsInitialized;
// The engine runs frames.
extern bool engineStarted;
// The player was already paused when the application last became inactive.
extern bool pausedWhenResigned;
// A frame is being rendered that must not be presented.
extern bool frameWithoutPresent;
// Frames and presentation are suppressed.
extern bool appInactive;
// A full-screen movie shows over the paused engine, whose turns then mix its sound.
extern bool fullScreenMovieShowing;
// The engine start has been scheduled once.
extern bool startScheduled;

// The uncaught-exception handler, the version flags from the device's system version, and the engine's
// console through the platform log when standard output cannot tell its position (a pipe).
void InitPlatformLayer();
// Every flag back to false (tests).
void ResetPlatformFlags();

// Contract checks of the platform layer: a failure goes to the platform assertion handler.
void PlatformAssert(bool condition, const char* message);
