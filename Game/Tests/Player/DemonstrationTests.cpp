#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The demonstration scene of the game bundle in the real player: the scripted leader walks to the chest
// and empties it through its own taps on the container panel, then walks to the trader its step brought,
// chooses the second option and trades a knife for a flask, tapping the trade panel itself.

namespace
{
// In ids the scene leaves free: the scripts 4960 to 4963 and the test rig 4970 (pacer 4972,
// seed 4973, ground 4974, log 4975). The scene's unit is 2341, the chest 2752 and the step sequence 4912.
std::string DemoRig()
{
    const std::vector<std::string> records = {
        SceneScript(4960, "DemoLog", "MarrowtideTests.dll"),
        SceneScript(4961, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(4962, "WalkableGround", "MarrowtideTests.dll"),
        R"({"localIdentifier":4963,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(4970, "Test rig", {4972, 4973, 4974, 4975}),
        SceneBehaviour(4972, 4970, 4963, R"(,{"name":"quitAtFrame","type":"int","value":3000})"),
        SceneBehaviour(4973, 4970, 4961, R"(,{"name":"seed","type":"int","value":20261220})"),
        SceneBehaviour(4974, 4970, 4962, R"(,{"name":"size","type":"float","value":30})"),
        SceneBehaviour(4975, 4970, 4960,
                       SceneReference("sequence", "StepSequence", 4912) +
                           SceneReference("chest", "StorageContainer", 2752) +
                           SceneReference("unit", "TutorialPlayerUnit", 2341)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}
} // namespace

TEST(GamePlayer, TheDemonstrationEmptiesTheChestAndTradesWithTheSpawnedTrader)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("demo.json", DemoRig().c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("Demonstration", files, false);
    // A fresh store: the chest's contents and the character's kit are saved, and would pile up across runs.
    DataHome dataHome(bundle.parent_path() / "DemonstrationHome");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 4000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Step completed: To the chest", "Chest holds 0",
                               "Character carries Knife, Rope, Lamp", "Step completed: Trader",
                               "Character carries Rope, Lamp, Flask", "Partner carries Compass, Flask, Knife",
                               "Demonstration done"});
    for (const char* unexpected : {"Exception", "missing"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
