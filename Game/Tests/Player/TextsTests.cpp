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
    // The bubble's caps of 14 around "Warden" in the world font's advances at 20 a glyph (48.75 wide); the
    // 200 x 100 panel's corner and inner lines; the 160-wide bar half full from its left edge.
    EXPECT_NE(run.output.find("Bubble bar 76.75 by 28"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Panel 16 vertices, corner -100 -50, inner -84 -34"), std::string::npos);
    EXPECT_NE(run.output.find("Fill bar 0.5 from -80 to 0"), std::string::npos);
    // Every frame advanced by exactly the step.
    EXPECT_GT(CountOf(run.output, "delta 0.0200"), 156u);
    EXPECT_EQ(CountOf(run.output, "FramePacer frame"), CountOf(run.output, "delta 0.0200"));
    for (const char* unexpected : {"Exception", "rror", "missing"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

namespace
{
// Changes between the crate material's dark and light planks along a row of the frame, [x0, x1).
int PlankChangesAlongRow(const CapturedFrame& frame, int y, int x0, int x1)
{
    int changes = 0;
    for (int x = x0 + 1; x < x1; ++x)
        changes += (frame.At(x, y)[0] > 120) != (frame.At(x - 1, y)[0] > 120);
    return changes;
}
} // namespace

// The texts scene drawn: the HUD camera (one unit a pixel) shows the 200 x 100 nine-slice panel centred
// at (-120, 200) and, under it at (-120, 120), the 160 x 16 fill bar three quarters full from its left
// edge. The scene gives both the bundle's one material, whose planks run across the texture eight
// texels apart: the 16-unit borders take a third of the texture each, so their planks change every few
// pixels, while the middle stretches its third over 168.
TEST(GamePlayer, TextsFrameShowsTheNineSlicePanelAndTheFillBarWhereTheHudCameraPutsThem)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("texts.json", "[]");
    CapturedFrame frame;
    const fs::path bundle = MakeBundle("TextsFrame", files, false);
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 4 -capture-frame 3", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const uint8_t background[3] = {26, 38, 51};

    // The panel covers x 348 to 548 and rows 70 to 170, nothing around it.
    EXPECT_EQ(frame.CountUnlike(348, 70, 548, 170, background), 200 * 100);
    EXPECT_EQ(frame.CountUnlike(346, 68, 548 + 2, 70, background), 0);
    EXPECT_EQ(frame.CountUnlike(346, 170, 548 + 2, 172, background), 0);
    EXPECT_EQ(frame.CountUnlike(346, 70, 348, 170, background), 0);
    EXPECT_EQ(frame.CountUnlike(548, 70, 550, 170, background), 0);
    for (int y : {72, 120, 167})
    {
        SCOPED_TRACE(y);
        EXPECT_GE(PlankChangesAlongRow(frame, y, 348, 364), 4);
        EXPECT_GE(PlankChangesAlongRow(frame, y, 532, 548), 4);
        for (int x = 364; x + 16 <= 532; x += 8)
            EXPECT_LE(PlankChangesAlongRow(frame, y, x, x + 16), 1) << x;
    }

    // The bar's filled three quarters cover x 368 to 488 and rows 192 to 208; its empty quarter is clear.
    EXPECT_EQ(frame.CountUnlike(368, 192, 488, 208, background), 120 * 16);
    EXPECT_EQ(frame.CountUnlike(488, 190, 530, 210, background), 0);
    EXPECT_EQ(frame.CountUnlike(366, 190, 488, 192, background), 0);
    EXPECT_EQ(frame.CountUnlike(366, 208, 488, 210, background), 0);
    EXPECT_EQ(frame.CountUnlike(366, 192, 368, 208, background), 0);

    // The texts without materials draw nothing; only the watermark shows besides.
    const int drawn = frame.CountUnlike(0, 0, 1136, 640, background);
    EXPECT_EQ(drawn - frame.CountUnlike(1136 - 64, 640 - 64, 1136, 640, background), 200 * 100 + 120 * 16);
}
