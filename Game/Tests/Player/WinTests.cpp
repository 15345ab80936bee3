#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The run played to its win in the real player, from the title: every key item fetched from the strongbox
// it was hidden in and handed in at the collection chest, which completes the collection and ends the run.

namespace
{
// After the run scene's objects: the maze's seed 2 (the first room, a dead end, opens east into the
// raider's room), the frame pacer and the win's driver. The scene's player unit is 2341, its tap simulator
// 2050, its HUD camera 2028, its encounter 2321 and the transfer screen 2803.
std::string RunWinRig(int quitAtFrame)
{
    return std::string("[") + SceneScript(5150, "FixedSeed", "MarrowtideTests.dll") + "," +
           SceneObject(5151, "Seed", {5153}) + "," +
           SceneBehaviour(5153, 5151, 5150, R"(,{"name":"seed","type":"int","value":2})") + "," +
           SceneScript(5100, "RunWinScript", "MarrowtideTests.dll") + "," +
           FramePacerRig(quitAtFrame, {5113}) + "," +
           SceneBehaviour(5113, 5110, 5100,
                          SceneReference("player", "PlayerUnit", 2341) +
                              SceneReference("taps", "UiTapSimulator", 2050) +
                              SceneReference("hudCamera", "Camera", 2028) +
                              SceneReference("manager", "EncounterManager", 2321) +
                              SceneReference("transfer", "TransferScreen", 2803)) +
           "]";
}
} // namespace

// A new run from the title: the warden fetches the three key items from the strongboxes the run hid them in
// (one in the room he starts in), on ways no raider watches under the seed, and hands them in at the
// collection chest by the start. That completes the collection: the notice says so, the chest's lid swings
// open, the run's state is 3, the mission's closing plays with the world's mode 0, the run ends once the
// world is back in play, the music fading out, and the title comes back, where the ended run (state 4) is not
// offered to continue.
TEST(GamePlayer, ARunWhoseKeyItemsAreAllHandedInIsWonAndTheTitleComesBackWithNothingToContinue)
{
    BundleFiles files = SampleFiles();
    const std::string stopAtTheEnd = R"(,{"name":"stopAtAnEnd","type":"bool","align":true,"value":true})";
    GameSceneFileInto(files, "level0", "Menu.json", ContinuingMenuDriver(stopAtTheEnd).c_str());
    GameSceneFileInto(files, "level1", "Game.json", RunWinRig(60000).c_str());
    GameSceneFileInto(files, "level2", "Tutorial.json", "[]");
    files["globalgamemanagers"] = ShippedManagers("0.05");
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    const fs::path bundle = MakeBundle("ShippedWin", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedWinHome");

    // The first launch plays the tutorial, which the player's frame limit ends.
    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 300");
    ASSERT_EQ(0, first.status) << first.output;

    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 60000");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output,
                  {"Tapped New run", "Tapped Easy", "Run state at start 0",
                   "Key items hidden in strongbox@0,0 ", "Opened strongbox@", "Opened strongbox@",
                   "Opened strongbox@", "Towards the collection chest", "Mode 0 (run state 3)",
                   "Collection complete: run state 3, the notice THE COLLECTION IS COMPLETE shown, carried ",
                   "Lid 100 degrees from shut and 0 from open, in motion 0", "Mode 1 (run state 3)",
                   "Music fading out from volume ", "Music at volume ", "Title offers continue: no (save "});
    // He carried the three key items to the chest, and it took them all.
    const size_t lastBox = run.output.rfind("Opened strongbox@");
    ASSERT_NE(lastBox, std::string::npos) << run.output;
    const std::string carried = RestOfLine(run.output.substr(lastBox), ", carried ");
    const std::string complete =
        "Collection complete: run state 3, the notice THE COLLECTION IS COMPLETE shown, carried ";
    const size_t at = run.output.find(complete);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string left = RestOfLine(run.output, complete);
    for (const char* keyItem : {"Harbour Seal", "Tide Chart", "Vault Key"})
    {
        EXPECT_NE(carried.find(keyItem), std::string::npos) << keyItem << "\n" << run.output;
        EXPECT_EQ(left.find(keyItem), std::string::npos) << keyItem << "\n" << run.output;
    }
    // The music fades as the run ends, from wherever the playlist's own fades had it, and no next track
    // of the playlist comes up under the end: the player has no mode until the title sets its own.
    float from = 0, later = 0;
    int mode = -1;
    ASSERT_EQ(std::sscanf(RestOfLine(run.output, "Music fading out from volume ").c_str(), "%f", &from), 1)
        << run.output;
    ASSERT_EQ(std::sscanf(RestOfLine(run.output, "Music at volume ").c_str(),
                          "%f 1.5 s into its fade, in mode %d", &later, &mode),
              2)
        << run.output;
    EXPECT_EQ(mode, 0) << run.output;
    EXPECT_LE(later, from) << run.output;
    if (from > 0.0f)
        EXPECT_LT(later, from) << run.output;
    // The title after the end: the run is over and there is nothing to continue.
    const std::string title = RestOfLine(run.output.substr(at), "Title offers continue: no (save ");
    EXPECT_NE(title.find(" state 4)"), std::string::npos) << run.output;
    for (const char* unexpected : {"Exception", "rror", "never", "battle started", "No way", "No collection"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
