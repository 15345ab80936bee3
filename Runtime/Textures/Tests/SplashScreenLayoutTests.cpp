/*
 * Checks the splash screen's layout arithmetic as plain function calls: background colour, texture
 * crop, zoom, fade, watermark rectangle and logo quad. No graphics device or clock is set up;
 * times and screen sizes go in as arguments. Each test fills its own settings or area and compares
 * the results with values worked out by hand. Settings and output variables are reused from one
 * step to the next within a test, so the order of the steps matters.
 */
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/Textures/SplashScreen/SplashScreenLayout.h"

#include <gtest/gtest.h>

namespace
{
// Uses EXPECT rather than ASSERT, so one failure still reports the other fields. The comparison
// allows a few units of float rounding, not a fixed tolerance.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

TEST(SplashScreenLayout, BackgroundColourFollowsTheLogoStyleAndOverlay)
{
    SplashScreenSettings settings(kMemTempAlloc);
    settings.Reset();
    settings.m_SplashScreenOverlayOpacity = 1.0f;
    struct Case
    {
        int style;
        ColorRGBA in, out;
    };
    // The first row scales every channel by 1 - 0.375 = 0.625, which brings the largest, 0.8, down
    // to 0.5. The third moves every channel 0.375 of the way to white, so the smallest, 0.2, rises
    // to 0.5 and 0.6 becomes 0.75. Rows already on the right side of 0.5 come back unchanged, and
    // alpha is never altered.
    const Case cases[] = {
        // Light logo: a bright background is darkened, t = (1 - 0.5 / 0.8) = 0.375.
        {1, ColorRGBA(0.8f, 0.4f, 0.2f, 1), ColorRGBA(0.5f, 0.25f, 0.125f, 1)},
        {1, ColorRGBA(0.4f, 0.4f, 0.4f, 0.5f), ColorRGBA(0.4f, 0.4f, 0.4f, 0.5f)},
        // Dark logo: a dark background is lightened, t = (1 - 0.5 / 0.8) = 0.375.
        {0, ColorRGBA(0.2f, 0.6f, 0.9f, 1), ColorRGBA(0.5f, 0.75f, 0.9375f, 1)},
        {0, ColorRGBA(0.6f, 0.6f, 0.6f, 1), ColorRGBA(0.6f, 0.6f, 0.6f, 1)},
    };
    for (const Case& c : cases)
    {
        settings.m_SplashScreenLogoStyle = c.style;
        settings.m_SplashScreenBackgroundColor = c.in;
        const ColorRGBA out = GetSplashScreenBackgroundColor(settings, false);
        EXPECT_FLOAT_EQ(c.out.r, out.r);
        EXPECT_FLOAT_EQ(c.out.g, out.g);
        EXPECT_FLOAT_EQ(c.out.b, out.b);
        EXPECT_FLOAT_EQ(c.out.a, out.a);
        // With the flag set the result is white whatever the style and colour, so a texture is not
        // tinted.
        EXPECT_EQ(ColorRGBA(1, 1, 1, 1), GetSplashScreenBackgroundColor(settings, true));
    }
    // Zero opacity turns the correction off: the colour darkened in the first row now passes
    // through as it is.
    settings.m_SplashScreenOverlayOpacity = 0.0f;
    settings.m_SplashScreenBackgroundColor = ColorRGBA(0.8f, 0.4f, 0.2f, 1);
    EXPECT_EQ(ColorRGBA(0.8f, 0.4f, 0.2f, 1), GetSplashScreenBackgroundColor(settings, false));
}

TEST(SplashScreenLayout, BackgroundUVsCropToTheScreen)
{
    SplashScreenSettings settings(kMemTempAlloc);
    settings.Reset();
    settings.m_SplashScreenBackgroundLandscapeAspect = 2.0f;
    settings.m_SplashScreenBackgroundLandscapeUvs = Rectf(0, 0, 1, 1);
    settings.m_SplashScreenBackgroundPortraitAspect = 0.5f;
    // Starting at u = 0.5 makes it visible which set of values was used, and that a crop stays
    // inside the given sub-rectangle.
    settings.m_SplashScreenBackgroundPortraitUvs = Rectf(0.5f, 0, 0.5f, 1);
    // A 4:1 screen shows half the height of a 2:1 image; a square one half its width.
    ExpectRect(Rectf(0, 0.25f, 1, 0.5f), GetSplashScreenBackgroundUVRect(settings, false, 400, 100));
    ExpectRect(Rectf(0.25f, 0, 0.5f, 1), GetSplashScreenBackgroundUVRect(settings, false, 100, 100));
    // Portrait without a portrait texture: the landscape values.
    ExpectRect(Rectf(0.375f, 0, 0.25f, 1), GetSplashScreenBackgroundUVRect(settings, false, 100, 200));
    // With one: the portrait values (aspect 0.5 fills 100 x 200 exactly).
    ExpectRect(Rectf(0.5f, 0, 0.5f, 1), GetSplashScreenBackgroundUVRect(settings, true, 100, 200));
}

TEST(SplashScreenLayout, ZoomsFadesAndTheWatermark)
{
    SplashScreenSettings settings(kMemTempAlloc);
    settings.Reset();
    // Neither -1 is an expected result, so an output left unwritten would show up.
    float background = -1, logo = -1;
    settings.m_SplashScreenAnimation = 1;
    GetSplashScreenZooms(settings, background, logo);
    EXPECT_FLOAT_EQ(0.2f, background);
    EXPECT_FLOAT_EQ(0.6f, logo);
    settings.m_SplashScreenAnimation = 2;
    settings.m_SplashScreenBackgroundAnimationZoom = 3;
    settings.m_SplashScreenLogoAnimationZoom = 4;
    GetSplashScreenZooms(settings, background, logo);
    EXPECT_FLOAT_EQ(3.0f, background);
    EXPECT_FLOAT_EQ(4.0f, logo);
    settings.m_SplashScreenAnimation = 0;
    GetSplashScreenZooms(settings, background, logo);
    EXPECT_EQ(0.0f, background + logo);

    EXPECT_FLOAT_EQ(1.0f, GetSplashBackgroundScale(2.0f, 4.0f, 0.0f));
    // Zoom 2 at 0.05 per second over 4 seconds gives 1 + 2 * 0.05 * 4 = 1.4.
    EXPECT_FLOAT_EQ(1.0f / 1.4f, GetSplashBackgroundScale(2.0f, 4.0f, 4.0f));
    EXPECT_FLOAT_EQ(1.0f, GetSplashFadeOutAlpha(0.0f));
    EXPECT_FLOAT_EQ(0.5f, GetSplashFadeOutAlpha(0.25f));
    // Far past the end of the fade, alpha stays at 0 instead of going negative.
    EXPECT_FLOAT_EQ(0.0f, GetSplashFadeOutAlpha(2.0f));

    // The watermark in the top-right corner (y 3) and counted from the bottom (y -3).
    ExpectRect(Rectf(1136 - 64 - 1, 3 + 32, 64, -32), GetWatermarkRect(1136, 640, 64, 32, 3));
    // The height is negative, so y names the far edge: 638 here, with the mark covering 606 to
    // 638.
    ExpectRect(Rectf(1071, -3 + 1 + 640 - 32 + 32, 64, -32), GetWatermarkRect(1136, 640, 64, 32, -3));
}

TEST(SplashScreenLayout, LogosFitTheirAreaAndFadeAtBothEnds)
{
    // 1136 x 640: m = 640, the area (124, 0, 888, 640).
    const Rectf area = GetSplashLogoArea(1136, 640);
    ExpectRect(Rectf(124, 0, 888, 640), area);
    SplashLogoQuad quad{};
    // A 2:1 logo at scale 0.8 is width-bound only when 0.8 * 640 * 2 >= 0.8 * 888: height-bound here.
    ASSERT_TRUE(ComputeSplashLogoQuad(area, false, false, 2.0f, 0.8f, 0, 1.0f, 0.0f, 2.0f, quad));
    // At full scaled height, 0.8 * 640 = 512, the logo would be 1024 wide, over the 710.4 allowed.
    // The width therefore decides, and the height is 710.4 / 2 = 355.2.
    ExpectRect(Rectf(124 + (888 - 710.4f) / 2, (640 - 355.2f) / 2, 710.4f, 355.2f), quad.rect);
    EXPECT_FLOAT_EQ(1.0f, quad.alpha);
    // Anchored: the box starts at the area's top.
    ASSERT_TRUE(ComputeSplashLogoQuad(area, false, true, 4.0f, 1.0f, 0, 1.0f, 0.0f, 2.0f, quad));
    EXPECT_FLOAT_EQ(222, quad.rect.height);
    // The second term is half the gap between the area and the scaled box. It is zero at scale 1;
    // at 0.8 it would be (640 - 512) / 2 = 64.
    EXPECT_FLOAT_EQ((640 - 222) / 2.0f - (640 - 640) / 2.0f, quad.rect.y);
    // Fading in and out; nothing at the ends.
    ASSERT_TRUE(ComputeSplashLogoQuad(area, false, false, 1.0f, 1.0f, 0, 0.4f, 0.0f, 2.0f, quad));
    EXPECT_FLOAT_EQ(0.5f, quad.alpha);
    EXPECT_FALSE(ComputeSplashLogoQuad(area, false, false, 1.0f, 1.0f, 0, 2.0f, 0.0f, 2.0f, quad));
    // Zoom shrinks the logo while time remains.
    ASSERT_TRUE(ComputeSplashLogoQuad(area, true, false, 1.0f, 1.0f, 10.0f, 1.0f, 0.0f, 2.0f, quad));
    // With one second left, the divisor is 1 + 10 * 0.05 * 1 = 1.5.
    EXPECT_FLOAT_EQ(640.0f / 1.5f, quad.rect.height);
}
} // namespace
