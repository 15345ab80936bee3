#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The tutorial scene of the game bundle in the real player, played by taps through the platform's touch
// table. Both runs share one preference store, as a player's first and second visit do: the first plays
// the first part (the walk to the meeting point, the first talk, the walk and attack lessons, the second
// talk), stores 1 and sets off for the goal; the second walks to the goal, talks, and walks out to the
// exit, storing 4.

namespace
{
// In ids the scene leaves free: the scripts 5480 to 5483 and the test rig 5490 (pacer 5492, seed 5493,
// ground 5494, driver 5495). The scene's tutorial mode is 5410, its set-up 5412; the play camera 2025
// and the HUD camera 2028.
std::string TutorialRig()
{
    const std::vector<std::string> records = {
        R"({"localIdentifier":5480,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"TutorialDriver"},{"name":"m_ExecutionOrder","type":"int","value":-100},{"name":"m_ClassName","type":"string","align":true,"value":"TutorialDriver"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneScript(5481, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(5482, "WalkableGround", "MarrowtideTests.dll"),
        R"({"localIdentifier":5483,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(5490, "Test rig", {5492, 5493, 5494, 5495}),
        SceneBehaviour(5492, 5490, 5483, R"(,{"name":"quitAtFrame","type":"int","value":3000})"),
        SceneBehaviour(5493, 5490, 5481, R"(,{"name":"seed","type":"int","value":20261220})"),
        SceneBehaviour(5494, 5490, 5482, R"(,{"name":"size","type":"float","value":30})"),
        SceneBehaviour(
            5495, 5490, 5480,
            SceneReference("mode", "TutorialMode", 5410) + SceneReference("setup", "TutorialSetup", 5412) +
                SceneReference("worldCamera", "Camera", 2025) + SceneReference("hudCamera", "Camera", 2028)),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}
} // namespace

TEST(GamePlayer, TheTutorialPlaysItsFirstPartThenTheSecondVisitOnTheSameStore)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("tutorial.json", TutorialRig().c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("Tutorial", files, false);
    DataHome dataHome(bundle.parent_path() / "TutorialHome");

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 4000");
    EXPECT_EQ(0, first.status) << first.output;
    ExpectInOrder(
        first.output,
        {"Tutorial value at start 0", "Gate closed at start", "Tutorial step 1", "Tutorial step 2",
         "Tutorial step 3", "Tapped option 0 in step 3", "Tapped option 0 in step 3", "Tutorial step 4",
         "Tapped the lesson's close button in step 4", "Tapped the guide in step 4", "Tutorial step 5",
         "Tapped the guide in step 5", "Tutorial step 6", "Tutorial step 7",
         // A point for each point of the walk, then the strike's cost.
         "Action points 5 of 10, path of 5", "Tapped the lesson's close button in step 7",
         "Tapped action zone 0 in step 7", "Tutorial step 8", "Action points 3 of 10, path of 5",
         "The lesson strike hit the guide", "Tapped the end-turn button in step 8", "Tutorial step 9",
         // The first part's end leads straight into the walk to the goal, in the same session.
         "Tapped option 1 in step 9", "Tutorial step 10", "Tutorial value 1", "Gate opened and shown"});

    const PlayerRun second = RunPlayer(bundle, "-batchmode -frames 4000");
    EXPECT_EQ(0, second.status) << second.output;
    ExpectInOrder(second.output, {"Tutorial value at start 1", "Gate opened at start", "Tutorial step 10",
                                  "Tutorial step 11", "Tapped option 1 in step 11", "Tutorial value 4",
                                  "Walking to (3.5, 4) at speed 2.4, the exit", "At the exit"});
    for (const std::string& step : {"Tutorial step 1\n", "Tutorial step 4", "Tutorial step 9"})
        EXPECT_EQ(second.output.find(step), std::string::npos) << step << "\n" << second.output;
    for (const PlayerRun* run : {&first, &second})
        for (const char* unexpected : {"Exception", "missing"})
            EXPECT_EQ(run->output.find(unexpected), std::string::npos) << unexpected << "\n" << run->output;
}
