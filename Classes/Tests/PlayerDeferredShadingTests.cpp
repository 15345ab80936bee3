#include "Classes/Tests/PlayerDeferredScenes.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

// A perspective camera storing path 3 draws the lit ground through the G-buffer, the sun added into the
// light buffer as a screen quad and combined where the G-buffer drew: the clear colour stays around it.
// The crate's quads have no deferred pass and come back to the forward loop, drawn over the ground.
TEST(PlayerDeferredShading, APerspectiveCameraOnPathThreeShadesTheGroundDeferred)
{
    DeferredFrame frame;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredFromAbove", SampleLevelOnPath(3, true), frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const std::vector<uint8_t> ground = CropRGBAAround(frame.rgba, frame.width, 568, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundAndCrate", ground.data(), 64, 64));
    const std::vector<uint8_t> edge = CropRGBAAround(frame.rgba, frame.width, 360, 440);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundEdge", edge.data(), 64, 64));
}

// Three lights added into the light buffer: the sun as a screen quad, the point light as a sphere and the
// spot as a pyramid, each kept by stencil to the pixels its volume reaches. The sun's map is rendered in
// the light pass and collected in screen space: the crate's shadow darkens the ground right of it, which
// the same scene with the sun casting no shadow lights.
TEST(PlayerDeferredShading, ThreeLightsAreAddedIntoTheLightBuffer)
{
    DeferredFrame frame, unshadowed;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredThreeLights", SceneOfThreeLights(3), frame));
    const std::vector<uint8_t> point = CropRGBAAround(frame.rgba, frame.width, 470, 380);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredPointLight", point.data(), 64, 64));
    const std::vector<uint8_t> spot = CropRGBAAround(frame.rgba, frame.width, 690, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSpotLight", spot.data(), 64, 64));
    const std::vector<uint8_t> shadow = CropRGBAAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSunShadow", shadow.data(), 64, 64));

    const std::string level = SceneOfThreeLights(3);
    ASSERT_TRUE(CaptureDeferredFrame("DeferredThreeLightsUnshadowed",
                             Replaced(level, R"({"m_Type": 1, "m_Resolution": -1)", R"({"m_Type": 0, "m_Resolution": -1)"),
                             unshadowed));
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_LT(MeanChannelAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY, channel, 12) + 15,
                  MeanChannelAround(unshadowed.rgba, unshadowed.width, kSunShadowX, kSunShadowY, channel, 12))
            << channel;
}

// With cascaded maps on the graphics tiers the forward loop's receivers read the sun's shadow too: the
// light pass keeps the collected screen-space texture for the camera's render, which gives it back once.
// The ground shows the same shadow as without cascades.
TEST(PlayerDeferredShading, TheCollectedShadowIsKeptForTheForwardReceivers)
{
    std::string managers = TestManagers();
    for (int tier = 0; tier < 3; ++tier)
        managers = Replaced(managers, R"("useCascadedShadowMaps": false)", R"("useCascadedShadowMaps": true)");
    DeferredFrame frame;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredKeptShadow", SceneOfThreeLights(3), frame, managers));
    const std::vector<uint8_t> shadow = CropRGBAAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSunShadow", shadow.data(), 64, 64));
}

// With the quality level's shadows off the light pass draws no shadow even for a light that casts one:
// the frame is the one of the sun without shadows.
TEST(PlayerDeferredShading, QualityShadowsOffDrawsNoShadow)
{
    const std::string level = SceneOfThreeLights(3);
    const std::string managers =
        Replaced(TestManagers(), R"("pixelLightCount": 2, "shadows": 1,)",
                 R"("pixelLightCount": 2, "shadows": 0,)");
    DeferredFrame off, unshadowed;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredQualityShadowsOff", level, off, managers));
    ASSERT_TRUE(CaptureDeferredFrame("DeferredSunWithoutShadows",
                             Replaced(level, R"({"m_Type": 1, "m_Resolution": -1)", R"({"m_Type": 0, "m_Resolution": -1)"),
                             unshadowed, managers));
    ASSERT_EQ(off.rgba.size(), unshadowed.rgba.size());
    EXPECT_TRUE(off.rgba == unshadowed.rgba);
}

// Deferred shading needs a perspective camera: an orthographic one storing path 3 renders forward, pixel
// for pixel as it does on the forward path.
TEST(PlayerDeferredShading, AnOrthographicCameraOnPathThreeRendersForward)
{
    DeferredFrame deferred, forward;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredOrthographic", SampleLevelOnPath(3, false), deferred));
    ASSERT_TRUE(CaptureDeferredFrame("ForwardOrthographic", SampleLevelOnPath(1, false), forward));
    ASSERT_EQ(deferred.rgba.size(), forward.rgba.size());
    EXPECT_TRUE(deferred.rgba == forward.rgba);
}
