/*
 * Works out the splash's colours, texture rectangles and logo quads from settings, screen size and
 * time. The functions keep no state and can be called in any order, except that the zooms from
 * GetSplashScreenZooms are meant for the background scale and the logo quad. Times are in seconds
 * and must share one clock.
 */
#include "Runtime/Textures/SplashScreen/SplashScreenLayout.h"

#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <algorithm>

namespace
{
const float kSplashLogoFadeSeconds = 0.8f;
const float kSplashFadeSeconds = 0.5f;
const float kSplashZoomRate = 0.05f;
} // namespace

void GetSplashScreenZooms(const SplashScreenSettings& settings, float& backgroundZoom, float& logoZoom)
{
    switch (settings.m_SplashScreenAnimation)
    {
    case 2:
        backgroundZoom = settings.m_SplashScreenBackgroundAnimationZoom;
        logoZoom = settings.m_SplashScreenLogoAnimationZoom;
        break;
    case 1:
        backgroundZoom = 0.2f;
        logoZoom = 0.6f;
        break;
    default:
        backgroundZoom = logoZoom = 0.0f;
        break;
    }
}

ColorRGBA GetSplashScreenBackgroundColor(const SplashScreenSettings& settings, bool hasBackgroundTexture)
{
    // The texture carries its own colours, so it is tinted white and the overlay settings are
    // ignored.
    if (hasBackgroundTexture)
        return ColorRGBA(1, 1, 1, 1);
    ColorRGBA c = settings.m_SplashScreenBackgroundColor;
    const float o = settings.GetOverlayOpacity();
    if (o <= 0.0f)
        return c;
    if (settings.m_SplashScreenLogoStyle == 1)
    {
        const float m = std::max({c.r, c.g, c.b});
        if (m > 0.5f)
        {
            // Lays black of opacity t over the colour. At full overlay the brightest channel lands
            // on 0.5: white gives t = 0.5 and a mid grey.
            const float t = (1.0f - 0.5f / m) * o;
            c = ColorRGBA(c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), t + c.a * (1 - t));
        }
    }
    else
    {
        const float m = std::min({c.r, c.g, c.b});
        if (m < 0.5f)
        {
            // The mirror case lays white over: at full overlay the darkest channel rises to 0.5,
            // so black also becomes mid grey.
            const float t = (1.0f - 0.5f / (1.0f - m)) * o;
            c = ColorRGBA(t + c.r * (1 - t), t + c.g * (1 - t), t + c.b * (1 - t), t + c.a * (1 - t));
        }
    }
    return c;
}

Rectf GetSplashScreenBackgroundUVRect(const SplashScreenSettings& settings, bool hasPortraitTexture,
                                      float width, float height)
{
    const bool portrait = hasPortraitTexture && width < height;
    const float a =
        portrait ? settings.GetBackgroundPortraitAspect() : settings.GetBackgroundLandscapeAspect();
    const Rectf& uv = portrait ? settings.GetBackgroundPortraitUvs() : settings.GetBackgroundLandscapeUvs();
    float sx = 1.0f, sy = 1.0f;
    // Crops the axis the screen has less of, so nothing is stretched. With aspect 1 on 1920 x
    // 1080, sy = 0.5625 and a full UV rectangle becomes y 0.21875, height 0.5625.
    if (width > a * height)
        sy = a * height / width;
    else
        sx = width / (a * height);
    return Rectf(uv.x + (uv.width - sx * uv.width) / 2, uv.y + (uv.height - sy * uv.height) / 2,
                 sx * uv.width, sy * uv.height);
}

float GetSplashBackgroundScale(float backgroundZoom, float totalLogoTime, float elapsed)
{
    // Starts at 1 and falls: with zoom 0.2 and 10 s, k = 0.01 and the end value is 1 / 1.1, about
    // 0.91. Zoom 0 stays at 1.
    const float k = backgroundZoom * kSplashZoomRate;
    return (k * (totalLogoTime - elapsed) + 1.0f) / (k * totalLogoTime + 1.0f);
}

float GetSplashFadeOutAlpha(float secondsInFade)
{
    // The factor 2 is 1 / kSplashFadeSeconds, so the two change together. Smoothstep gives 0.5 at
    // 0.25 s and stays at 0 after 0.5 s.
    const float t = std::clamp(std::min(secondsInFade, kSplashFadeSeconds) * 2.0f, 0.0f, 1.0f);
    return 1.0f - (3 * t * t - 2 * t * t * t);
}

bool ComputeSplashLogoQuad(const Rectf& area, bool zoom, bool anchor, float aspect, float scale,
                           float logoZoom, float now, float start, float end, SplashLogoQuad& quad)
{
    const float alpha = std::clamp(std::min(end - now, now - start) / kSplashLogoFadeSeconds, 0.0f, 1.0f);
    // Also rejects a zero aspect before the division below; quad is left untouched.
    if (alpha <= 0.0f || aspect <= 0.0f)
        return false;
    const float s = zoom ? scale / ((end - now) * logoZoom * kSplashZoomRate + 1.0f) : scale;
    const float boxWidth = s * area.width;
    const float boxHeight = s * area.height;
    float w = boxWidth, h = boxWidth / aspect;
    // Fits the logo inside the box: a 400 x 100 box with aspect 2 gives 200 x 100.
    if (boxHeight * aspect < boxWidth)
    {
        w = boxHeight * aspect;
        h = boxHeight;
    }
    const float boxY = anchor ? area.y : area.y + (area.height - boxHeight) / 2;
    quad.rect = Rectf(area.x + (area.width - w) / 2, boxY + (boxHeight - h) / 2, w, h);
    quad.alpha = alpha;
    return true;
}

Rectf GetSplashLogoArea(float width, float height)
{
    // Centred, with its margins halved: 1920 x 1080 gives x 210, y 0, 1500 x 1080.
    const float m = std::min(width, height);
    return Rectf((width - m) / 4, (height - m) / 4, (width + m) / 2, (height + m) / 2);
}

Rectf GetWatermarkRect(float screenWidth, float screenHeight, float textureWidth, float textureHeight,
                       float y)
{
    // y = -1 puts the texture flush with the bottom edge.
    const float top = y >= 0 ? y : y + 1 + screenHeight - textureHeight;
    return Rectf(screenWidth - textureWidth - 1, top + textureHeight, textureWidth, -textureHeight);
}
