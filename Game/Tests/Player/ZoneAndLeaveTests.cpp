#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The exploration scene of the game bundle in the real player: a watchman guarding the zone that lists
// the chest turns on the player who opens it, and a leave button saves the run and loads the menu scene.

namespace
{
std::string JoinedRecords(const std::vector<std::string>& records)
{
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// SceneObject standing at the point instead of the origin.
std::string PlacedObject(int id, const char* name, const std::vector<int>& behaviours, float x, float y, float z)
{
    const std::string origin = R"("value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale")";
    char placed[160];
    std::snprintf(placed, sizeof placed, R"("value":{"x":%g,"y":%g,"z":%g}},{"name":"m_LocalScale")", double(x),
                  double(y), double(z));
    return Replaced(SceneObject(id, name, behaviours), origin, placed);
}

std::string FloatRangeField(const char* name, float min, float max)
{
    char field[200];
    std::snprintf(field, sizeof field,
                  R"(,{"name":"%s","type":"FloatRange","fields":[{"name":"min","type":"float"},{"name":"max","type":"float"}],"value":{"min":%g,"max":%g}})",
                  name, double(min), double(max));
    return field;
}

std::string FloatField(const char* name, float value)
{
    char field[96];
    std::snprintf(field, sizeof field, R"(,{"name":"%s","type":"float","value":%g})", name, double(value));
    return field;
}

const char kPacerScript[] =
    R"({"localIdentifier":5107,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})";

// After the exploration scene's objects (up to 3194; its scripts NavMover 2105, Inventory 2181, ItemStore
// 2182, NpcCharacter 2127 and NpcUnit 2262, its player unit 2341, encounter 2321, chest 2752 at (8, 3),
// tap simulator 2050 and HUD camera 2028): the scripts 5100 to 5107, a watchman 5110 five metres before the
// chest looking at it, his route 5120, the yard 5130 that lists the chest, and the test rig 5140.
std::string ZoneAlarmRig()
{
    return JoinedRecords({
        SceneScript(5100, "PatrolBehaviour", "Marrowtide.dll"),
        SceneScript(5101, "PatrolRoute", "Marrowtide.dll"),
        SceneScript(5102, "ActivityZone", "Marrowtide.dll"),
        SceneScript(5103, "ActivityZoneIndex", "Marrowtide.dll"),
        SceneScript(5104, "ZoneAlarmScript", "MarrowtideTests.dll"),
        SceneScript(5105, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(5106, "WalkableGround", "MarrowtideTests.dll"),
        kPacerScript,
        PlacedObject(5110, "Watchman", {5118, 5119, 5112, 5113, 5114, 5115, 5116, 5117}, 8, 0.5f, -2),
        R"({"localIdentifier":5118,"classID":195,"className":"NavMeshAgent","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":5110}},{"name":"m_Enabled","type":"UInt8","align":true,"value":0}]})",
        R"({"localIdentifier":5119,"classID":208,"className":"NavMeshObstacle","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":5110}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1}]})",
        SceneBehaviour(5112, 5110, 2105,
                       SceneReference("agent", "NavMeshAgent", 5118) + SceneReference("obstacle", "NavMeshObstacle", 5119) +
                           R"(,{"name":"useAgent","type":"bool","value":false,"align":true})" + FloatField("speed", 2) +
                           FloatField("turnRate", 10)),
        SceneBehaviour(5113, 5110, 2181),
        SceneBehaviour(5114, 5110, 2182),
        SceneBehaviour(5115, 5110, 2127,
                       FloatField("radius", 0.5f) + FloatField("reachRadius", 1.5f) + FloatField("maxHealth", 40) +
                           SceneReference("mover", "NavMover", 5112) + SceneReference("inventory", "Inventory", 5113)),
        SceneBehaviour(5116, 5110, 2262,
                       SceneReference("character", "NpcCharacter", 5115) + SceneReference("eye", "Transform", 5111) +
                           FloatField("sightRange", 8) + FloatField("viewAngle", 60) +
                           SceneReference("primaryBehaviour", "NpcBehaviour", 5117)),
        SceneBehaviour(5117, 5110, 5100,
                       SceneReference("route", "PatrolRoute", 5122) + FloatRangeField("waitTime", 1000, 1000) +
                           FloatRangeField("lookAngle", 0, 0) + FloatRangeField("lookInterval", 1000, 1000) +
                           R"(,{"name":"reputationThreshold","type":"int","value":10})"),
        PlacedObject(5120, "Watch route", {5122}, 8, 0.5f, -2),
        SceneBehaviour(5122, 5120, 5101,
                       FloatField("gizmoRadius", 0.3f) + R"(,{"name":"loop","type":"bool","value":true})" +
                           R"(,{"name":"points","type":"vector","element":{"type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}]},"align":true,"value":[{"x":0,"y":0,"z":0.1}]})"),
        PlacedObject(5130, "Yard", {5132, 5133}, 8, 0.5f, 3),
        SceneBehaviour(5132, 5130, 5102,
                       FloatField("width", 10) + FloatField("depth", 10) +
                           R"(,{"name":"openables","type":"vector","element":{"type":"PPtr<$StorageContainer>"},"align":true,"value":[{"fileID":0,"pathID":2752}]})"),
        SceneBehaviour(5133, 5130, 5103),
        SceneObject(5140, "Test rig", {5142, 5143, 5144, 5145}),
        SceneBehaviour(5142, 5140, 5107, R"(,{"name":"quitAtFrame","type":"int","value":6000})"),
        SceneBehaviour(5143, 5140, 5105, R"(,{"name":"seed","type":"int","value":20261220})"),
        SceneBehaviour(5144, 5140, 5106, FloatField("size", 30)),
        SceneBehaviour(5145, 5140, 5104,
                       SceneReference("player", "PlayerUnit", 2341) + SceneReference("manager", "EncounterManager", 2321) +
                           SceneReference("chest", "LootChest", 2752) + SceneReference("watchman", "PatrolBehaviour", 5117) +
                           SceneReference("zone", "ActivityZone", 5132) + SceneReference("taps", "UiTapSimulator", 2050) +
                           SceneReference("hudCamera", "Camera", 2028)),
    });
}

// A leave button 5212 beside the HUD, named first among the player unit's leave buttons, and the script
// that taps it once the character stands (5200, rig 5220).
std::string LeaveRig()
{
    return JoinedRecords({
        SceneScript(5200, "LeaveScript", "MarrowtideTests.dll"),
        SceneObject(5210, "Leave", {5212}),
        SceneBehaviour(5212, 5210, 2311, FloatField("width", 80) + FloatField("height", 40)),
        SceneObject(5220, "Test rig", {5225}),
        SceneBehaviour(5225, 5220, 5200,
                       SceneReference("player", "PlayerUnit", 2341) + SceneReference("save", "SaveData", 2324) +
                           SceneReference("leaveButton", "UiButton", 5212)),
    });
}

// The menu scene's arrival check (5300, object 5310).
std::string MenuArrivalRig()
{
    return JoinedRecords({
        SceneScript(5300, "MenuArrival", "MarrowtideTests.dll"),
        SceneObject(5310, "Arrival", {5312}),
        SceneBehaviour(5312, 5310, 5300),
    });
}

// The sample's managers with the test scripts, the game scene first and the menu second, and the eight
// quality levels the menu's device table names.
std::string GameThenMenuManagers()
{
    return ManagersWithScenesText({"Assets/Scenes/Game.plimo", "Assets/Scenes/Menu.plimo"});
}
} // namespace

// The player taps the chest twice and opens it; the yard, which lists it, leaves an alarm mark there; the
// watchman sees the mark with the player beside it, turns hostile and starts the battle.
TEST(GamePlayer, OpeningAChestTheZoneWatchesBringsItsWatchmanDownOnThePlayer)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("explore.json", ZoneAlarmRig().c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("ZoneAlarm", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Tap chest", "Tap chest again", "Chest opened, watched by the zone yes",
                               "Alarm marks 1", "Alarm marks 0", "Watchman turned hostile",
                               "Battle begun by the watchman"});
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

// The first leave button saves the run, so the character's position is in the preferences when the menu
// scene, loaded by the button, starts.
TEST(GamePlayer, TheLeaveButtonSavesTheRunAndLoadsTheMenuScene)
{
    const std::string unit = R"({"fileID": 0, "pathID": 2340}]}]})";
    const std::string explore = Replaced(
        ReadText(fs::path(PLIMO_GAME_DESCRIPTIONS) / "explore.json"), unit,
        R"({"fileID": 0, "pathID": 2340}]}, {"name": "leaveButtons", "type": "vector", "element": {"type": "PPtr<$UiButton>"}, "align": true, "value": [{"fileID": 0, "pathID": 5212}]}]})");
    ASSERT_NE(explore.find("leaveButtons"), std::string::npos);
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneTextWith(explore, LeaveRig().c_str());
    GameSceneFileInto(files, "level1", "menu.json", MenuArrivalRig().c_str());
    SerializeInto(files, "globalgamemanagers", GameThenMenuManagers());
    const fs::path bundle = MakeBundle("LeaveButton", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 3000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Position saved before leaving no", "Tap leave in scene Game",
                               "Arrived in scene Menu", "Position saved on arrival yes"});
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
