#include "Game/Tests/Player/GameTestScenes.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// After the run scene's objects: the walk and the frame pacer. The scene's player unit is 2341, its tap
// simulator 2050 and its HUD camera 2028; the wall between the tiles stands at x 28 with its doorway
// around z 0.
std::string RunWalkRig(int quitAtFrame)
{
    const std::vector<std::string> records = {
        SceneScript(5100, "RunWalkScript", "MarrowtideTests.dll"),
        R"({"localIdentifier":5101,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(5110, "Test rig", {5112, 5113}),
        SceneBehaviour(5112, 5110, 5101, R"(,{"name":"quitAtFrame","type":"int","value":)" + std::to_string(quitAtFrame) + "}"),
        SceneBehaviour(5113, 5110, 5100,
                       SceneReference("player", "PlayerUnit", 2341) + SceneReference("taps", "UiTapSimulator", 2050) +
                           SceneReference("hudCamera", "Camera", 2028) + Point("firstPoint", 14, 4) +
                           Point("secondPoint", 36, 2) + R"(,{"name":"wallAt","type":"float","value":28})"),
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
    files["sharedassets0.assets"] = Serialize(ReadText(GameDescriptionPath("sharedassets0.assets.json")));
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
    files["sharedassets0.assets"] = Serialize(ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    const fs::path bundle = MakeBundle("ShippedRun", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedRunHome");

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 2000");
    ASSERT_EQ(0, first.status) << first.output;
    ExpectInOrder(first.output, {"Run scene Tutorial", "Warden at "});
    EXPECT_EQ(first.output.find("Run scene Game"), std::string::npos) << first.output;

    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 20000");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(run.output.find("Run scene Tutorial"), std::string::npos) << run.output;
    ExpectInOrder(run.output, {"Tapped New run", "Tapped Easy", "Run scene Game", "Warden at 4.0 0.0",
                               "Tap first 14.0 4.0", "Stood at ", "Tap second 36.0 2.0", "Crossed the wall at z ",
                               "Stood at "});
    float x = 0, z = 0;
    const size_t second = run.output.find("Tap second");
    ASSERT_NE(second, std::string::npos) << run.output;
    ASSERT_TRUE(NumbersAfter(run.output.substr(second), "Stood at ", x, z)) << run.output;
    EXPECT_NEAR(x, 36.0f, 1.0f) << run.output;
    EXPECT_NEAR(z, 2.0f, 1.0f) << run.output;
    float crossing = 0, unused = 0;
    ASSERT_TRUE(NumbersAfter(run.output, "Crossed the wall at z ", crossing, unused)) << run.output;
    EXPECT_LT(std::abs(crossing), 2.0f) << "through the doorway, 4 units wide\n" << run.output;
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
    const std::vector<std::string> expected = {"demo", "globalgamemanagers", "globalgamemanagers.assets", "level0",
                                               "level1", "level2", "menu.resS", "plimo default resources",
                                               "resources.assets", "run.resS", "sharedassets0.assets"};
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

// What a person sees (after the first launch): the title screen's lettering, and the run's lit tiles with the warden and the people
// of the first tile, as the camera rig frames them, each against its golden at half size.
TEST(GamePlayer, TheShippedTitleAndRunLookAsTheirGoldens)
{
    const struct
    {
        const char* first;
        const char* golden;
    } cases[] = {{"Menu.json", "GameTitleScreen"}, {"Game.json", "GameRunFirstTile"}};
    for (const auto& each : cases)
    {
        const fs::path bundle = MakeBundle(each.golden, ShippedFiles(each.first), false);
        DataHome dataHome(bundle.parent_path() / (std::string(each.golden) + "Home"));
        // The first launch goes to the tutorial; the title shows from the next.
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
    ExpectInOrder(run.output, {"Walk to 14 4", "Walk to 36 2", "Walk to 40 2", "Mode 2", "Turn of Player", "Turn of Raider",
                               "Turn of Player", "Turn of Raider", " is down"});
    EXPECT_EQ(run.output.find("Mode 2"), run.output.find("Mode 2", run.output.find("Walk to 40 2")))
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
    ExpectInOrder(after.output, {"Run state at start 2", "Warden at 2.0 -2.0", "Run state now 1",
                                 "Recovery holds 1 Bandage"});
}

// What a person sees of the first fight: the raider's first battle turn against the warden he saw, as
// he raises his pistol (before his first shot, whose roll the case leaves free), as the camera rig frames
// it, against its golden at half size.
TEST(GamePlayer, TheRunsFirstBattleLooksAsItsGolden)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunBattleRig(6000).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedBattleFrame", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedBattleFrameHome");
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 995 -capture-frame 990", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const std::vector<uint8_t> half = HalfSize(frame);
    EXPECT_TRUE(MatchesGoldenImage("GameRunFirstBattle", half.data(), frame.width / 2, frame.height / 2, 24));
}
