#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The level's economy in the real player: a gatherer of the fields scene collects at its two gather spots
// and sells at the market, whose stash the trader holds; the gate's marker answers the saved progress.

namespace
{
// Scripts 400 to 403, the test rig 440 (pacer 442, seed 443, ground 444, log 445). The scene's saved
// progress is 42, the traveller 53, the gatherer's behaviour 137, the trader 145, the fields 102, the
// market 122 and the gate 172.
std::string EconomyRig()
{
    const std::vector<std::string> records = {
        SceneScript(400, "EconomyLog", "MarrowtideTests.dll"),
        SceneScript(401, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(402, "WalkableGround", "MarrowtideTests.dll"),
        R"({"localIdentifier":403,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(440, "Test rig", {442, 443, 444, 445}),
        SceneBehaviour(442, 440, 403, R"(,{"name":"quitAtFrame","type":"int","value":6000})"),
        SceneBehaviour(443, 440, 401, R"(,{"name":"seed","type":"int","value":20261117})"),
        SceneBehaviour(444, 440, 402, R"(,{"name":"size","type":"float","value":40})"),
        SceneBehaviour(445, 440, 400,
                       SceneReference("save", "SaveData", 42) + SceneReference("hero", "PlayerCharacter", 53) +
                           SceneReference("gatherer", "GathererBehaviour", 137) +
                           SceneReference("trader", "NpcCharacter", 145) + SceneReference("stash", "Stash", 122) +
                           SceneReference("zone", "ActivityZone", 102) +
                           SceneReference("marker", "StandingMarker", 172)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}
} // namespace

// He gathers (state 2) until he carries his quota, walks to the market and sells (state 3): the trader
// then holds the goods he paid for. The gate shows at standing 0 below its threshold of 1 and hides once
// its name is flagged.
TEST(GamePlayer, TheGathererSellsHisFindsToTheTraderAndAFlaggedGateHidesItsMarker)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("economy.json", EconomyRig().c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("Economy", files, false);
    // The flagged name is saved: each run starts from empty preferences of its own.
    DataHome dataHome(bundle.parent_path() / "EconomyHome");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Marker shown 1 at standing 0", "Gatherer state 0", "Gatherer state 1",
                               "Gatherer state 2", "Gatherer state 3", "Marker shown 0 at standing 0",
                               "The market is open"});
    const size_t earnings = run.output.find("Earnings ");
    ASSERT_NE(earnings, std::string::npos) << run.output;
    EXPECT_GT(std::stoi(run.output.substr(earnings + 9)), 0) << run.output;
    const size_t held = run.output.find("Trader holds ");
    ASSERT_NE(held, std::string::npos) << run.output;
    const std::string goods = run.output.substr(held, run.output.find('\n', held) - held);
    EXPECT_TRUE(goods.find("Berries") != std::string::npos || goods.find("Herbs") != std::string::npos) << goods;
    EXPECT_EQ(CountOf(run.output, "Gatherer state 2"), 2u) << "two gatherings for a quota of two\n" << run.output;
    for (const char* unexpected : {"Exception", "missing"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
