#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Game/Tests/Player/GameTestScenes.h"
#include "Platform/EAGL/EAGLFrameSink.h"

#include <gtest/gtest.h>

#include <regex>
#include <cstdint>
#include <cstdlib>
#include <string>

// The game bundle's effects scene in the real player: a test script of "MarrowtideTests.dll" launches the
// projectiles, shows a path and uses the pooled flash; the engine tests' frame pacer makes every frame last
// exactly 0.02 s.

namespace
{
// The scene's objects end at 255: the marker pool's behaviour is 53, the grenade 232, the bolt 242, the flash
// 222, the flipbook 204 and the reticle 255.
const std::string kCombatEffectsObjects =
    "[" + SceneScript(1, "CombatEffectsScript", "MarrowtideTests.dll") + "," +
    R"({"localIdentifier":3,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
    SceneObject(310, "Effects rig", {312, 313}) + "," +
    SceneBehaviour(312, 310, 3, R"(,{"name":"quitAtFrame","type":"int","value":0})") + "," +
    SceneBehaviour(313, 310, 1,
                   SceneReference("markers", "MarkerPool", 53) + SceneReference("arcPrefab", "ArcProjectile", 232) +
                       SceneReference("boltPrefab", "StraightProjectile", 242) +
                       SceneReference("flashPrefab", "TimedEffect", 222) +
                       SceneReference("flipbook", "FlipbookEffect", 204) +
                       SceneReference("reticle", "TargetingReticle", 255)) +
    "]";
} // namespace

// The bolt covers 4 units at 10 a second in 20 frames and stops on its target; the grenade's 4 units at 8
// take 0.5 s, after which it reports its landing and goes back to the pool. The flash of 0.1 s is back in
// the pool after six frames and handed out again. The half-second flipbook ends on its last frame, 7.
TEST(GamePlayer, EffectsSceneFliesProjectilesShowsPathMarksAndReusesPooledEffects)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("effects.json", kCombatEffectsObjects.c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("CombatEffects", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 2000");
    EXPECT_EQ(0, run.status) << run.output;

    EXPECT_NE(run.output.find("Path marks Path step reached at 0 0 1, Path step unreached at 1 0 1, "
                              "Path end unreached at 2 0 1"),
              std::string::npos)
        << run.output;
    // Started on frame 1: twenty steps of 0.2 for the bolt, 25 of the grenade's frames in flight and its
    // arrival on the next update.
    std::smatch bolt;
    ASSERT_TRUE(std::regex_search(run.output, bolt, std::regex("Bolt arrived at frame 20 at 0 0.5 (\\S+)")))
        << run.output;
    const float boltZ = std::stof(bolt[1]);
    EXPECT_LE(boltZ, 2.0f) << "never past its target";
    EXPECT_NEAR(boltZ, 2.0f, 1e-5f);
    EXPECT_NE(run.output.find("Arc arrived at frame 26 at 4 0 0"), std::string::npos) << run.output;
    ExpectInOrder(run.output, {"Flash spawned", "Flash back in the pool at frame", "Flash spawned again reused",
                               "Flash despawned inactive"});
    ExpectInOrder(run.output, {"Arc arrived at frame", "Arc back in the pool", "Flipbook frame 7 of 7"});
    for (const char* unexpected : {"Exception", "rror", "missing"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

// With graphics the path's marks lie on the ground where the path runs: the camera 8 above (1, 0, 0) looks
// straight down with a 60 degree view, so a unit on the ground spans 320 / (8 tan 30) = 69.3 pixels of the
// 1136 x 640 frame and the points (0..2, 0, 1) have their marks, 0.8 wide, centred 69 pixels above the middle
// row at 499, 568 and 637. Between two marks, and far from them, the camera's clear colour shows.
TEST(GamePlayer, EffectsSceneDrawsThePathMarksAtThePathPoints)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("effects.json", kCombatEffectsObjects.c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("CombatEffectsFrame", files, false);
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 200 -capture-frame 10 -capture-file '" + png.string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    std::string rgba;
    int width = 0;
    int height = 0;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
    ASSERT_EQ(width, 1136);
    ASSERT_EQ(height, 640);
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(rgba.data()) + (size_t(y) * width + x) * 4;
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    };
    const std::string background = pixel(20, 20);
    for (int x : {499, 568, 637})
        EXPECT_NE(pixel(x, 251), background) << "no mark at column " << x;
    for (int x : {533, 603})
        EXPECT_EQ(pixel(x, 251), background) << "between the marks at " << x;
    EXPECT_EQ(pixel(568, 320), background) << "nothing below the path";
}
