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
std::string RunRig()
{
    const std::vector<std::string> records = {
        SceneScript(900, "RunLog", "MarrowtideTests.dll"),
        SceneObject(910, "Test rig", {912}),
        SceneBehaviour(
            912, 910, 900,
            SceneReference("flow", "GameFlow", 422) + SceneReference("spawner", "UnitSpawner", 177) +
                SceneReference("recovery", "StorageContainer", 192) +
                SceneReference("player", "PlayerUnit", 142) +
                R"(,{"name":"actAtFrame","type":"int","value":5},{"name":"quitAtFrame","type":"int","value":10})"),
    };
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
