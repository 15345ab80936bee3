/*
 * Runs a whole player process on a patched copy of the sample bundle and judges one enemy turn
 * only by the text the process writes. The rig's JSON records are merged into the scene, the
 * raider's behaviour is paired with a logging script, and the resulting bundle is built and
 * started. Numbers are the only link between the parts: the rig points at objects 33, 44 and 49 of
 * the scene, so renumbering that scene means editing the rig and the constants with it. The checks
 * then read the output for the expected order of events, for a step too many and for signs of
 * errors.
 */
#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One enemy turn of the game in the real player: the game's first scene with the test scripts of
// "MarrowtideTests.dll" beside it, which seed the rolls, lay walkable ground under the fighters, start the
// raider's turn and write what happens.

namespace
{
// The test rig: its scripts' records first, so that each is read before the behaviours that name it.
const char kEnemyTurnObjects[] = R"([
{"localIdentifier":14,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"LoggedCombatBehaviour"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"LoggedCombatBehaviour"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":15,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FixedSeed"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FixedSeed"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":16,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"WalkableGround"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"WalkableGround"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":17,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TurnStarter"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"TurnStarter"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":18,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"BattleLog"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"BattleLog"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":50,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":51}},{"component":{"fileID":0,"pathID":52}},{"component":{"fileID":0,"pathID":53}},{"component":{"fileID":0,"pathID":54}},{"component":{"fileID":0,"pathID":55}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Test rig"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":51,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":50}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":52,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":50}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":15}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"seed","type":"int","value":20261219}]},
{"localIdentifier":53,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":50}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":16}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"size","type":"float","value":20}]},
{"localIdentifier":54,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":50}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":17}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"agent","type":"PPtr<$CombatBehaviour>","value":{"fileID":0,"pathID":49}},{"name":"points","type":"int","value":8}]},
{"localIdentifier":55,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":50}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":18}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"walker","type":"PPtr<$NavMover>","value":{"fileID":0,"pathID":44}},{"name":"target","type":"PPtr<$Combatant>","value":{"fileID":0,"pathID":33}}]}
])";

// The raider's combat behaviour, and the test class that writes its attacks.
const int kRaiderAgent = 49;
// Must equal the localIdentifier of the LoggedCombatBehaviour record at the head of the rig.
// Scripts 15 to 18 are named by the rig's behaviours 52 to 55 through m_Script, but nothing in the
// rig names 14: it comes into use only through the pair passed to GameSceneWith. kRaiderAgent is
// likewise tied to the "agent" field of behaviour 54, which starts the turn.
const int kLoggedEnemyScript = 14;
} // namespace

// Ten units of action points would not be spent: the raider walks the 0.5-spaced path to within its
// club's reach of the warden, one point per point, and strikes with what is left. The club cannot miss and
// never strikes critically, so the seed only fixes the skirmisher's engagement draw.
TEST(GamePlayer, OneEnemyTurnWalksThePathPointByPointAndStrikes)
{
    // The sample set supplies everything the test does not replace. Both replacements have to be
    // in place before MakeBundle receives the set.
    BundleFiles files = SampleFiles();
    // The rig's own objects are numbered 50 to 55, above the scene objects 33, 44 and 49 that its
    // fields name; a new rig object needs a number that neither the scene nor the rig uses.
    files["level0"] = GameSceneWith(kEnemyTurnObjects, {{kRaiderAgent, kLoggedEnemyScript}});
    // No fixed frame time is given here and the rig carries no FramePacer, so frame lengths may
    // vary between runs. The expectations therefore rest on positions, amounts and order, not on
    // frame counts.
    files["globalgamemanagers"] = ManagersWithTestScripts();
    // The name differs from those the other player tests give their bundles; keep it so when
    // copying this test.
    const fs::path bundle = MakeBundle("EnemyTurn", files, false);
    // The test script ends the run; the frame count only bounds it.
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000000");
    // A failed status does not end the test, so the checks below still report what the run got
    // through, and the whole output is attached to the failure.
    EXPECT_EQ(0, run.status) << run.output;
    // The turn starts with the 8 points set in behaviour 54. Six steps of 0.5 lead to 3.00 and
    // cost 6, and the strike uses the remaining 2, hence "action points 0". The hit of 12 leaves
    // 88 points, written also as the fraction 0.88, which fits a full health of 100. Changing the
    // starting points, the path's spacing or the club's damage changes these lines.
    ExpectInOrder(run.output, {"PointReached 0.50 0.00", "PointReached 1.00 0.00", "PointReached 1.50 0.00",
                               "PointReached 2.00 0.00", "PointReached 2.50 0.00", "PointReached 3.00 0.00",
                               "Damaged 12 type 1", "HealthChanged 0.88 points 88",
                               "OnAttackResolved 1 amount 12 action points 0", "Played Club Hit of 0.4 s",
                               "OnAttackFinished"});
    // With 2 points left after 3.00 the raider could still afford another step, so this shows that
    // reach and not lack of points ends the walk. The second coordinate is left out so that a
    // further step matches whatever its value.
    EXPECT_EQ(run.output.find("PointReached 3.50"), std::string::npos) << "it stops within reach";
    // The search is case-sensitive, and "rror" catches both "Error" and "error". It covers the
    // entire output, so a complaint fails the test even when the expected events all appeared in
    // order.
    for (const char* unexpected : {"Exception", "missing", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
