#pragma once

// The engine's splash sequence while the first scene loads: showing the logos, fading out, finished.
// Only its timing lives here so far; drawing joins with the device's immediate-mode drawing. Main
// thread only.

// The player settings ask for the splash.
bool IsSplashScreenEnabled();
void BeginSplashScreen();
// Past the logos: fading out or finished.
bool IsSplashScreenPastFirstStage();
void BeginSplashScreenFade();
// While paused the sequence does not advance; resuming moves the current stage's start by the pause.
void SetSplashScreenTimerPaused(bool paused);
// Advances the sequence when it has begun; without a begun splash, true unless it is enabled.
bool IsSplashScreenFinished();
// Back to not started (the player's shutdown).
void ResetSplashScreen();
