#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// People of the game's town scene going about their business in the real player: a fixed seed, walkable
// ground and a script standing in for the spawner that also writes what they do.

namespace
{
// Scripts 400 to 403, the test rig 440 (pacer 442, seed 443, ground 444, log 445). The scene's guard,
// watchman and worker behaviours are 67, 87 and 137, the route 92, the yard 102, the traveller 53.
std::string PeopleRig()
{
    const std::vector<std::string> records = {
        SceneScript(400, "PeopleLog", "MarrowtideTests.dll"),
        SceneScript(401, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(402, "WalkableGround", "MarrowtideTests.dll"),
        R"({"localIdentifier":403,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(440, "Test rig", {442, 443, 444, 445}),
        SceneBehaviour(442, 440, 403, R"(,{"name":"quitAtFrame","type":"int","value":6000})"),
        SceneBehaviour(443, 440, 401, R"(,{"name":"seed","type":"int","value":20261220})"),
        SceneBehaviour(444, 440, 402, R"(,{"name":"size","type":"float","value":30})"),
        SceneBehaviour(445, 440, 400,
                       SceneReference("save", "SaveData", 42) + SceneReference("hero", "PlayerCharacter", 53) +
                           SceneReference("guard", "GuardPostBehaviour", 67) +
                           SceneReference("watchman", "PatrolBehaviour", 87) +
                           SceneReference("worker", "ZoneBehaviour", 137) +
                           SceneReference("zone", "ActivityZone", 102) + SceneReference("route", "PatrolRoute", 92)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}
} // namespace

// The guard walks to his post and holds it; the watchman walks his loop and waits at points 1, 2 and 0 in
// turn; the worker, placed at an idle spot, waits there at once and, bored, goes to work.
TEST(GamePlayer, TheGuardHoldsHisPostTheWatchmanWalksHisLoopAndTheWorkerWaitsThenWorks)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("people.json", PeopleRig().c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("People", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Guard state 0", "Guard state 1", "Guard state 2"});
    ExpectInOrder(run.output, {"Watchman state 0", "Watchman state 1", "Watchman waits at point 1",
                               "Watchman waits at point 2", "Watchman waits at point 0"});
    ExpectInOrder(run.output, {"Worker state 0", "Worker state 2", "Worker state 3"});
    ExpectInOrder(run.output, {"Everyone went about their business"});
    // He stands at an idle spot: his first step is the wait, not a walk.
    const size_t start = run.output.find("Worker state 0");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(run.output.find("Worker state", start + 1), run.output.find("Worker state 2", start)) << run.output;
    for (const char* unexpected : {"Exception", "missing"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
