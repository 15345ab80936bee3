#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The battle scene of the game bundle in the real player: the warden's turn played through the tap
// simulator and the HUD, from the ground tap to the end-turn button, and the raider's turn after it.

namespace
{
// After the scene's objects, which end at 2466: the scripts 2470 to 2474 and the test rig 2480 (pacer
// 2482, seed 2483, ground 2484, script 2485, log 2486). The scene's encounter is 2321, the progress
// 2324, the warden's character 2133, mover 2132, player unit 2341 and battle mode 2340, the raider's
// combat behaviour 2149 and mover 2144, the HUD 2466, the tap simulator 2050 and the HUD camera 2028.
constexpr int kBattleMode = 2340;
// Below the mode itself: a behaviour's script is read before it.
constexpr int kLoggedBattleMode = 2290;

std::string BattleTurnRig()
{
    const std::vector<std::string> records = {
        SceneScript(2470, "BattleTurnScript", "MarrowtideTests.dll"),
        SceneScript(2471, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(2472, "WalkableGround", "MarrowtideTests.dll"),
        SceneScript(2473, "BattleLog", "MarrowtideTests.dll"),
        R"({"localIdentifier":2474,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneScript(kLoggedBattleMode, "LoggedBattleMode", "MarrowtideTests.dll"),
        SceneObject(2480, "Test rig", {2482, 2483, 2484, 2485, 2486}),
        SceneBehaviour(2482, 2480, 2474, R"(,{"name":"quitAtFrame","type":"int","value":4000})"),
        SceneBehaviour(2483, 2480, 2471, R"(,{"name":"seed","type":"int","value":20261220})"),
        SceneBehaviour(2484, 2480, 2472, R"(,{"name":"size","type":"float","value":20})"),
        SceneBehaviour(
            2485, 2480, 2470,
            SceneReference("manager", "EncounterManager", 2321) + SceneReference("save", "SaveData", 2324) +
                SceneReference("player", "PlayerUnit", 2341) +
                SceneReference("mode", "BattleMode", kBattleMode) +
                SceneReference("hero", "PlayerCharacter", 2133) +
                SceneReference("enemy", "CombatBehaviour", 2149) + SceneReference("hud", "HubScreen", 2466) +
                SceneReference("taps", "UiTapSimulator", 2050) + SceneReference("hudCamera", "Camera", 2028) +
                R"(,{"name":"groundPoint","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":2,"y":0,"z":0}})"),
        // The raider's steps and what reaches the warden.
        SceneBehaviour(2486, 2480, 2473,
                       SceneReference("walker", "NavMover", 2144) +
                           SceneReference("target", "Combatant", 2133)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}
} // namespace

// The warden (x 4) has 10 points and a club of reach 2.5 for 2; the raider stands at x 0 with four hit
// zones of factors 1, 0.75, 0.5 and 1.25 on the club's chance of 0.6. The tap at x 2 plans three path
// points, each paid as it is reached; the raider, still just out of reach, is planned to on the first tap
// (its path point and the club's cost highlighted) and walked to on the second, and the arrival selects it,
// which opens its zones. The chosen zone's attack is resolved before it finishes, the end-turn button
// hands the token back, and the raider's turn follows with its action.
TEST(GamePlayer, TheWardensTurnWalksAttacksAChosenZoneAndHandsTheTurnToTheRaider)
{
    const std::string rig = BattleTurnRig();
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("battle.json", rig.c_str(), {{kBattleMode, kLoggedBattleMode}});
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("BattleTurn", files, false);
    DataHome dataHome(bundle.parent_path() / "BattleTurnHome");

    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 5000");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"BattleStarted",
                               "TurnStarted Warden",
                               "Points 10 bar NNNNNNNNNN",
                               "Tap ground",
                               "GroundTapped 2.00 0.00",
                               "Preview 3 points bar NNNNNNNAAA",
                               "Tap preview",
                               "TargetTapped Move preview",
                               "Points 9 bar NNNNNNNAAB",
                               "Points 8 bar NNNNNNNABB",
                               "Points 7 bar NNNNNNNBBB",
                               "Tap raider",
                               "TargetTapped Raider",
                               "Tap raider again",
                               "TargetTapped Raider",
                               "Points 6 bar NNNNAABBBB",
                               "Zone 0 chance 60%",
                               "Zone 1 chance 45%",
                               "Zone 2 chance 30%",
                               "Zone 3 chance 75%",
                               "Tap zone 0",
                               "Points 4 bar NNNNBBBBBB",
                               "OnAttackResolved",
                               "OnAttackFinished",
                               "Tap end turn",
                               "TurnEnded",
                               "Acting Raider"});
    // The token's end hands the turn on at once, before the script hears of the end itself.
    ExpectInOrder(run.output, {"Tap end turn", "TurnStarted Raider", "Acting Raider"});
    EXPECT_EQ(CountOf(run.output, "\nOnAttackResolved "), 1u) << run.output;
    EXPECT_EQ(CountOf(run.output, "\nTurnEnded\n"), 1u) << run.output;
    for (const char* unexpected : {"Exception", "rror", "no label visual"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
