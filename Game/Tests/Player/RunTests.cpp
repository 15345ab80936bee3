#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The run scene of the game bundle in the real player, three launches on one preference store: a new run
// hides the key items and spawns the raider, and saves on quit; the next launch finds the items in the
// same caches and the raider where it was left with what it carried, then the hero dies on difficulty 1;
// the third launch is the life after the defeat.

namespace
{
// After the scene's objects (up to 425): the script 900 and the test rig 910 (log 912). The scene's
// flow is 422, the raider spawner 177, the recovery container 192 and the player unit 142.
// A paced rig also has the frame pacer 913 (script 901), so that each frame is 0.02 s of play.
std::string RunRig(int quitAtFrame = 10, bool paced = false)
{
    std::vector<std::string> records = {
        SceneScript(900, "RunLog", "MarrowtideTests.dll"),
        SceneObject(910, "Test rig", paced ? std::vector<int>{912, 913} : std::vector<int>{912}),
        SceneBehaviour(
            912, 910, 900,
            SceneReference("flow", "GameFlow", 422) + SceneReference("spawner", "UnitSpawner", 177) +
                SceneReference("recovery", "StorageContainer", 192) +
                SceneReference("player", "PlayerUnit", 142) +
                R"(,{"name":"actAtFrame","type":"int","value":5},{"name":"quitAtFrame","type":"int","value":)" +
                std::to_string(quitAtFrame) + "}"),
    };
    if (paced)
    {
        records.push_back(
            R"({"localIdentifier":901,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})");
        records.push_back(SceneBehaviour(913, 910, 901, R"(,{"name":"quitAtFrame","type":"int","value":2000})"));
    }
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// The "Key item" lines of a launch, in the order written.
std::vector<std::string> KeyItemLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (size_t at = output.find("Key item "); at != std::string::npos; at = output.find("Key item ", at + 1))
        lines.push_back(output.substr(at, output.find('\n', at) - at));
    return lines;
}

std::string CacheOf(const std::string& line)
{
    return line.substr(line.rfind(" in ") + 4);
}
} // namespace

TEST(GamePlayer, ARunKeepsItsCachesAndItsRaiderAcrossLaunchesAndADefeatFillsTheRecoveryContainer)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("run.json", RunRig().c_str());
    files["globalgamemanagers"] = ManagersWithTestScripts();
    const fs::path bundle = MakeBundle("Run", files, false);
    const fs::path home = bundle.parent_path() / "RunHome";
    fs::remove_all(home);
    DataHome dataHome(home);

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 100");
    EXPECT_EQ(0, first.status) << first.output;
    const std::vector<std::string> placed = KeyItemLines(first.output);
    ASSERT_EQ(placed.size(), 4u) << first.output;
    std::vector<std::string> caches;
    for (const std::string& line : placed)
    {
        EXPECT_EQ(std::count(caches.begin(), caches.end(), CacheOf(line)), 0) << line;
        caches.push_back(CacheOf(line));
    }
    EXPECT_NE(std::find(caches.begin(), caches.end(), "Cache 1"), caches.end()) << first.output;
    ExpectInOrder(first.output,
                  {"SaveIndex 0 state 0", "Spawned Raider at 15 0 with Knife 1", "Caches in use 4",
                   "Raider moved", "Recovery container holds 0: nothing, deaths 0, state 1"});

    const PlayerRun second = RunPlayer(bundle, "-batchmode -frames 100");
    EXPECT_EQ(0, second.status) << second.output;
    EXPECT_EQ(KeyItemLines(second.output), placed) << second.output;
    ExpectInOrder(second.output,
                  {"SaveIndex 1 state 1", "Spawned Raider at 12 5 with Coin 1 Knife 1",
                   "Hero carries Trinket 10", "Recovery container holds 7: Trinket 7, deaths 1, state 2"});

    const PlayerRun third = RunPlayer(bundle, "-batchmode -frames 100");
    EXPECT_EQ(0, third.status) << third.output;
    EXPECT_EQ(KeyItemLines(third.output), placed) << third.output;
    ExpectInOrder(third.output, {"SaveIndex 1 state 2",
                                 "Recovery container holds 8: Bandage 1 Trinket 7, deaths 1, state 1"});
    for (const std::string& output : {first.output, second.output, third.output})
        for (const char* unexpected : {"Exception", "rror"})
            EXPECT_EQ(output.find(unexpected), std::string::npos) << unexpected << "\n" << output;
}

// The defeat in play: the hero dies in a run in progress and, a few seconds of play later, the scene
// comes back in the same launch as the life after the defeat, the recovery container holding what he
// carried and the kit, each once. The respawn waited for the next launch, and the fallen hero stayed.
TEST(GamePlayer, ADefeatBringsTheHeroBackAtTheRespawnWithoutARestart)
{
    BundleFiles files = SampleFiles();
    // Each scene quits 6 s of play after it starts: past the defeat's 3 s.
    files["level0"] = GameSceneFileWith("run.json", RunRig(300, true).c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("RunDefeat", files, false);
    const fs::path home = bundle.parent_path() / "RunDefeatHome";
    fs::remove_all(home);
    DataHome dataHome(home);

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 400");
    ASSERT_EQ(0, first.status) << first.output;
    const PlayerRun second = RunPlayer(bundle, "-batchmode -frames 1500");
    ASSERT_EQ(0, second.status) << second.output;
    ExpectInOrder(second.output,
                  {"SaveIndex 1 state 1", "Hero carries Trinket 10", "Recovery container holds 7: Trinket 7, deaths 1, state 2",
                   "SaveIndex 1 state 2", "Recovery container holds 8: Bandage 1 Trinket 7, deaths 1, state 1"});
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(second.output.find(unexpected), std::string::npos) << unexpected << "\n" << second.output;
}
