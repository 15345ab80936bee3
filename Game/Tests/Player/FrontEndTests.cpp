#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>

// The game's front end in the real player: the menu scene of the game bundle starts a run through taps on
// its title screen, and its music player comes along into the game scene, where the encounter's battle
// turns it to tension.

namespace
{
// The game scene's encounter and the driver that starts its battle.
const char kGameDriver[] = R"([
{"localIdentifier":5010,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"EncounterManager"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"EncounterManager"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"Marrowtide.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":5011,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"GameDriver"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"GameDriver"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":5012,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":5013}},{"component":{"fileID":0,"pathID":5014}},{"component":{"fileID":0,"pathID":5015}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Encounter"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":5013,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":5012}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":5014,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":5012}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":5010}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"sleepRadius","type":"float","value":30},{"name":"wakeRadius","type":"float","value":20},{"name":"firstTurnDelay","type":"float","value":1.0},{"name":"exploreTurnPeriod","type":"float","value":5.0}]},
{"localIdentifier":5015,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":5012}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":5011}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"encounter","type":"PPtr<$EncounterManager>","value":{"fileID":0,"pathID":5014}}]}
])";

// The sample's managers with the test scripts, the menu first and the game scene second, and the eight
// quality levels the game's device table names.
std::string MenuManagers()
{
    return ManagersWithScenesText({"Assets/Scenes/Menu.plimo", "Assets/Scenes/Game.plimo"});
}

// The number after "music " in the line that starts with the prefix; empty when the line is missing.
std::string MusicIdIn(const std::string& output, const std::string& prefix)
{
    const size_t at = output.find(prefix + "music ");
    if (at == std::string::npos)
        return {};
    const size_t from = at + prefix.size() + 6;
    return output.substr(from, output.find(' ', from) - from);
}
} // namespace

// The default device model is of the newest generation: the high level 7. The title plays the menu theme
// while the preview flinches; the taps start a run, and after the load the same player fades into a
// playlist clip; the battle switches it to the looping tension clip at its volume.
TEST(GamePlayer, TheTitleStartsARunAndItsMusicFollowsIntoTheGameScene)
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "menu.json", kMenuDriverObjects);
    files["level1"] = GameSceneWith(kGameDriver, {});
    SerializeInto(files, "globalgamemanagers", MenuManagers());
    const fs::path bundle = MakeBundle("FrontEnd", files, false);
    const PlayerRun run = RunPlayer(bundle, kBatchUntilTheScriptQuits);
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Quality 7", "Preview Hurt", "Title music ", " mode 1 clip Menu theme playing",
                               "Tapped New run", "Tapped Easy", "Game music ", " mode 2 clip ", " playing",
                               "Battle music ", " mode 3 clip Drums playing volume 0.75"});
    const std::string title = MusicIdIn(run.output, "Title ");
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(MusicIdIn(run.output, "Game "), title) << "the same player";
    const size_t game = run.output.find("Game music ");
    ASSERT_NE(game, std::string::npos);
    const std::string gameLine = run.output.substr(game, run.output.find('\n', game) - game);
    EXPECT_TRUE(gameLine.find("clip Tide") != std::string::npos || gameLine.find("clip Reef") != std::string::npos)
        << gameLine;
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
