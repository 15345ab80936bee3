#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>

// The HUD scene of the game bundle in the real player: its tap simulator taps the buttons one after
// another through the root's own dispatch, scheduled by a test script of "MarrowtideTests.dll" that writes
// the buttons' events.

namespace
{
// After the scene's objects, which end at 72; the script names the simulator, the five buttons
// (Button 42, Hidden 45, Front 50, Back 53, InPanel 59) and the label's TextLabel 69.
const char kHudObjects[] = R"([
{"localIdentifier":100,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"HudTapScript"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"HudTapScript"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":101,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":102}},{"component":{"fileID":0,"pathID":103}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Tapper"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":102,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":101}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":103,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":101}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":100}},{"name":"m_Name","type":"string","align":true,"value":""},{"name":"taps","type":"PPtr<$UiTapSimulator>","value":{"fileID":0,"pathID":72}},{"name":"buttons","type":"vector","element":{"type":"PPtr<$UiButton>"},"value":[{"fileID":0,"pathID":42},{"fileID":0,"pathID":45},{"fileID":0,"pathID":50},{"fileID":0,"pathID":53},{"fileID":0,"pathID":59}]},{"name":"first","type":"PPtr<$UiButton>","value":{"fileID":0,"pathID":42}},{"name":"hidden","type":"PPtr<$UiButton>","value":{"fileID":0,"pathID":45}},{"name":"overlapped","type":"PPtr<$UiButton>","value":{"fileID":0,"pathID":50}},{"name":"inPanel","type":"PPtr<$UiButton>","value":{"fileID":0,"pathID":59}},{"name":"label","type":"PPtr<$TextLabel>","value":{"fileID":0,"pathID":69}}]}
])";
} // namespace

// Only the tap inside the first button presses and clicks it; the right edge and the hidden button take
// nothing; of the two overlapping buttons the front one (the lower order key) takes the tap; the panel
// hands its tap to its button. The label's text "HUD ON" is five glyph quads of four vertices.
TEST(GamePlayer, HudTapsPressAndClickOnlyTheButtonsTheyHit)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("hud.json", kHudObjects);
    files["globalgamemanagers"] = ManagersWithTestScripts();
    const fs::path bundle = MakeBundle("HudTaps", files, false);
    const PlayerRun run = RunPlayer(bundle, kBatchUntilTheScriptQuits);
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Pressed Button", "Clicked Button", "Pressed Front", "Clicked Front",
                               "Pressed InPanel", "Clicked InPanel", "Label HUD ON with 20 vertices"});
    // Every tap went out; the script writes each in the frame it begins, beside the button's own events.
    ExpectInOrder(run.output, {"Tap inside", "Tap right edge", "Tap hidden", "Tap overlapping",
                               "Tap in panel", "Label HUD ON"});
    EXPECT_EQ(CountOf(run.output, "Pressed Button"), 1u) << run.output;
    EXPECT_EQ(CountOf(run.output, "Clicked Button"), 1u);
    for (const char* unexpected : {"Pressed Hidden", "Pressed Back", "Clicked Back", "Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

// The same scene drawn: the HUD camera (size 320, one unit a pixel of the 1136 x 640 frame) puts the label
// "HUD ON" (24-unit glyphs of the interface's body font on the line at y 100, centred) above the middle,
// where it reads as written; the hidden button's caption sits on layer 31, which the camera does not see.
TEST(GamePlayer, HudFrameShowsTheLabelWhereTheHudCameraPutsItAndNothingOfTheHiddenButton)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("hud.json", "[]");
    CapturedFrame frame;
    const fs::path bundle = MakeBundle("HudFrame", files, false);
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 4 -capture-frame 3", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const uint8_t background[3] = {26, 38, 51};
    EXPECT_EQ(ReadLineInFrame(CapturedFramePath(bundle), 468, 188, 200, 40), "HUDON");
    // The glyphs stay within the label's line: 24 units high around y 100, under 128 wide.
    const int label = frame.CountUnlike(504, 196, 632, 222, background);
    EXPECT_GT(label, 500);
    // The hidden caption "NOT SHOWN" would lie across the middle at y -100.
    EXPECT_EQ(frame.CountUnlike(400, 380, 736, 440, background), 0);
    // Nothing else is drawn but the watermark in its corner.
    const int drawn = frame.CountUnlike(0, 0, 1136, 640, background);
    EXPECT_EQ(drawn - frame.CountUnlike(1136 - 64, 640 - 64, 1136, 640, background), label);
}
