#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The visits scene of the game bundle in the real player, twice on one preference store: the guard beside
// the start hails the player once, and the two hint givers sharing one provider point at the nearest cache
// and then say it was pointed out; the next run's first hint points at the other cache.

namespace
{
// After the scene's objects (up to 3397): the scripts 3400 to 3403 and the test rig 3410 (pacer 3412, seed
// 3413, ground 3414, log 3415). The scene's player unit is 2341, the choice panel 3103, the speech panel
// 3382, the guard's unit 3316, the reeve's 3336 and the hint givers 3392 and 3397.
std::string VisitRig()
{
    const std::vector<std::string> records = {
        SceneScript(3400, "VisitLog", "MarrowtideTests.dll"),
        SceneScript(3401, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(3402, "WalkableGround", "MarrowtideTests.dll"),
        R"({"localIdentifier":3403,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(3410, "Test rig", {3412, 3413, 3414, 3415}),
        SceneBehaviour(3412, 3410, 3403, R"(,{"name":"quitAtFrame","type":"int","value":90})"),
        SceneBehaviour(3413, 3410, 3401, R"(,{"name":"seed","type":"int","value":20261220})"),
        SceneBehaviour(3414, 3410, 3402, R"(,{"name":"size","type":"float","value":30})"),
        SceneBehaviour(
            3415, 3410, 3400,
            SceneReference("player", "PlayerUnit", 2341) + SceneReference("choice", "ChoiceScreen", 3103) +
                SceneReference("speech", "SpeechPanel", 3382) + SceneReference("guard", "NpcUnit", 3316) +
                SceneReference("reeve", "NpcUnit", 3336) + SceneReference("firstGiver", "HintGiver", 3392) +
                SceneReference("secondGiver", "HintGiver", 3397) +
                R"(,{"name":"askAtFrame","type":"int","value":60})"),
    };
    std::string json = "[";
    for (const std::string& record : records)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}
constexpr const char* kAlreadyPointed = "I have already told you where to look.";

// "<cache>: <direction>" after the marker, checked to name one of the two caches and a direction.
std::string HintOf(const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    if (at == std::string::npos)
    {
        ADD_FAILURE() << "no " << marker << "\n" << output;
        return "";
    }
    const size_t start = at + marker.size();
    const std::string hint = output.substr(start, output.find('\n', start) - start);
    const std::string cache = hint.substr(0, hint.find(':'));
    EXPECT_TRUE(cache == "Cache ahead" || cache == "Cache west") << hint;
    const std::string word = hint.substr(hint.find(": ") + 2);
    const std::vector<std::string> words = {"ahead",
                                            "to the right",
                                            "ahead to the right",
                                            "behind to the right",
                                            "ahead to the left",
                                            "behind to the left"};
    EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << hint;
    return hint;
}

std::string CacheOf(const std::string& hint)
{
    return hint.substr(0, hint.find(':'));
}
} // namespace

TEST(GamePlayer, TheGuardHailsOnceAndTheHintGiversPointAtOneCacheThenTheOtherInTheNextRun)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("visits.json", VisitRig().c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("Visits", files, false);
    const fs::path home = bundle.parent_path() / "VisitsHome";
    fs::remove_all(home);
    DataHome dataHome(home);

    const PlayerRun first = RunPlayer(bundle, "-batchmode -frames 1000");
    EXPECT_EQ(0, first.status) << first.output;
    EXPECT_EQ(CountOf(first.output, "Dialogue opened with Gate guard"), 1u) << first.output;
    const std::string firstHint = HintOf(first.output, "Old woman points at ");
    ExpectInOrder(first.output, {"Dialogue opened with Gate guard", "Old woman points at " + firstHint,
                                 "Shepherd points at " + CacheOf(firstHint) + ": " + kAlreadyPointed});

    const PlayerRun second = RunPlayer(bundle, "-batchmode -frames 1000");
    EXPECT_EQ(0, second.status) << second.output;
    const std::string secondHint = HintOf(second.output, "Old woman points at ");
    EXPECT_NE(CacheOf(secondHint), CacheOf(firstHint)) << second.output;
    ExpectInOrder(second.output, {"Shepherd points at " + CacheOf(secondHint) + ": " + kAlreadyPointed});
    for (const std::string& output : {first.output, second.output})
        for (const char* unexpected : {"Exception", "missing"})
            EXPECT_EQ(output.find(unexpected), std::string::npos) << unexpected << "\n" << output;
}
