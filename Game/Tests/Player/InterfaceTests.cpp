#include "Game/Tests/Player/GameTestScenes.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

// The interface as a person reads it: the game's scenes drawn in the real player with the interface skin's
// fonts, frames and materials, their texts read back by tesseract.

namespace
{
// Text antialiasing and the frames' bevels vary a little with llvmpipe's threads.
constexpr int kInterfaceGoldenTolerance = 8;

std::string TitleScreenPart(const fs::path& bundle, int x, int y, int width, int height)
{
    return ReadLineInFrame(CapturedFramePath(bundle), x, y, width, height);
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
    EXPECT_TRUE(MatchesGoldenImage("GameTitleScreen", reinterpret_cast<const uint8_t*>(frame.rgba.data()),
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
