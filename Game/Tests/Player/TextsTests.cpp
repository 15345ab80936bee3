#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

// The game bundle's texts scene in the real player: a test script of "MarrowtideTests.dll" queues messages
// on the combatant and writes every popup the scene's prefab (its script swapped for the logging one) hands
// out; the engine tests' frame pacer makes every frame last exactly 0.02 s.

namespace
{
// The scripts in the numbers the scene leaves free before its own, since a behaviour names only scripts
// written before it; the rig after the scene's objects, which end at 125. It names the combatant's queue 54,
// the popup prefab 65, the speech line 72, the bubble 92, the panel 114 and the fill bar 125.
const int kLoggedPopupScript = 2;
const std::string kTextsObjects =
    "[" + SceneScript(1, "TextsScript", "MarrowtideTests.dll") + "," +
    SceneScript(kLoggedPopupScript, "LoggedRisingText", "MarrowtideTests.dll") + "," +
    R"({"localIdentifier":3,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},)" +
    SceneObject(210, "Texts rig", {212, 213}) + "," +
    SceneBehaviour(212, 210, 3, R"(,{"name":"quitAtFrame","type":"int","value":0})") + "," +
    SceneBehaviour(213, 210, 1,
                   SceneReference("queue", "FloatingTextQueue", 54) + SceneReference("popupPrefab", "LoggedRisingText", 65) +
                       SceneReference("speechLine", "FloatingText", 72) + SceneReference("bubble", "TextBubble", 92) +
                       SceneReference("panel", "NineSliceMesh", 114) + SceneReference("fillBar", "FillBar", 125)) +
    "]";

struct Popup
{
    std::string text;
    int frame;
    std::string look;
    bool reused;
};

std::vector<Popup> PopupsOf(const std::string& output)
{
    std::vector<Popup> popups;
    const std::regex line("Popup (\\S+) frame (\\d+) size (\\S+ color \\S+ \\S+ \\S+) (new|reused)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
        popups.push_back({(*it)[1], std::stoi((*it)[2]), (*it)[3], (*it)[4] == "reused"});
    return popups;
}
} // namespace

// One message a second in arrival order: the three of the first frame at once, 52 frames apart (51 frames
// of 0.02 s take the timer from 1.0 to 0 or below, the next one shows), the delayed one, queued 13 frames
// in behind them, last. Each takes its style's look, an unknown style white at 40; the popup of the first,
// back in the pool after its half second, serves every later one.
TEST(GamePlayer, TextsSceneShowsQueuedMessagesOneASecondThroughPooledPopups)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("texts.json", kTextsObjects.c_str(), {{65, kLoggedPopupScript}});
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("Texts", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 2000");
    EXPECT_EQ(0, run.status) << run.output;

    const std::vector<Popup> popups = PopupsOf(run.output);
    ASSERT_EQ(popups.size(), 4u) << run.output;
    const char* const texts[] = {"12", "30", "Miss", "Ouch"};
    const char* const looks[] = {"40 color 1 1 1", "56 color 1 0.25 0", "40 color 1 1 1", "56 color 1 0.25 0"};
    for (size_t i = 0; i < popups.size(); ++i)
    {
        EXPECT_EQ(popups[i].text, texts[i]) << i;
        EXPECT_EQ(popups[i].look, looks[i]) << i;
        EXPECT_EQ(popups[i].reused, i > 0) << i;
        if (i > 0)
            EXPECT_EQ(popups[i].frame - popups[i - 1].frame, 52) << i;
    }
    ExpectInOrder(run.output, {"Speech shown true background", "Bubble bar", "Popup 12", "Popup Ouch",
                               "Last popup back in the pool"});
    // The bubble's caps of 14 around "Warden" at 20 a glyph; the 200 x 100 panel's corner and inner lines; the
    // 160-wide bar half full from its left edge.
    EXPECT_NE(run.output.find("Bubble bar 148 by 28"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Panel 16 vertices, corner -100 -50, inner -84 -34"), std::string::npos);
    EXPECT_NE(run.output.find("Fill bar 0.5 from -80 to 0"), std::string::npos);
    // Every frame advanced by exactly the step.
    EXPECT_GT(CountOf(run.output, "delta 0.0200"), 156u);
    EXPECT_EQ(CountOf(run.output, "FramePacer frame"), CountOf(run.output, "delta 0.0200"));
    for (const char* unexpected : {"Exception", "rror", "missing"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}
