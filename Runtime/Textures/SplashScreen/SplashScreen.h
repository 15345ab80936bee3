#pragma once

#include "Runtime/Core/Math/Rect.h"

#include <cstdint>

class Texture2D;

// The engine's splash sequence while the first scene loads: showing the logos, fading out, finished.
// Main thread only.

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
// Back to not started (the player's shutdown); the drawing resources go too.
void ResetSplashScreen();

// Advances the sequence and draws the background over the screen: cleared first when asked, faded
// while fading out.
void DrawSplashScreen(bool clear);
// Once per frame after the cameras: the development watermark in debug builds, then the splash while
// it runs.
void DrawSplashScreenAndWatermarks();

// What the splash reads of a sprite: its size and its rectangle inside its texture, in texture pixels.
struct SplashSpriteData
{
    float width = 0;
    float height = 0;
    Rectf textureRect;
    Texture2D* texture = nullptr;
};
// Sprites sit above the textures: their subsystem finds the engine's built-in logo sprite (its instance
// ID, 0 without one) and reads sprites for the splash. Without these the splash shows no sprites.
struct SplashSpriteAccess
{
    int32_t (*findEngineLogo)() = nullptr;
    bool (*read)(int32_t spriteInstanceID, SplashSpriteData& data) = nullptr;
};
void SetSplashSpriteAccess(const SplashSpriteAccess& access);
