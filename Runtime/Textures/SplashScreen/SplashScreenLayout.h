#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

struct SplashScreenSettings;

// Where and how the splash sequence draws: colours, texture coordinates and screen rectangles in pixels.
// Pure functions of the player settings, the screen and the time, so the drawing stays thin.

// Background and logo zoom of an animation setting: 2 the custom zooms, 1 the dolly (0.2, 0.6), else none.
void GetSplashScreenZooms(const SplashScreenSettings& settings, float& backgroundZoom, float& logoZoom);

// White over a background texture; else the background colour, pushed toward the logo's contrast by the
// overlay opacity.
ColorRGBA GetSplashScreenBackgroundColor(const SplashScreenSettings& settings, bool hasBackgroundTexture);

// The part of the background texture that fills a width x height screen at the texture's aspect; the
// portrait texture's values when it exists and the screen is taller than wide.
Rectf GetSplashScreenBackgroundUVRect(const SplashScreenSettings& settings, bool hasPortraitTexture,
                                      float width, float height);

// The background's slow zoom: the UV scale after elapsed seconds of a sequence of totalLogoTime.
float GetSplashBackgroundScale(float backgroundZoom, float totalLogoTime, float elapsed);

// Background alpha while fading out, from the seconds spent in the fade.
float GetSplashFadeOutAlpha(float secondsInFade);

// One logo's quad: false when nothing is drawn (alpha 0). The logo fades in and out over 0.8 s at both ends
// of [start, end]; with zoom it shrinks toward end.
struct SplashLogoQuad
{
    Rectf rect;
    float alpha;
};
bool ComputeSplashLogoQuad(const Rectf& area, bool zoom, bool anchor, float aspect, float scale,
                           float logoZoom, float now, float start, float end, SplashLogoQuad& quad);

// The area the logos share on a width x height screen.
Rectf GetSplashLogoArea(float width, float height);

// The development watermark's rectangle (height negative: drawn upside down in screen space) for a
// textureWidth x textureHeight texture in the right-hand corner; y below 0 counts from the bottom.
Rectf GetWatermarkRect(float screenWidth, float screenHeight, float textureWidth, float textureHeight,
                       float y);
