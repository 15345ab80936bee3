#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// A whole battle round in the real player: the game's first scene with an encounter, a leader that ends
// its turns, saved progress naming the warden as the player, and the scene's two enemies, the raider
// fighting with its default weapon and the gunner by the crate, given units by the test script.

namespace
{
// Scripts 400 to 407; the encounter 410 (412), the leader 420 (422), the progress 430 (432) and the test
// rig 440 (pacer 442, seed 443, ground 444, script 445, log 446). The scene's warden's character is 33, the
// raider's and the gunner's combat behaviours 49 and 120.
std::string BattleRig()
{
    const std::vector<std::string> records = {
        SceneScript(400, "EncounterManager", "Marrowtide.dll"),
        SceneScript(401, "SaveData", "Marrowtide.dll"),
        SceneScript(402, "TurnEndingLeader", "MarrowtideTests.dll"),
        SceneScript(403, "BattleRoundScript", "MarrowtideTests.dll"),
        SceneScript(404, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(405, "WalkableGround", "MarrowtideTests.dll"),
        SceneScript(407, "BattleLog", "MarrowtideTests.dll"),
        R"({"localIdentifier":406,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(410, "Encounter", {412}),
        SceneBehaviour(
            412, 410, 400,
            R"(,{"name":"sleepRadius","type":"float","value":60},{"name":"wakeRadius","type":"float","value":50})"
            R"(,{"name":"firstTurnDelay","type":"float","value":1.0},{"name":"exploreTurnPeriod","type":"float","value":5.0})"),
        SceneObject(420, "Leader", {422}),
        SceneBehaviour(422, 420, 402),
        SceneObject(430, "Progress", {432}),
        SceneBehaviour(432, 430, 401),
        SceneObject(440, "Test rig", {442, 443, 444, 445, 446}),
        SceneBehaviour(442, 440, 406, R"(,{"name":"quitAtFrame","type":"int","value":3000})"),
        SceneBehaviour(443, 440, 404, R"(,{"name":"seed","type":"int","value":20261219})"),
        SceneBehaviour(444, 440, 405, R"(,{"name":"size","type":"float","value":20})"),
        SceneBehaviour(445, 440, 403,
                       SceneReference("manager", "EncounterManager", 412) +
                           SceneReference("leader", "Unit", 422) + SceneReference("save", "SaveData", 432) +
                           SceneReference("hero", "PlayerCharacter", 33) +
                           SceneReference("first", "CombatBehaviour", 49) +
                           SceneReference("second", "CombatBehaviour", 120)),
        // The raider's steps and what reaches the warden.
        SceneBehaviour(446, 440, 407,
                       SceneReference("walker", "NavMover", 44) + SceneReference("target", "Combatant", 33)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}

// The seconds the log gives after "Acting <name> after ".
double ActingDelay(const std::string& output, const std::string& name)
{
    const std::string marker = "Acting " + name + " after ";
    const size_t at = output.find(marker);
    return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + marker.size());
}
} // namespace

// The leader's turn comes a second after the start and ends on the next frame; the raider, nearest, acts
// half a second into its turn, walks to the warden and strikes with its default weapon, whose end lets the
// turn go on and end; the gunner acts half a second into its own, and the hostile pair keeps a second round
// going.
TEST(GamePlayer, ABattleRoundHandsEveryEnemyItsTurnAndEachActsHalfASecondIn)
{
    BundleFiles files = SampleFiles();
    const std::string rig = BattleRig();
    files["level0"] = GameSceneWith(rig.c_str(), {});
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("BattleRound", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output,
                  {"BattleStarted", "TurnStarted Leader", "TurnStarted Raider", "Acting Raider after",
                   "PointReached", "Damaged 12 type 1", "TurnStarted Gunner", "Acting Gunner after",
                   "TurnCountAdvanced 1", "TurnStarted Leader"});
    for (const char* name : {"Raider", "Gunner"})
    {
        const double delay = ActingDelay(run.output, name);
        EXPECT_GE(delay, 0.5) << name << "\n" << run.output;
        EXPECT_LT(delay, 0.56) << name;
    }
    EXPECT_EQ(CountOf(run.output, "TurnCountAdvanced 2"), 0u);
    for (const char* unexpected : {"Exception", "missing", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
