#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// A volley in the real player: the game's gunner fires its burst carbine at the warden through the crate's
// cover, with the test scripts of "MarrowtideTests.dll" seeding the rolls, starting its turn and writing
// its rounds, its bolts and how its attack went, and the engine tests' frame pacer fixing the frame times.

namespace
{
// The test rig: its scripts' records first, so that each is read before the behaviours that name it, and
// numbered after the scene's objects, since a script field names only objects written before it.
const char kVolleyObjects[] = R"([
{"localIdentifier":14,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"LoggedCombatBehaviour"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"LoggedCombatBehaviour"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":15,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FixedSeed"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FixedSeed"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":17,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TurnStarter"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"TurnStarter"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":18,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"BattleLog"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"BattleLog"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":19,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"StockLog"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"StockLog"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":24,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"BoltWatch"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"BoltWatch"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":25,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":170,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":171}},{"component":{"fileID":0,"pathID":172}},{"component":{"fileID":0,"pathID":174}},{"component":{"fileID":0,"pathID":176}},{"component":{"fileID":0,"pathID":177}},{"component":{"fileID":0,"pathID":178}},{"component":{"fileID":0,"pathID":179}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Test rig"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":171,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":172,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":15}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"seed","type":"int","value":9}]},
{"localIdentifier":174,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":17}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"agent","type":"PPtr<$CombatBehaviour>","value":{"fileID":0,"pathID":120}},{"name":"points","type":"int","value":8}]},
{"localIdentifier":176,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":19}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"store","type":"PPtr<$ItemStore>","value":{"fileID":0,"pathID":117}},{"name":"kind","type":"int","value":1}]},
{"localIdentifier":177,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":24}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"prefab","type":"PPtr<$StraightProjectile>","value":{"fileID":0,"pathID":109}}]},
{"localIdentifier":178,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":18}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"walker","type":"PPtr<$NavMover>","value":{"fileID":0,"pathID":113}},{"name":"target","type":"PPtr<$Combatant>","value":{"fileID":0,"pathID":33}}]},
{"localIdentifier":179,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":170}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":25}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"quitAtFrame","type":"int","value":0}]}
])";

// The gunner's combat behaviour, and the test class that writes its attacks.
const int kGunnerAgent = 120;
const int kLoggedGunnerScript = 14;
// A seed under which both shots of the volley miss.
const int kDriftSeed = 4;
} // namespace

// Eight action points pay two attacks, and standing well inside its preferred distance with nowhere to walk
// to, the gunner fires at once. Its carbine fires volleys of up to three shots, but only two rounds are
// carried: two bolts fly, each shot lands when its bolt arrives, and the two rounds are paid when the fire
// animation ends, after which the attack is over. Under the seed both shots hit; the crate's cover takes
// 0.3 of the 8.4 or so that the distance leaves of the damage.
TEST(GamePlayer, ABurstFiresWhatTheRoundsAllowAndEachShotLandsWhenItsBoltArrives)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneWith(kVolleyObjects, {{kGunnerAgent, kLoggedGunnerScript}});
    // Paced frames of 0.02 s: the one-second fire animation and the bolts' flights take the same frames
    // however fast the machine is.
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("FirearmVolley", files, false);
    // The test script ends the run; the frame count only bounds it.
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Stock 2", "Bolt launched", "Bolt launched", "Damaged 5.9", "type 2",
                               "OnAttackResolved 1 amount 5.9", "Bolt arrived", "Damaged 5.9",
                               "OnAttackResolved 1 amount 5.9", "Bolt arrived", "Stock 0", "OnAttackFinished"});
    EXPECT_EQ(CountOf(run.output, "Bolt launched"), 2u) << "no third shot without a third round";
    EXPECT_EQ(CountOf(run.output, "OnAttackResolved"), 2u) << run.output;
    EXPECT_EQ(run.output.find("Stock 1"), std::string::npos) << "paid at once, at the end";
    for (const char* unexpected : {"Exception", "missing", "rror", "does not exist"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

namespace
{
// The volley's rig with the shots' watch in place of the bolts' one, told the warden 33 as the target, under
// the given seed.
std::string DriftRig(int seed)
{
    // The script's name and its class name.
    const std::string bolts = R"("value":"BoltWatch")", shots = R"("value":"ShotWatch")";
    std::string rig = Replaced(Replaced(Replaced(kVolleyObjects, bolts, shots), bolts, shots),
                               R"("value":{"fileID":0,"pathID":109}}]})",
                               R"("value":{"fileID":0,"pathID":109}},{"name":"target","type":"PPtr<$Combatant>","value":{"fileID":0,"pathID":33}}]})");
    return Replaced(rig, R"({"name":"seed","type":"int","value":9})",
                    R"({"name":"seed","type":"int","value":)" + std::to_string(seed) + "}");
}

struct DriftPoint
{
    float x = 0, y = 0, z = 0;
};
float DriftDistance(DriftPoint a, DriftPoint b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The points written after each "<marker> ... at ", in order.
std::vector<DriftPoint> DriftPointsAfter(const std::string& output, const std::string& marker)
{
    std::vector<DriftPoint> points;
    for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1))
    {
        const size_t values = output.find(" at ", at);
        DriftPoint p;
        if (values != std::string::npos && std::sscanf(output.c_str() + values + 4, "%f %f %f", &p.x, &p.y, &p.z) == 3)
            points.push_back(p);
    }
    return points;
}
} // namespace

// Under this seed both shots of the gunner's volley miss. A missed round does not stop at the warden: it flies
// on past him along the line of fire, and the second miss lands further from where the volley was aimed
// than the first, its aim having been moved on by the first miss.
TEST(GamePlayer, AVolleysConsecutiveMissesFlyPastTheTargetAndDriftFurther)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneWith(DriftRig(kDriftSeed).c_str(), {{kGunnerAgent, kLoggedGunnerScript}});
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("FirearmDrift", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Target's aim point at ", "Round left", "Round left", "OnAttackResolved 0",
                               "Round landed", "OnAttackResolved 0", "Round landed", "OnAttackFinished"});
    EXPECT_EQ(CountOf(run.output, "OnAttackResolved 0"), 2u) << run.output;
    const std::vector<DriftPoint> aim = DriftPointsAfter(run.output, "Target's aim point");
    const std::vector<DriftPoint> muzzle = DriftPointsAfter(run.output, "Round left");
    const std::vector<DriftPoint> landed = DriftPointsAfter(run.output, "Round landed");
    ASSERT_EQ(aim.size(), 1u) << run.output;
    ASSERT_EQ(muzzle.size(), 2u) << run.output;
    ASSERT_EQ(landed.size(), 2u) << run.output;
    for (size_t i = 0; i < landed.size(); ++i)
    {
        // Past the warden: further along the line of fire than where he was aimed at.
        const float reach = DriftDistance(muzzle[i], aim[0]);
        const DriftPoint along = {(aim[0].x - muzzle[i].x) / reach, (aim[0].y - muzzle[i].y) / reach,
                                  (aim[0].z - muzzle[i].z) / reach};
        const float flown = (landed[i].x - muzzle[i].x) * along.x + (landed[i].y - muzzle[i].y) * along.y +
                            (landed[i].z - muzzle[i].z) * along.z;
        EXPECT_GT(flown, reach + 0.5f) << "round " << i;
    }
    // Each miss moves the aim on by the shooter's forward and a quarter up, a little over one unit.
    const float first = DriftDistance(landed[0], aim[0]), second = DriftDistance(landed[1], aim[0]);
    EXPECT_NEAR(first, 1.03f, 0.1f);
    EXPECT_NEAR(second, 2.06f, 0.2f);
    EXPECT_GT(second, first + 0.9f);
    for (const char* unexpected : {"Exception", "missing", "rror", "does not exist"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
