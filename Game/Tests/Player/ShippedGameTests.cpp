#include "Game/Tests/Player/GameTestScenes.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// The shipped game bundle's scenes and build list in the real player, with only test drivers added: the
// title screen starts a run, and the warden walks the run's tiles, which carry their own baked navigation.

namespace
{
const std::string kGameAssembly = "\"Marrowtide.dll\"";

// The game bundle's own managers, naming the test assemblies too, each paced frame advancing by the step.
std::vector<uint8_t> ShippedManagers(const char* step)
{
    const std::string managers = Replaced(ReadText(GameDescriptionPath("globalgamemanagers.json")), kGameAssembly,
                                          kGameAssembly + ", \"MarrowtideTests.dll\", \"PlimoPlayerTests.dll\"");
    EXPECT_NE(managers.find("\"value\": 0.3333333"), std::string::npos);
    return Serialize(Replaced(managers, "\"value\": 0.3333333", std::string("\"value\": ") + step));
}

std::string Point(const char* name, float x, float z)
{
    return std::string(R"(,{"name":")") + name +
           R"(","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":)" +
           std::to_string(x) + R"(,"y":0,"z":)" + std::to_string(z) + "}}";
}

// The maze's seed for the run's cases: its first tile, centred at (27.5, 27.5), opens east into the next,
// where the raider stands, which opens north and east into the others.
const char* const kRunSeed = R"(,{"name":"seed","type":"int","value":2})";

// After the run scene's objects: the walk, the maze's fixed seed and the frame pacer. The scene's player
// unit is 2341, its tap simulator 2050 and its HUD camera 2028; the walls between the first two tiles stand
// at x 55.5 with their doorway around z 27.5.
std::string RunWalkRig(int quitAtFrame)
{
    const std::vector<std::string> records = {
        SceneScript(5150, "FixedSeed", "MarrowtideTests.dll"), SceneObject(5151, "Seed", {5153}),
        SceneBehaviour(5153, 5151, 5150, kRunSeed),
        SceneScript(5100, "RunWalkScript", "MarrowtideTests.dll"),
        R"({"localIdentifier":5101,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(5110, "Test rig", {5112, 5113}),
        SceneBehaviour(5112, 5110, 5101, R"(,{"name":"quitAtFrame","type":"int","value":)" + std::to_string(quitAtFrame) + "}"),
        SceneBehaviour(5113, 5110, 5100,
                       SceneReference("player", "PlayerUnit", 2341) + SceneReference("taps", "UiTapSimulator", 2050) +
                           SceneReference("hudCamera", "Camera", 2028) + Point("firstPoint", 41.5f, 31.5f) +
                           Point("secondPoint", 63.5f, 29.5f) + R"(,{"name":"wallAt","type":"float","value":55.5})"),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// After the run scene's objects: the fight's driver and the frame pacer. Beside the walk rig's objects the
// scene's encounter manager is 2321, its end-turn button 2394 and its raider's character 4648.
std::string RunBattleRig(int quitAtFrame)
{
    const std::vector<std::string> records = {
        SceneScript(5150, "FixedSeed", "MarrowtideTests.dll"), SceneObject(5151, "Seed", {5153}),
        SceneBehaviour(5153, 5151, 5150, kRunSeed),
        SceneScript(5100, "RunBattleScript", "MarrowtideTests.dll"),
        R"({"localIdentifier":5101,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(5110, "Test rig", {5112, 5113}),
        SceneBehaviour(5112, 5110, 5101, R"(,{"name":"quitAtFrame","type":"int","value":)" + std::to_string(quitAtFrame) + "}"),
        SceneBehaviour(5113, 5110, 5100,
                       SceneReference("player", "PlayerUnit", 2341) + SceneReference("taps", "UiTapSimulator", 2050) +
                           SceneReference("hudCamera", "Camera", 2028) +
                           SceneReference("manager", "EncounterManager", 2321) +
                           SceneReference("endTurn", "UiButton", 2394) + SceneReference("raider", "NpcCharacter", 4648)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// After the run scene's objects: the start's log, with the scene's recovery container 4692.
std::string RunStartRig()
{
    const std::vector<std::string> records = {
        SceneScript(5150, "FixedSeed", "MarrowtideTests.dll"), SceneObject(5151, "Seed", {5153}),
        SceneBehaviour(5153, 5151, 5150, kRunSeed),
        SceneScript(5120, "RunStartLog", "MarrowtideTests.dll"),
        SceneObject(5121, "Start log", {5123}),
        SceneBehaviour(5123, 5121, 5120,
                       SceneReference("player", "PlayerUnit", 2341) +
                           SceneReference("recovery", "StorageContainer", 4692)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// After the run scene's objects: the chest's looter and the frame pacer. Beside the walk rig's objects the
// scene's transfer screen is 2803; the chest is the first room's, of the tile on the maze's cell 0, 0.
std::string RunLootRig(int quitAtFrame)
{
    const std::vector<std::string> records = {
        SceneScript(5150, "FixedSeed", "MarrowtideTests.dll"), SceneObject(5151, "Seed", {5153}),
        SceneBehaviour(5153, 5151, 5150, kRunSeed),
        SceneScript(5100, "RunLootScript", "MarrowtideTests.dll"),
        R"({"localIdentifier":5101,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(5110, "Test rig", {5112, 5113}),
        SceneBehaviour(5112, 5110, 5101, R"(,{"name":"quitAtFrame","type":"int","value":)" + std::to_string(quitAtFrame) + "}"),
        SceneBehaviour(5113, 5110, 5100,
                       SceneReference("player", "PlayerUnit", 2341) +
                           R"(,{"name":"chestId","type":"string","align":true,"value":"chest@0,0"})" +
                           SceneReference("transfer", "TransferScreen", 2803) +
                           SceneReference("taps", "UiTapSimulator", 2050) + SceneReference("hudCamera", "Camera", 2028)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// After the tutorial scene's objects: its driver, which leaves the scene's end to take the player on, a
// fixed seed and the frame pacer. The scene's tutorial mode is 5410, its set-up 5412, the play camera 2025
// and the HUD camera 2028.
std::string TutorialPlayRig()
{
    const std::vector<std::string> records = {
        R"({"localIdentifier":5480,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TutorialDriver"},{"name":"m_ExecutionOrder","type":"int","value":-100},{"name":"m_ClassName","type":"string","align":true,"value":"TutorialDriver"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneScript(5481, "FixedSeed", "MarrowtideTests.dll"),
        R"({"localIdentifier":5483,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(5490, "Test rig", {5492, 5493, 5495}),
        SceneBehaviour(5492, 5490, 5483, R"(,{"name":"quitAtFrame","type":"int","value":20000})"),
        SceneBehaviour(5493, 5490, 5481, R"(,{"name":"seed","type":"int","value":20261220})"),
        SceneBehaviour(5495, 5490, 5480,
                       SceneReference("mode", "TutorialMode", 5410) + SceneReference("setup", "TutorialSetup", 5412) +
                           SceneReference("worldCamera", "Camera", 2025) + SceneReference("hudCamera", "Camera", 2028) +
                           R"(,{"name":"leaveToScene","type":"bool","value":true})"),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// After the run scene's objects, beside the walk rig's: the fog's log on the raider 4648, whose figure's
// body renderer (his prefab's copy, numbered from 1400000) is 1401048.
std::string RunWalkWithFogLog(int quitAtFrame)
{
    const std::string walk = RunWalkRig(quitAtFrame);
    const std::vector<std::string> records = {
        SceneScript(5130, "RunFogLog", "MarrowtideTests.dll"),
        SceneObject(5131, "Fog log", {5133}),
        SceneBehaviour(5133, 5131, 5130,
                       SceneReference("player", "PlayerUnit", 2341) + SceneReference("raider", "NpcCharacter", 4648) +
                           SceneReference("raiderBody", "Renderer", 1401048)),
    };
    std::string json = walk.substr(0, walk.size() - 1);
    for (const std::string& record : records)
        json += "," + record;
    return json + "]";
}

// After the run scene's objects: the maze's log of its builder 1009, which quits once the level stands, or
// the given number of frames later.
std::string RunMazeRig(int framesAfterBuild = 0)
{
    const std::vector<std::string> records = {
        SceneScript(5140, "MazeBuildLog", "MarrowtideTests.dll"),
        SceneObject(5141, "Maze log", {5143}),
        SceneBehaviour(5143, 5141, 5140,
                       SceneReference("builder", "MazeBuilder", 1009) +
                           R"(,{"name":"framesAfterBuild","type":"int","value":)" +
                           std::to_string(framesAfterBuild) + "}"),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// After the run scene's objects: the walk through the maze's rooms, the maze's fixed seed,
// the frame pacer and the occlusion's log of the scene's manager 30032.
std::string RunOcclusionRig()
{
    const std::vector<std::string> records = {
        SceneScript(5150, "FixedSeed", "MarrowtideTests.dll"), SceneObject(5151, "Seed", {5153}),
        SceneBehaviour(5153, 5151, 5150, kRunSeed),
        SceneScript(5100, "RunWalkScript", "MarrowtideTests.dll"),
        R"({"localIdentifier":5101,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneScript(5102, "OcclusionLog", "MarrowtideTests.dll"),
        SceneObject(5110, "Test rig", {5112, 5113, 5114}),
        SceneBehaviour(5112, 5110, 5101, R"(,{"name":"quitAtFrame","type":"int","value":6000})"),
        SceneBehaviour(5113, 5110, 5100,
                       SceneReference("player", "PlayerUnit", 2341) + SceneReference("taps", "UiTapSimulator", 2050) +
                           SceneReference("hudCamera", "Camera", 2028) + Point("firstPoint", 75.0f, 50.0f) +
                           Point("secondPoint", 40.0f, 58.5f) +
                           R"(,{"name":"wallAt","type":"float","value":500})"),
        SceneBehaviour(5114, 5110, 5102,
                       SceneReference("manager", "OcclusionManager", 30032) + SceneReference("player", "PlayerUnit", 2341)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// The title's driver given the title's continue button (3236), which it taps while the title offers it.
std::string ContinuingMenuDriver()
{
    const std::string driver = kMenuDriverObjects;
    const std::string last = R"("pathID":3288}}]})";
    EXPECT_NE(driver.find(last), std::string::npos);
    return Replaced(driver, last, R"("pathID":3288}})" + SceneReference("continueButton", "UiButton", 3236) + "]}");
}

// The rest of the line after the marker, or empty.
std::string RestOfLine(const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return "";
    const size_t from = at + marker.size();
    return output.substr(from, output.find('\n', from) - from);
}

// The shipped scenes and shared assets, the named description first, under the shipped managers.
BundleFiles ShippedFiles(const char* first)
{
    BundleFiles files = SampleFiles();
    std::vector<std::string> scenes = {"Menu.json", "Game.json", "Tutorial.json"};
    std::erase(scenes, first);
    scenes.insert(scenes.begin(), first);
    for (size_t i = 0; i < scenes.size(); ++i)
        GameSceneFileInto(files, "level" + std::to_string(i), scenes[i].c_str(), "[]");
    files["globalgamemanagers"] = Serialize(ReadText(GameDescriptionPath("globalgamemanagers.json")));
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    return files;
}

// The frame at half size, each pixel the mean of four, which evens out the rasteriser's edges.
std::vector<uint8_t> HalfSize(const CapturedFrame& frame)
{
    const int width = frame.width / 2, height = frame.height / 2;
    std::vector<uint8_t> half(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                half[(size_t(y) * width + x) * 4 + c] = uint8_t(
                    (frame.At(2 * x, 2 * y)[c] + frame.At(2 * x + 1, 2 * y)[c] + frame.At(2 * x, 2 * y + 1)[c] +
                     frame.At(2 * x + 1, 2 * y + 1)[c] + 2) / 4);
    return half;
}

// The two numbers after the marker.
bool NumbersAfter(const std::string& output, const std::string& marker, float& first, float& second)
{
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return false;
    char* end = nullptr;
    first = std::strtof(output.c_str() + at + marker.size(), &end);
    second = std::strtof(end, nullptr);
    return true;
}
} // namespace

// From the first scene of the build list: the first launch plays the tutorial, walked on its own baked
// surfaces. The next start shows the title, whose "New run" and first difficulty load "Game", whose player
// stands where the flow placed it; a tap walks it over the first tile, a second through the doorway into
// the next tile, each tile's navigation registered from its own baked surface and the doorway a link.
TEST(GamePlayer, TheShippedGameTeachesFirstThenItsTitleStartsARunWalkedThroughTheDoorway)
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "Menu.json", kMenuDriverObjects);
    GameSceneFileInto(files, "level1", "Game.json", RunWalkRig(6000).c_str());
    GameSceneFileInto(files, "level2", "Tutorial.json", RunWalkRig(300).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    const fs::path bundle = MakeBundle("ShippedRun", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedRunHome");

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 2000");
    ASSERT_EQ(0, first.status) << first.output;
    ExpectInOrder(first.output, {"Run scene Tutorial", "Warden at "});
    EXPECT_EQ(first.output.find("Run scene Game"), std::string::npos) << first.output;

    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 20000");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(run.output.find("Run scene Tutorial"), std::string::npos) << run.output;
    ExpectInOrder(run.output, {"Tapped New run", "Tapped Easy", "Run scene Game", "Warden at 31.5 27.5",
                               "Tap first 41.5 31.5", "Stood at ", "Tap second 63.5 29.5", "Crossed the wall at z ",
                               "Stood at "});
    float x = 0, z = 0;
    const size_t second = run.output.find("Tap second");
    ASSERT_NE(second, std::string::npos) << run.output;
    ASSERT_TRUE(NumbersAfter(run.output.substr(second), "Stood at ", x, z)) << run.output;
    EXPECT_NEAR(x, 63.5f, 1.0f) << run.output;
    EXPECT_NEAR(z, 29.5f, 1.0f) << run.output;
    float crossing = 0, unused = 0;
    ASSERT_TRUE(NumbersAfter(run.output, "Crossed the wall at z ", crossing, unused)) << run.output;
    EXPECT_LT(std::abs(crossing - 27.5f), 2.0f) << "through the doorway, 4 units wide\n" << run.output;
    for (const PlayerRun* each : {&first, &run})
        for (const char* unexpected : {"Exception", "rror", "no valid NavMesh"})
            EXPECT_EQ(each->output.find(unexpected), std::string::npos) << unexpected << "\n" << each->output;
}

// The game bundle as the build writes it: the managers, the scenes of its build list, the demonstration
// and the shared files, and nothing more, well under 40 MB. Headless, its first start plays the tutorial
// and the next shows the title, each for 3000 frames, ending normally with nothing wrong in the log.
TEST(GamePlayer, TheBuiltGameBundleHoldsTheGameAndStartsCleanlyFirstAndAfter)
{
    const fs::path data = fs::path(PLIMO_GAME_BUNDLE_FOLDER) / "Data";
    std::vector<std::string> names;
    uintmax_t size = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(data))
    {
        names.push_back(entry.path().filename().string());
        size += entry.file_size();
    }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"characters.resS", "demo", "demo.resS", "globalgamemanagers",
                                               "globalgamemanagers.assets", "level0", "level1", "level2", "menu.resS",
                                               "plimo default resources", "resources.assets", "run.resS",
                                               "sharedassets0.assets"};
    EXPECT_EQ(names, expected);
    EXPECT_LT(size, 40u * 1024 * 1024);

    DataHome dataHome(fs::path(PLIMO_TEST_SCRATCH) / "BuiltGameBundleHome");
    for (int start = 0; start < 2; ++start)
    {
        const PlayerRun run = RunPlayer(PLIMO_GAME_BUNDLE_FOLDER, "-batchmode -frames 3000");
        EXPECT_EQ(0, run.status) << "start " << start << "\n" << run.output;
        for (const char* unexpected : {"rror", "arning", "Exception", "must use", "Failed"})
            EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    }
}

// A run is left and taken up again as a person does it, across starts of the player on one save: after the
// first launch's tutorial the title offers no run to continue, so "New run" starts one; the warden walks to
// the chest, opens it and takes its first item, and the player quits. The next start's title offers
// "Continue", which brings back the run in progress: the warden where he stood, carrying what he took,
// the chest opened with what was left in it, and what he explored on the way.
TEST(GamePlayer, LootTakenFromTheRunsChestIsCarriedAgainAfterAQuitAndContinue)
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "Menu.json", ContinuingMenuDriver().c_str());
    GameSceneFileInto(files, "level1", "Game.json", RunLootRig(20000).c_str());
    GameSceneFileInto(files, "level2", "Tutorial.json", RunWalkRig(300).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    const fs::path bundle = MakeBundle("ShippedContinue", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedContinueHome");

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 2000");
    ASSERT_EQ(0, first.status) << first.output;
    ExpectInOrder(first.output, {"Run scene Tutorial"});

    const PlayerRun loot = RunPlayer(bundle, "-batchmode -frames 20000");
    ASSERT_EQ(0, loot.status) << loot.output;
    EXPECT_EQ(loot.output.find("Tapped Continue"), std::string::npos) << "nothing to continue yet\n" << loot.output;
    ExpectInOrder(loot.output, {"Tapped New run", "Tapped Easy", "Run state at start 0", "Tap chest",
                                "Tap chest again", "Transfer ", "Run state now 1", "Looted: warden at ",
                                "Looted: carried ", "Looted: chest opened holds "});
    const std::string offered = RestOfLine(loot.output, "\nTransfer ");
    const std::string taken = offered.substr(0, offered.find(" x"));
    const std::string carried = RestOfLine(loot.output, "Looted: carried ");
    ASSERT_FALSE(taken.empty()) << loot.output;
    EXPECT_NE(carried.find(taken), std::string::npos) << taken << "\n" << loot.output;

    const PlayerRun after = RunPlayer(bundle, "-batchmode -frames 6000");
    ASSERT_EQ(0, after.status) << after.output;
    EXPECT_EQ(after.output.find("Tapped New run"), std::string::npos) << after.output;
    ExpectInOrder(after.output, {"Tapped Continue", "Run state at start 1", "Run state now 1",
                                 "Continued: warden at ", "Continued: carried ", "Continued: chest opened holds "});
    EXPECT_EQ(RestOfLine(after.output, "Continued: carried "), carried) << after.output;
    EXPECT_EQ(RestOfLine(after.output, "Continued: chest opened holds "),
              RestOfLine(loot.output, "Looted: chest opened holds "))
        << after.output;
    // What he explored on the way to the chest is still explored.
    const std::string explored = RestOfLine(loot.output, "Looted: explored ");
    EXPECT_NE(explored.rfind("0 ", 0), 0u) << loot.output;
    EXPECT_EQ(RestOfLine(after.output, "Continued: explored "), explored) << after.output;
    float x = 0, z = 0, x2 = 0, z2 = 0;
    ASSERT_TRUE(NumbersAfter(loot.output, "Looted: warden at ", x, z)) << loot.output;
    ASSERT_TRUE(NumbersAfter(after.output, "Continued: warden at ", x2, z2)) << after.output;
    EXPECT_NEAR(x2, x, 0.2f) << after.output;
    EXPECT_NEAR(z2, z, 0.2f) << after.output;
    for (const PlayerRun* each : {&first, &loot, &after})
        for (const char* unexpected : {"Exception", "rror", "never opened"})
            EXPECT_EQ(each->output.find(unexpected), std::string::npos) << unexpected << "\n" << each->output;
}

// The tutorial is played by the save slot's tutorial value across starts of the shipped game: the first
// launch plays its first part, which stores 1. The next start's title sends the player back for the second
// visit, which walks to the goal, talks, walks out to the exit and stores 4; the tutorial's end then brings
// the title back, which now stays and starts a run.
TEST(GamePlayer, TheShippedTutorialIsPlayedByTheSlotsValueAndEndsOnTheTitle)
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "Menu.json", kMenuDriverObjects);
    GameSceneFileInto(files, "level1", "Game.json", RunWalkRig(6000).c_str());
    GameSceneFileInto(files, "level2", "Tutorial.json", TutorialPlayRig().c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    const fs::path bundle = MakeBundle("ShippedTutorial", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedTutorialHome");

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 8000");
    ASSERT_EQ(0, first.status) << first.output;
    ExpectInOrder(first.output, {"Tutorial value at start 0", "Tutorial step 1", "Tutorial step 3", "Tutorial step 4",
                                 "Tutorial step 6", "Tutorial step 7", "Tutorial step 8", "Tutorial step 9",
                                 "Tutorial value 1", "Gate opened and shown"});
    for (const char* unexpected : {"Tutorial step 10", "Tapped New run"})
        EXPECT_EQ(first.output.find(unexpected), std::string::npos) << unexpected << "\n" << first.output;

    const PlayerRun second = RunPlayer(bundle, "-batchmode -frames 20000");
    ASSERT_EQ(0, second.status) << second.output;
    ExpectInOrder(second.output, {"Tutorial value at start 1", "Gate opened at start", "Tutorial step 10",
                                  "Tutorial step 11", "Tutorial value 4", "At the exit", "Preview Hurt",
                                  "Tapped New run", "Tapped Easy", "Run scene Game"});
    for (const char* unexpected : {"Tutorial step 1\n", "Tutorial step 9"})
        EXPECT_EQ(second.output.find(unexpected), std::string::npos) << unexpected << "\n" << second.output;
    for (const PlayerRun* each : {&first, &second})
        for (const char* unexpected : {"Exception", "rror", "missing"})
            EXPECT_EQ(each->output.find(unexpected), std::string::npos) << unexpected << "\n" << each->output;
}

// The run under its fog: the raider beyond the doorway stands hidden under it while the warden is far, and
// shows once the warden, walked through the doorway, comes within his sight's radius of 12.
TEST(GamePlayer, TheRunsRaiderIsHiddenUnderTheFogUntilTheWardensSightReachesHim)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunWalkWithFogLog(6000).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedFog", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedFogHome");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 20000");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Raider hidden, the warden 42.0 away, his place under the fog", "Tap second",
                               "Crossed the wall at z ", "Raider shown, the warden ", "his place revealed"});
    EXPECT_EQ(CountOf(run.output, "Raider shown"), 1u) << run.output;
    float distance = 0, unused = 0;
    ASSERT_TRUE(NumbersAfter(run.output, "Raider shown, the warden ", distance, unused)) << run.output;
    EXPECT_LT(distance, 12.0f) << run.output;
    EXPECT_GT(distance, 9.0f) << "shown as the sight reaches him, not later\n" << run.output;
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

// The run's level is its maze: under any seed every one of its 3 x 2 cells gets the tile prefab of its
// shape code, centred 56 units from its neighbours, the south-west cell's at (27.5, 27.5), with its chest
// and its crate under ids of the cell's own.
TEST(GamePlayer, TheRunsMazeStandsATileOfEachCellsShapeOnEveryCell)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunMazeRig().c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedMaze", files, false);
    for (const char* seed : {"1", "20261228", "77"})
    {
        DataHome dataHome(bundle.parent_path() / "ShippedMazeHome");
        const PlayerRun run = RunPlayer(bundle, std::string("-batchmode -frames 300 -random-seed ") + seed);
        ASSERT_EQ(0, run.status) << run.output;
        ASSERT_EQ(CountOf(run.output, "Built 3x2"), 1u) << run.output;
        EXPECT_EQ(CountOf(run.output, "\nTile "), 6u) << run.output;
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 2; ++k)
            {
                const std::string shape =
                    RestOfLine(run.output, "Cell " + std::to_string(x) + " " + std::to_string(k) + " shape ");
                ASSERT_FALSE(shape.empty()) << run.output;
                char name[32];
                std::snprintf(name, sizeof(name), "Tile Tile 0x%x", unsigned(std::stoi(shape)));
                char place[64];
                std::snprintf(place, sizeof(place), " at %.1f 0 %.1f slots", 27.5 + 56 * x, 27.5 + 56 * k);
                const std::string cell = "@" + std::to_string(x) + "," + std::to_string(k);
                bool found = false;
                std::istringstream lines(run.output);
                for (std::string line; std::getline(lines, line) && !found;)
                    found = line.rfind(name, 0) == 0 && line.size() > std::strlen(name) &&
                            (line[std::strlen(name)] == ' ' || line[std::strlen(name)] == '(') &&
                            line.find(place) != std::string::npos;
                EXPECT_TRUE(found) << seed << " " << name << place << "\n" << run.output;
                char held[64];
                std::snprintf(held, sizeof(held), "Containers at %.1f 0 %.1f: ", 27.5 + 56 * x, 27.5 + 56 * k);
                const std::string ids = RestOfLine(run.output, held);
                EXPECT_NE(ids.find("chest" + cell), std::string::npos) << seed << " " << held << "\n" << run.output;
                EXPECT_NE(ids.find("crate" + cell), std::string::npos) << seed << " " << held << "\n" << run.output;
            }
        for (const char* unexpected : {"Exception", "rror", "arning"})
            EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    }
}

// The maze is the run's: a new run draws it from the random stream, which every start of the player seeds
// afresh, and keeps it in the save slot. Quit and taken up again from the title's "Continue", the run
// stands on the same maze, every cell with its shape and the same tile.
TEST(GamePlayer, ARunContinuedAfterAQuitStandsOnTheMazeItsNewRunDrew)
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "Menu.json", ContinuingMenuDriver().c_str());
    GameSceneFileInto(files, "level1", "Game.json", RunMazeRig(30).c_str());
    GameSceneFileInto(files, "level2", "Tutorial.json", RunWalkRig(300).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    const fs::path bundle = MakeBundle("ShippedSameMaze", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedSameMazeHome");
    ASSERT_EQ(0, RunPlayer(bundle, "-batchmode -frames 2000").status);
    // The maze's lines of a start: each cell's shape and each tile with its place.
    auto mazeOf = [](const std::string& output)
    {
        std::string maze;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Cell ", 0) == 0 || line.rfind("Tile ", 0) == 0)
                maze += line + "\n";
        return maze;
    };
    const PlayerRun newRun = RunPlayer(bundle, "-batchmode -frames 3000 -random-seed 5");
    ASSERT_EQ(0, newRun.status) << newRun.output;
    ExpectInOrder(newRun.output, {"Tapped New run", "Tapped Easy", "Built 3x2"});
    const std::string drawn = mazeOf(newRun.output);
    EXPECT_EQ(CountOf(drawn, "Cell "), 6u) << newRun.output;
    EXPECT_EQ(CountOf(drawn, " at "), 6u) << newRun.output;
    // Starts whose streams would draw other mazes.
    for (const char* seed : {"6", "7"})
    {
        const PlayerRun continued = RunPlayer(bundle, std::string("-batchmode -frames 3000 -random-seed ") + seed);
        ASSERT_EQ(0, continued.status) << continued.output;
        ExpectInOrder(continued.output, {"Tapped Continue", "Built 3x2"});
        EXPECT_EQ(mazeOf(continued.output), drawn) << seed << "\n" << continued.output;
        for (const char* unexpected : {"Exception", "rror"})
            EXPECT_EQ(continued.output.find(unexpected), std::string::npos) << unexpected << "\n" << continued.output;
    }
}

// The view's occlusion over the maze: once the level stands the manager follows the four walls of each of
// its six tiles. Walked east through the first doorway, round through the rooms to the north-west room's
// southern doorway, the warden sees each wall that stands between the camera and him turn see-through and
// solid again once he has passed it: first the first room's east wall, last the north-west room's south
// wall as he stands just beyond it.
TEST(GamePlayer, TheRunsWallBetweenTheCameraAndTheWardenTurnsSeeThrough)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunOcclusionRig().c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedOcclusion", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedOcclusionHome");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 8000");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Tap first 75.0 50.0", "Occluders followed 24",
                               "Wall Tile 0x1fa wall 4 see-through in Wall see-through",
                               "Wall Tile 0x1fa wall 4 solid in Harbour Bricks", "Stood at ", "Tap second 40.0 58.5",
                               "Wall Tile 0x1fa wall 8 see-through in Wall see-through", "Stood at "});
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

// What a person sees: the title screen's lettering (after the first launch), and a new run's lit tiles with
// the warden and the people of the first tile, as the camera rig frames them, each against its golden at
// half size.
TEST(GamePlayer, TheShippedTitleAndRunLookAsTheirGoldens)
{
    const struct
    {
        const char* first;
        const char* golden;
    } cases[] = {{"Menu.json", "GameTitleScreen"}, {"Game.json", "GameRunFirstTile"}};
    // Paced, so that the figures' idle motion is the same at the captured frame whatever the machine's pace.
    const std::string pacer =
        std::string("[") +
        R"({"localIdentifier":5101,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
        SceneObject(5110, "Test rig", {5112}) + "," +
        SceneBehaviour(5112, 5110, 5101, R"(,{"name":"quitAtFrame","type":"int","value":0})") + "]";
    // The run's maze under the run cases' seed.
    const std::string seededPacer = pacer.substr(0, pacer.size() - 1) + "," +
                                    SceneScript(5150, "FixedSeed", "MarrowtideTests.dll") + "," +
                                    SceneObject(5151, "Seed", {5153}) + "," + SceneBehaviour(5153, 5151, 5150, kRunSeed) + "]";
    for (const auto& each : cases)
    {
        BundleFiles files = ShippedFiles(each.first);
        GameSceneFileInto(files, "level0", each.first,
                          (each.first == std::string("Game.json") ? seededPacer : pacer).c_str());
        files["globalgamemanagers"] = ShippedManagers("0.02");
        const fs::path bundle = MakeBundle(each.golden, files, false);
        DataHome dataHome(bundle.parent_path() / (std::string(each.golden) + "Home"));
        // The first launch goes to the tutorial; the title shows from the next. A run started once is
        // continued from then on, so the run's frame is its first start's.
        if (each.first == std::string("Menu.json"))
            ASSERT_EQ(0, RunPlayer(bundle, "-batchmode -frames 30").status);
        CapturedFrame frame;
        ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 125 -capture-frame 120", frame)) << each.golden;
        ASSERT_EQ(frame.width, 1136);
        ASSERT_EQ(frame.height, 640);
        const std::vector<uint8_t> half = HalfSize(frame);
        EXPECT_TRUE(MatchesGoldenImage(each.golden, half.data(), frame.width / 2, frame.height / 2, 24));
    }
}

// The run's first fight starts by itself: the warden, walked through the doorway towards the raider who
// watches it, is seen, and the battle runs the warden's and the raider's turns (the warden's each ended
// with the end-turn button) until one of them is down. The defeat is saved, and the next start resumes
// there.
TEST(GamePlayer, TheRunsRaiderSeesTheWardenComingThroughTheDoorwayTheBattleRunsToADefeatAndTheNextStartResumes)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunBattleRig(6000).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedBattle", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedBattleHome");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 20000");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Walk to 41.5 31.5", "Walk to 63.5 29.5", "Walk to 67.5 29.5", "Mode 2", "Turn of Player", "Turn of Raider",
                               "Turn of Player", "Turn of Raider", " is down"});
    EXPECT_EQ(run.output.find("Mode 2"), run.output.find("Mode 2", run.output.find("Walk to 67.5 29.5")))
        << "no battle before the warden came near\n" << run.output;
    for (const char* unexpected : {"Exception", "rror", "no valid NavMesh"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    // The warden only ever ends his turns: the raider wins.
    ASSERT_NE(run.output.find("The warden is down"), std::string::npos) << run.output;

    // The defeat saved the world: the next start is the run after a defeat, the warden at the respawn
    // point and the recovery kit in the recovery container, and the run goes on from there.
    BundleFiles next = ShippedFiles("Game.json");
    GameSceneFileInto(next, "level0", "Game.json", RunStartRig().c_str());
    next["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path nextBundle = MakeBundle("ShippedBattleNext", next, false);
    const PlayerRun after = RunPlayer(nextBundle, "-batchmode -frames 600");
    ASSERT_EQ(0, after.status) << after.output;
    ExpectInOrder(after.output, {"Run state at start 2", "Warden at 29.5 25.5", "Run state now 1",
                                 "Recovery holds 1 Bandage"});
}

// What a person sees of the first fight: the raider's first battle turn against the warden he saw,
// as the camera rig frames it, against its golden at half size.
TEST(GamePlayer, TheRunsFirstBattleLooksAsItsGolden)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunBattleRig(6000).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedBattleFrame", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedBattleFrameHome");
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 1065 -capture-frame 1060", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const std::vector<uint8_t> half = HalfSize(frame);
    EXPECT_TRUE(MatchesGoldenImage("GameRunFirstBattle", half.data(), frame.width / 2, frame.height / 2, 24));
}
