#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Game/Tests/Player/GameTestScenes.h"
#include "Game/Tests/Player/ScreenFrames.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

// The interface as a person reads it: the game's scenes drawn in the real player with the interface skin's
// fonts, frames and materials, their texts read back by tesseract.

namespace
{
// Text antialiasing and the frames' bevels vary a little with llvmpipe's threads.
constexpr int kInterfaceGoldenTolerance = 8;

// Beside the screens scene's objects, in the identifiers 6000 to 6003 it leaves free: a viewer of the
// inventory screen 1680 with the carried items from 1623 (the stack of 3 bandages first), of the trade screen
// 1772 with the trader's compass 1638, or of the quantity dialog 1794.
std::string InterfaceScreenView(const std::string& screen)
{
    return R"([
{"localIdentifier":6000,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"ScreenViewScript"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"ScreenViewScript"},{"name":"m_Namespace","type":"string","align":true,"value":""},{"name":"m_AssemblyName","type":"string","align":true,"value":"MarrowtideTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]},
{"localIdentifier":6001,"classID":1,"className":"GameObject","version":5,"fields":[{"name":"m_Component","type":"vector","element":{"type":"ComponentPair","fields":[{"name":"component","type":"PPtr<Component>"}]},"value":[{"component":{"fileID":0,"pathID":6002}},{"component":{"fileID":0,"pathID":6003}}]},{"name":"m_Layer","type":"unsigned int","value":0},{"name":"m_Name","type":"string","value":"Viewer"},{"name":"m_Tag","type":"UInt16","value":0},{"name":"m_IsActive","type":"bool","align":true,"value":true}]},
{"localIdentifier":6002,"classID":4,"className":"Transform","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":6001}},{"name":"m_LocalRotation","type":"Quaternionf","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"},{"name":"w","type":"float"}],"value":{"x":0,"y":0,"z":0,"w":1}},{"name":"m_LocalPosition","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":0,"y":0,"z":0}},{"name":"m_LocalScale","type":"Vector3f","fields":[{"name":"x","type":"float"},{"name":"y","type":"float"},{"name":"z","type":"float"}],"value":{"x":1,"y":1,"z":1}},{"name":"m_Children","type":"vector","element":{"type":"PPtr<Transform>"},"value":[]},{"name":"m_Father","type":"PPtr<Transform>","value":{"fileID":0,"pathID":0}}]},
{"localIdentifier":6003,"classID":114,"className":"MonoBehaviour","version":1,"fields":[{"name":"m_GameObject","type":"PPtr<GameObject>","value":{"fileID":0,"pathID":6001}},{"name":"m_Enabled","type":"UInt8","align":true,"value":1},{"name":"m_Script","type":"PPtr<MonoScript>","value":{"fileID":0,"pathID":6000}},{"name":"m_Name","type":"string","align":true,"value":""},)" + screen + R"(,{"name":"carried","type":"vector","element":{"type":"PPtr<$Item>"},"value":[{"fileID":0,"pathID":1623},{"fileID":0,"pathID":1626},{"fileID":0,"pathID":1629},{"fileID":0,"pathID":1632},{"fileID":0,"pathID":1635}]},{"name":"shownItems","type":"int","value":3},{"name":"quitFrame","type":"int","value":12}]}
])";
}

std::string TitleScreenPart(const fs::path& bundle, int x, int y, int width, int height)
{
    return ReadLineInFrame(CapturedFramePath(bundle), x, y, width, height);
}
// The shipped run scene first, with the test objects, under the shipped managers (naming the test
// scripts' assembly too) and shared assets.
BundleFiles ShippedRunSceneFiles(const char* testObjects = "[]", const char* step = nullptr,
                                 const std::vector<ScriptSwap>& swaps = {})
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "Game.json", testObjects, swaps);
    const std::string assembly = "\"Marrowtide.dll\"";
    std::string managers = Replaced(ReadText(GameDescriptionPath("globalgamemanagers.json")), assembly,
                                    assembly + ", \"MarrowtideTests.dll\", \"PlimoPlayerTests.dll\"");
    // Each frame advances game time by at most the step, however slow the frames are.
    if (step)
        managers = Replaced(managers, "\"value\": 0.3333333", std::string("\"value\": ") + step);
    files["globalgamemanagers"] = Serialize(managers);
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    return files;
}

// The run's HUD buttons, 150 x 56 points each at y -276 of the HUD, their left edges in pixels.
constexpr int kHudButtonLefts[] = {13, 177, 973};
constexpr int kHudButtonTop = 568, kHudButtonWidth = 150, kHudButtonHeight = 56;
// The run's tap simulator is 2050. Its HUD buttons and the screens they open, each with its back button:
// inventory 2388, screen 1680, back 7702; map 2391, screen 40603, back 40613; character 40705, screen 40103,
// back 40113.
constexpr int kInventoryButton = 2388, kInventoryScreen = 1680, kInventoryBack = 7702;
constexpr int kMapButton = 2391, kMapScreen = 40603, kMapBack = 40613;
constexpr int kCharacterButton = 40705, kCharacterScreen = 40103, kCharacterBack = 40113;

// A behaviour's int field, after a comma.
std::string IntField(const char* name, int value)
{
    return std::string(R"(,{"name":")") + name + R"(","type":"int","value":)" + std::to_string(value) + "}";
}

std::string ReferenceList(const char* name, const char* type, std::initializer_list<int> ids)
{
    std::string list = std::string(R"(,{"name":")") + name + R"(","type":"vector","element":{"type":"PPtr<$)" + type +
                       R"(>"},"value":[)";
    const char* comma = "";
    for (int id : ids)
    {
        list += std::string(comma) + R"({"fileID":0,"pathID":)" + std::to_string(id) + "}";
        comma = ",";
    }
    return list + "]}";
}

// The script taps each HUD button, then the back button of the screen it opened.
std::string HudScreensRig()
{
    return std::string("[") + SceneScript(5200, "HudScreensScript", "MarrowtideTests.dll") + "," +
           SceneObject(5201, "Hud screens", {5203}) + "," +
           SceneBehaviour(5203, 5201, 5200,
                          SceneReference("taps", "UiTapSimulator", 2050) +
                              ReferenceList("buttons", "UiButton",
                                            {kInventoryButton, kInventoryBack, kMapButton, kMapBack,
                                             kCharacterButton, kCharacterBack}) +
                              ReferenceList("screens", "UiScreen", {kInventoryScreen, kMapScreen, kCharacterScreen})) +
           "]";
}

// A tap on one HUD button in frame 40, counted in frames, and the run ends at frame 70 unless given.
std::string HudViewRig(int button, int quitFrame = 70)
{
    return std::string("[") + SceneScript(5200, "HudViewScript", "MarrowtideTests.dll") + "," + SceneObject(5201, "Hud view", {5203}) +
           "," +
           SceneBehaviour(5203, 5201, 5200,
                          SceneReference("taps", "UiTapSimulator", 2050) + ReferenceList("buttons", "UiButton", {button}) +
                              R"(,{"name":"firstFrame","type":"int","value":40},{"name":"gapFrames","type":"int","value":10})" +
                              IntField("quitFrame", quitFrame)) +
           "]";
}


// The run played into its first battle by the run's fight driver, every frame paced to 0.02 s, on the maze
// of seed 2, whose first two rooms share a doorway: the warden walks through it until the raider sees him,
// ends his first turn, and on his second, with the raider come up to strike him, taps the raider twice,
// which opens the action panel over him. The run's encounter is 2321, its end-turn button 2394, the raider's
// character 4648 and the action panel 2465.
std::string BattleHudRig(int quitAtFrame, int zoneToStrike = 0, const std::string& more = "",
                         const std::string& scriptFields = "")
{
    return std::string("[") + SceneScript(5150, "FixedSeed", "MarrowtideTests.dll") + "," +
           SceneObject(5151, "Seed", {5153}) + "," +
           SceneBehaviour(5153, 5151, 5150, R"(,{"name":"seed","type":"int","value":2})") + "," +
           SceneScript(5100, "RunBattleScript", "MarrowtideTests.dll") + "," + FramePacerRig(quitAtFrame, {5113}) + "," +
           SceneBehaviour(5113, 5110, 5100,
                          SceneReference("player", "PlayerUnit", 2341) + SceneReference("taps", "UiTapSimulator", 2050) +
                              SceneReference("hudCamera", "Camera", 2028) +
                              SceneReference("manager", "EncounterManager", 2321) +
                              SceneReference("endTurn", "UiButton", 2394) + SceneReference("raider", "NpcCharacter", 4648) +
                              SceneReference("panel", "UnitActionPanel", 2465) +
                              R"(,{"name":"chooseOnTurn","type":"int","value":1},{"name":"strikes","type":"int","value":4})" +
                              IntField("zoneToStrike", zoneToStrike) + scriptFields) +
           more + "]";
}

// The frame n RunWindowedAndCaptureFrames saved in the bundle.
fs::path WindowedFramePath(const fs::path& bundle, int n)
{
    return bundle / ("frame-" + std::to_string(n) + ".png");
}

// The player in a window of width x height pixels on a virtual display of that size, as a 4:3 tablet's screen
// is: without a display the screen is always 1136 x 640. It runs frameLimit frames and saves the listed
// ones, "frame-<n>.png" in the bundle, which are read back in their order.
testing::AssertionResult RunWindowedAndCaptureFrames(const fs::path& bundle, int width, int height, int frameLimit,
                                                     const std::vector<int>& captured, std::vector<CapturedFrame>& frames)
{
    UseMesa();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string list;
    for (int number : captured)
    {
        list += (list.empty() ? "" : ",") + std::to_string(number);
        fs::remove(WindowedFramePath(bundle, number));
    }
    const std::string command = "env -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 " + size +
                                "x24' '" + PLIMO_PLAYER_PROGRAM + "' -bundle '" + bundle.string() + "' -window-size " +
                                size + " -frames " + std::to_string(frameLimit) + " -capture-frames " + list +
                                " -capture-file '" + (bundle / "frame-%d.png").string() + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return testing::AssertionFailure() << "cannot run " << command;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return testing::AssertionFailure() << "exit status " << status << "\n" << output;
    frames.assign(captured.size(), CapturedFrame());
    for (size_t i = 0; i < captured.size(); ++i)
    {
        std::string error;
        if (!EAGLReadPNG(WindowedFramePath(bundle, captured[i]).c_str(), frames[i].rgba, frames[i].width,
                         frames[i].height, error))
            return testing::AssertionFailure() << error << "\n" << output;
    }
    return testing::AssertionSuccess();
}

// A continued run whose warden has earned his first level, and with it a point for the character sheet,
// which the HUD's character button opens only while there is one to spend.
void StoreRunWithAFreePoint(const fs::path& home)
{
    std::string store = "PlimoPreferences 1\n";
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"SaveIndex", "0"}, {"Save0.State", "1"}, {"Save0.Experience", "150"}})
        store += "i " + std::to_string(key.size()) + " " + key + " " + std::to_string(value.size()) + " " + value + "\n";
    const fs::path file = home / "plimo3d" / "Library" / "Preferences" / "plimo.playerprefs";
    fs::create_directories(file.parent_path());
    WriteBytes(file, std::vector<uint8_t>(store.begin(), store.end()));
}

// The part of the frame a screen's panel (820 x 490 unless given) covers in the middle of the view, for its
// golden: the world around it may change.
std::vector<uint8_t> ScreenPanelPart(const CapturedFrame& frame, int& width, int& height, int panelWidth = 820,
                                     int panelHeight = 490)
{
    width = panelWidth;
    height = panelHeight;
    const int left = (frame.width - width) / 2, top = (frame.height - height) / 2;
    std::vector<uint8_t> part(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                part[(size_t(y) * width + x) * 4 + c] = frame.At(left + x, top + y)[c];
    return part;
}

// The mix the player captured: 32-bit float frames after the 44-byte header, channels interleaved, one
// block of 1024 frames to each frame of the player's.
constexpr size_t kHudBlockFrames = 1024;

std::vector<float> HudWavSamples(const fs::path& wav, int& channels)
{
    std::ifstream in(wav, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string bytes = content.str();
    std::vector<float> samples;
    if (bytes.size() < 44)
        return samples;
    uint16_t count = 0;
    std::memcpy(&count, bytes.data() + 22, 2);
    channels = count;
    samples.resize((bytes.size() - 44) / 4);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 4);
    return samples;
}

bool HudBlockSounds(const std::vector<float>& samples, int channels, size_t block)
{
    const size_t begin = block * kHudBlockFrames * channels;
    for (size_t i = begin; i < begin + kHudBlockFrames * channels && i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return true;
    return false;
}

// The frames of the script's "<what> <button> in frame F" lines ("Pressed", "Clicked").
std::vector<size_t> HudFramesOf(const std::string& output, const std::string& what)
{
    std::vector<size_t> frames;
    const std::string marker = " in frame ";
    for (size_t at = output.find(what + " "); at != std::string::npos; at = output.find(what + " ", at + 1))
    {
        const size_t frame = output.find(marker, at);
        const size_t line = output.find('\n', at);
        if (frame != std::string::npos && frame < line)
            frames.push_back(std::stoul(output.substr(frame + marker.size())));
    }
    return frames;
}
} // namespace

// The title screen: the game's name over its subtitle, and the four buttons of the menu in their frames with
// their captions (the sound button's caption is its label, which says whether sound is on).
TEST(GamePlayer, TitleScreenReadsItsTitleAndButtonsAndMatchesItsGolden)
{
    BundleFiles files = SampleFiles();
    GameSceneFileInto(files, "level0", "menu.json", "[]");
    const fs::path bundle = MakeBundle("TitleScreen", files, false);
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 4 -capture-frame 3", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    EXPECT_EQ(TitleScreenPart(bundle, 388, 80, 360, 80), "MARROWTIDE");
    EXPECT_EQ(TitleScreenPart(bundle, 448, 166, 240, 28), "ATACTICALEXPEDITION");
    EXPECT_EQ(TitleScreenPart(bundle, 468, 246, 200, 28), "CONTINUE");
    EXPECT_EQ(TitleScreenPart(bundle, 468, 311, 200, 28), "NEWRUN");
    EXPECT_EQ(TitleScreenPart(bundle, 468, 376, 200, 28), "Soundon");
    EXPECT_EQ(TitleScreenPart(bundle, 468, 446, 200, 28), "STORE");
    EXPECT_TRUE(MatchesGoldenImage("InterfaceTitleScreen", reinterpret_cast<const uint8_t*>(frame.rgba.data()),
                                   frame.width, frame.height, kInterfaceGoldenTolerance));
}

// A text with a character beyond the font's cells draws the font's "?" in its place, and says so once
// however many frames the label is drawn.
TEST(GamePlayer, ACharacterTheFontLacksDrawsAQuestionMarkAndLogsOnce)
{
    std::string hud = ReadText(fs::path(PLIMO_GAME_DESCRIPTIONS) / "hud.json");
    const std::string label = "\"value\": \"HUD ON\"";
    const size_t at = hud.find(label);
    ASSERT_NE(at, std::string::npos);
    hud.replace(at, label.size(), "\"value\": \"HUD \\u00f7\"");
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneTextWith(hud, "[]");
    const fs::path bundle = MakeBundle("MissingCharacter", files, false);
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 8 -capture-frame 7", frame));
    EXPECT_EQ(ReadLineInFrame(CapturedFramePath(bundle), 468, 188, 200, 40), "HUD?");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 8");
    EXPECT_EQ(CountOf(run.output, "characters the font lacks drawn as '?'"), 1u) << run.output;
}

// The inventory opened with three carried items: each slot shows its item's short name in its frame (the
// bandages with their count), the fourth slot stays empty, and the page reads 1/1.
TEST(GamePlayer, InventoryWithThreeItemsReadsItsItemNamesAndMatchesItsGolden)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith(
        "screens.json", InterfaceScreenView(R"({"name":"inventory","type":"PPtr<$InventoryScreen>","value":{"fileID":0,"pathID":1680}})").c_str());
    files["globalgamemanagers"] = ManagersWithTestScripts();
    const fs::path bundle = MakeBundle("InventoryView", files, false);
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 100 -capture-frame 5", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const fs::path png = CapturedFramePath(bundle);
    // Slot k's centre is at x -375 + 150 k, y 185 of the HUD: pixel 193 + 150 k, 135.
    const char* const names[] = {"Band", "Knife", "Rope"};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ReadLineInFrame(png, 193 + 150 * k - 55, 147 - 16, 110, 32), names[k]) << "slot " << k;
    EXPECT_EQ(ReadLineInFrame(png, 308, 32, 220, 40), "INVENTORY");
    EXPECT_TRUE(MatchesGoldenImage("GameInventoryThreeItems", reinterpret_cast<const uint8_t*>(frame.rgba.data()),
                                   frame.width, frame.height, kInterfaceGoldenTolerance));
}

// The quantity dialog asking for 4 of 1 to 10: its title, the bounds at the ends of the track, the knob a
// third of the way along it with the value over the track, and the confirm button.
TEST(GamePlayer, QuantityDialogReadsItsTitleAndValueAndMatchesItsGolden)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith(
        "screens.json", InterfaceScreenView(R"({"name":"quantity","type":"PPtr<$QuantityDialog>","value":{"fileID":0,"pathID":1794}})").c_str());
    files["globalgamemanagers"] = ManagersWithTestScripts();
    const fs::path bundle = MakeBundle("QuantityView", files, false);
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 100 -capture-frame 5", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const fs::path png = CapturedFramePath(bundle);
    // The dialog is centred on the HUD: its title at y 80, the bounds at x -150
    // and 150, the confirm button at y -90.
    EXPECT_EQ(ReadLineInFrame(png, 468, 222, 200, 36), "HOWMANY?");
    EXPECT_EQ(ReadLineInFrame(png, 396, 306, 40, 28), "1");
    EXPECT_EQ(ReadLineInFrame(png, 696, 306, 56, 28), "10");
    EXPECT_EQ(ReadLineInFrame(png, 518, 390, 100, 40), "OK");
    EXPECT_TRUE(MatchesGoldenImage("GameQuantityDialog", reinterpret_cast<const uint8_t*>(frame.rgba.data()),
                                   frame.width, frame.height, kInterfaceGoldenTolerance));
}

// The run's exploration HUD over the lit world: the inventory, map and end-turn buttons in their frames with
// their captions, read by tesseract. The golden holds only the buttons, side by side, so the world behind
// them may change.
TEST(GamePlayer, TheRunsHudButtonsAreFramedAndCaptionedAndMatchTheirGolden)
{
    const fs::path bundle = MakeBundle("RunHud", ShippedRunSceneFiles(), false);
    DataHome dataHome(bundle.parent_path() / "RunHudHome");
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 65 -capture-frame 60", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const fs::path png = CapturedFramePath(bundle);
    const char* const captions[] = {"INVENTORY", "MAP", "ENDTURN"};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ReadLineInFrame(png, kHudButtonLefts[k] + 10, kHudButtonTop + 12, kHudButtonWidth - 20, 32),
                  captions[k]);
    const int width = 3 * kHudButtonWidth;
    std::vector<uint8_t> buttons(size_t(width) * kHudButtonHeight * 4);
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < kHudButtonHeight; ++y)
            for (int x = 0; x < kHudButtonWidth; ++x)
                for (int c = 0; c < 4; ++c)
                    buttons[(size_t(y) * width + k * kHudButtonWidth + x) * 4 + c] =
                        frame.At(kHudButtonLefts[k] + x, kHudButtonTop + y)[c];
    EXPECT_TRUE(MatchesGoldenImage("GameRunHudButtons", buttons.data(), width, kHudButtonHeight,
                                   kInterfaceGoldenTolerance));
}

// A finger on each HUD button opens its screen over the run (the inventory, the map, the character sheet),
// and one on the screen's back button closes it again.
TEST(GamePlayer, TheRunsHudButtonsOpenTheirScreensAndBackClosesThem)
{
    const std::string rig = HudScreensRig();
    const fs::path bundle = MakeBundle("RunHudScreens", ShippedRunSceneFiles(rig.c_str()), false);
    DataHome dataHome(bundle.parent_path() / "RunHudScreensHome");
    StoreRunWithAFreePoint(bundle.parent_path() / "RunHudScreensHome");
    // The script quits once its taps are done, well before the frames run out.
    const PlayerRun run = RunPlayer(bundle, kBatchUntilTheScriptQuits);
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Tap Inventory", "Inventory open 1", "Tap InventoryBack", "Inventory open 0",
                               "Tap Map", "Map open 1", "Tap MapBack", "Map open 0", "Tap Character",
                               "Character open 1", "Tap CharacterBack", "Character open 0"});
    // One screen at a time: while the map is open the other two are closed.
    ExpectInOrder(run.output, {"Tap Map", "Inventory open 0", "Map open 1", "Character open 0"});
    for (const char* unexpected : {"Exception", "rror"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

// The same taps heard: with the mix captured, the run is silent (after the warden's first footstep) until the first press, which starts within
// two blocks of the frame it went out in, and every press and click is heard within two blocks of its frame.
TEST(GamePlayer, TheRunsHudClicksAreInTheCapturedSoundWithinTwoBlocks)
{
    const std::string rig = HudScreensRig();
    const fs::path bundle = MakeBundle("RunHudHeard", ShippedRunSceneFiles(rig.c_str(), "0.05"), false);
    DataHome dataHome(bundle.parent_path() / "RunHudHeardHome");
    StoreRunWithAFreePoint(bundle.parent_path() / "RunHudHeardHome");
    const fs::path wav = bundle / "out.wav";
    const PlayerRun run = RunPlayer(bundle, kBatchUntilTheScriptQuits + SoundCapturedInGameTime(wav));
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<size_t> presses = HudFramesOf(run.output, "Pressed");
    const std::vector<size_t> clicks = HudFramesOf(run.output, "Clicked");
    ASSERT_EQ(presses.size(), 6u) << run.output;
    ASSERT_EQ(clicks.size(), 6u) << run.output;
    int channels = 0;
    const std::vector<float> samples = HudWavSamples(wav, channels);
    ASSERT_GT(channels, 0);
    // The warden's first footstep as he comes into view (his sound set plays one at its first step
    // phase) is over by frame 30; from then on the run is silent until the press.
    size_t first = 30;
    ASSERT_GT(presses[0], first + 2) << run.output;
    while (first * kHudBlockFrames * channels < samples.size() && !HudBlockSounds(samples, channels, first))
        ++first;
    EXPECT_LE(first, presses[0] + 2) << "the first press went out in frame " << presses[0];
    EXPECT_GE(first + 2, presses[0]) << "heard before it went out";
    for (const std::vector<size_t>* each : {&presses, &clicks})
        for (size_t frame : *each)
        {
            bool heard = false;
            for (size_t block = frame >= 2 ? frame - 2 : 0; block <= frame + 2; ++block)
                heard = heard || HudBlockSounds(samples, channels, block);
            EXPECT_TRUE(heard) << "frame " << frame;
        }
    EXPECT_EQ(run.output.find("no audio source"), std::string::npos) << run.output;
}

// The character sheet opened by the HUD's character button: its title, the five attributes with their
// steppers, what they give and the skills' bars, the free points and the accept and back buttons.
TEST(GamePlayer, TheHudsCharacterButtonOpensTheCharacterSheetWhichMatchesItsGolden)
{
    const std::string rig = HudViewRig(kCharacterButton);
    const fs::path bundle = MakeBundle("CharacterSheet", ShippedRunSceneFiles(rig.c_str()), false);
    DataHome dataHome(bundle.parent_path() / "CharacterSheetHome");
    StoreRunWithAFreePoint(bundle.parent_path() / "CharacterSheetHome");
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 100 -capture-frame 60", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const fs::path png = CapturedFramePath(bundle);
    // The HUD's y 207 is pixel row 113; the attribute names centred at x -310, rows 54 apart from y 145.
    EXPECT_EQ(ReadLineInFrame(png, 468, 93, 200, 40), "CHARACTER");
    const char* const attributes[] = {"STRENGTH", "AGILITY", "VITALITY", "INTELLECT", "LUCK"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(ReadLineInFrame(png, 178, 161 + 54 * k, 160, 30), attributes[k]) << k;
    // The preview's captions end at x 160, its first line on the attributes' first row.
    EXPECT_EQ(ReadLineInFrame(png, 638, 160, 100, 30), "LEVEL");
    EXPECT_EQ(ReadLineInFrame(png, 853, 504, 90, 28), "BACK");
    int width = 0, height = 0;
    const std::vector<uint8_t> part = ScreenPanelPart(frame, width, height);
    EXPECT_TRUE(MatchesGoldenImage("GameCharacterSheet", part.data(), width, height, kInterfaceGoldenTolerance));
}

// The map opened by the HUD's map button: its title, the explored part of the level's maze around the
// warden in its frame, the sound switch saying whether sound is on, and the back button.
TEST(GamePlayer, TheHudsMapButtonOpensTheMapWhichMatchesItsGolden)
{
    const std::string rig = HudViewRig(kMapButton);
    const fs::path bundle = MakeBundle("MapScreen", ShippedRunSceneFiles(rig.c_str()), false);
    DataHome dataHome(bundle.parent_path() / "MapScreenHome");
    CapturedFrame frame;
    // The map shows the maze as it stands: one maze, the same each time.
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 100 -capture-frame 60 -random-seed 2", frame));
    const fs::path png = CapturedFramePath(bundle);
    EXPECT_EQ(ReadLineInFrame(png, 508, 93, 120, 40), "MAP");
    EXPECT_EQ(ReadLineInFrame(png, 213, 510, 110, 28), "Soundon");
    EXPECT_EQ(ReadLineInFrame(png, 853, 510, 90, 28), "BACK");
    int width = 0, height = 0;
    const std::vector<uint8_t> part = ScreenPanelPart(frame, width, height);
    EXPECT_TRUE(MatchesGoldenImage("GameMapScreen", part.data(), width, height, kInterfaceGoldenTolerance));
}

namespace
{
// Beside the run's objects: a viewer (ScreenViewScript) of one of its screens, with the run's bandage 2727 and
// knife 2732 carried and its compass 2737 for wares, holding the screen open until frame 40 unless given;
// its objects from 5200 unless given.
std::string RunScreenView(const std::string& screen, int quitFrame = 40, int first = 5200)
{
    return std::string("[") + SceneScript(first, "ScreenViewScript", "MarrowtideTests.dll") + "," +
           SceneObject(first + 1, "Viewer", {first + 3}) + "," +
           SceneBehaviour(first + 3, first + 1, first,
                          "," + screen + ReferenceList("carried", "Item", {2727, 2732}) +
                              ReferenceList("wares", "Item", {2737}) +
                              R"(,{"name":"shownItems","type":"int","value":2})" + IntField("quitFrame", quitFrame)) +
           "]";
}
} // namespace

// On a 2048 x 1536 screen the HUD camera sees 1024 x 768 units, two pixels each: the HUD's buttons keep to the
// view's bottom corners by their edge anchors and read whole, where at their 1136 x 640 places the outer ones
// would be cut off; the character sheet opened from its button fits the view with its title and back button,
// and so do the trade and the transfer opened after it.
TEST(GamePlayer, OnA2048By1536ScreenTheHudButtonsStayInViewAndTheScreensFit)
{
    const std::string taps = HudViewRig(kCharacterButton, 86);
    const std::string view = RunScreenView(
        R"({"name":"trade","type":"PPtr<$TradeScreen>","value":{"fileID":0,"pathID":1772}},)"
        R"({"name":"transfer","type":"PPtr<$TransferScreen>","value":{"fileID":0,"pathID":2803}},)"
        R"({"name":"showFrame","type":"int","value":64},{"name":"transferFrame","type":"int","value":74})",
        200, 5204);
    const std::string rig = taps.substr(0, taps.size() - 1) + "," + view.substr(1);
    const fs::path bundle = MakeBundle("TabletHud", ShippedRunSceneFiles(rig.c_str()), false);
    DataHome dataHome(bundle.parent_path() / "TabletHudHome");
    StoreRunWithAFreePoint(bundle.parent_path() / "TabletHudHome");
    // One run: the HUD at frame 30, the sheet its button opened at frame 60, the trade at 72 and the transfer
    // at 82.
    std::vector<CapturedFrame> frames;
    ASSERT_TRUE(RunWindowedAndCaptureFrames(bundle, 2048, 1536, 100, {30, 60, 72, 82}, frames));
    const CapturedFrame& hud = frames[0];
    ASSERT_EQ(hud.width, 2048);
    ASSERT_EQ(hud.height, 1536);
    const fs::path png = WindowedFramePath(bundle, 30);
    // Centres 88, 252 and 416 units from the left edge and 88 from the right, 44 above the bottom.
    const struct
    {
        int centre;
        const char* caption;
    } buttons[] = {{176, "INVENTORY"}, {504, "MAP"}, {832, "CHARACTER"}, {2048 - 176, "ENDTURN"}};
    for (const auto& button : buttons)
        EXPECT_EQ(ReadLineInFrame(png, button.centre - 130, 1536 - 88 - 30, 260, 60), button.caption);

    const fs::path sheet = WindowedFramePath(bundle, 60);
    // The sheet's title at y 207 of the HUD and its back button at (330, -198).
    EXPECT_EQ(ReadLineInFrame(sheet, 1024 - 200, 768 - 414 - 40, 400, 80), "CHARACTER");
    EXPECT_EQ(ReadLineInFrame(sheet, 1024 + 660 - 90, 768 + 396 - 28, 180, 56), "BACK");
    // The trade's title at y 205 and its back button at (400, 205); the transfer's title at y 205 and its
    // back button at (330, -200).
    const fs::path trade = WindowedFramePath(bundle, 72);
    EXPECT_EQ(ReadLineInFrame(trade, 1024 - 180, 768 - 410 - 36, 360, 72), "TRADER");
    EXPECT_EQ(ReadLineInFrame(trade, 1024 + 800 - 100, 768 - 410 - 32, 200, 64), "BACK");
    const fs::path transfer = WindowedFramePath(bundle, 82);
    EXPECT_EQ(ReadLineInFrame(transfer, 1024 - 180, 768 - 410 - 36, 360, 72), "CHEST");
    EXPECT_EQ(ReadLineInFrame(transfer, 1024 + 660 - 100, 768 + 400 - 32, 200, 64), "BACK");
}


// The exchange: a stranger wants two bandages, of which the warden has one, for his compass; the confirm
// button cannot be used, and the line under the two says what is missing.
TEST(GamePlayer, TheRunsExchangeScreenReadsWhatIsWantedAndGivenAndMatchesItsGolden)
{
    const std::string view = RunScreenView(R"({"name":"exchange","type":"PPtr<$ExchangeScreen>","value":{"fileID":0,"pathID":40903}})");
    const fs::path bundle = MakeBundle("ExchangeView", ShippedRunSceneFiles(view.c_str()), false);
    DataHome dataHome(bundle.parent_path() / "ExchangeViewHome");
    CapturedFrame frame;
    std::string output;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 100 -capture-frame 20", frame, &output));
    EXPECT_NE(output.find("Exchange open 1"), std::string::npos) << output;
    const fs::path png = CapturedFramePath(bundle);
    // The title at y 207 of the HUD, the columns at x -160 and 160: names at y -30, counts at y -62.
    EXPECT_EQ(ReadLineInFrame(png, 448, 93, 240, 40), "EXCHANGE");
    EXPECT_EQ(ReadLineInFrame(png, 348, 336, 120, 30), "Band");
    EXPECT_EQ(ReadLineInFrame(png, 348, 368, 120, 30), "1/2");
    EXPECT_EQ(ReadLineInFrame(png, 668, 336, 120, 30), "Comp");
    int width = 0, height = 0;
    const std::vector<uint8_t> part = ScreenPanelPart(frame, width, height);
    EXPECT_TRUE(MatchesGoldenImage("GameExchangeScreen", part.data(), width, height, kInterfaceGoldenTolerance));
}

// A trade of the two carried items with a trader's wares, then a chest's transfer, as a person goes from one
// to the other, in one run: each opens under the HUD through its page, the transfer's closing the trade's.
// The trade shows the trader's name over the panel, the warden's bandage and knife in his row, the trader's
// compass in the wares' row, nothing offered or asked yet, and its back button; the transfer the chest's
// name, the compass it holds under its heading on the left and what the warden carries under his on the
// right, each column's page count between its page buttons, and the back button.
TEST(GamePlayer, TheRunsTradeAndTransferScreensReadTheirItemsAndMatchTheirGoldens)
{
    const std::string view = RunScreenView(
        R"({"name":"trade","type":"PPtr<$TradeScreen>","value":{"fileID":0,"pathID":1772}},)"
        R"({"name":"transfer","type":"PPtr<$TransferScreen>","value":{"fileID":0,"pathID":2803}},)"
        R"({"name":"transferFrame","type":"int","value":21})",
        42);
    const fs::path bundle = MakeBundle("TradeView", ShippedRunSceneFiles(view.c_str()), false);
    DataHome dataHome(bundle.parent_path() / "TradeViewHome");
    UseMesa();
    const PlayerRun run = RunPlayer(bundle, "-frames 100 -capture-file '" + (bundle / "frame-%d.png").string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Trade open 1", "Saved in frame ", "Transfer open 1 trade open 0", "Saved in frame "});
    // The two frames the script saved, the trade's and then the transfer's.
    const size_t second = run.output.rfind("Saved in frame ");
    const fs::path tradePng =
        bundle / ("frame-" + std::to_string(std::atoi(run.output.c_str() + run.output.find("Saved in frame ") + 15)) + ".png");
    const fs::path transferPng = bundle / ("frame-" + std::to_string(std::atoi(run.output.c_str() + second + 15)) + ".png");
    CapturedFrame trade, transfer;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(tradePng.c_str(), trade.rgba, trade.width, trade.height, error)) << error << run.output;
    ASSERT_TRUE(EAGLReadPNG(transferPng.c_str(), transfer.rgba, transfer.width, transfer.height, error))
        << error << run.output;
    ASSERT_EQ(trade.width, 1136);
    ASSERT_EQ(trade.height, 640);

    // The trade's title at y 205 of the HUD, its rows at y 140 (own) and 58 (wares), slots at x -210 and -60,
    // names 10 under a slot's centre; its back button at (400, 205).
    struct Line
    {
        int x, y, width, height;
        const char* text;
    };
    const Line tradeLines[] = {{478, 97, 180, 36, "TRADER"}, {303, 174, 110, 32, "Band"}, {453, 174, 110, 32, "Knife"},
                               {303, 256, 110, 32, "Comp"},  {138, 166, 120, 28, "YOURS"}, {138, 248, 120, 28, "WARES"},
                               {918, 99, 100, 32, "BACK"}};
    for (const Line& line : tradeLines)
        EXPECT_EQ(ReadLineInFrame(tradePng, line.x, line.y, line.width, line.height), line.text);
    int width = 0, height = 0;
    const std::vector<uint8_t> tradePart = ScreenPanelPart(trade, width, height, 960, 470);
    EXPECT_TRUE(MatchesGoldenImage("GameTradeScreen", tradePart.data(), width, height, kInterfaceGoldenTolerance));

    // The transfer's columns at x -210 and 210 of the HUD, headings at y 150, slots from y 95 down by 70,
    // names 20 left of a slot's centre, and the back button at (330, -200); the page counts at y -125, which
    // tesseract reads as "L/l", are left to the golden.
    const Line transferLines[] = {{468, 95, 200, 40, "CHEST"}, {268, 154, 180, 32, "CONTENTS"},
                                  {688, 154, 180, 32, "YOURS"}, {278, 209, 120, 32, "Comp"},
                                  {698, 209, 120, 32, "Band"},  {698, 279, 120, 32, "Knife"},
                                  {843, 504, 110, 32, "BACK"}};
    for (const Line& line : transferLines)
        EXPECT_EQ(ReadLineInFrame(transferPng, line.x, line.y, line.width, line.height), line.text);
    const std::vector<uint8_t> transferPart = ScreenPanelPart(transfer, width, height, 880, 480);
    EXPECT_TRUE(
        MatchesGoldenImage("GameTransferScreen", transferPart.data(), width, height, kInterfaceGoldenTolerance));
}

// The help pages: the first of two pages, its title and its text wrapped inside the panel, and the page
// count.
TEST(GamePlayer, TheRunsHelpPagesShowTheirFirstPageWrappedAndMatchTheirGolden)
{
    const std::string view = RunScreenView(
        R"({"name":"paged","type":"PPtr<$PagedTextScreen>","value":{"fileID":0,"pathID":41103}},)"
        R"({"name":"texts","type":"vector","element":{"type":"string"},"value":["Walking","Tap the ground to walk there. Tap a person to talk, a chest to open it, and the buttons at the foot of the screen for your pack, the map and your character.","Fighting","In battle each step and blow costs action points."]})");
    const fs::path bundle = MakeBundle("HelpView", ShippedRunSceneFiles(view.c_str()), false);
    DataHome dataHome(bundle.parent_path() / "HelpViewHome");
    CapturedFrame frame;
    std::string output;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 100 -capture-frame 20", frame, &output));
    EXPECT_NE(output.find("Help open 1 pages 2"), std::string::npos) << output;
    const fs::path png = CapturedFramePath(bundle);
    EXPECT_EQ(ReadLineInFrame(png, 518, 498, 100, 40), "1/2");
    int width = 0, height = 0;
    const std::vector<uint8_t> part = ScreenPanelPart(frame, width, height);
    EXPECT_TRUE(MatchesGoldenImage("GameHelpPages", part.data(), width, height, kInterfaceGoldenTolerance));
}

namespace
{
// The run's damage number prefab 83025, its script swapped for the logging one (5160), watched by
// DamageNumberWatch (5161) over the warden 2133 and the raider 4648, which saves the frame some frames into
// the number's life and ends the run once the number has gone.
constexpr int kDamageNumberPrefab = 83025, kLoggedDamageNumberScript = 5160;

std::string DamageNumberWatchRig(int captureAfterFrames)
{
    return std::string(",") + SceneScript(kLoggedDamageNumberScript, "LoggedRisingText", "MarrowtideTests.dll") + "," +
           SceneScript(5161, "DamageNumberWatch", "MarrowtideTests.dll") + "," +
           SceneObject(5162, "Damage number watch", {5164}) + "," +
           SceneBehaviour(5164, 5162, 5161,
                          SceneReference("popupPrefab", "LoggedRisingText", kDamageNumberPrefab) +
                              ReferenceList("fighters", "Combatant", {2133, 4648}) +
                              IntField("captureAfterFrames", captureAfterFrames));
}

// The words of a world text in the frame: its outlined white fill alone, smoothed up before it is cut from
// the lit floor behind it at the given grey, then read by tesseract as one line.
std::string ReadWorldTextInFrame(const fs::path& png, int x, int y, int width, int height, int cutPercent = 60)
{
    const fs::path crop = png.parent_path() / ("world-" + std::to_string(x) + "-" + std::to_string(y) + ".png");
    const std::string command = "convert '" + png.string() + "' -crop " + std::to_string(width) + "x" +
                                std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                " +repage -colorspace Gray -resize 400% -threshold " + std::to_string(cutPercent) +
                                "% -negate -bordercolor white"
                                " -border 20 '" + crop.string() + "' && tesseract '" + crop.string() +
                                "' stdout --psm 7 2>/dev/null";
    return ReadTextOfCommand(command);
}

struct ScreenPoint
{
    int x = 0, y = 0;
};

// The two numbers after "<marker>" in the output.
ScreenPoint PointAfter(const std::string& output, const std::string& marker)
{
    ScreenPoint point;
    const size_t at = output.find(marker);
    if (at != std::string::npos)
        std::sscanf(output.c_str() + at + marker.size(), "%d %d", &point.x, &point.y);
    return point;
}
} // namespace

// The inventory opened from the HUD shows its back button framed with its caption in the panel's top right
// corner, where a tap closes it (the HUD screens' case).
TEST(GamePlayer, TheRunsInventoryShowsItsFramedBackButton)
{
    const std::string rig = HudViewRig(kInventoryButton);
    const fs::path bundle = MakeBundle("InventoryBack", ShippedRunSceneFiles(rig.c_str()), false);
    DataHome dataHome(bundle.parent_path() / "InventoryBackHome");
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 100 -capture-frame 60", frame));
    const fs::path png = CapturedFramePath(bundle);
    // The button's 126 x 40 frame at (75, 202) of the HUD: pixels 580 to 706 across, 98 to 138 down.
    EXPECT_EQ(ReadLineInFrame(png, 593, 103, 100, 30), "BACK");
    const uint8_t* edge = frame.At(582, 118);
    const uint8_t* inside = frame.At(600, 118);
    EXPECT_GT(int(edge[0]) + edge[1] + edge[2], int(inside[0]) + inside[1] + inside[2]) << "the frame's light border";
}

namespace
{
// The run's order marks (400103) watched: the move mark for its first frames after the warden's first walk
// is tapped, and the run's first bracket, held still a few frames in until the release frame. The watch's
// records are numbered from `first`.
std::string OrderMarkWatchRig(int pulseFrames, int captureAfterFrames, int first = 5171)
{
    return std::string(",") + SceneScript(first, "OrderMarkWatch", "MarrowtideTests.dll") + "," +
           SceneObject(first + 1, "Order mark watch", {first + 3}) + "," +
           SceneBehaviour(first + 3, first + 1, first,
                          SceneReference("markers", "MarkerPool", 400103) + IntField("pulseFrames", pulseFrames) +
                              IntField("captureAfterFrames", captureAfterFrames));
}

// A mark's pixels by colour: the move mark's and the reachable steps' teal, the unreachable steps' ember and
// the hostile bracket's red, over the lit floor.
bool IsTeal(const uint8_t* p)
{
    return p[2] > 170 && p[1] > 160 && p[0] < 150;
}
bool IsEmber(const uint8_t* p)
{
    return p[0] > 190 && p[1] > 80 && p[1] < 170 && p[2] < 100;
}
bool IsRed(const uint8_t* p)
{
    return p[0] > 170 && p[1] < 60 && p[2] < 60;
}
// The refusal cross's red, warmer than a foe's bracket.
bool IsRefusalRed(const uint8_t* p)
{
    return p[0] > 180 && p[1] > 40 && p[1] < 120 && p[2] < 100;
}
bool IsYellow(const uint8_t* p)
{
    return p[0] > 170 && p[1] > 150 && p[2] < 90;
}

struct MarkSeen
{
    int pixels = 0; // of the colour within the square
    int reach = 0;  // the farthest of them from the middle
};

MarkSeen ColourAround(const CapturedFrame& frame, ScreenPoint middle, int half, bool (*like)(const uint8_t*))
{
    MarkSeen seen;
    for (int y = std::max(0, middle.y - half); y <= std::min(frame.height - 1, middle.y + half); ++y)
        for (int x = std::max(0, middle.x - half); x <= std::min(frame.width - 1, middle.x + half); ++x)
            if (like(frame.At(x, y)))
            {
                ++seen.pixels;
                seen.reach = std::max(seen.reach, int(std::lround(std::hypot(x - middle.x, y - middle.y))));
            }
    return seen;
}

struct MoveMarkLine
{
    ScreenPoint at;
    int radius = 0;
    float alpha = 0;
};

// The watch's lines "Move mark in frame <n> at <x> <y> radius <r> alpha <a>", by frame.
std::map<int, MoveMarkLine> MoveMarkLines(const std::string& output)
{
    std::map<int, MoveMarkLine> lines;
    const std::string marker = "Move mark in frame ";
    for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1))
    {
        int frame = 0;
        MoveMarkLine line;
        if (std::sscanf(output.c_str() + at + marker.size(), "%d at %d %d radius %d alpha %f", &frame, &line.at.x,
                        &line.at.y, &line.radius, &line.alpha) == 5)
            lines[frame] = line;
    }
    return lines;
}

CapturedFrame ReadFrame(const fs::path& png)
{
    CapturedFrame frame;
    std::string error;
    EXPECT_TRUE(EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error)) << error;
    return frame;
}
} // namespace

namespace
{
// The frame the script that wrote "<marker>N" saved, N its number.
fs::path SavedFrameAfter(const fs::path& bundle, const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    return bundle / ("battle-" + (at == std::string::npos ? std::string("none") : std::to_string(std::atoi(output.c_str() + at + marker.size()))) +
                     ".png");
}

// The warden's first walk leaves the teal move mark where it ends, landing with its pulse: twice its size and
// faint as it appears, shrinking onto its spot as it fades in, whole and small half a second on. In the battle
// a tap on ground past the raider, which the warden has not seen, shows the refusal cross; his first tap on
// the raider, who stands beyond reach, shows the way there, teal steps while the turn's points
// last and ember ones beyond, and frames the raider in the hostile red bracket with his name above and his
// health below.
void ExpectTheOrders(const fs::path& bundle, const std::string& output, int lastPulseFrame)
{
    ExpectInOrder(output, {"Walk to ", "Move mark in frame ", "Mode 2", "Tap the raider", "Bracket shown in frame ",
                           "Bracket saved in frame "});

    // The pulse, from the frame after the mark appears to one well after it has landed.
    const std::map<int, MoveMarkLine> marks = MoveMarkLines(output);
    ASSERT_FALSE(marks.empty()) << output;
    const int shown = marks.begin()->first;
    ASSERT_LE(shown + 25, lastPulseFrame) << "the mark appears within the frames saved";
    ASSERT_TRUE(marks.count(shown + 25)) << output;
    const MoveMarkLine& early = marks.at(shown + 1);
    const MoveMarkLine& middle = marks.at(shown + 6);
    const MoveMarkLine& landed = marks.at(shown + 25);
    EXPECT_LT(early.alpha, 0.25f);
    EXPECT_GT(early.radius, landed.radius * 17 / 10);
    EXPECT_FLOAT_EQ(landed.alpha, 1.0f);
    const auto seen = [&](int frame, const MoveMarkLine& line) {
        return ColourAround(ReadFrame(bundle / ("battle-" + std::to_string(frame) + ".png")), line.at, early.radius + 4,
                            IsTeal);
    };
    const MarkSeen faint = seen(shown + 1, early), growing = seen(shown + 6, middle), whole = seen(shown + 25, landed);
    EXPECT_GT(whole.pixels, 60) << "the landed mark's ring and dot";
    EXPECT_LE(whole.reach, landed.radius + 2);
    EXPECT_LT(faint.pixels, whole.pixels / 4) << "faint as it appears";
    EXPECT_GT(growing.pixels, faint.pixels);
    EXPECT_GT(growing.reach, whole.reach + 3) << "still wider than where it lands";

    // A tap on ground the warden has not seen, past the raider, shows no way there but the refusal cross
    // where he tapped, its red bright over the dim floor.
    ExpectInOrder(output, {"Mode 2", "Tap the ground ", "Refusal mark shown in frame ", "Refusal saved in frame ",
                           "Tap the raider"});
    {
        const size_t saved = output.find("Refusal saved in frame ");
        ASSERT_NE(saved, std::string::npos) << output;
        int frame = 0;
        ScreenPoint cross;
        ASSERT_EQ(std::sscanf(output.c_str() + saved, "Refusal saved in frame %d at %d %d", &frame, &cross.x, &cross.y),
                  3)
            << output.substr(saved, 80);
        const CapturedFrame refused = ReadFrame(bundle / ("battle-" + std::to_string(frame) + ".png"));
        ASSERT_GT(refused.width, 0) << output;
        const MarkSeen red = ColourAround(refused, cross, 24, IsRefusalRed);
        EXPECT_GT(red.pixels, 40) << "the cross at " << cross.x << " " << cross.y;
        EXPECT_EQ(ColourAround(refused, cross, 24, IsTeal).pixels, 0) << "no way there";
    }

    // The bracket, its name and numbers, and the way there, on the frame saved as they were written.
    const fs::path png = SavedFrameAfter(bundle, output, "Bracket saved in frame ");
    const CapturedFrame held = ReadFrame(png);
    ASSERT_GT(held.width, 0) << output;
    EXPECT_NE(output.find(" around Raider"), std::string::npos) << output;
    for (const char* corner : {"front left", "front right", "back right", "back left"})
    {
        const ScreenPoint at = PointAfter(output, std::string("Bracket corner ") + corner + " at ");
        EXPECT_GT(ColourAround(held, at, 8, IsRed).pixels, 10) << corner << " at " << at.x << " " << at.y;
    }
    const ScreenPoint topLeft = PointAfter(output, "Bracket corner front left at ");
    const ScreenPoint bottomRight = PointAfter(output, "Bracket corner back right at ");
    const ScreenPoint raider = PointAfter(output, "Bracket target at ");
    EXPECT_LT(topLeft.x, raider.x);
    EXPECT_GT(bottomRight.x, raider.x);
    EXPECT_LT(topLeft.y, raider.y - 20) << "above his head";
    EXPECT_GE(bottomRight.y, raider.y) << "below his feet";
    const ScreenPoint name = PointAfter(output, "Bracket name Raider at ");
    EXPECT_EQ(ReadWorldTextInFrame(png, name.x - 50, name.y - 14, 100, 28), "Raider");
    // His health alone while he wears no armour, as he does here.
    const size_t numbers = output.find("Bracket numbers ");
    ASSERT_NE(numbers, std::string::npos);
    int health = 0;
    ScreenPoint under;
    ASSERT_EQ(std::sscanf(output.c_str() + numbers + 16, "%d at %d %d", &health, &under.x, &under.y), 3)
        << output.substr(numbers, 80);
    EXPECT_GT(health, 0);
    EXPECT_GT(under.y, bottomRight.y);
    EXPECT_EQ(ReadWorldTextInFrame(png, under.x - 30, under.y - 14, 60, 28), std::to_string(health));
    EXPECT_NE(output.find("Bracket alert sign hidden"), std::string::npos) << "a foe's bracket bears no alert sign";
    const size_t path = output.find("Path marks:");
    ASSERT_NE(path, std::string::npos);
    const std::string marksLine = output.substr(path, output.find('\n', path) - path);
    int reached = 0, beyond = 0;
    std::istringstream entries(marksLine.substr(11));
    for (std::string entry; std::getline(entries, entry, ';');)
    {
        ScreenPoint at;
        const size_t where = entry.find(" at ");
        if (where == std::string::npos || std::sscanf(entry.c_str() + where + 4, "%d %d", &at.x, &at.y) != 2)
            continue;
        const bool reachable = entry.find("unreached") == std::string::npos;
        (reachable ? reached : beyond)++;
        EXPECT_GT(ColourAround(held, at, 3, reachable ? IsTeal : IsEmber).pixels, 0) << entry;
    }
    EXPECT_GT(reached, 3) << marksLine;
    EXPECT_GT(beyond, 0) << marksLine;
}

// The action panel: the raider's four hit zones, each a framed button with the zone's name and chance in the
// skin's font, over him once the warden has picked him (an EASY run's warden starts at 0.8 of his blade, so
// 84% against his body); only the panel's part of the frame, found from where the panel stands, is held to
// its golden.
void ExpectTheActionPanel(const fs::path& bundle, const std::string& output)
{
    ExpectInOrder(output, {"Mode 2", "Turn of Player", "Tap the raider", "Tap the raider", "Action panel shown 1 in frame",
                           "Panel saved in frame "});
    EXPECT_NE(output.find("| BODY 84% | ARMS 63% | HEAD 42% | LEGS 95%"), std::string::npos) << output;
    const size_t at = output.find("Panel at pixel ");
    ASSERT_NE(at, std::string::npos) << output;
    int panelX = 0, panelY = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + at + 15, "%d %d", &panelX, &panelY), 2) << output;
    const fs::path png = SavedFrameAfter(bundle, output, "Panel saved in frame ");
    const CapturedFrame frame = ReadFrame(png);
    ASSERT_GT(frame.width, 0) << output;
    // The zones' chances on the buttons' lower lines, the buttons 100 pixels apart from 150 left of the panel's
    // point, their lower lines 70 below it, in glyphs ten pixels high.
    const char* const chances[] = {"84%", "63%", "42%", "95%"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ReadLineInFrame(png, panelX - 180 + 100 * k, panelY + 59, 60, 22, LineScaling::Smooth), chances[k])
            << k << " with the panel at " << panelX << " " << panelY;
    // The panel's frame, without the ground around it.
    const int left = panelX - 206, top = panelY + 19, width = 412, height = 80;
    ASSERT_GE(left, 0);
    ASSERT_LE(left + width, frame.width);
    ASSERT_LE(top + height, frame.height);
    std::vector<uint8_t> panel(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                panel[(size_t(y) * width + x) * 4 + c] = frame.At(left + x, top + y)[c];
    EXPECT_TRUE(MatchesGoldenImage("GameBattleHudActionPanel", panel.data(), width, height, kInterfaceGoldenTolerance));
}

// On his second turn the warden strikes the raider come up to him in the body, again after a miss. The number
// the hit did rises over the one hit in the outlined world font, read by tesseract over the lit floor a few
// frames into its life, and is gone once its second of game time has run.
void ExpectTheDamageNumber(const fs::path& bundle, const std::string& output)
{
    ExpectInOrder(output, {"Mode 2", "Damaged ", "Damage number ", "Saved in frame ", "Damage number gone after"});
    const size_t damaged = output.find("Damaged ");
    ASSERT_NE(damaged, std::string::npos) << output;
    const std::string target = output.substr(damaged + 8, output.find(" by ", damaged) - damaged - 8);
    const std::string amount = output.substr(output.find(" by ", damaged) + 4,
                                             output.find(" in frame", damaged) - output.find(" by ", damaged) - 4);
    EXPECT_NE(output.find("Damage number " + amount + " shown in frame"), std::string::npos) << output;
    EXPECT_NE(output.find(" over " + target + " at "), std::string::npos) << output;
    const ScreenPoint number = PointAfter(output, "with the number at ");
    const ScreenPoint hit = PointAfter(output, " over " + target + " at ");
    EXPECT_NEAR(number.x, hit.x, 12);
    EXPECT_LT(number.y, hit.y - 20) << "above the one hit's head";
    const fs::path png = SavedFrameAfter(bundle, output, "Saved in frame ");
    EXPECT_EQ(ReadWorldTextInFrame(png, number.x - 30, number.y - 18, 60, 36), amount);
    // The popup's life is its second of game time, less at most one frame of 0.02 s.
    const size_t gone = output.find("Damage number gone after ");
    ASSERT_NE(gone, std::string::npos) << output;
    EXPECT_NEAR(std::stof(output.substr(gone + 25)), 1.0f, 0.021f) << output;
}
} // namespace

// The run's first battle as a person sees it, every frame paced to 0.02 s on the maze of seed 2, in one run
// whose scripts save the frames of its moments as they come: the orders the warden gives, the action panel
// over the raider he picks, and the number his hit does. The raider stands off and shoots, so from his first
// turn the warden's taps on him walk him within reach, a turn's points at a time, and then pick him. The paths
// are found on worker threads, so on a loaded machine the walks take more frames: each moment's frame is the
// one its script saw it in, and the run ends once the damage number has gone.
TEST(GamePlayer, TheRunsFirstBattleShowsItsOrdersTheActionPanelAndTheDamageNumberOfAHit)
{
    constexpr int kFirstFrame = 9, kLastFrame = 45, kFrameLimit = 8000;
    const std::string rig = BattleHudRig(kFrameLimit, 1, OrderMarkWatchRig(40, 8) + DamageNumberWatchRig(8),
                                         R"(,{"name":"refuseBeyond","type":"float","value":8})");
    const fs::path bundle = MakeBundle("FirstBattleMoments", ShippedRunSceneFiles(rig.c_str(), "0.02",
                                                                                  {{kDamageNumberPrefab, kLoggedDamageNumberScript}}),
                                       false);
    DataHome dataHome(bundle.parent_path() / "FirstBattleMomentsHome");
    UseMesa();
    std::string frames;
    for (int k = kFirstFrame; k <= kLastFrame; ++k)
        frames += (frames.empty() ? "" : ",") + std::to_string(k);
    const PlayerRun run = RunPlayer(bundle, "-frames " + std::to_string(kFrameLimit) + " -capture-frames " + frames +
                                                " -capture-file '" + (bundle / "battle-%d.png").string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    {
        SCOPED_TRACE("the orders");
        ExpectTheOrders(bundle, run.output, kLastFrame);
    }
    {
        SCOPED_TRACE("the action panel");
        ExpectTheActionPanel(bundle, run.output);
    }
    {
        SCOPED_TRACE("the damage number");
        ExpectTheDamageNumber(bundle, run.output);
    }
}

namespace
{
// The bitmap texts of the elder's and the trader's plates, and of the words on the elder's speech bubble.
constexpr int kElderName = 500113, kTraderName = 500128, kElderWords = 800112;

// WorldTextWatch (5170) over the given texts, after a comma.
std::string WorldTextWatchRig(std::initializer_list<int> texts, int reportFrame)
{
    return std::string(",") + SceneScript(5170, "WorldTextWatch", "MarrowtideTests.dll") + "," +
           SceneObject(5171, "World text watch", {5173}) + "," +
           SceneBehaviour(5173, 5171, 5170,
                          ReferenceList("texts", "BitmapText", texts) + IntField("reportFrame", reportFrame));
}

// The text and the place of the first line "<marker><text> in frame <n> at pixel <x> <y>".
struct WorldTextSeen
{
    std::string text;
    int frame = 0;
    ScreenPoint at;
};

WorldTextSeen WorldTextAfter(const std::string& output, const std::string& marker)
{
    WorldTextSeen seen;
    const size_t from = output.find(marker);
    if (from == std::string::npos)
        return seen;
    const size_t frame = output.find(" in frame ", from);
    if (frame == std::string::npos)
        return seen;
    seen.text = output.substr(from + marker.size(), frame - from - marker.size());
    std::sscanf(output.c_str() + frame, " in frame %d at pixel %d %d", &seen.frame, &seen.at.x, &seen.at.y);
    return seen;
}
} // namespace

// PeopleTalkScript (5190) over the run's player unit 2341, its elder 2765, its choice panel 3103, its tap
// simulator 2050 and HUD camera 2028, and its recovery container 4692 with the transfer screen 2803, after a
// comma.
std::string PeopleTalkRig(int plateFrame, int talkAtFrame, int closeAtFrame)
{
    return std::string(",") + SceneScript(5190, "PeopleTalkScript", "MarrowtideTests.dll") + "," +
           SceneObject(5191, "People talk", {5193}) + "," +
           SceneBehaviour(5193, 5191, 5190,
                          SceneReference("player", "PlayerUnit", 2341) + SceneReference("elder", "NpcCharacter", 2765) +
                              SceneReference("choice", "ChoiceScreen", 3103) +
                              SceneReference("taps", "UiTapSimulator", 2050) + SceneReference("hudCamera", "Camera", 2028) +
                              SceneReference("container", "StorageContainer", 4692) +
                              SceneReference("transfer", "TransferScreen", 2803) + IntField("plateFrame", plateFrame) + IntField("talkAtFrame", talkAtFrame) +
                              IntField("closeAtFrame", closeAtFrame));
}

// The run as it starts: the elder and the trader stand near the warden with their roles over their heads,
// gold words in the outlined world font on a bar stretched to them, read by tesseract over the lit floor
// where each plate is seen. The warden's tap on the elder frames him in the neutral bracket, and the two
// talk: the elder's words stand over his head on a bubble above his plate while the conversation shows
// them, read there too, and gone with the farewell. Then the warden opens the recovery container beside
// them and closes its screen, and the bracket round it bears the alert sign of a container already opened.
TEST(GamePlayer, TheRunsPeopleWearNamePlatesAndSayTheirWordsOnBubblesOverThem)
{
    constexpr int kTalk = 62, kClose = 230;
    const std::string rig = std::string("[")
                                .append(FramePacerRig(kClose + 600))
                                .append(WorldTextWatchRig({kElderName, kTraderName, kElderWords}, 60))
                                .append(PeopleTalkRig(60, kTalk, kClose))
                                .append(OrderMarkWatchRig(0, 3, 2200010))
                                .append("]");
    const fs::path bundle = MakeBundle("NamePlates", ShippedRunSceneFiles(rig.c_str(), "0.02"), false);
    DataHome dataHome(bundle.parent_path() / "NamePlatesHome");
    UseMesa();
    const PlayerRun run = RunPlayer(bundle, "-frames 2000 -capture-file '" + (bundle / "talk-%d.png").string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& output = run.output;
    // The frame the script saved where the marker says.
    const auto savedAfter = [&](const char* marker)
    {
        const size_t at = output.find(marker);
        return bundle / ("talk-" + std::to_string(at == std::string::npos ? -1 : std::atoi(output.c_str() + at + std::strlen(marker))) +
                         ".png");
    };
    const fs::path first = savedAfter("Plates saved in frame ");
    CapturedFrame start;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(first.c_str(), start.rgba, start.width, start.height, error)) << error << "\n" << output;
    ASSERT_EQ(start.width, 1136);
    for (const char* name : {"ELDER", "TRADER"})
    {
        const WorldTextSeen plate = WorldTextAfter(output, std::string("World text: ").append(name));
        ASSERT_EQ(plate.frame, 60) << name << "\n" << output;
        ASSERT_GT(plate.at.x, 80);
        ASSERT_LT(plate.at.x, start.width - 80);
        ASSERT_GT(plate.at.y, 24);
        // The words alone on their bar, which is darker than the floor: they are cut from it at half grey.
        const int width = 12 * int(std::strlen(name)) + 4;
        EXPECT_EQ(ReadWorldTextInFrame(first, plate.at.x - width / 2, plate.at.y - 11, width, 22, 50), name)
            << "at " << plate.at.x << " " << plate.at.y;
    }
    EXPECT_EQ(output.find("TableText: the text table has no entry"), std::string::npos) << output;

    // The tapped elder in the neutral bracket: four yellow corners round him, his name in front, neither
    // numbers nor the alert sign, which a container already opened alone shows.
    ExpectInOrder(output, {"Tap elder in frame ", "Bracket shown in frame ", "Bracket saved in frame "});
    EXPECT_NE(output.find(" around Elder"), std::string::npos) << output;
    const fs::path tapped = savedAfter("Bracket saved in frame ");
    CapturedFrame bracketed;
    ASSERT_TRUE(EAGLReadPNG(tapped.c_str(), bracketed.rgba, bracketed.width, bracketed.height, error)) << error;
    for (const char* corner : {"front left", "front right", "back right", "back left"})
    {
        const ScreenPoint at = PointAfter(output, std::string("Bracket corner ") + corner + " at ");
        EXPECT_GT(ColourAround(bracketed, at, 8, IsYellow).pixels, 10) << corner << " at " << at.x << " " << at.y;
        EXPECT_EQ(ColourAround(bracketed, at, 8, IsRed).pixels, 0) << corner << ": a foe's red";
    }
    // His name's plate stands over the top of his own, whose gold letters a lower cut would take in.
    const ScreenPoint nameAt = PointAfter(output, "Bracket name Elder at ");
    EXPECT_EQ(ReadWorldTextInFrame(tapped, nameAt.x - 40, nameAt.y - 12, 80, 24, 70), "Elder");
    EXPECT_NE(output.find("Bracket numbers hidden"), std::string::npos) << output;
    EXPECT_NE(output.find("Bracket alert sign hidden"), std::string::npos) << output;

    // The elder's words on his bubble while the conversation shows them, white on the bar above his plate.
    ExpectInOrder(output, {"Tap elder in frame ", "Node Welcome, warden. in frame ", "Tap Farewell. in frame ",
                           "Bubble after the farewell: \"\""});
    const WorldTextSeen shown = WorldTextAfter(output, "World text shown: Welcome");
    ASSERT_GT(shown.frame, kTalk) << output;
    ASSERT_LT(shown.frame, kClose - 10) << output;
    const WorldTextSeen words = WorldTextAfter(output, "Bubble: ");
    ASSERT_EQ(words.text, "Welcome, warden.") << output;
    const ScreenPoint elderPlate = PointAfter(output, "Elder plate shown in frame " + std::to_string(kClose - 10) + " at pixel ");
    EXPECT_NEAR(words.at.x, elderPlate.x, 8) << "over the elder\n" << output;
    EXPECT_LT(words.at.y, elderPlate.y - 24) << "above his plate";
    // Tesseract reads the narrow gap after the comma as none.
    std::string read = ReadWorldTextInFrame(savedAfter("Bubble saved in frame "), words.at.x - 60, words.at.y - 11, 120, 22, 50);
    std::erase(read, ' ');
    EXPECT_EQ(read, "Welcome,warden.");

    // The conversation's panel on the HUD in the same frame, in the body font on the skin's frames: the
    // elder's name, his words and the two options of his greeting, with the third button hidden. A tap on
    // "Farewell." through the HUD's dispatch closes it.
    const struct
    {
        const char* marker;
        const char* words;
        const char* read;
        int width;
    } lines[] = {{"Panel title shown: ", "Elder", "Elder", 120},
                 {"Panel words shown: ", "Welcome, warden.", "Welcome,warden.", 260},
                 {"Panel option 0 shown: ", "Any news?", "Anynews?", 92},
                 {"Panel option 1 shown: ", "Farewell.", "Farewell.", 92}};
    for (const auto& line : lines)
    {
        const WorldTextSeen seen = WorldTextAfter(output, line.marker);
        ASSERT_EQ(seen.frame, kClose - 10) << line.marker << "\n" << output;
        EXPECT_EQ(seen.text, line.words) << line.marker;
        EXPECT_EQ(ReadLineInFrame(savedAfter("Bubble saved in frame "), seen.at.x - line.width / 2, seen.at.y - 11,
                                  line.width, 22),
                  line.read)
            << line.marker << " at " << seen.at.x << " " << seen.at.y;
    }
    EXPECT_NE(output.find("Panel option 2 hidden"), std::string::npos) << output;
    ExpectInOrder(output, {"Tap Farewell. in frame ", "Panel closed in frame "});

    // The recovery container, opened as a person does: a first tap frames it in the neutral bracket without
    // the alert sign, a second walks the warden up to it and opens its transfer screen. Once the screen's back
    // button has closed it, the next tap frames the container with the alert sign where a foe's numbers
    // stand, centred behind it: the prefab's warning triangle in its amber tint with the dark mark on it, over
    // the lit floor and under no screen.
    ExpectInOrder(output, {"Panel closed in frame ", "Tap Recovery in frame ", "Bracket shown in frame ",
                           " around Recovery without alert sign", "Tap Recovery in frame ",
                           "Transfer open: Recovery in frame ", "Tap Back in frame ", "Transfer closed in frame ",
                           "Tap Recovery in frame ", " around Recovery with its alert sign",
                           "Alert bracket saved in frame "});
    const fs::path opened = savedAfter("Alert bracket saved in frame ");
    CapturedFrame signedFrame;
    ASSERT_TRUE(EAGLReadPNG(opened.c_str(), signedFrame.rgba, signedFrame.width, signedFrame.height, error))
        << error << "\n" << output;
    EXPECT_NE(output.find("Alert bracket numbers hidden"), std::string::npos) << output;
    const ScreenPoint sign = PointAfter(output, "Alert bracket alert sign shown at ");
    const ScreenPoint numbersAt = PointAfter(output, "Alert bracket numbers hidden at ");
    EXPECT_EQ(sign.x, numbersAt.x);
    EXPECT_EQ(sign.y, numbersAt.y);
    const ScreenPoint left = PointAfter(output, "Alert bracket corner back left at ");
    const ScreenPoint right = PointAfter(output, "Alert bracket corner back right at ");
    EXPECT_NEAR(sign.x, (left.x + right.x) / 2, 1) << "centred behind the container";
    // The sign's quad on the screen, from its four corners.
    const std::string corners = "Alert bracket alert sign corners ";
    const size_t quadLine = output.find(corners);
    ASSERT_NE(quadLine, std::string::npos) << output;
    ScreenPoint quad[4];
    ASSERT_EQ(std::sscanf(output.c_str() + quadLine + corners.size(), "%d %d; %d %d; %d %d; %d %d", &quad[0].x,
                          &quad[0].y, &quad[1].x, &quad[1].y, &quad[2].x, &quad[2].y, &quad[3].x, &quad[3].y),
              8)
        << output.substr(quadLine, 80);
    ScreenPoint low = quad[0], high = quad[0];
    for (const ScreenPoint& corner : quad)
    {
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
    }
    EXPECT_GT(low.y, left.y) << "below the bracket's back corners";
    EXPECT_GE(high.x - low.x, (right.x - left.x) / 2) << "the sign's 0.9 units against the container's 1.4";
    // The triangle is white in the bracket's sheet and the prefab tints it (1, 0.8, 0.2), more orange than
    // the corners' yellow; its mark's black darkens the tint.
    int amber = 0, mark = 0;
    for (int y = low.y; y <= high.y; ++y)
        for (int x = low.x; x <= high.x; ++x)
        {
            const uint8_t* p = signedFrame.At(x, y);
            amber += std::abs(p[0] - 255) < 20 && std::abs(p[1] - 204) < 20 && std::abs(p[2] - 51) < 24;
            mark += p[0] < 130 && p[0] > p[1] && p[2] * 3 < p[0];
        }
    const int area = (high.x - low.x + 1) * (high.y - low.y + 1);
    EXPECT_GT(amber, area / 12) << "the amber triangle in " << low.x << " " << low.y << " to " << high.x << " "
                                << high.y;
    EXPECT_GE(mark, 3) << "its dark mark";
}

namespace
{
// The warden's grenade thrown on his turn some frames after his speech line shows (ThrowScript), the reach
// ring's and the aim's frames saved some frames after each shows.
std::string ThrowRig(int startAfterSpeech, int saveAfterFrames)
{
    return std::string(",") + SceneScript(700100, "ThrowScript", "MarrowtideTests.dll") + "," +
           SceneObject(700101, "Throw", {700103}) + "," +
           SceneBehaviour(700103, 700101, 700100,
                          SceneReference("player", "PlayerUnit", 2341) + SceneReference("taps", "UiTapSimulator", 2050) +
                              SceneReference("hudCamera", "Camera", 2028) + SceneReference("hud", "HubScreen", 2466) +
                              SceneReference("inventory", "InventoryScreen", 1680) +
                              SceneReference("raider", "NpcCharacter", 4648) +
                              SceneReference("reticle", "TargetingReticle", 400645) + IntField("startAfterSpeech", startAfterSpeech) +
                              IntField("saveAfterFrames", saveAfterFrames));
}
} // namespace

// The run's first battle, paced to 0.02 s on the maze of seed 2. The warden walks his turns towards the cover
// crate nearest him until it stands a few steps off, and then plans a step into its shelter:
// the cover popup shows the crate's cover, half of a shot, as "50%" over it in the outlined world font, its
// white words seen over the lit floor where the popup's point is, and the action-point bar at the top of the
// HUD shows the points the step would cost in gold beside the points left in cream. Later he taps the crate
// twice, which he cannot act on, and says so in his speech line over his head, read in the frame the script
// saved in the line's life. Then he throws a grenade from his inventory: the reticle's reach ring stands round
// him, a ground tap shows the crosshair and the blast disc at the aim and a second throws it, which climbs and
// falls on its arc and bursts where it lands, and the run ends. The case looks at the battle from the planned
// step on: the walk to the battle, his steps towards the crate and the others' turns run four paced steps of
// game time a frame.
TEST(GamePlayer, APlannedStepIntoCoverShowsTheCoverPercentOverTheCrateAndItsCostOnTheBar)
{
    constexpr int kFrameLimit = 8000;
    const std::string rig = BattleHudRig(kFrameLimit, 0, ThrowRig(30, 6),
                                         R"(,{"name":"previewCover","type":"bool","align":true,"value":true})"
                                         R"(,{"name":"goOnAfterSpeech","type":"bool","align":true,"value":true})" +
                                             IntField("speakAfterFrames", 100) +
                                             SceneReference("points", "UiIconRow", 2385) +
                                             R"(,{"name":"hurry","type":"float","value":4})");
    const fs::path bundle = MakeBundle("CoverPopup", ShippedRunSceneFiles(rig.c_str(), "0.02"), false);
    DataHome dataHome(bundle.parent_path() / "CoverPopupHome");
    UseMesa();
    const PlayerRun run = RunPlayer(bundle, "-frames " + std::to_string(kFrameLimit) + " -capture-file '" +
                                                (bundle / "battle-%d.png").string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& output = run.output;
    ExpectInOrder(output, {"Mode 2", "Turn of Player", "Plan a step into the cover at ", "Cover popup 50% in frame ",
                           "Cover saved in frame ", "Tap the cover twice", "Target Cover crates",
                           "Speech line shown: I cannot do that", "Speech line saved: "});
    const WorldTextSeen popup = WorldTextAfter(output, "Cover popup ");
    ASSERT_EQ(popup.text, "50%") << output;
    ASSERT_GT(popup.at.x, 40);
    ASSERT_GT(popup.at.y, 24);
    const fs::path first = SavedFrameAfter(bundle, output, "Cover saved in frame ");
    CapturedFrame frame;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(first.c_str(), frame.rgba, frame.width, frame.height, error)) << error;
    // The popup's white words where its point is seen, and none of that white on the lit floor below it (the
    // path's marks stand close beside the words, too close for tesseract to read them alone).
    const auto whites = [&](int left, int top)
    {
        int count = 0;
        for (int y = top; y < top + 24; ++y)
            for (int x = left; x < left + 44; ++x)
                count += std::min({frame.At(x, y)[0], frame.At(x, y)[1], frame.At(x, y)[2]}) > 215 ? 1 : 0;
        return count;
    };
    ASSERT_LT(popup.at.y + 64, frame.height);
    EXPECT_GT(whites(popup.at.x - 22, popup.at.y - 12), 30) << "the popup's words";
    EXPECT_LT(whites(popup.at.x - 22, popup.at.y + 40), 5) << "the floor below them";
    // The bar's points as the script saw them, and their colours in the frame.
    int left = 0, planned = 0;
    for (int i = 0; i < 12; ++i)
    {
        const std::string marker = std::string("Point ").append(std::to_string(i)).append(" ");
        const size_t at = output.find(marker);
        ASSERT_NE(at, std::string::npos) << output;
        char look[16] = {};
        ScreenPoint pip;
        ASSERT_EQ(std::sscanf(output.c_str() + at + marker.size(), "%15s at pixel %d %d", look, &pip.x, &pip.y), 3);
        if (std::string(look) == "none")
            continue;
        const uint8_t* p = frame.At(pip.x, pip.y);
        if (std::string(look) == "left")
        {
            ++left;
            EXPECT_GT(p[2], 150) << "a cream point " << i;
        }
        else if (std::string(look) == "planned")
        {
            ++planned;
            EXPECT_GT(p[0], 200) << "a gold point " << i;
            EXPECT_LT(p[2], 100) << "a gold point " << i;
        }
    }
    EXPECT_GT(planned, 0) << output;
    EXPECT_GT(left + planned, 4) << output;
    // The speech line, in its life.
    const WorldTextSeen said = WorldTextAfter(output, "Speech line saved: ");
    ASSERT_EQ(said.text, "I cannot do that") << output;
    const fs::path second = bundle / ("battle-" + std::to_string(said.frame) + ".png");
    // On its frame, darker than the floor, so cut at half grey; the font's capital I is a bare stroke, which
    // tesseract takes for a bar.
    std::string words = ReadWorldTextInFrame(second, said.at.x - 95, said.at.y - 11, 190, 22, 50);
    std::replace(words.begin(), words.end(), '|', 'I');
    EXPECT_EQ(words, "Icannotdothat");

    // Then his grenade, from the inventory: the reach ring around him, the crosshair and the blast disc at the
    // aim, the arc, and the blast where it lands.
    ExpectInOrder(output, {"Speech line saved: ", "Open the inventory in frame ", "Use the grenade of slot 0, 2 held", "Reach ring in frame ",
                           "Reach ring saved in frame ", "Aim at ", "Aim shown in frame ", "Aim saved in frame ",
                           "Throw in frame ", "Grenade in flight in frame ", "Blast in frame ", "Blast saved in frame "});
    EXPECT_NE(output.find(", 1 grenade left"), std::string::npos) << output;
    // The pixel after " at " on the first line that begins with the marker.
    const auto PointOnLine = [&](const char* marker) {
        const size_t line = output.find(marker);
        return line == std::string::npos ? ScreenPoint{} : PointAfter(output.substr(line), " at ");
    };
    const auto white = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    // The ring's white line on the floor, all round him.
    const ScreenPoint ring = PointOnLine("Reach ring in frame ");
    int ringRadius = 0;
    {
        const size_t at = output.find(" radius ", output.find("Reach ring in frame "));
        ASSERT_NE(at, std::string::npos);
        ringRadius = std::atoi(output.c_str() + at + 8);
    }
    ASSERT_GT(ringRadius, 100) << output;
    const CapturedFrame ringFrame = ReadFrame(SavedFrameAfter(bundle, output, "Reach ring saved in frame "));
    int sides = 0;
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
    {
        bool seen = false;
        for (int r = ringRadius * 6 / 10; r <= ringRadius * 14 / 10 && !seen; ++r)
        {
            const int x = ring.x + dx * r, y = ring.y + dy * r;
            seen = x >= 0 && y >= 0 && x < ringFrame.width && y < ringFrame.height && white(ringFrame.At(x, y));
        }
        sides += seen ? 1 : 0;
    }
    EXPECT_GE(sides, 3) << "the ring round " << ring.x << " " << ring.y;
    // The crosshair's white at the aim, inside the blast disc's ember glow.
    const ScreenPoint aim = PointOnLine("Aim shown in frame ");
    const CapturedFrame aimFrame = ReadFrame(SavedFrameAfter(bundle, output, "Aim saved in frame "));
    EXPECT_GT(ColourAround(aimFrame, aim, 12, white).pixels, 10) << "the crosshair at " << aim.x << " " << aim.y;
    const auto glow = [](const uint8_t* p) { return p[0] > p[2] + 40 && p[0] > 90; };
    EXPECT_GT(ColourAround(aimFrame, aim, 30, glow).pixels, ColourAround(ringFrame, aim, 30, glow).pixels + 100)
        << "the blast disc's glow";
    // The decal blends over what it covers: the lit floor beside the warden stays lit, and the warden stays
    // seen under it as in the ring's frame, where an opaque sheet would hide both.
    const auto lit = [](const uint8_t* p) { return p[0] + p[1] + p[2] > 3 * 90; };
    const ScreenPoint beside{ring.x - ringRadius / 3, ring.y};
    EXPECT_GT(ColourAround(aimFrame, beside, 20, lit).pixels, 41 * 41 / 2) << "the floor at " << beside.x << " "
                                                                            << beside.y;
    const auto blue = [](const uint8_t* p) { return p[2] > p[0] + 40; };
    const int warden = ColourAround(ringFrame, ring, 14, blue).pixels;
    EXPECT_GT(warden, 5) << "the warden at " << ring.x << " " << ring.y;
    EXPECT_GE(ColourAround(aimFrame, ring, 14, blue).pixels, warden / 2) << "the warden under the aim's decal";
    // The arc climbs and comes down again.
    std::vector<float> heights;
    for (size_t at = output.find("Grenade in flight in frame "); at != std::string::npos;
         at = output.find("Grenade in flight in frame ", at + 1))
        heights.push_back(std::strtof(output.c_str() + output.find(" height ", at) + 8, nullptr));
    ASSERT_GT(heights.size(), 4u) << output;
    const float top = *std::max_element(heights.begin(), heights.end());
    EXPECT_GT(top, heights.front() + 0.5f) << output;
    EXPECT_GT(top, heights.back() + 0.5f) << output;
    // The blast's fire in the frame saved just after it lands.
    const ScreenPoint blast = PointOnLine("Blast in frame ");
    const fs::path after = SavedFrameAfter(bundle, output, "Blast saved in frame ");
    const auto fire = [](const uint8_t* p) { return p[0] > 200 && p[1] > 90 && p[2] < 120; };
    EXPECT_GT(ColourAround(ReadFrame(after), blast, 40, fire).pixels, 40) << "the blast at " << blast.x << " " << blast.y
                                                                            << " in " << after;
}

namespace
{
// The run's frame 20 with the viewer's screen open over the HUD, at the 1136 x 640 of a screen without a
// display, and where it is saved.
testing::AssertionResult CaptureRunScreen(const std::string& name, const std::string& screen, CapturedFrame& frame,
                                          fs::path& png)
{
    const std::string view = RunScreenView(screen);
    const fs::path bundle = MakeBundle(name, ShippedRunSceneFiles(view.c_str()), false);
    DataHome dataHome(bundle.parent_path() / (name + "Home"));
    testing::AssertionResult ran = RunAndCaptureFrame(bundle, "-frames 100 -capture-frame 20", frame);
    png = CapturedFramePath(bundle);
    if (ran && (frame.width != 1136 || frame.height != 640))
        return testing::AssertionFailure() << "a frame of " << frame.width << " x " << frame.height;
    return ran;
}

} // namespace

// The trade over the run's HUD: its frame stands whole between the HUD's rows, nothing of the HUD on it and
// none of its buttons below it, and its buttons' captions, its slots' names and the name of its deal's bar
// read inside their frames.
TEST(GamePlayer, TheRunsTradeStandsClearOfTheHudWithItsLabelsInTheirFrames)
{
    CapturedFrame frame;
    fs::path png;
    ASSERT_TRUE(CaptureRunScreen("TradeFrames", R"({"name":"trade","type":"PPtr<$TradeScreen>","value":{"fileID":0,"pathID":1772}})",
                                 frame, png));
    ExpectAScreenClearOfTheHud(frame, HudBox(0, 0, 960, 470));
    ExpectLabelsInTheirFrames(png, {{HudBox(340, -190, 150, 50), "TRADE"},
                                    {HudBox(400, 205, 126, 40), "BACK"},
                                    {LowerHalf(HudBox(-210, 140, 130, 74)), "Band"},
                                    {LowerHalf(HudBox(-60, 140, 130, 74)), "Knife"},
                                    {LowerHalf(HudBox(-210, 58, 130, 74)), "Comp"},
                                    {HudBox(228, -150, 76, 36), "DEAL"}});
}

// The inventory opened with the HUD's row of action points shown as a battle's turn shows it: the row and
// the HUD's buttons stay off the inventory's frame, which stands whole with its title and back button clear of the
// row, and both item actions and the back button read their captions inside their frames.
TEST(GamePlayer, TheRunsInventoryStandsClearOfTheActionPointsWithItsLabelsInTheirFrames)
{
    CapturedFrame frame;
    fs::path png;
    ASSERT_TRUE(CaptureRunScreen("InventoryFrames",
                                 R"({"name":"inventory","type":"PPtr<$InventoryScreen>","value":{"fileID":0,"pathID":1680}},)"
                                 R"({"name":"points","type":"PPtr<$UiIconRow>","value":{"fileID":0,"pathID":2385}},)"
                                 R"({"name":"shownPoints","type":"int","value":10})",
                                 frame, png));
    const std::vector<PixelBox> hud = ExpectAScreenClearOfTheHud(frame, HudBox(-150, 80, 620, 320));
    EXPECT_GT(hud.back().right - hud.back().left, 300) << "the row of action points is shown";
    EXPECT_EQ(ReadLineInFrame(png, 418 - 110, 108 - 20, 220, 40), "INVENTORY");
    ExpectLabelsInTheirFrames(png, {{HudBox(-375, 15, 130, 50), "DROP"},
                                    {HudBox(-225, 15, 130, 50), "USE"},
                                    {HudBox(75, 202, 126, 40), "BACK"},
                                    {LowerHalf(HudBox(-375, 125, 130, 90)), "Band"},
                                    {LowerHalf(HudBox(-225, 125, 130, 90)), "Knife"}});
}

// A chest's transfer over the run's HUD: its frame stands whole above the HUD's buttons, and its back
// button's caption and the names in its slots read inside their frames.
TEST(GamePlayer, TheRunsChestStandsClearOfTheHudWithItsLabelsInTheirFrames)
{
    CapturedFrame frame;
    fs::path png;
    ASSERT_TRUE(CaptureRunScreen("TransferFrames",
                                 R"({"name":"transfer","type":"PPtr<$TransferScreen>","value":{"fileID":0,"pathID":2803}},)"
                                 R"({"name":"transferFrame","type":"int","value":2})",
                                 frame, png));
    ExpectAScreenClearOfTheHud(frame, HudBox(0, 0, 880, 480));
    // A slot's name stands left of its middle, its count at its right end.
    const auto namePart = [](int x, int y) { return HudBox(x - 40, y, 260, 60); };
    ExpectLabelsInTheirFrames(png, {{HudBox(330, -200, 130, 44), "BACK"},
                                    {namePart(-210, 95), "Comp"},
                                    {namePart(210, 95), "Band"},
                                    {namePart(210, 25), "Knife"}});
}

namespace
{
// A screen of the run opened over its HUD, out of a battle or in one (the HUD's row of action points shown
// across its top, as a battle's turn shows it): by the viewer script with these fields, or by a tap on this
// HUD button; with its frame and the framed captions and slot names it shows.
struct ScreenOverTheHud
{
    const char* name;
    const char* viewed;
    int hudButton;
    PixelBox frame;
    std::vector<FramedLabel> labels;
    bool inABattle;
};

std::ostream& operator<<(std::ostream& out, const ScreenOverTheHud& screen)
{
    return out << screen.name << (screen.inABattle ? " in a battle" : "");
}

constexpr char kBattleRow[] = R"({"name":"points","type":"PPtr<$UiIconRow>","value":{"fileID":0,"pathID":2385}},)"
                              R"({"name":"shownPoints","type":"int","value":10})";

std::vector<ScreenOverTheHud> ScreensOverTheHud()
{
    const auto slotName = [](int x, int y) { return LowerHalf(HudBox(x, y, 130, 74)); };
    const std::vector<ScreenOverTheHud> screens = {
        {"Trade", R"({"name":"trade","type":"PPtr<$TradeScreen>","value":{"fileID":0,"pathID":1772}})", 0,
         HudBox(0, 0, 960, 470),
         {{HudBox(340, -190, 150, 50), "TRADE"},
          {HudBox(400, 205, 126, 40), "BACK"},
          {slotName(-210, 140), "Band"},
          {slotName(-60, 140), "Knife"},
          {slotName(-210, 58), "Comp"},
          {HudBox(228, -150, 76, 36), "DEAL"}},
         false},
        {"Transfer",
         R"({"name":"transfer","type":"PPtr<$TransferScreen>","value":{"fileID":0,"pathID":2803}},)"
         R"({"name":"transferFrame","type":"int","value":2})",
         0, HudBox(0, 0, 880, 480),
         {{HudBox(330, -200, 130, 44), "BACK"},
          {HudBox(-250, 95, 260, 60), "Comp"},
          {HudBox(170, 95, 260, 60), "Band"},
          {HudBox(170, 25, 260, 60), "Knife"}},
         false},
        {"Inventory", R"({"name":"inventory","type":"PPtr<$InventoryScreen>","value":{"fileID":0,"pathID":1680}})", 0,
         HudBox(-150, 80, 620, 320),
         {{HudBox(-375, 15, 130, 50), "DROP"},
          {HudBox(-225, 15, 130, 50), "USE"},
          {HudBox(75, 202, 126, 40), "BACK"},
          {LowerHalf(HudBox(-375, 125, 130, 90)), "Band"},
          {LowerHalf(HudBox(-225, 125, 130, 90)), "Knife"}},
         false},
        {"Exchange", R"({"name":"exchange","type":"PPtr<$ExchangeScreen>","value":{"fileID":0,"pathID":40903}})", 0,
         HudBox(0, 0, 820, 490),
         {{HudBox(330, -198, 130, 44), "BACK"}, {HudBox(180, -198, 130, 44), "CONFIRM"}},
         false},
        {"CharacterSheet", nullptr, kCharacterButton, HudBox(0, 0, 820, 490),
         {{HudBox(330, -198, 130, 44), "BACK"}, {HudBox(180, -198, 130, 44), "ACCEPT"}}, false},
        {"Map", nullptr, kMapButton, HudBox(0, 0, 820, 490),
         {{HudBox(330, -204, 130, 44), "BACK"}, {HudBox(0, -204, 150, 44), "TITLE"}, {HudBox(-300, -204, 150, 44), "Soundon"}},
         false},
    };
    // The trade and the chest out of a battle and the inventory in one have cases of their own above.
    const auto coveredAbove = [](const ScreenOverTheHud& screen) {
        const std::string name = screen.name;
        return screen.inABattle ? name == "Inventory" : name == "Trade" || name == "Transfer";
    };
    std::vector<ScreenOverTheHud> both;
    for (bool inABattle : {false, true})
        for (ScreenOverTheHud screen : screens)
        {
            screen.inABattle = inABattle;
            if (!coveredAbove(screen))
                both.push_back(screen);
        }
    return both;
}

class ScreensOverTheRunsHud : public testing::TestWithParam<ScreenOverTheHud>
{
};
} // namespace

// Every screen of the run over its HUD, out of a battle and in one: its frame stands whole, no HUD element
// (the bottom row of buttons, the row of action points) meets it and none of its own buttons sticks out of
// it, and each of its buttons' captions and its slots' names reads inside its frame.
TEST_P(ScreensOverTheRunsHud, StandClearOfTheHudWithTheirLabelsInTheirFrames)
{
    const ScreenOverTheHud& screen = GetParam();
    const std::string name = std::string(screen.name) + (screen.inABattle ? "InABattle" : "") + "OverTheHud";
    const std::string row = screen.inABattle ? kBattleRow : "";
    std::string objects;
    int capturedFrame = 20;
    if (screen.viewed)
        objects = RunScreenView(screen.viewed + (row.empty() ? "" : "," + row));
    else
    {
        // A tap on its HUD button in frame 40 opens it; the viewer only shows the row.
        const std::string taps = HudViewRig(screen.hudButton, 70);
        objects = taps.substr(0, taps.size() - 1);
        if (!row.empty())
            objects += "," + RunScreenView(row, 100, 5204).substr(1);
        else
            objects += "]";
        capturedFrame = 60;
    }
    const fs::path bundle = MakeBundle(name, ShippedRunSceneFiles(objects.c_str()), false);
    DataHome dataHome(bundle.parent_path() / (name + "Home"));
    // The character button opens the sheet only while there is a point to spend.
    if (screen.hudButton == kCharacterButton)
        StoreRunWithAFreePoint(bundle.parent_path() / (name + "Home"));
    CapturedFrame frame;
    ASSERT_TRUE(RunAndCaptureFrame(bundle, "-frames 120 -capture-frame " + std::to_string(capturedFrame), frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const std::vector<PixelBox> hud = ExpectAScreenClearOfTheHud(frame, screen.frame);
    EXPECT_EQ(hud.back().right - hud.back().left > 300, screen.inABattle) << "the row of action points, " << hud.back();
    ExpectLabelsInTheirFrames(CapturedFramePath(bundle), screen.labels);
}

INSTANTIATE_TEST_SUITE_P(GamePlayer, ScreensOverTheRunsHud, testing::ValuesIn(ScreensOverTheHud()),
                         [](const testing::TestParamInfo<ScreenOverTheHud>& info) {
                             return std::string(info.param.name) + (info.param.inABattle ? "InABattle" : "");
                         });
