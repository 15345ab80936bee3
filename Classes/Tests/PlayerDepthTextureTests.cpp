// A forward camera's depth texture for screen-space shadows, in the player: nothing in the scene asks
// for one, yet the shadowed sun with cascades gets the camera its depth texture before the loop.
#include "Classes/Tests/PlayerDeferredScenes.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The sample's perspective forward camera with the test scripts' DepthTextureReporter on it, under the
// test managers with cascaded shadow maps on every tier or off.
PlayerRun RunWithDepthTextureReporter(bool cascaded)
{
    UseMesa();
    std::string level = WithComponentOn(SampleLevelOnPath(1, true), 301, 5821);
    level.insert(level.rfind(']'),
                 MonoScriptDescription(5820, "DepthTextureReporter", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                     ScriptComponentOnGameObject(5821, 301, 5820));
    std::string managers = TestManagers();
    if (cascaded)
    {
        for (int tier = 0; tier < 3; ++tier)
            managers = Replaced(managers, R"("useCascadedShadowMaps": false)", R"("useCascadedShadowMaps": true)");
        managers = Replaced(managers, R"("shadowProjection": 1, "shadowCascades": 1)",
                            R"("shadowProjection": 1, "shadowCascades": 2)");
    }
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(managers);
    files["level0"] = Serialize(WithQuitAtFrame(level, 4));
    const fs::path bundle = MakeBundle(cascaded ? "DepthForCascades" : "DepthWithoutCascades", files, false);
    return RunPlayer(bundle, "-frames 30");
}
} // namespace

// Depth texture mode 0 throughout: with cascades the screen-space shadows of the sun give the camera
// "Camera DepthTexture"; without them it renders none.
TEST(PlayerDepthTexture, AShadowedSunWithCascadesGivesAForwardCameraItsDepthTexture)
{
    const PlayerRun cascaded = RunWithDepthTextureReporter(true);
    ASSERT_EQ(cascaded.status, 0) << cascaded.output;
    EXPECT_GE(CountOccurrences(cascaded.output, "DepthTextureReporter: mode 0 depth Camera DepthTexture"), 1)
        << cascaded.output;
    EXPECT_EQ(CountOccurrences(cascaded.output, "DepthTextureReporter: mode 0 depth none"), 0) << cascaded.output;

    const PlayerRun plain = RunWithDepthTextureReporter(false);
    ASSERT_EQ(plain.status, 0) << plain.output;
    EXPECT_GE(CountOccurrences(plain.output, "DepthTextureReporter: mode 0 depth none"), 1) << plain.output;
    EXPECT_EQ(CountOccurrences(plain.output, "depth Camera DepthTexture"), 0) << plain.output;
}
