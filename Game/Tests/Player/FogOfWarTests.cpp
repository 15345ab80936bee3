#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// The fog scene of the game bundle in the real player: the walker's mover walks it to the lurker hidden
// under the fog, the overlay clears around it, the explored-area map follows it and keeps what it saw for
// the next run, and the wall between it and the camera turns see-through while it passes.

namespace
{
// After the scene's objects, which end at 1209: the scripts 1194 and 1195 on the test object 1196 (pacer
// 1198, script 1199).
// The scene's walker is 1132, the lurker 1142, the fog 1124, the map 1152, the occlusion manager 1172 and
// the walls' occluders 1185 and 1205.
std::string FogWalkRig()
{
    const std::vector<std::string> records = {
        R"({"localIdentifier":1194,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneScript(1195, "FogWalkScript", "MarrowtideTests.dll"),
        SceneObject(1196, "Fog walk", {1198, 1199}),
        SceneBehaviour(1198, 1196, 1194, R"(,{"name":"quitAtFrame","type":"int","value":1500})"),
        SceneBehaviour(1199, 1196, 1195,
                       SceneReference("walker", "Character", 1132) + SceneReference("lurker", "Combatant", 1142) +
                           SceneReference("fog", "FogOfWar", 1124) + SceneReference("map", "ExploredMap", 1152) +
                           SceneReference("occlusion", "OcclusionManager", 1172) +
                           SceneReference("nearWall", "Occluder", 1185) + SceneReference("farWall", "Occluder", 1205)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// The number after the marker on the line that holds it; NaN when there is none.
float ValueAfter(const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    return at == std::string::npos ? NAN : std::strtof(output.c_str() + at + marker.size(), nullptr);
}
} // namespace

// The walker starts 8 left of the lurker and stops 1.5 from it: the lurker shows once the walker's radius
// of 3 reaches it; the near wall stands between the camera and the walk from x -5.5 to -2.5; the far wall
// never does. Cells within 2 of each cell the walker enters are explored; the second run finds them at
// start.
TEST(GamePlayer, FogClearsAroundTheWalkerRevealsTheLurkerAndTheExploredMapOutlivesTheRun)
{
    const std::string rig = FogWalkRig();
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("fog.json", rig.c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("FogWalk", files, false);
    DataHome dataHome(fs::path(PLIMO_TEST_SCRATCH) / "FogWalkHome");

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 2000");
    ASSERT_EQ(0, first.status) << first.output;
    ExpectInOrder(first.output, {"Start explored false false false", "Lurker visible false", "Near wall see-through true at",
                                 "Lurker visible true at", "Near wall see-through false at", "Alpha at walker 0 corner 1",
                                 "Arrived explored true true false"});
    EXPECT_EQ(first.output.find("Far wall see-through"), std::string::npos) << first.output;
    EXPECT_EQ(CountOf(first.output, "Lurker visible true"), 1u) << first.output;
    // Shown within ten frames of 2 units a second after the walker came within 3.
    const float shownAt = ValueAfter(first.output, "Lurker visible true at ");
    EXPECT_GT(shownAt, -3.0f) << first.output;
    EXPECT_LE(shownAt, -3.0f + 0.4f + 0.05f) << first.output;
    const float clearAt = ValueAfter(first.output, "Near wall see-through true at ");
    const float opaqueAt = ValueAfter(first.output, "Near wall see-through false at ");
    EXPECT_NEAR(clearAt, -5.5f, 0.1f) << first.output;
    EXPECT_NEAR(opaqueAt, -2.5f, 0.1f) << first.output;
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(first.output.find(unexpected), std::string::npos) << unexpected << "\n" << first.output;

    const PlayerRun second = RunPlayer(bundle, "-batchmode -frames 2000");
    ASSERT_EQ(0, second.status) << second.output;
    ExpectInOrder(second.output, {"Start explored true true false"});
}

// The fog scene drawn: the main camera looks at the origin from 45 degrees, 9 units above and below the
// centre row of the 1136 x 640 frame, so a point on the x axis lies on row 320 at 568 + 35.5 px a unit.
// The overlay covers x -18 to 2 around the standing walker at x -8: black fog, except the walker's
// radius-3 circle, where what lies behind shows as it does past the overlay's edge.
TEST(GamePlayer, FogFrameShowsTheOverlayDarkExceptAroundTheWalker)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("fog.json", "[]");
    CapturedFrame frame;
    const fs::path bundle = MakeBundle("FogFrame", files, false);
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 4 -capture-frame 3", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const auto column = [](float x) { return static_cast<int>(568 + x * 35.5f); };
    const uint8_t* beyond = frame.At(column(8), 320);
    const uint8_t behind[3] = {beyond[0], beyond[1], beyond[2]};
    const uint8_t fog[3] = {0, 0, 0};
    ASSERT_GT(frame.CountUnlike(column(8), 318, column(8) + 1, 319, fog), 0) << "the background is not black";
    EXPECT_EQ(frame.CountUnlike(column(-8) - 20, 300, column(-8) + 20, 340, behind), 0);
    EXPECT_EQ(frame.CountUnlike(column(-2) - 10, 310, column(-2) + 10, 330, fog), 0);
    EXPECT_EQ(frame.CountUnlike(column(-15) - 10, 310, column(-15) + 10, 330, fog), 0);
    EXPECT_EQ(frame.CountUnlike(column(5) - 20, 300, column(5) + 20, 340, behind), 0);
}
