#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The exploration scene of the game bundle in the real player: the warden placed by the flow walks, opens
// the chest and takes an item, talks with the elder, trades with the trader and meets the boar, and the
// chest is found again open with the same contents on a second visit to the same save slot.

namespace
{
// After the scene's objects (up to 3160): the scripts 2470 to 2473 and the test rig 2480 (pacer 2482,
// seed 2483, ground 2484, script 2485). The scene's player unit is 2341, its encounter 2321, the chest
// 2752, the elder 2765, the trader 2775, the boar 2783, the transfer panel 2803, the choice panel 3103,
// the trade panel 1772, the tap simulator 2050 and the HUD camera 2028.
std::string ExploreRig(bool reopenOnly)
{
    const std::vector<std::string> records = {
        SceneScript(2470, "ExploreScript", "MarrowtideTests.dll"),
        SceneScript(2471, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(2472, "WalkableGround", "MarrowtideTests.dll"),
        R"({"localIdentifier":2473,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(2480, "Test rig", {2482, 2483, 2484, 2485}),
        SceneBehaviour(2482, 2480, 2473, R"(,{"name":"quitAtFrame","type":"int","value":6000})"),
        SceneBehaviour(2483, 2480, 2471, R"(,{"name":"seed","type":"int","value":20261220})"),
        SceneBehaviour(2484, 2480, 2472, R"(,{"name":"size","type":"float","value":30})"),
        SceneBehaviour(
            2485, 2480, 2470,
            SceneReference("player", "PlayerUnit", 2341) + SceneReference("manager", "EncounterManager", 2321) +
                SceneReference("chest", "LootChest", 2752) + SceneReference("elder", "NpcCharacter", 2765) +
                SceneReference("trader", "NpcCharacter", 2775) + SceneReference("boar", "Creature", 2783) +
                SceneReference("transfer", "TransferScreen", 2803) +
                SceneReference("choice", "ChoiceScreen", 3103) + SceneReference("trade", "TradeScreen", 1772) +
                SceneReference("taps", "UiTapSimulator", 2050) + SceneReference("hudCamera", "Camera", 2028) +
                R"(,{"name":"groundPoint","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":6,"y":0,"z":0}})" +
                R"(,{"name":"reopenOnly","type":"bool","align":true,"value":)" + (reopenOnly ? "true" : "false") +
                "}"),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

fs::path ExploreBundle(const char* name, bool reopenOnly)
{
    const std::string rig = ExploreRig(reopenOnly);
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("explore.json", rig.c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    return MakeBundle(name, files, false);
}

// The text after the marker up to the end of its line.
std::string LineAfter(const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return "";
    const size_t from = at + marker.size();
    return output.substr(from, output.find('\n', from) - from);
}
} // namespace

TEST(GamePlayer, TheWardenExploresOpensTheChestTalksTradesAndMeetsTheBoar)
{
    const fs::path bundle = ExploreBundle("Explore", false);
    DataHome dataHome(bundle.parent_path() / "ExploreHome");

    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 7000");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Spawned at 4.0 0.0",
                               "Tap ground",
                               "GroundTapped 6.0 0.0",
                               "Walked to 6.0 0.0",
                               "Tap chest",
                               "TargetTapped Chest",
                               "Tap chest again",
                               "Opened ",
                               "Transfer ",
                               "Tap first chest item",
                               "Chest holds ",
                               "Carried ",
                               "Tap elder",
                               "Node Welcome, warden.",
                               "Tap option 0",
                               "Node Boars roam the east field.",
                               "Tap option 0",
                               "Node Mind the tusks.",
                               "Tap trader",
                               "Node Goods for goods.",
                               "Trade own ",
                               "Tap boar again",
                               "ModeChanged 2",
                               "Mode is battle yes"});
    // Under the fixed seed the chest draws three entries over both tiers; one bandage of the stack of two is
    // taken, and the trade lists what the warden carries beside the trader's wares.
    EXPECT_EQ(LineAfter(run.output, "\nOpened "), "Bandage x2, Lamp x1, Rope x1") << run.output;
    EXPECT_EQ(LineAfter(run.output, "\nChest holds "), "Bandage x1, Lamp x1, Rope x1") << run.output;
    EXPECT_EQ(LineAfter(run.output, "\nCarried "), "Bandage x1") << run.output;
    EXPECT_EQ(LineAfter(run.output, "Trade own "), "Bandage x1 / wares Compass x1, Flask x2") << run.output;
    EXPECT_EQ(CountOf(run.output, "\nOpened "), 1u) << run.output;
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;

    // A second visit on the same save slot finds the chest open with what was left in it.
    const fs::path again = ExploreBundle("ExploreAgain", true);
    const PlayerRun second = RunPlayer(again, "-batchmode -frames 3000");
    ASSERT_EQ(0, second.status) << second.output;
    const std::string left = LineAfter(run.output, "\nChest holds ");
    ExpectInOrder(second.output, {"Chest opened before yes holds " + left, "Tap chest again",
                                  "Opened " + left, "Transfer " + left});
}
