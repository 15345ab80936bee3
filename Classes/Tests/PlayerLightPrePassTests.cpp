// The light pre-pass path in the player: the lit ground's normals, the three lights multiplied into the
// light buffer (the sun's shadow of the crate collected in screen space) and the final pass reading it,
// with the crate's quads drawn forward.
#include "Classes/Tests/PlayerDeferredScenes.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

TEST(PlayerLightPrePass, ThreeLightsAreAccumulatedIntoTheLightBuffer)
{
    DeferredFrame frame;
    ASSERT_TRUE(CaptureDeferredFrame("PrePassThreeLights", SceneOfThreeLights(2), frame));
    ASSERT_EQ(frame.width, 1136);
    const std::vector<uint8_t> ground = CropRGBAAround(frame.rgba, frame.width, 568, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerPrePassGroundAndCrate", ground.data(), 64, 64));
    const std::vector<uint8_t> point = CropRGBAAround(frame.rgba, frame.width, 470, 380);
    EXPECT_TRUE(MatchesGoldenImage("PlayerPrePassPointLight", point.data(), 64, 64));
    const std::vector<uint8_t> spot = CropRGBAAround(frame.rgba, frame.width, 690, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerPrePassSpotLight", spot.data(), 64, 64));
    const std::vector<uint8_t> shadow = CropRGBAAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY);
    EXPECT_TRUE(MatchesGoldenImage("PlayerPrePassSunShadow", shadow.data(), 64, 64));
}
