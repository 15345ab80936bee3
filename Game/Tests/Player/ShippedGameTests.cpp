#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Game/Tests/Player/GameTestScenes.h"
#include "Game/Tests/Player/ScreenFrames.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Tools/DataWriter/Generators/SoundGenerator.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <bitset>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The shipped game bundle's scenes and build list in the real player, with only test drivers added: the
// title screen starts a run, and the warden walks the run's tiles, which carry their own baked navigation.

namespace
{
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

// The walk rig's walk into the second room, after which the script taps the HUD's map button (2391), saves
// the frame the given number of frames later and quits; at each stand it reports whether the elder's (2765)
// labels are shown. The pacer ends a run that never gets there.
std::string RunWalkToTheMapRig(int saveAfterFrames)
{
    const std::string walk = RunWalkRig(3000);
    const std::string last = R"(,{"name":"wallAt","type":"float","value":55.5})";
    EXPECT_NE(walk.find(last), std::string::npos);
    return Replaced(walk, last,
                    last + SceneReference("afterwards", "UiButton", 2391) + SceneReference("person", "Character", 2765) +
                        R"(,{"name":"saveAfterFrames","type":"int","value":)" + std::to_string(saveAfterFrames) + "}");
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

// The fight's rig with the shots' watch beside it, given the pistol round's template 50115.
std::string RunShotRig(int quitAtFrame)
{
    const std::string battle = RunBattleRig(quitAtFrame);
    const std::vector<std::string> records = {
        SceneScript(5140, "ShotWatch", "MarrowtideTests.dll"),
        SceneObject(5141, "Shot watch", {5143}),
        SceneBehaviour(5143, 5141, 5140,
                       SceneReference("prefab", "StraightProjectile", 50115)),
    };
    std::string json = battle.substr(0, battle.size() - 1);
    for (const std::string& record : records)
        json += "," + record;
    return json + "]";
}

// The fight's rig with the shots' watch and the impacts' watch beside it.
std::string RunImpactRig(int quitAtFrame)
{
    const std::string shots = RunShotRig(quitAtFrame);
    const std::vector<std::string> records = {
        SceneScript(5170, "ImpactWatch", "MarrowtideTests.dll"),
        SceneObject(5171, "Impact watch", {5173}),
        SceneBehaviour(5173, 5171, 5170, SceneReference("player", "PlayerUnit", 2341)),
    };
    std::string json = shots.substr(0, shots.size() - 1);
    for (const std::string& record : records)
        json += "," + record;
    return json + "]";
}

// The fight's rig with the music's log and the shots' watch beside it.
std::string RunMusicRig(int quitAtFrame)
{
    const std::string battle = RunBattleRig(quitAtFrame);
    const std::vector<std::string> records = {
        SceneScript(5160, "MusicLog", "MarrowtideTests.dll"),
        SceneObject(5161, "Music log", {5163}),
        SceneBehaviour(5163, 5161, 5160),
        SceneScript(5140, "ShotWatch", "MarrowtideTests.dll"),
        SceneObject(5141, "Shot watch", {5143}),
        SceneBehaviour(5143, 5141, 5140, SceneReference("prefab", "StraightProjectile", 50115)),
    };
    std::string json = battle.substr(0, battle.size() - 1);
    for (const std::string& record : records)
        json += "," + record;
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

// After the run scene's objects: the chest's looter, given its fields, the maze's seed and the frame pacer.
// Beside the walk rig's objects the scene's transfer screen is 2803.
std::string LooterRig(int quitAtFrame, const char* seed, const std::string& fields)
{
    const std::vector<std::string> records = {
        SceneScript(5150, "FixedSeed", "MarrowtideTests.dll"), SceneObject(5151, "Seed", {5153}),
        SceneBehaviour(5153, 5151, 5150, seed),
        SceneScript(5100, "RunLootScript", "MarrowtideTests.dll"),
        R"({"localIdentifier":5101,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(5110, "Test rig", {5112, 5113}),
        SceneBehaviour(5112, 5110, 5101, R"(,{"name":"quitAtFrame","type":"int","value":)" + std::to_string(quitAtFrame) + "}"),
        SceneBehaviour(5113, 5110, 5100,
                       SceneReference("player", "PlayerUnit", 2341) +
                           R"(,{"name":"chestId","type":"string","align":true,"value":"chest@0,0"})" + fields +
                           SceneReference("transfer", "TransferScreen", 2803) +
                           SceneReference("taps", "UiTapSimulator", 2050) + SceneReference("hudCamera", "Camera", 2028)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

std::string WalkPoints(const std::string& points)
{
    return R"(,{"name":"walkPoints","type":"vector","element":{"type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}]},"align":true,"value":[)" +
           points + "]}";
}

// The looter of the first room's chest, of the tile on the maze's cell 0, 0, a dead end under the seed,
// whose camp stands in its south-west corner, which the looter walks towards and whose worker he asks, on
// to the room's strongbox against its back wall, which he opens, and back towards the camp; a continued run
// walks him on to the collection chest by the run's start.
std::string RunLootRig(int quitAtFrame)
{
    return LooterRig(quitAtFrame, kRunSeed,
                     R"(,{"name":"strongboxId","type":"string","align":true,"value":"strongbox@0,0"})"
                     R"(,{"name":"strongboxAfter","type":"int","value":3})"
                     R"(,{"name":"hintGiverId","type":"string","align":true,"value":"Worker@0,0"})"
                     R"(,{"name":"askAfter","type":"int","value":2})"
                     R"(,{"name":"handIn","type":"bool","align":true,"value":true})" +
                         WalkPoints(R"({"x":29,"y":0,"z":24},{"x":22,"y":0,"z":17},{"x":8,"y":0,"z":24},{"x":22,"y":0,"z":17})"));
}

// Under this seed the maze's first room, on cell 0, 0, is a raiders' hold, its gunner's spawner at (47.5,
// 47.5) in the north-east of the room: the looter takes from its chest and walks on towards the spawner,
// to within its reach.
const char* const kHoldSeed = R"(,{"name":"seed","type":"int","value":9})";
std::string RunHoldRig()
{
    return LooterRig(20000, kHoldSeed, WalkPoints(R"({"x":38,"y":0,"z":38})"));
}

// After the tutorial scene's objects: its driver, which leaves the scene's end to take the player on, a
// fixed seed and the frame pacer. The scene's tutorial mode is 5410, its set-up 5412, the play camera 2025
// and the HUD camera 2028. With talkFrames the driver saves the frame the first talk has been open that many
// frames in, and quits.
std::string TutorialPlayRig(int talkFrames = 0, int lessonFrames = 0)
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
                           R"(,{"name":"leaveToScene","type":"bool","value":true})" +
                           R"(,{"name":"talkFrames","type":"int","value":)" + std::to_string(talkFrames) + "}" +
                           R"(,{"name":"lessonFrames","type":"int","value":)" + std::to_string(lessonFrames) + "}"),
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

// The fight beside the raider, or beside the boar when the beast is felled: after the scene's objects, the
// script 5200 and the test rig 5210 (script 5212, frame pacer 5213 of script 5201, so that each frame is
// 0.02 s of play). The scene's raider is 4648, its boar's creature 2783 and the player unit 2341.
std::string FallenFoeRig(bool beastFelled)
{
    return "[" + SceneScript(5200, "FallenFoeWalk", "MarrowtideTests.dll") + "," +
           R"({"localIdentifier":5201,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})" +
           "," + SceneObject(5210, "Test rig", {5212, 5213}) + "," +
           SceneBehaviour(5212, 5210, 5200,
                          SceneReference("foe", "NpcCharacter", 4648) +
                              SceneReference("beast", "Creature", 2783) +
                              SceneReference("player", "PlayerUnit", 2341) +
                              R"(,{"name":"actAtFrame","type":"int","value":5},{"name":"quitAtFrame","type":"int","value":900})" +
                              R"(,{"name":"beastFelled","type":"bool","value":)" + (beastFelled ? "true" : "false") + "}") +
           "," + SceneBehaviour(5213, 5210, 5201, R"(,{"name":"quitAtFrame","type":"int","value":2000})") + "]";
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

// A spawned person as the looter lists him: " <spawner id> <name> at <x> <z>".
struct Person
{
    std::string id, name;
    float x = 0, z = 0;
};

std::vector<Person> PeopleIn(const std::string& line)
{
    std::vector<Person> people;
    std::istringstream words(line);
    Person one;
    std::string at;
    while (words >> one.id >> one.name >> at >> one.x >> one.z)
        people.push_back(one);
    return people;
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
// Neither start reports anything to the log but plain lines.
TEST(GamePlayer, TheShippedGameTeachesFirstThenItsTitleStartsARunWalkedThroughTheDoorway)
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "Menu.json", kMenuDriverObjects);
    std::string walk = RunWalkRig(6000);
    walk.pop_back();
    walk += "," + SceneScript(5160, "ReticleWatch", "MarrowtideTests.dll") + "," +
           SceneObject(5161, "Reticle watch", {5163}) + "," +
           SceneBehaviour(5163, 5161, 5160,
                          SceneReference("reticle", "TargetingReticle", 400645) +
                              R"(,{"name":"atFrame","type":"int","value":30})") +
           "]";
    GameSceneFileInto(files, "level1", "Game.json", walk.c_str());
    GameSceneFileInto(files, "level2", "Tutorial.json", RunWalkRig(300).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02", true);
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
    // Loaded from the title, after which what nothing uses is unloaded, the reticle's aim material, which
    // only its script holds, keeps its textures: without them the grenade's aim drew as a black sheet.
    EXPECT_NE(run.output.find("Reticle mark Throw Reach and Clear, aim Aim Crosshair and Blast Disc"),
              std::string::npos)
        << run.output;
    float x = 0, z = 0;
    const size_t second = run.output.find("Tap second");
    ASSERT_NE(second, std::string::npos) << run.output;
    ASSERT_TRUE(NumbersAfter(run.output.substr(second), "Stood at ", x, z)) << run.output;
    EXPECT_NEAR(x, 63.5f, 1.0f) << run.output;
    EXPECT_NEAR(z, 29.5f, 1.0f) << run.output;
    // The camera followed him through the doorway: he stands in the middle of the view, where the first
    // room's camera would have left him beyond its right edge.
    float u = 0, v = 0;
    ASSERT_TRUE(NumbersAfter(run.output.substr(second), " on screen ", u, v)) << run.output;
    EXPECT_NEAR(u, 0.5f, 0.15f) << run.output;
    EXPECT_NEAR(v, 0.5f, 0.2f) << run.output;
    float crossing = 0, unused = 0;
    ASSERT_TRUE(NumbersAfter(run.output, "Crossed the wall at z ", crossing, unused)) << run.output;
    EXPECT_LT(std::abs(crossing - 27.5f), 2.0f) << "through the doorway, 4 units wide\n" << run.output;
    // Nothing but the plain log was reported, in the tutorial, the title or the run: no warning, error or
    // consistency repair, whatever its words.
    for (const PlayerRun* each : {&first, &run})
    {
        EXPECT_EQ(each->output.find("(Filename:"), std::string::npos) << each->output;
        for (const char* unexpected : {"Exception", "rror", "no valid NavMesh"})
            EXPECT_EQ(each->output.find(unexpected), std::string::npos) << unexpected << "\n" << each->output;
    }
}

// The game bundle as the build writes it: the managers, the scenes of its build list, the demonstration
// and the shared files, and nothing more, well under 40 MB, with its property list beside them. Headless,
// its first start plays the tutorial and the next shows the title, each for 3000 frames, ending normally
// with nothing in the engine's log: with a stack trace asked for every log type, each message the log
// function reports, whatever its type (a log, a warning, an error such as a load's consistency repair, an
// assert or an exception), ends in its "(Filename: ... Line: ...)" trailer, and none is there. Lines printed
// beside the log (the property list's reader, the device) hold no word of trouble either.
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
                                               "sharedassets0.assets", "tutorial.resS"};
    EXPECT_EQ(names, expected);
    EXPECT_LT(size, 40u * 1024 * 1024);
    EXPECT_TRUE(fs::is_regular_file(fs::path(PLIMO_GAME_BUNDLE_FOLDER) / "Info.plist"));

    DataHome dataHome(fs::path(PLIMO_TEST_SCRATCH) / "BuiltGameBundleHome");
    for (int start = 0; start < 2; ++start)
    {
        const PlayerRun run = RunPlayer(PLIMO_GAME_BUNDLE_FOLDER, "-batchmode -frames 3000 -stackTraceLogType Full");
        EXPECT_EQ(0, run.status) << "start " << start << "\n" << run.output;
        EXPECT_EQ(run.output.find("(Filename:"), std::string::npos) << "start " << start << "\n" << run.output;
        for (const char* unexpected : {"rror", "arning", "xception", "Info.plist", "cannot open", "Failed"})
            EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    }
}

namespace
{
// The loudest sample of a captured block, the mix's 32-bit float frames after the 44-byte header, one block
// of 1024 frames to each frame of the player's.
constexpr size_t kShotBlockFrames = 1024;
struct CapturedMix
{
    std::vector<float> samples;
    int channels = 0;

    float Peak(size_t block) const
    {
        float peak = 0.0f;
        const size_t begin = block * kShotBlockFrames * channels;
        for (size_t i = begin; i < begin + kShotBlockFrames * channels && i < samples.size(); ++i)
            peak = std::max(peak, std::abs(samples[i]));
        return peak;
    }
    // Whether a sound begins within two blocks of the frame's: a block there at least as loud as given and
    // three times louder than the one before it.
    bool SoundBeginsNear(int frame, float loud) const
    {
        for (int block = std::max(frame - 2, 1); block <= frame + 2; ++block)
        {
            const float peak = Peak(size_t(block));
            if (peak >= loud && peak >= 3.0f * Peak(size_t(block - 1)))
                return true;
        }
        return false;
    }
};
CapturedMix ReadMix(const fs::path& wav)
{
    const std::string bytes = ReadText(wav);
    CapturedMix mix;
    if (bytes.size() < 44)
        return mix;
    uint16_t channels = 0;
    std::memcpy(&channels, bytes.data() + 22, 2);
    mix.channels = channels;
    mix.samples.resize((bytes.size() - 44) / 4);
    std::memcpy(mix.samples.data(), bytes.data() + 44, mix.samples.size() * 4);
    return mix;
}

// A sound's share in each of a few bands a sixth of an octave wide from 55 Hz up, measured with one
// Goertzel filter per band over the mono samples; the shares sum to 1.
constexpr int kMusicBands = 48;
std::vector<double> BandShares(const std::vector<float>& mono, size_t from, size_t count, int rate)
{
    std::vector<double> shares(kMusicBands);
    double total = 0.0;
    for (int band = 0; band < kMusicBands; ++band)
    {
        const double frequency = 55.0 * std::pow(2.0, band / 6.0);
        const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
        double previous = 0.0, before = 0.0;
        for (size_t i = from; i < from + count && i < mono.size(); ++i)
        {
            const double next = mono[i] + coefficient * previous - before;
            before = previous;
            previous = next;
        }
        shares[band] = previous * previous + before * before - coefficient * previous * before;
        total += shares[band];
    }
    for (double& share : shares)
        share = total > 0.0 ? share / total : 0.0;
    return shares;
}

double Likeness(const std::vector<double>& a, const std::vector<double>& b)
{
    double dot = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        dot += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? dot / std::sqrt(aa * bb) : 0.0;
}

// The clip of that name as the writer makes it from the shipped description of the scene.
GeneratedSound GeneratedClip(const std::string& description, const std::string& name)
{
    rapidjson::Document scene;
    scene.Parse(ReadText(GameDescriptionPath(description)).c_str());
    GeneratedSound sound;
    for (const rapidjson::Value& object : scene["objects"].GetArray())
        if (object.HasMember("sound") && object["sound"]["m_Name"].GetString() == name)
        {
            std::string error;
            EXPECT_TRUE(GenerateSound(object["sound"]["synth"], "synth", sound, error)) << error;
            return sound;
        }
    ADD_FAILURE() << "no clip " << name << " in " << description;
    return sound;
}
} // namespace

// A run is left and taken up again as a person does it, across starts of the player on one save: after the
// first launch's tutorial the title offers no run to continue, so "New run" starts one; the warden walks to
// the chest, opens it and takes its first item, walks on towards the room's camp, whose worker and guard
// its spawners place at their spots as he comes within their reach. Asked, the worker says on his speech
// line which way the nearest cache lies, the room's strongbox, the first of the caches the run hid its
// three key items in, and its marker shows over it; he walks on to it, and opening it puts the key item it
// held into his inventory and takes the marker down. The player quits. The next start's title offers
// "Continue", which brings back the run in progress: the warden where he stood, carrying what he took and the
// key item, the chest opened with what was left in it, the strongbox's cache taken and empty, what he
// explored on the way, and the camp's people back at once where they stood, under their ids. Walked on to the
// collection chest by the start, he hands the key item in: the chest's chime is heard in the sound captured,
// its panels, drawn in the skin, say in the frame saved what he handed in and, over the chest, the two key
// items still wanted, and he carries it no more.
TEST(GamePlayer, LootAndAKeyItemTakenInTheRunAreCarriedAgainAfterAQuitAndContinue)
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
                                "Tap chest again", "Transfer ", "Tap walk 29.0 24.0", "Tap walk 22.0 17.0",
                                "Hint giver Worker@0,0 found, the strongbox's marker hidden", "Tap hint giver",
                                "Tap hint giver again", "Hint giver says: What you seek lies ",
                                "Strongbox cache hinted, its marker shown", "Tap walk 8.0 24.0",
                                "Strongbox cache holds ", "Tap strongbox", "Tap strongbox again",
                                "Strongbox transfer ", "Tap walk 22.0 17.0", "Run state now 1", "Looted: warden at ", "Looted: carried ",
                                "Looted: chest opened holds ",
                                "Looted: strongbox opened, its cache taken holds none, marker hidden", "Looted: people "});
    // The worker points the way in one of the six directions, as the warden faces.
    const std::string said = RestOfLine(loot.output, "Hint giver says: What you seek lies ");
    const std::vector<std::string> ways = {"ahead.", "to the right.", "ahead to the right.", "behind to the right.",
                                           "ahead to the left.", "behind to the left."};
    EXPECT_NE(std::find(ways.begin(), ways.end(), said), ways.end()) << said << "\n" << loot.output;
    // The camp of the dead end on cell 0, 0, centred at (27.5, 27.5): the worker and the guard each on
    // the spot of his spawner; no raider's hold was near enough to spawn.
    const std::vector<Person> camp = PeopleIn(RestOfLine(loot.output, "Looted: people "));
    ASSERT_EQ(camp.size(), 2u) << loot.output;
    const Person expected[] = {{"Guard@0,0", "Guard", 11.5f, 7.5f}, {"Worker@0,0", "Worker", 7.5f, 7.5f}};
    for (size_t i = 0; i < camp.size(); ++i)
    {
        EXPECT_EQ(camp[i].id, expected[i].id) << loot.output;
        EXPECT_EQ(camp[i].name, expected[i].name) << loot.output;
        EXPECT_NEAR(camp[i].x, expected[i].x, 0.5f) << camp[i].id;
        EXPECT_NEAR(camp[i].z, expected[i].z, 0.5f) << camp[i].id;
    }
    const std::string offered = RestOfLine(loot.output, "\nTransfer ");
    const std::string taken = offered.substr(0, offered.find(" x"));
    const std::string carried = RestOfLine(loot.output, "Looted: carried ");
    ASSERT_FALSE(taken.empty()) << loot.output;
    EXPECT_NE(carried.find(taken), std::string::npos) << taken << "\n" << loot.output;
    // The first room's cache held one of the run's three key items, and it is his now.
    const std::string hidden = RestOfLine(loot.output, "Strongbox cache holds ");
    const std::string keyItem = hidden.substr(0, hidden.find(" x"));
    EXPECT_TRUE(keyItem == "Harbour Seal" || keyItem == "Tide Chart" || keyItem == "Vault Key") << loot.output;
    EXPECT_EQ(hidden, keyItem + " x1") << "one item alone\n" << loot.output;
    EXPECT_NE(carried.find(keyItem + " x1"), std::string::npos) << keyItem << "\n" << loot.output;

    UseMesa();
    const fs::path wav = bundle / "collect.wav";
    const PlayerRun after =
        RunPlayer(bundle, "-frames 6000 -capture-file '" + (bundle / "collect-%d.png").string() +
                              "' -audio-capture-file '" + wav.string() + "'");
    ASSERT_EQ(0, after.status) << after.output;
    EXPECT_EQ(after.output.find("Tapped New run"), std::string::npos) << after.output;
    ExpectInOrder(after.output, {"Tapped Continue", "Run state at start 1", "Run state now 1",
                                 "Continued: warden at ", "Continued: carried ", "Continued: chest opened holds ",
                                 "Continued: strongbox opened, its cache taken holds none, marker hidden",
                                 "Continued: people "});
    const std::vector<Person> back = PeopleIn(RestOfLine(after.output, "Continued: people "));
    ASSERT_EQ(back.size(), camp.size()) << after.output;
    for (size_t i = 0; i < back.size(); ++i)
    {
        EXPECT_EQ(back[i].id, camp[i].id) << after.output;
        EXPECT_NEAR(back[i].x, camp[i].x, 0.2f) << back[i].id << "\n" << after.output;
        EXPECT_NEAR(back[i].z, camp[i].z, 0.2f) << back[i].id << "\n" << after.output;
    }
    EXPECT_EQ(RestOfLine(after.output, "Continued: carried "), carried) << after.output;
    EXPECT_EQ(RestOfLine(after.output, "Continued: chest opened holds "),
              RestOfLine(loot.output, "Looted: chest opened holds "))
        << after.output;
    // What he explored on the way to the chest is still explored; standing where he stopped, which lies
    // inside the cell whose entry last revealed, the map reveals around him once more.
    const std::string explored = RestOfLine(loot.output, "Looted: explored ");
    EXPECT_NE(explored.rfind("0 ", 0), 0u) << loot.output;
    EXPECT_GE(std::atoi(RestOfLine(after.output, "Continued: explored ").c_str()), std::atoi(explored.c_str()))
        << after.output;
    float x = 0, z = 0, x2 = 0, z2 = 0;
    ASSERT_TRUE(NumbersAfter(loot.output, "Looted: warden at ", x, z)) << loot.output;
    ASSERT_TRUE(NumbersAfter(after.output, "Continued: warden at ", x2, z2)) << after.output;
    EXPECT_NEAR(x2, x, 0.2f) << after.output;
    EXPECT_NEAR(z2, z, 0.2f) << after.output;

    // The collection chest took the key item: the panel high in the view lists it under its header, the
    // one over the chest the two key items still wanted, in the mission's order.
    std::vector<std::string> wanted;
    for (const char* each : {"Harbour Seal", "Tide Chart", "Vault Key"})
        if (keyItem != each)
            wanted.push_back(each);
    ExpectInOrder(after.output,
                  {"Continued: people ", "Collection chest found", "Tap towards the collection chest",
                   "Handed in in frame ", "Collection saved in frame ", "Handed in shown: 1 rows",
                   "Handed in line HANDED IN at ", "Handed in line " + keyItem + " at ",
                   "Still wanted shown: 2 rows", "Still wanted line STILL WANTED at ",
                   "Still wanted line " + wanted[0] + " at ", "Still wanted line " + wanted[1] + " at ",
                   "Collected: carried "});
    EXPECT_EQ(RestOfLine(after.output, "Collected: carried ").find(keyItem), std::string::npos) << after.output;
    const size_t saved = after.output.find("Collection saved in frame ");
    ASSERT_NE(saved, std::string::npos) << after.output;
    const fs::path png = bundle / ("collect-" + std::to_string(std::atoi(after.output.c_str() + saved + 26)) + ".png");
    ASSERT_TRUE(fs::exists(png)) << after.output;
    // The chest's chime sounds as he hands the item in, over the run's music: the third of a second from
    // the block before the panels showed sounds like the clip the writer makes, the third before it not.
    const CapturedMix mix = ReadMix(wav);
    ASSERT_GT(mix.channels, 0);
    std::vector<float> mono(mix.samples.size() / size_t(mix.channels));
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = mix.samples[i * size_t(mix.channels)];
    const GeneratedSound chime = GeneratedClip("Game.json", "Chest hand-in");
    std::vector<float> clip(chime.Frames());
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = chime.samples[i * size_t(chime.channels)];
    const int rate = chime.rate;
    const std::vector<double> clipBands = BandShares(clip, 0, clip.size(), rate);
    const size_t handedIn = size_t(std::atoi(RestOfLine(after.output, "Handed in in frame ").c_str()));
    const size_t third = size_t(rate) / 3, from = (handedIn - 1) * kShotBlockFrames;
    ASSERT_GT(from, third) << after.output;
    ASSERT_LT(from + third, mono.size()) << after.output;
    const double heard = Likeness(BandShares(mono, from, third, rate), clipBands);
    const double before = Likeness(BandShares(mono, from - third, third, rate), clipBands);
    EXPECT_GT(heard, 0.9) << "frame " << handedIn;
    EXPECT_LT(before, 0.5) << "frame " << handedIn;

    // Headers are centred on their point, titles start at theirs; tesseract reads them without spaces.
    const struct
    {
        std::string line;
        bool centred;
    } lines[] = {{"Handed in line HANDED IN", true}, {"Handed in line " + keyItem, false},
                 {"Still wanted line STILL WANTED", true}, {"Still wanted line " + wanted[0], false},
                 {"Still wanted line " + wanted[1], false}};
    for (const auto& each : lines)
    {
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(RestOfLine(after.output, each.line + " at ").c_str(), "%d %d", &x, &y), 2) << each.line;
        std::string text = each.line.substr(each.line.find(" line ") + 6);
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        EXPECT_EQ(ReadLineInFrame(png, each.centred ? x - 90 : x - 4, y - 14, each.centred ? 180 : 200, 28), text)
            << each.line;
    }
    // The drawing run prints the graphics driver's extensions, some named for errors.
    for (const PlayerRun* each : {&first, &loot, &after})
        for (const char* unexpected : {"Exception", "rror:", "never opened", "never spoke", "missing"})
            EXPECT_EQ(each->output.find(unexpected), std::string::npos) << unexpected << "\n" << each->output;
    for (const PlayerRun* each : {&first, &loot})
        EXPECT_EQ(each->output.find("rror"), std::string::npos) << each->output;
}

// A raiders' hold's gunner is a unit of the room's spawner, kept with the world: the run starts with no one
// in the room, the gunner beyond the spawner's reach of the warden, who walks from the chest towards it;
// once he is within its reach (but no nearer than its near range) the gunner comes, once, on the spawner's
// spot, under the cell's id. The next start continues the run and the gunner is back at once where he was saved.
TEST(GamePlayer, TheRunsHoldSpawnsItsGunnerAsTheWardenNearsAndAContinuedRunBringsHimBack)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunHoldRig().c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedHold", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedHoldHome");

    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 20000");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Run state at start 0", "Tap chest", "Transfer ", "Tap walk 38.0 38.0",
                               "Spawned Gunner@0,0 Gunner at 47.5 47.5, the warden at ", "Looted: people "});
    EXPECT_EQ(CountOf(run.output, "\nSpawned "), 1u) << run.output;
    // He came as the warden walked into the spawner's reach: between its near and far ranges, 12 and 20.
    float x = 0, z = 0;
    ASSERT_TRUE(NumbersAfter(run.output, ", the warden at ", x, z)) << run.output;
    const float reach = std::hypot(x - 47.5f, z - 47.5f);
    EXPECT_GE(reach, 12.0f) << run.output;
    EXPECT_LT(reach, 20.0f) << run.output;
    const std::vector<Person> hold = PeopleIn(RestOfLine(run.output, "Looted: people "));
    ASSERT_EQ(hold.size(), 1u) << run.output;
    EXPECT_EQ(hold[0].id, "Gunner@0,0") << run.output;
    EXPECT_EQ(hold[0].name, "Gunner") << run.output;
    EXPECT_NEAR(hold[0].x, 47.5f, 0.5f) << run.output;
    EXPECT_NEAR(hold[0].z, 47.5f, 0.5f) << run.output;

    const PlayerRun after = RunPlayer(bundle, "-batchmode -frames 6000");
    ASSERT_EQ(0, after.status) << after.output;
    ExpectInOrder(after.output, {"Run state at start 1", "Continued: people "});
    // He stood there before any spawner's first look, every twentieth frame: brought back from his saved
    // place as the warden was attached, not spawned anew.
    EXPECT_EQ(CountOf(after.output, "\nSpawned "), 0u) << after.output;
    const std::vector<Person> back = PeopleIn(RestOfLine(after.output, "Continued: people "));
    ASSERT_EQ(back.size(), 1u) << after.output;
    EXPECT_EQ(back[0].id, "Gunner@0,0") << after.output;
    EXPECT_NEAR(back[0].x, hold[0].x, 0.2f) << after.output;
    EXPECT_NEAR(back[0].z, hold[0].z, 0.2f) << after.output;
    for (const PlayerRun* each : {&run, &after})
        for (const char* unexpected : {"Exception", "rror", "never opened", "missing"})
            EXPECT_EQ(each->output.find(unexpected), std::string::npos) << unexpected << "\n" << each->output;
}

// The tutorial is played by the save slot's tutorial value across starts of the shipped game: the first
// launch plays its first part, which stores 1. The next start's title sends the player back for the second
// visit, which walks to the goal, talks, walks out to the exit and stores 4; the tutorial's end then brings
// the title back, which now stays and starts a run. Its walks leave the move mark where they end, as the run's do.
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
    // The walk to the meeting point leaves the move mark where it ends, as a walk of the run does; so do the
    // second visit's walks to the start mark and out to the exit.
    ExpectInOrder(first.output, {"Tutorial value at start 0", "Tutorial step 1", "Move mark shown at (0, 0)",
                                 "Tutorial step 2", "Tutorial step 3", "Tutorial step 4",
                                 "Tutorial step 6", "Tutorial step 7", "Tutorial step 8", "Tutorial step 9",
                                 // The first part's end sets off for the goal in the same session.
                                 "Tutorial step 10", "Tutorial value 1", "Gate opened and shown"});
    EXPECT_EQ(first.output.find("Tapped New run"), std::string::npos) << first.output;

    const PlayerRun second = RunPlayer(bundle, "-batchmode -frames 20000");
    ASSERT_EQ(0, second.status) << second.output;
    ExpectInOrder(second.output, {"Tutorial value at start 1", "Gate opened at start", "Tutorial step 10",
                                  "Move mark shown at (6.5, 4)", "Tutorial step 11", "Tutorial value 4",
                                  "Move mark shown at (3.5, 4)", "At the exit", "Preview Hurt",
                                  "Tapped New run", "Tapped Easy", "Run scene Game"});
    for (const char* unexpected : {"Tutorial step 1\n", "Tutorial step 9"})
        EXPECT_EQ(second.output.find(unexpected), std::string::npos) << unexpected << "\n" << second.output;
    for (const PlayerRun* each : {&first, &second})
        for (const char* unexpected : {"Exception", "rror", "missing"})
            EXPECT_EQ(each->output.find(unexpected), std::string::npos) << unexpected << "\n" << each->output;
}

// The tutorial's first talk is on the HUD as the run's conversations are: the panel above the bottom row
// of buttons, clear of them, with the guide's name in gold, his words, and the options the driver taps,
// read by tesseract.
TEST(GamePlayer, TheShippedTutorialsFirstTalkShowsItsPanelOnTheHud)
{
    BundleFiles files = ShippedFiles("Tutorial.json");
    GameSceneFileInto(files, "level0", "Tutorial.json", TutorialPlayRig(10).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedTutorialTalk", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedTutorialTalkHome");
    UseMesa();
    const PlayerRun run = RunPlayer(bundle, "-frames 3000 -capture-file '" + (bundle / "talk-%d.png").string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    const size_t at = run.output.find("Talk saved in frame ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const fs::path png = bundle / ("talk-" + std::to_string(std::atoi(run.output.c_str() + at + 20)) + ".png");
    ASSERT_TRUE(fs::exists(png)) << run.output;
    // The panel hangs 200 above the view's foot: the name at (-130, -96) of the HUD, the words in their box
    // under it, the options stacked up from the well's foot at the panel's right.
    const struct
    {
        int x, y, width;
        const char* text;
    } lines[] = {{378, 405, 120, "Elder"}, {308, 452, 260, "Welcome,warden."}, {790, 451, 92, "Farewell."},
                 {795, 491, 92, "Teachme."}};
    for (const auto& line : lines)
        EXPECT_EQ(ReadLineInFrame(png, line.x, line.y, line.width, 22), line.text);
    // The two options are one column: their frames, found by their lit bevels, are as wide as each other
    // and end at the well's right, and each caption stands in the middle of its frame's height (the first
    // option at the foot, 40 high, centred 182 below the view's middle), read whole from the frame alone.
    std::string error;
    CapturedFrame frame;
    ASSERT_TRUE(EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error)) << error;
    // The panel, 720 x 190 and centred 140 below the view's middle, stands whole above the HUD's buttons.
    ExpectAScreenClearOfTheHud(frame, HudBox(0, -140, 720, 190));
    const auto lit = [](const uint8_t* p) { return p[0] >= 130 && p[1] * 100 >= p[0] * 68 && p[2] * 100 <= p[0] * 62; };
    const auto ink = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    const char* const captions[] = {"Teachme.", "Farewell."};
    int widths[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
    {
        const int top = 320 + 182 - 20 - 40 * k, bottom = top + 40;
        int left = frame.width, right = 0, inkTop = bottom, inkBottom = top;
        for (int y = top; y < bottom; ++y)
            for (int x = 700; x < 904; ++x)
            {
                if (lit(frame.At(x, y)))
                    left = std::min(left, x), right = std::max(right, x + 1);
                if (ink(frame.At(x, y)))
                    inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y + 1);
            }
        widths[k] = right - left;
        EXPECT_NEAR(right, 568 + 328, 2) << captions[k];
        EXPECT_NEAR(inkTop + inkBottom, top + bottom, 6) << captions[k] << ": the caption from " << inkTop << " to "
                                                          << inkBottom << " in its frame from " << top << " to " << bottom;
        EXPECT_EQ(ReadLineInFrame(png, left + 6, top + 6, right - left - 12, 28), captions[k]);
    }
    EXPECT_NEAR(widths[0], widths[1], 2) << "the options' frames";
}

// The tutorial's two lessons over its HUD, the walk lesson's out of a battle and the attack lesson's in the
// practice fight: each page, 600 x 330 and centred 10 below the view's middle, stands whole clear of every
// HUD element, and its close button's caption reads inside its frame.
TEST(GamePlayer, TheShippedTutorialsLessonsStandClearOfTheHudWithTheirCaptionsInTheirFrames)
{
    BundleFiles files = ShippedFiles("Tutorial.json");
    GameSceneFileInto(files, "level0", "Tutorial.json", TutorialPlayRig(0, 10).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedTutorialLessons", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedTutorialLessonsHome");
    UseMesa();
    const PlayerRun run = RunPlayer(bundle, "-frames 6000 -capture-file '" + (bundle / "lesson-%d.png").string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    for (int lesson = 1; lesson <= 2; ++lesson)
    {
        SCOPED_TRACE("lesson " + std::to_string(lesson));
        const std::string marker = "Lesson " + std::to_string(lesson) + " saved in frame ";
        const size_t at = run.output.find(marker);
        ASSERT_NE(at, std::string::npos) << run.output;
        const fs::path png =
            bundle / ("lesson-" + std::to_string(std::atoi(run.output.c_str() + at + marker.size())) + ".png");
        std::string error;
        CapturedFrame frame;
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error)) << error << run.output;
        ExpectAScreenClearOfTheHud(frame, HudBox(0, -10, 600, 330));
        ExpectLabelsInTheirFrames(png, {{HudBox(0, -120, 120, 50), "OK"}});
    }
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
// shape code, centred 56 units from its neighbours, the south-west cell's at (27.5, 27.5), with its chest,
// its crate, its strongbox with the cache in it and its people's spawners under ids of the cell's own;
// the run hides its three key items in three of the caches; and the play area that bounds the camera
// covers the maze.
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
                EXPECT_NE(ids.find("strongbox" + cell), std::string::npos) << seed << " " << held << "\n" << run.output;
                // A dead end, walled on three sides, holds the townsfolk's camp; every other room a
                // raider's hold: each spawner at its spot in the room, under the cell's id.
                char spawners[64];
                std::snprintf(spawners, sizeof(spawners), "Spawners at %.1f 0 %.1f: ", 27.5 + 56 * x, 27.5 + 56 * k);
                const bool deadEnd = std::bitset<5>(unsigned(std::stoi(shape)) & 0x1E).count() == 3;
                EXPECT_EQ(RestOfLine(run.output, spawners),
                          deadEnd ? "Worker" + cell + " -20,-20 Guard" + cell + " -16,-20"
                                  : "Gunner" + cell + " 20,20")
                    << seed << " " << spawners << " shape " << shape << "\n" << run.output;
                // The room's one cache, in its strongbox, stands in the middle of a solid side, 0.9 off
                // the wall; a dead end's against its back wall, facing its only doorway.
                char cachesAt[64];
                std::snprintf(cachesAt, sizeof(cachesAt), "Caches at %.1f 0 %.1f: ", 27.5 + 56 * x, 27.5 + 56 * k);
                const std::string caches = RestOfLine(run.output, cachesAt);
                const std::string cacheName = "Strongbox cache" + cell + " ";
                ASSERT_EQ(caches.rfind(cacheName, 0), 0u) << seed << " " << cachesAt << "\n" << run.output;
                char* end = nullptr;
                const float sx = std::strtof(caches.c_str() + cacheName.size(), &end);
                const float sz = std::strtof(end + 1, nullptr);
                const unsigned code = unsigned(std::stoi(shape));
                const unsigned side = sz > 1 ? 2u : sz < -1 ? 8u : sx < -1 ? 16u : 4u;
                EXPECT_NEAR(std::abs(sx) + std::abs(sz), 26.6f, 0.01f) << caches;
                EXPECT_NEAR(std::min(std::abs(sx), std::abs(sz)), 0.0f, 0.01f) << caches;
                EXPECT_TRUE(code & side) << "against a solid side: " << caches << " shape " << shape;
                if (deadEnd)
                    EXPECT_FALSE(code & (side == 2u ? 8u : side == 8u ? 2u : side == 16u ? 4u : 16u))
                        << "facing the doorway: " << caches << " shape " << shape;
            }
        // The run's three key items each lie in a cache of its own, the first room's among them.
        std::vector<std::string> keyItems, keyCaches;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Key item ", 0) == 0)
            {
                const size_t in = line.find(" in ");
                keyItems.push_back(line.substr(9, in - 9));
                keyCaches.push_back(line.substr(in + 4));
            }
        std::sort(keyItems.begin(), keyItems.end());
        EXPECT_EQ(keyItems, (std::vector<std::string>{"Harbour Seal", "Tide Chart", "Vault Key"})) << seed << "\n" << run.output;
        EXPECT_EQ(std::set<std::string>(keyCaches.begin(), keyCaches.end()).size(), keyCaches.size()) << run.output;
        EXPECT_NE(std::find(keyCaches.begin(), keyCaches.end(), "Strongbox cache@0,0"), keyCaches.end())
            << seed << "\n" << run.output;
        // The camera's play area is the maze's whole extent: its six rooms, each 56 units square.
        EXPECT_EQ(RestOfLine(run.output, "Play area from "), "-0.5 -0.5 to 167.5 111.5") << run.output;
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
    // The frame counts are caps: the scripts end the runs. Batch frames come as fast as they can, so on a busy
    // machine a starved loading thread takes many more of them to bring a scene.
    ASSERT_EQ(0, RunPlayer(bundle, "-batchmode -frames 20000").status);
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
    const PlayerRun newRun = RunPlayer(bundle, "-batchmode -frames 30000 -random-seed 5");
    ASSERT_EQ(0, newRun.status) << newRun.output;
    ExpectInOrder(newRun.output, {"Tapped New run", "Tapped Easy", "Built 3x2"});
    const std::string drawn = mazeOf(newRun.output);
    EXPECT_EQ(CountOf(drawn, "Cell "), 6u) << newRun.output;
    EXPECT_EQ(CountOf(drawn, " at "), 6u) << newRun.output;
    // Starts whose streams would draw other mazes.
    for (const char* seed : {"6", "7"})
    {
        const PlayerRun continued = RunPlayer(bundle, std::string("-batchmode -frames 30000 -random-seed ") + seed);
        ASSERT_EQ(0, continued.status) << continued.output;
        ExpectInOrder(continued.output, {"Tapped Continue", "Built 3x2"});
        EXPECT_EQ(mazeOf(continued.output), drawn) << seed << "\n" << continued.output;
        for (const char* unexpected : {"Exception", "rror"})
            EXPECT_EQ(continued.output.find(unexpected), std::string::npos) << unexpected << "\n" << continued.output;
    }
}

// The view's occlusion over the maze: once the level stands the manager follows the four walls of each of
// its six tiles. The camera follows the warden, looking over him from the south, so no wall stands between
// them while he walks east through the first doorway; walked on north through the second room's northern
// doorway and round to the north-west room, he sees the wall he passes under turn see-through and solid
// again once he is beyond it.
TEST(GamePlayer, TheRunsWallBetweenTheCameraAndTheWardenTurnsSeeThrough)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunOcclusionRig().c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedOcclusion", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedOcclusionHome");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 8000");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Tap first 75.0 50.0", "Occluders followed 24", "Stood at ", "Tap second 40.0 58.5",
                               "Wall Tile 0x1a8 wall 2 see-through in Wall see-through",
                               "Wall Tile 0x1a8 wall 2 solid in Harbour Bricks", "Stood at "});
    EXPECT_EQ(run.output.find("see-through in Wall see-through"), run.output.find("see-through in Wall see-through",
                                                                                    run.output.find("Tap second")))
        << "no wall between them on the way east\n" << run.output;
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

// A foe felled in the hero's first turn lies at his side and the battle ends at once, though the other
// hostile stands awake 30 units off: the raider, whose unit goes back to its watch (a fallen unit neither
// watches, where it saw the hero by the body and started another battle with the dead, nor counts as a
// foe), and the boar (a fallen beast kept its turns, and given one it struck from the ground and never
// ended it; the raider out of reach held the battle open). Then a tap walks the hero on.
TEST(GamePlayer, AHeroWhoFellsAFoeAtHisSideWalksOnAfterTheBattle)
{
    for (const bool beast : {false, true})
    {
        SCOPED_TRACE(beast ? "the boar" : "the raider");
        BundleFiles files = ShippedFiles("Game.json");
        GameSceneFileInto(files, "level0", "Game.json", FallenFoeRig(beast).c_str());
        files["globalgamemanagers"] = ShippedManagers("0.02");
        const fs::path bundle = MakeBundle(beast ? "FallenBeast" : "FallenFoe", files, false);
        const fs::path home = bundle.parent_path() / (beast ? "FallenBeastHome" : "FallenFoeHome");
        fs::remove_all(home);
        DataHome dataHome(home);

        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1200");
        ASSERT_EQ(0, run.status) << run.output;
        ExpectInOrder(run.output, {"Battle 2, the foe felled", "Back in play 1", "Walked "});
        const size_t walked = run.output.find("Walked ");
        ASSERT_NE(walked, std::string::npos) << run.output;
        EXPECT_GT(std::stof(run.output.substr(walked + 7)), 3.0f) << run.output;
        EXPECT_NE(run.output.find(" in mode 1", walked), std::string::npos) << "no battle came back\n" << run.output;
        for (const char* unexpected : {"Exception", "rror"})
            EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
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
    // point and, in the recovery container, the recovery kit's bandage and what he carried, his grenades
    // among it, and the run goes on from there.
    BundleFiles next = ShippedFiles("Game.json");
    GameSceneFileInto(next, "level0", "Game.json", RunStartRig().c_str());
    next["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path nextBundle = MakeBundle("ShippedBattleNext", next, false);
    const PlayerRun after = RunPlayer(nextBundle, "-batchmode -frames 600");
    ASSERT_EQ(0, after.status) << after.output;
    ExpectInOrder(after.output, {"Run state at start 2", "Warden at 29.5 25.5", "Run state now 1",
                                 "Recovery holds 2 Bandage Grenade"});
}

namespace
{
// The frames of the watch's "<what> in frame F" lines, in order.
std::vector<int> ShotFrames(const std::string& output, const std::string& what)
{
    std::vector<int> frames;
    const std::string marker = what + " in frame ";
    for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1))
        frames.push_back(std::atoi(output.c_str() + at + marker.size()));
    return frames;
}

// Where the watch saw the named effect come out: the frame it was seen in, the one after its spawn, and
// its place on the screen, in order.
struct EffectOut
{
    int frame = 0;
    int x = 0;
    int y = 0;
};
std::vector<EffectOut> EffectsOut(const std::string& output, const std::string& name)
{
    std::vector<EffectOut> out;
    const std::string marker = "\n" + name + " out in frame ";
    for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1))
    {
        EffectOut effect;
        effect.frame = std::atoi(output.c_str() + at + marker.size());
        const size_t screen = output.find(" on screen ", at);
        if (screen != std::string::npos)
            std::sscanf(output.c_str() + screen, " on screen %d %d", &effect.x, &effect.y);
        out.push_back(effect);
    }
    return out;
}

// The run's first fight with the shots' and the impacts' watches as its drawn cases look at it: a run
// without graphics finds the frames of the raider's first shot and of his grenade's blast, and one drawn run
// of the same paced frames saves every frame that the cases this process runs look at, "fight-<n>.png" in
// the bundle, and ends after the last. Each case draws the same frames from the same start, so the first to
// ask plays it, once; a case that a filter or a shard leaves to another process costs this one nothing.
struct FirstFight
{
    fs::path bundle;
    PlayerRun unseen;
    // The frame the raider's first shot is drawn in, and the grenade's blast as the watch saw it.
    int shot = 0;
    EffectOut blast;
    PlayerRun seen;

    fs::path Frame(int n) const { return bundle / ("fight-" + std::to_string(n) + ".png"); }
};
// The frame of the first battle's golden, and the frames after the shot's and about the blast's spawn that
// their cases look at.
constexpr int kFirstBattleFrame = 1060;
const std::vector<int> kAfterTheShot = {0, 1, 2, 5};
const std::vector<int> kAfterTheBlast = {-2, 1, 10, 20, 30, 52, 64, 76};
const char kFirstBattleCase[] = "TheRunsFirstBattleLooksAsItsGolden";
const char kShotCase[] = "TheFrameAfterTheRaidersFirstShotShowsItsRoundAndFlashAsItsGolden";
const char kBlastCase[] = "TheRaidersGrenadeBlastShowsItsFireballInOrderAndThenItsMarkFading";

// Whether this process runs the player case of that name.
bool RunsHere(const char* name)
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i)
    {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; std::string(suite.name()) == "GamePlayer" && j < suite.total_test_count(); ++j)
            if (std::string(suite.GetTestInfo(j)->name()) == name)
                return suite.GetTestInfo(j)->should_run();
    }
    return false;
}

FirstFight PlayTheFirstFight()
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunImpactRig(6000).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    FirstFight fight;
    fight.bundle = MakeBundle("ShippedFirstFight", files, false);
    const bool shot = RunsHere(kShotCase), blast = RunsHere(kBlastCase);
    std::set<int> frames;
    if (RunsHere(kFirstBattleCase))
        frames.insert(kFirstBattleFrame);
    if (shot || blast)
    {
        DataHome dataHome(fight.bundle.parent_path() / "ShippedFirstFightHome");
        fight.unseen = RunPlayer(fight.bundle, "-batchmode -frames 20000");
        const std::vector<int> flashes = ShotFrames(fight.unseen.output, "Muzzle effect out");
        const std::vector<EffectOut> blasts = EffectsOut(fight.unseen.output, "Grenade Blast");
        if (fight.unseen.status != 0 || flashes.empty() || blasts.empty())
            return fight;
        // The watch sees the shot and the blast in the frame after they are drawn first.
        fight.shot = flashes[0] - 1;
        fight.blast = blasts[0];
        for (int at : kAfterTheShot)
            if (shot)
                frames.insert(fight.shot + at);
        for (int at : kAfterTheBlast)
            if (blast)
                frames.insert(fight.blast.frame - 1 + at);
    }
    if (frames.empty())
        return fight;
    std::string list;
    for (int n : frames)
        list += (list.empty() ? "" : ",") + std::to_string(n);
    DataHome dataHome(fight.bundle.parent_path() / "ShippedFirstFightGraphicsHome");
    UseMesa();
    fight.seen = RunPlayer(fight.bundle, "-frames " + std::to_string(*frames.rbegin() + 4) + " -capture-frames " +
                                             list + " -capture-file '" + (fight.bundle / "fight-%d.png").string() + "'");
    return fight;
}

const FirstFight& TheFirstFight()
{
    static const FirstFight fight = PlayTheFirstFight();
    return fight;
}

// Whether the runs the case needs played: the one without graphics, where the shot and the blast were
// found, unless it looks at the first battle's frame alone, and the drawn one.
testing::AssertionResult Played(const FirstFight& fight, bool unseenToo = true)
{
    if (unseenToo && (fight.unseen.status != 0 || fight.shot <= 0))
        return testing::AssertionFailure() << "the run without graphics, status " << fight.unseen.status << ":\n"
                                           << fight.unseen.output;
    if (fight.seen.status != 0)
        return testing::AssertionFailure() << "the drawn run, status " << fight.seen.status << ":\n" << fight.seen.output;
    return testing::AssertionSuccess();
}
} // namespace

// What a person sees of the first fight: the raider's first battle turn against the warden he saw,
// as the camera rig frames it, against its golden at half size.
TEST(GamePlayer, TheRunsFirstBattleLooksAsItsGolden)
{
    const FirstFight& fight = TheFirstFight();
    ASSERT_TRUE(Played(fight, false));
    CapturedFrame frame;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(fight.Frame(kFirstBattleFrame).c_str(), frame.rgba, frame.width, frame.height, error))
        << error;
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const std::vector<uint8_t> half = HalfSize(frame);
    EXPECT_TRUE(MatchesGoldenImage("GameRunFirstBattle", half.data(), frame.width / 2, frame.height / 2, 24));
}

// The raider's pistol in the run's first fight: each shot hands a muzzle effect out of the pool at the
// muzzle and sends a round from there in the same frame, which lands on the warden or flies past him; the
// shot's bang begins within two blocks of its frame.
TEST(GamePlayer, TheRunsRaiderShootsWithAFlashARoundAndABangForEveryShot)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunShotRig(6000).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedShots", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedShotsHome");
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 20000 -audio-capture-file " + wav.string());
    ASSERT_EQ(0, run.status) << run.output;
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    const std::vector<int> flashes = ShotFrames(run.output, "Muzzle effect out");
    const std::vector<int> rounds = ShotFrames(run.output, "Round left");
    const std::vector<int> landings = ShotFrames(run.output, "Round landed");
    ASSERT_GE(flashes.size(), 2u) << run.output;
    EXPECT_EQ(rounds, flashes) << run.output;
    EXPECT_EQ(landings.size(), rounds.size()) << run.output;
    ASSERT_NE(run.output.find("The warden is down"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("GameSounds has no audio source"), std::string::npos) << "the fight's cues play";

    // Each round leaves from where its muzzle effect stands.
    for (size_t i = 0; i < flashes.size(); ++i)
    {
        const std::string at = " in frame " + std::to_string(flashes[i]) + " at ";
        EXPECT_EQ(RestOfLine(run.output, "Muzzle effect out" + at), RestOfLine(run.output, "Round left" + at));
        if (i < landings.size())
            EXPECT_GT(landings[i], rounds[i]);
    }

    const CapturedMix mix = ReadMix(wav);
    ASSERT_GT(mix.channels, 0);
    for (int frame : flashes)
        EXPECT_TRUE(mix.SoundBeginsNear(frame, 0.2f))
            << "no bang begins within two blocks of the shot in frame " << frame;
    // Nothing of the fight clips: the people's steps as the run starts, the turns' cues over the click that
    // ended the turn, the bangs, the hits with the warden's hurt voice over them and his death with the
    // battle-left cue all stay under full scale with room to spare.
    ASSERT_FALSE(mix.samples.empty());
    size_t loudest = 0;
    for (size_t i = 0; i < mix.samples.size(); ++i)
        if (std::fabs(mix.samples[i]) > std::fabs(mix.samples[loudest]))
            loudest = i;
    EXPECT_LT(std::fabs(mix.samples[loudest]), 0.9f)
        << "in frame " << loudest / size_t(mix.channels) / kShotBlockFrames;
}

// What a person sees of the first shot: the frame after it, the round just off the muzzle with its trail
// and the flash lit before it, against its golden at half size. The flash's sheet plays in order, brightest
// in the shot's own frame, dimmer in the next and clear from the one after. The shot's frame comes from a
// run without graphics, which paces the same frames; the watch sees the shot in the frame after it.
TEST(GamePlayer, TheFrameAfterTheRaidersFirstShotShowsItsRoundAndFlashAsItsGolden)
{
    const FirstFight& fight = TheFirstFight();
    ASSERT_TRUE(Played(fight));
    // The shot's frame, the one after it, the next, and the flash's last.
    std::vector<CapturedFrame> frames(kAfterTheShot.size());
    for (size_t i = 0; i < kAfterTheShot.size(); ++i)
    {
        std::string error;
        const fs::path png = fight.Frame(fight.shot + kAfterTheShot[i]);
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), frames[i].rgba, frames[i].width, frames[i].height, error)) << error;
        ASSERT_EQ(frames[i].width, 1136);
        ASSERT_EQ(frames[i].height, 640);
    }
    // The raider stands near (595, 320) of the frame, facing the warden on his left: the flash lights the
    // pixels around his muzzle to a full red, the round and its trail those just left of it nearly so (a
    // round that hits flies low enough to fall across two rows of pixels), and nothing else of the dim floor
    // is that bright.
    const auto bright = [](const CapturedFrame& frame, int x0, int y0, int x1, int y1, int level = 250) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += frame.At(x, y)[0] >= level ? 1 : 0;
        return count;
    };
    const auto flash = [&](const CapturedFrame& frame) { return bright(frame, 575, 295, 625, 340); };
    const CapturedFrame& next = frames[1];
    EXPECT_GE(flash(frames[0]), 8) << "the flash's first, brightest frame";
    EXPECT_GE(flash(next), 3) << "the muzzle flash";
    EXPECT_LT(flash(next), flash(frames[0]));
    EXPECT_LE(flash(frames[2]), flash(next));
    EXPECT_EQ(flash(frames[3]), 0) << "the sheet's last frame is clear";
    EXPECT_GE(bright(next, 480, 295, 575, 340, 200), 3) << "the round leaving the muzzle";
    EXPECT_EQ(bright(next, 0, 0, 400, 200), 0);
    // The trail's few pixels come out up to 30 apart between an optimised build and the sanitized one, the
    // strip's points falling differently along the round's first step.
    const std::vector<uint8_t> half = HalfSize(next);
    EXPECT_TRUE(MatchesGoldenImage("GameRunPistolShot", half.data(), next.width / 2, next.height / 2, 36));
}

namespace
{
// The bands of the title's clip of that name.
std::vector<double> ClipBands(const std::string& name, int rate)
{
    const GeneratedSound sound = GeneratedClip("Menu.json", name);
    EXPECT_EQ(sound.rate, rate);
    std::vector<float> mono(sound.Frames());
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = sound.samples[i * sound.channels];
    return BandShares(mono, 0, mono.size(), rate);
}

// A run from the title into the first fight, with the mix captured: its log, the frame the encounter turned
// to battle in, and the mix's left channel. The music's cases hear the same run, made once.
constexpr int kMusicRate = 48000;
struct MusicRun
{
    std::string output;
    int battle = 0;
    std::vector<float> mono;
};
MusicRun RunTheMusic()
{
    const std::string name = "ShippedMusic";
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "Menu.json", kMenuDriverObjects);
    GameSceneFileInto(files, "level1", "Game.json", RunMusicRig(8000).c_str());
    GameSceneFileInto(files, "level2", "Tutorial.json", RunWalkRig(300).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    const fs::path bundle = MakeBundle(name, files, false);
    DataHome dataHome(bundle.parent_path() / (name + "Home"));
    MusicRun music;
    // The first launch teaches; the title shows from the next.
    EXPECT_EQ(0, RunPlayer(bundle, "-batchmode -frames 2000").status);
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 30000 -audio-capture-file " + wav.string());
    music.output = run.output;
    EXPECT_EQ(0, run.status) << run.output;
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    // The title's theme fades out before the playlist's clip begins.
    ExpectInOrder(run.output, {"Tapped New run", "Music mode 2 clip Menu theme", "Music mode 2 clip ",
                               "Encounter mode 2 in frame ", "Music mode 3 clip Drums in frame "});
    music.battle = std::atoi(RestOfLine(run.output, "Encounter mode 2 in frame ").c_str());
    EXPECT_EQ(std::atoi(RestOfLine(run.output, "Music mode 3 clip Drums in frame ").c_str()), music.battle)
        << "the music turns in the battle's own frame";
    const CapturedMix mix = ReadMix(wav);
    EXPECT_GT(mix.channels, 0);
    if (mix.channels > 0 &&
        size_t(music.battle) * kShotBlockFrames + 2 * kMusicRate < mix.samples.size() / mix.channels)
    {
        music.mono.resize(mix.samples.size() / mix.channels);
        for (size_t i = 0; i < music.mono.size(); ++i)
            music.mono[i] = mix.samples[i * mix.channels];
    }
    return music;
}
const MusicRun& TheMusicRun()
{
    static const MusicRun run = RunTheMusic();
    return run;
}
} // namespace

// The game's music heard through a run: after the title's theme, the run plays a clip of the exploring playlist,
// and in the frame the raider's sighting turns the encounter to battle the music player turns to the
// tension loop. In the captured mix the second before that frame sounds like the playlist's clip and what
// follows the battle's cue like the tension loop, each told by its spectrum against the clips the writer makes.
TEST(GamePlayer, TheRunsMusicTurnsFromThePlaylistToTensionWhenTheBattleStarts)
{
    const MusicRun& run = TheMusicRun();
    ASSERT_FALSE(run.mono.empty());
    const size_t tide = run.output.find("Music mode 2 clip Tide"), reef = run.output.find("Music mode 2 clip Reef");
    ASSERT_TRUE(tide != std::string::npos || reef != std::string::npos) << run.output;
    const std::string playlist = tide < reef ? "Tide" : "Reef";
    const std::vector<float>& mono = run.mono;
    const int rate = kMusicRate;
    const size_t second = rate;
    const size_t at = size_t(run.battle) * kShotBlockFrames;
    ASSERT_GT(at, 2 * second);
    const std::vector<double> exploring = ClipBands(playlist, rate);
    const std::vector<double> tension = ClipBands("Drums", rate);
    const std::vector<double> before = BandShares(mono, at - second - 4 * kShotBlockFrames, second, rate);
    // The battle's own cue sounds over the music from that frame, a loud square chord that shares the
    // playlist's strongest band, and the leader's turn begins with its cue a second later: between the two
    // the music is heard alone.
    const size_t cue = GeneratedClip("Game.json", "Cue Battle entered").Frames();
    const size_t quiet = at + 4 * kShotBlockFrames + cue;
    ASSERT_LT(quiet + second / 4, at + second);
    const std::vector<double> after = BandShares(mono, quiet, at + second - quiet, rate);
    EXPECT_GT(Likeness(before, exploring), Likeness(before, tension));
    EXPECT_GT(Likeness(after, tension), Likeness(after, exploring));
}

namespace
{
// How strongly the clip, looping from sample `start` on, sounds in the mix over [from, to): the least-squares
// gain of the clip's samples against the mix's.
double ClipGain(const std::vector<float>& mix, const std::vector<float>& clip, size_t start, size_t from, size_t to)
{
    double dot = 0.0, power = 0.0;
    for (size_t i = std::max(from, start); i < to && i < mix.size() && !clip.empty(); ++i)
    {
        const double c = clip[(i - start) % clip.size()];
        dot += mix[i] * c;
        power += c * c;
    }
    return power > 0.0 ? dot / power : 0.0;
}
} // namespace

// In battle the music goes down under the world's sounds: between the battle's cue and the leader's turn
// only the music plays, and the tension loop is heard there at its volume of 0.75; while each of the raider's
// bangs sounds, the mixer's ducking holds the loop at well under half of that (without the ducking the same
// measure reads 0.6 to 0.8). The loop's level is measured against the clip the writer makes, so the bang over
// it hardly counts.
TEST(GamePlayer, InBattleTheMusicIsDuckedUnderEachShotsBang)
{
    const MusicRun& run = TheMusicRun();
    ASSERT_FALSE(run.mono.empty());
    const GeneratedSound drums = GeneratedClip("Menu.json", "Drums");
    ASSERT_EQ(drums.rate, kMusicRate);
    std::vector<float> clip(drums.Frames());
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = drums.samples[i * drums.channels];
    const size_t at = size_t(run.battle) * kShotBlockFrames;
    const size_t quiet = at + 4 * kShotBlockFrames + GeneratedClip("Game.json", "Cue Battle entered").Frames();
    const size_t turn = at + kMusicRate;
    // The loop starts at the edge of a block a few blocks after the frame that asks for it.
    size_t start = 0;
    double alone = -1.0;
    for (int k = -2; k <= 8; ++k)
    {
        const size_t candidate = size_t(run.battle + k) * kShotBlockFrames;
        const double gain = ClipGain(run.mono, clip, candidate, quiet, turn);
        if (gain > alone)
        {
            alone = gain;
            start = candidate;
        }
    }
    EXPECT_NEAR(alone, 0.75, 0.08) << "the music alone, at its tension volume";
    int bangs = 0;
    for (int shot : ShotFrames(run.output, "Muzzle effect out"))
    {
        if (shot <= run.battle)
            continue;
        // The bang from its sixth block to its fifteenth, past its loud crack, whose noise would blur the
        // measure, and before its end.
        const size_t bang = size_t(shot + 6) * kShotBlockFrames, end = size_t(shot + 15) * kShotBlockFrames;
        if (end > run.mono.size())
            break;
        EXPECT_LT(ClipGain(run.mono, clip, start, bang, end), 0.4 * alone)
            << "the music under the bang of the shot in frame " << shot;
        ++bangs;
    }
    EXPECT_GE(bangs, 2) << run.output;
}

namespace
{
// A frame the player saved, and what a person sees of a square of it.
struct SavedFrame
{
    std::string rgba;
    int width = 0;
    int height = 0;

    const uint8_t* At(int x, int y) const
    {
        return reinterpret_cast<const uint8_t*>(rgba.data()) + (size_t(y) * width + x) * 4;
    }
    // The mean brightness (0..255) of the square of half size r about (cx, cy).
    double Brightness(int cx, int cy, int r) const
    {
        double sum = 0;
        for (int y = cy - r; y < cy + r; ++y)
            for (int x = cx - r; x < cx + r; ++x)
                sum += (At(x, y)[0] + At(x, y)[1] + At(x, y)[2]) / 3.0;
        return sum / (4.0 * r * r);
    }
    // Pixels of that square lit in the fire's colours, red high and above green above blue, that were not
    // so in the frame before.
    int Fiery(const SavedFrame& before, int cx, int cy, int r) const
    {
        const auto fiery = [](const uint8_t* p) { return p[0] >= 180 && p[0] > p[1] && p[1] > p[2]; };
        int count = 0;
        for (int y = cy - r; y < cy + r; ++y)
            for (int x = cx - r; x < cx + r; ++x)
                count += fiery(At(x, y)) && !fiery(before.At(x, y)) ? 1 : 0;
        return count;
    }
    std::vector<uint8_t> Square(int cx, int cy, int r) const
    {
        std::vector<uint8_t> square;
        for (int y = cy - r; y < cy + r; ++y)
            square.insert(square.end(), At(cx - r, y), At(cx + r, y));
        return square;
    }
};
} // namespace

// The run's first fight with the impacts' watch: every round that lands shows an impact the frame it
// lands, blood where it hits the warden (his health drops in that frame), each with its own sound beginning
// with it; the raider, finding the warden staying put, throws a grenade on him, whose blast comes out where
// it lands with its bang and hurts him, whom the blast can only find since his unit controls him.
TEST(GamePlayer, TheRunsRoundsShowTheirImpactsAndTheRaidersGrenadeBlastsWhereItLands)
{
    BundleFiles files = ShippedFiles("Game.json");
    GameSceneFileInto(files, "level0", "Game.json", RunImpactRig(6000).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedImpacts", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedImpactsHome");
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 20000 -audio-capture-file " + wav.string());
    ASSERT_EQ(0, run.status) << run.output;
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    // The watch sees a spawned effect in the frame after, as it sees a landing.
    const std::vector<int> landings = ShotFrames(run.output, "Round landed");
    std::vector<int> hurts;
    for (size_t at = run.output.find("Warden's health "); at != std::string::npos;
         at = run.output.find("Warden's health ", at + 1))
        hurts.push_back(std::atoi(run.output.c_str() + run.output.find(" in frame ", at) + 10));
    std::vector<int> impacts;
    for (const char* kind : {"Body Impact", "Wall Impact", "Ground Impact"})
        for (const EffectOut& impact : EffectsOut(run.output, kind))
            impacts.push_back(impact.frame - 1);
    std::sort(impacts.begin(), impacts.end());
    ASSERT_GE(landings.size(), 2u) << run.output;
    EXPECT_EQ(impacts, landings) << run.output;
    for (const EffectOut& blood : EffectsOut(run.output, "Body Impact"))
        EXPECT_NE(std::find(hurts.begin(), hurts.end(), blood.frame), hurts.end()) << "no hurt with the blood in frame "
                                                                                   << blood.frame;
    const std::vector<int> thrown = ShotFrames(run.output, "Grenade left");
    const std::vector<EffectOut> blasts = EffectsOut(run.output, "Grenade Blast");
    ASSERT_EQ(thrown.size(), 1u) << run.output;
    ASSERT_EQ(blasts.size(), 1u) << run.output;
    EXPECT_GT(blasts[0].frame, thrown[0] + 10);
    EXPECT_NE(std::find(hurts.begin(), hurts.end(), blasts[0].frame), hurts.end()) << "the blast hurts the warden";

    // Each impact's sound and the blast's bang begin within two blocks of the frame they come out in.
    const CapturedMix mix = ReadMix(wav);
    ASSERT_GT(mix.channels, 0);
    for (int impact : impacts)
        EXPECT_TRUE(mix.SoundBeginsNear(impact, 0.2f))
            << "no sound begins within two blocks of the impact in frame " << impact;
    EXPECT_TRUE(mix.SoundBeginsNear(blasts[0].frame - 1, 0.2f))
        << "no bang begins within two blocks of the blast in frame " << blasts[0].frame - 1;
}

// What a person sees of the grenade's blast, from the frame it comes out: the fireball's sheet in order,
// its bright core first and a wider, darker ball of smoke after, gone when the sheet ends; the scorch mark
// under it then, fading back into the floor, darkest first. Against their goldens, the square of 120
// pixels about the blast. The blast's frame comes from a run without graphics, which paces the same frames.
TEST(GamePlayer, TheRaidersGrenadeBlastShowsItsFireballInOrderAndThenItsMarkFading)
{
    const FirstFight& fight = TheFirstFight();
    ASSERT_TRUE(Played(fight));
    const EffectOut blast = fight.blast;
    // Drawn first in the frame before the watch sees it; the sheet plays over 40 frames, the mark holds to
    // frame 27 and is gone at 90, and the warden falls at 79, when the camera turns to him.
    const int spawn = blast.frame - 1;
    const std::vector<int>& after = kAfterTheBlast;
    std::vector<SavedFrame> frames(after.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        std::string error;
        const fs::path png = fight.Frame(spawn + after[i]);
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), frames[i].rgba, frames[i].width, frames[i].height, error)) << error;
    }
    const SavedFrame& before = frames[0];
    const int x = blast.x, y = blast.y;
    // The sheet's first frames burn; by its fourth the fire has turned to smoke, which the last frame clears.
    EXPECT_GE(frames[1].Fiery(before, x, y, 30), 20) << "the fireball's core";
    EXPECT_LT(frames[4].Fiery(before, x, y, 30), frames[1].Fiery(before, x, y, 30));
    EXPECT_LT(frames[3].Brightness(x, y, 30), before.Brightness(x, y, 30) - 5) << "the ball of smoke";
    EXPECT_LT(frames[5].Fiery(before, x, y, 30), 10) << "the sheet's last frame is clear";
    // The mark, below and left of the warden standing at the blast's middle, lighter each time.
    const int mx = x - 12, my = y + 10;
    const double floor = before.Brightness(mx, my, 6);
    EXPECT_LT(frames[5].Brightness(mx, my, 6), floor - 15) << "the scorch mark";
    EXPECT_GT(frames[6].Brightness(mx, my, 6), frames[5].Brightness(mx, my, 6) + 3);
    EXPECT_GT(frames[7].Brightness(mx, my, 6), frames[6].Brightness(mx, my, 6) + 3);
    EXPECT_LT(frames[7].Brightness(mx, my, 6), floor);
    for (size_t i = 1; i < after.size(); ++i)
    {
        const std::vector<uint8_t> square = frames[i].Square(x, y, 60);
        EXPECT_TRUE(MatchesGoldenImage(("GameRunGrenadeBlast" + std::to_string(after[i])).c_str(), square.data(), 120,
                                       120, 24));
    }
}

// The explored-area map after the warden walked through the doorway into the second room: the map screen
// shows the real maze's plan where he has been (the first room and the part of the second he has seen, with
// the wall and the doorway between them and his marker), and the rooms he has not seen dark. Its view is
// held to its golden.
TEST(GamePlayer, TheRunsMapShowsTheRoomsTheWardenWalkedExploredAndTheOthersDark)
{
    BundleFiles files = ShippedFiles("Game.json");
    // The map is saved a second after its tap, long open.
    GameSceneFileInto(files, "level0", "Game.json", RunWalkToTheMapRig(50).c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedMap", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedMapHome");
    UseMesa();
    const PlayerRun run = RunPlayer(bundle, "-frames 3000 -capture-file '" + (bundle / "map-%d.png").string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& output = run.output;
    ExpectInOrder(output, {"Tap second 63.5 29.5", "Crossed the wall at z ", "Stood at ", "Tap Map in frame ",
                           "Saved in frame "});
    // The elder's plate, over him as the run starts (the name-plate case reads it there), has gone under the
    // fog with his place once the warden stands in the second room.
    ExpectInOrder(output, {"Tap second", "Stood at ", "Person's labels hidden"});
    // The walk takes about 780 paced frames.
    EXPECT_LT(std::atoi(RestOfLine(output, "Tap Map in frame ").c_str()), 1050) << output;
    CapturedFrame frame;
    std::string error;
    const fs::path png = bundle / ("map-" + RestOfLine(output, "Saved in frame ") + ".png");
    ASSERT_TRUE(EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error)) << error << "\n" << output;
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    // The map's view, 680 x 340 points centred 4 above the screen's centre, shows 224 x 112 units of the
    // level around the warden at (63.5, 29.5), about 3.04 pixels to the unit.
    const auto pixel = [&](float x, float z) {
        const int px = int(568.0f + (x - 63.5f) * 680.0f / 224.0f), py = int(316.0f - (z - 29.5f) * 680.0f / 224.0f);
        return frame.At(px, py);
    };
    const auto brightness = [](const uint8_t* p) { return int(p[0]) + p[1] + p[2]; };
    const struct
    {
        const char* where;
        float x, z;
        bool explored;
    } places[] = {{"the first room", 35.0f, 27.5f, true}, {"the second room", 75.0f, 27.5f, true},
                  {"the room east of the second", 140.0f, 27.5f, false},
                  {"the room north of the first", 27.5f, 70.0f, false},
                  {"the room north of the second", 75.0f, 72.0f, false}};
    for (const auto& place : places)
    {
        const uint8_t* p = pixel(place.x, place.z);
        if (place.explored)
        {
            EXPECT_GT(brightness(p), 400) << place.where;
            EXPECT_GT(int(p[0]), int(p[2]) + 30) << place.where << ": the plan's floor is a warm paper";
        }
        else
            EXPECT_LT(brightness(p), 80) << place.where;
    }
    // The wall between the rooms is drawn dark on the explored floor, its doorway open at z 27.5.
    EXPECT_LT(brightness(pixel(55.5f, 40.0f)), 300) << "the wall";
    EXPECT_GT(brightness(pixel(55.5f, 27.5f)), 400) << "the doorway";
    std::vector<uint8_t> view(size_t(680) * 340 * 4);
    for (int y = 0; y < 340; ++y)
        std::memcpy(&view[size_t(y) * 680 * 4], frame.At(228, 146 + y), 680 * 4);
    EXPECT_TRUE(MatchesGoldenImage("GameRunMap", view.data(), 680, 340, 24));
}

// The characters are lit by the run's light probes: the warden's body blends the probes of the lattice laid
// over the maze, and the cell its drawing found holds the body's centre.
TEST(GamePlayer, TheRunsWardenIsLitByTheLightProbesAroundHim)
{
    BundleFiles files = ShippedFiles("Game.json");
    const std::string rig = std::string("[") + SceneScript(5160, "CharacterProbeLog", "MarrowtideTests.dll") + "," +
                            SceneObject(5161, "Probe log", {5163}) + "," +
                            SceneBehaviour(5163, 5161, 5160,
                                           SceneReference("player", "PlayerUnit", 2341) +
                                               R"(,{"name":"atFrame","type":"int","value":30})") +
                            "]";
    GameSceneFileInto(files, "level0", "Game.json", rig.c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle("ShippedProbes", files, false);
    DataHome dataHome(bundle.parent_path() / "ShippedProbesHome");
    CapturedFrame frame;
    std::string output;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 100 -capture-frame 20", frame, &output));
    const std::string line = RestOfLine(output, "Body probes: ");
    EXPECT_EQ(line.rfind("usage 1 of 234, cell ", 0), 0u) << output;
    EXPECT_NE(line.find(", inside"), std::string::npos) << output;
}

namespace
{
// Frame 120 of a new run on the run cases' maze, paced, its description edited as given, and the player's
// options added.
testing::AssertionResult CaptureFirstTile(const std::string& name, const std::string& options, CapturedFrame& frame,
                                          const std::function<std::string(std::string)>& edit = nullptr)
{
    const std::string seeded = "[" + FramePacerRig(0) + "," + SceneScript(5150, "FixedSeed", "MarrowtideTests.dll") +
                               "," + SceneObject(5151, "Seed", {5153}) + "," +
                               SceneBehaviour(5153, 5151, 5150, kRunSeed) + "]";
    BundleFiles files = ShippedFiles("Game.json");
    const std::string description = ReadText(GameDescriptionPath("Game.json"));
    files["level0"] = GameSceneTextWith(edit ? edit(description) : description, seeded.c_str());
    files["globalgamemanagers"] = ShippedManagers("0.02");
    const fs::path bundle = MakeBundle(name, files, false);
    DataHome dataHome(bundle.parent_path() / (name + "Home"));
    testing::AssertionResult ran = RunAndCaptureFrame(bundle, "-frames 125 -capture-frame 120 " + options, frame);
    if (ran && (frame.width != 1136 || frame.height != 640))
        return testing::AssertionFailure() << "a frame of " << frame.width << " x " << frame.height;
    return ran;
}
} // namespace

// The sun's shadows on the run's first tile keep 40 % of its light, so that the floor's stones still read
// inside them from the orthographic camera: against the same frame with the sun casting none, every pixel
// they darken keeps at least 0.4 of its lit value in each channel (a level of slack for llvmpipe), none is
// black, and the walls', crates' and people's shadows darken a good part of the lit floor.
TEST(GamePlayer, TheRunsSunShadowsDarkenTheFloorByNoMoreThanTheirStrength)
{
    const std::string sunShadows = R"("value": {"m_Type": 1, "m_Resolution": -1, "m_CustomResolution": -1, "m_Strength": 0.6)";
    CapturedFrame shadowed, unshadowed;
    ASSERT_TRUE(CaptureFirstTile("RunSunShadows", "", shadowed));
    ASSERT_TRUE(CaptureFirstTile("RunSunUnshadowed", "", unshadowed, [&](std::string description) {
        EXPECT_NE(description.find(sunShadows), std::string::npos);
        return Replaced(description, sunShadows, Replaced(sunShadows, "\"m_Type\": 1", "\"m_Type\": 0"));
    }));
    constexpr double kStrength = 0.6;
    int darkened = 0, tooDark = 0, black = 0;
    std::string first;
    // Above the HUD's buttons.
    for (int y = 0; y < 550; ++y)
        for (int x = 0; x < shadowed.width; ++x)
        {
            const uint8_t* shade = shadowed.At(x, y);
            const uint8_t* lit = unshadowed.At(x, y);
            if (shade[0] + shade[1] + shade[2] + 18 > lit[0] + lit[1] + lit[2])
                continue;
            ++darkened;
            black += shade[0] + shade[1] + shade[2] < 30;
            for (int c = 0; c < 3; ++c)
                if (shade[c] + 3 < (1.0 - kStrength) * lit[c] && tooDark++ == 0)
                    first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c) +
                            ": " + std::to_string(shade[c]) + " in the shadow, " + std::to_string(lit[c]) + " lit";
        }
    EXPECT_GT(darkened, 2000) << "the sun's shadows darken the floor";
    EXPECT_EQ(0, tooDark) << first;
    EXPECT_EQ(0, black);
}

// The run's lit tiles at the quality levels chosen by name. "High" lights the tiles' lamps per pixel: the far
// wall of the first tile glows warm beside its lamp and not a few steps along it. "Low" (no pixel light)
// lights them per vertex, between the wall's far-apart corners, so the wall takes about the same light
// along it and the glow is gone.
TEST(GamePlayer, TheRunsQualityLevelsLightItsTilesPerPixelAtHighAndPerVertexAtLow)
{
    CapturedFrame high, low;
    ASSERT_TRUE(CaptureFirstTile("RunQualityHigh", "-quality-level High", high));
    ASSERT_TRUE(CaptureFirstTile("RunQualityLow", "-quality-level Low", low));
    // Red, the lamp's warm light on the red wall: beside the lamp at (880, 108) and 70 pixels along it.
    const auto red = [](const CapturedFrame& frame, int x) { return MeanChannelAround(frame.rgba, frame.width, x, 108, 0, 14); };
    EXPECT_GT(red(high, 880) - red(low, 880), 25.0) << "the lamp's glow beside it at High";
    EXPECT_GT(red(high, 880) - red(high, 950), 25.0) << "falling off along the wall at High";
    EXPECT_NEAR(red(low, 880), red(low, 950), 12.0) << "about even along the wall at Low";
    // The lit floor in the warden's sight, far from any lamp, is the same at both.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(MeanChannelAround(high.rgba, high.width, 560, 420, c, 24),
                    MeanChannelAround(low.rgba, low.width, 560, 420, c, 24), 4.0)
            << "channel " << c;
}
