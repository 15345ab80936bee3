#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

// The world-input scene of the game bundle in the real player: the tap simulator taps the ground and a
// target through the HUD root, a test script of "MarrowtideTests.dll" drags a finger across the ground,
// and the rig bound to the registry pans inside the play area. The zoom outlives the run.

namespace
{
// After the scene's objects, which end at 50: the simulator 50, the registry 33, the rig 22, the HUD
// camera 28.
const char kWorldInputObjects[] = R"([
{"localIdentifier":100,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"WorldInputScript"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"WorldInputScript"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":101,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":102}},{"component":{"fileID":0,"pathID":103}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Player"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":102,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":101}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":103,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":101}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":100}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"taps","type":"PPtr<$UiTapSimulator>","value":{"fileID":0,"pathID":50}},{"name":"registry","type":"PPtr<$TargetRegistry>","value":{"fileID":0,"pathID":33}},{"name":"rig","type":"PPtr<$CameraRig>","value":{"fileID":0,"pathID":22}},{"name":"hudCamera","type":"PPtr<$Camera>","value":{"fileID":0,"pathID":28}}]}
])";

// Every "Moved x z" line of the output, checked to lie in the 20 x 20 play area at the origin; the
// smallest x seen.
float CheckMovesInsideTheArea(const std::string& output, int& moves)
{
    std::istringstream lines(output);
    std::string line;
    float smallestX = 0.0f;
    moves = 0;
    while (std::getline(lines, line))
    {
        const size_t at = line.find("Moved ");
        if (at == std::string::npos)
            continue;
        std::istringstream values(line.substr(at + 6));
        float x = 0.0f, z = 0.0f;
        values >> x >> z;
        EXPECT_TRUE(x >= -10.0f && x <= 10.0f && z >= -10.0f && z <= 10.0f) << line;
        smallestX = std::min(smallestX, x);
        ++moves;
    }
    return smallestX;
}
} // namespace

// A short tap on bare ground taps it; a tap on the guard's spot presses and taps the guard and ends no
// touch; a drag of 420 px to the right pans the rig left until the play area stops it. The HUD camera is
// fitted to 320 at the default screen. The first run starts at the default zoom and stores 0.75, which
// the second run starts with.
TEST(GamePlayer, WorldTouchesTapTheGroundAndATargetAndADragPansTheRigInsideThePlayArea)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("world.json", kWorldInputObjects);
    files["globalgamemanagers"] = ManagersWithTestScripts();
    const fs::path bundle = MakeBundle("WorldInput", files, false);
    DataHome dataHome(fs::path(PLIMO_TEST_SCRATCH) / "WorldInputHome");

    const PlayerRun first = RunPlayer(bundle, kBatchUntilTheScriptQuits);
    EXPECT_EQ(0, first.status) << first.output;
    ExpectInOrder(first.output, {"Start zoom 0.5 hud size 320", "GroundTapped", "TouchEnded", "TargetPressed Guard",
                                 "TargetTapped Guard", "Drag", "Moved", "TouchEnded"});
    EXPECT_EQ(CountOf(first.output, "\nGroundTapped\n"), 1u) << first.output;
    EXPECT_EQ(CountOf(first.output, "\nTouchEnded\n"), 2u) << "the tap on the guard ends no touch\n" << first.output;
    EXPECT_EQ(first.output.find("TargetPressed Scout"), std::string::npos);
    int moves = 0;
    EXPECT_EQ(CheckMovesInsideTheArea(first.output, moves), -10.0f) << first.output;
    EXPECT_GE(moves, 8);
    for (const char* unexpected : {"Exception", "rror", "no play area"})
        EXPECT_EQ(first.output.find(unexpected), std::string::npos) << unexpected << "\n" << first.output;

    const PlayerRun second = RunPlayer(bundle, kBatchUntilTheScriptQuits);
    EXPECT_EQ(0, second.status) << second.output;
    ExpectInOrder(second.output, {"Start zoom 0.75 hud size 320"});
}
