#include "Classes/Tests/PlayerDeferredScenes.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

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
// spot as a pyramid, each kept by stencil to the pixels its volume reaches.
TEST(PlayerDeferredShading, ThreeLightsAreAddedIntoTheLightBuffer)
{
    DeferredFrame frame;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredThreeLights", SceneOfThreeLights(3), frame));
    const std::vector<uint8_t> point = CropRGBAAround(frame.rgba, frame.width, 470, 380);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredPointLight", point.data(), 64, 64));
    const std::vector<uint8_t> spot = CropRGBAAround(frame.rgba, frame.width, 690, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSpotLight", spot.data(), 64, 64));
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
