#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The sample bundle with a game object holding the test assembly's script of that class.
fs::path BundleWithScript(const std::string& name, const std::string& scriptClass, const std::string& fields = "")
{
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(SampleLevelWithTestScript(scriptClass, fields));
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    const fs::path bundle = MakeBundle(name, files, false);
    std::ofstream(bundle / "Info.plist") << ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "Info.plist");
    return bundle;
}

// Reads a saved frame's size; false, with the reason added as a failure, when it cannot be read.
bool FrameSize(const fs::path& png, int& width, int& height)
{
    std::string rgba;
    std::string error;
    const bool read = EAGLReadPNG(png.c_str(), rgba, width, height, error);
    EXPECT_TRUE(read) << error;
    return read;
}
} // namespace

// The splash chooses its artwork before the first frame; a script reads the name it kept. The player
// itself prints nothing of it.
TEST(PlayerLaunchScreen, AScriptSeesTheLaunchImageTheSplashChose)
{
    const fs::path bundle = BundleWithScript("LaunchImage", "LaunchImageReporter");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 60");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("different serialization layout"), std::string::npos) << run.output;
    // A phone whose screen has no side of 568, 667 or 736 points, at scale 1, on a system after 7.0.
    EXPECT_NE(run.output.find("LaunchImageReporter: LaunchImage-700\n"), std::string::npos) << run.output;
    const size_t first = run.output.find("LaunchImage-");
    EXPECT_EQ(run.output.find("LaunchImage-", first + 1), std::string::npos) << "only the script names it";
}

// A script asks for 568 x 320 in the first frame: the next frames render at that size and are scaled up,
// linearly filtered, to the 1136 x 640 drawable that is saved.
TEST(PlayerScreen, ARequestedResolutionIsRenderedSmallAndScaledToTheDrawable)
{
    const fs::path bundle = BundleWithScript("ScreenResolution", "ResolutionRequester",
                                             R"(, {"name": "frame", "type": "int", "value": 1},
                                             {"name": "width", "type": "int", "value": 568},
                                             {"name": "height", "type": "int", "value": 320})");
    UseMesa();
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 5 -capture-frame 4 -capture-file '" + png.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("different serialization layout"), std::string::npos) << run.output;
    std::string rgba;
    int width = 0;
    int height = 0;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
    ASSERT_EQ(width, 1136);
    ASSERT_EQ(height, 640);
    // The watermark in the bottom-right corner shows the scale: twice its size, smoothly filtered.
    std::vector<uint8_t> corner;
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(rgba.data());
    for (int y = height - 64; y < height; ++y)
        corner.insert(corner.end(), pixels + (size_t(y) * width + width - 64) * 4, pixels + (size_t(y) * width + width) * 4);
    EXPECT_TRUE(MatchesGoldenImage("PlayerScaledResolution", corner.data(), 64, 64));
}

// Player settings asking for portrait turn the landscape-shaped screen: the frames are 640 x 1136.
TEST(PlayerScreen, APortraitBundleSavesAPortraitFrame)
{
    BundleFiles files = SampleFiles();
    const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    files["globalgamemanagers"] = Serialize(Replaced(managers, R"("name": "defaultScreenOrientation",
     "type": "int",
     "value": 4)", R"("name": "defaultScreenOrientation", "type": "int", "value": 0)"));
    const fs::path bundle = MakeBundle("PortraitScreen", files, false);
    std::ofstream(bundle / "Info.plist") << ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "Info.plist");
    UseMesa();
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 4 -capture-frame 3 -capture-file '" + png.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(FrameSize(png, width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 1136);
}

// The sample's Info.plist lists portrait first, so the launch screen reports a portrait-shaped screen
// before the game view is laid out in landscape. The cameras must follow the rebuilt surface: the frame
// is the same as without the list, not a portrait rendering stretched onto the landscape drawable.
TEST(PlayerScreen, APortraitFirstOrientationListDrawsTheSameLandscapeFrame)
{
    UseMesa();
    std::string rgba[2];
    for (int withList = 0; withList < 2; ++withList)
    {
        SCOPED_TRACE(withList ? "with Info.plist" : "without Info.plist");
        BundleFiles files = SampleFiles();
        files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
        // The launch screen holds back the first presented frames: the run ends well after the one saved.
        const std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
        files["level0"] = Serialize(WithQuitAtFrame(level, 12));
        const fs::path bundle = MakeBundle(withList ? "OrientationList" : "NoOrientationList", files, false);
        if (withList)
            std::ofstream(bundle / "Info.plist") << ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "Info.plist");
        const fs::path png = bundle / "frame.png";
        const PlayerRun run = RunPlayer(bundle, "-frames 30 -capture-frame 3 -capture-file '" + png.string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(CountOccurrences(run.output, "QuitAtFrame: quit"), 1) << run.output;
        int width = 0;
        int height = 0;
        std::string error;
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba[withList], width, height, error)) << error;
        ASSERT_EQ(width, 1136);
        ASSERT_EQ(height, 640);
    }
    size_t differing = 0;
    for (size_t i = 0; i < rgba[0].size(); ++i)
        differing += std::abs(int(uint8_t(rgba[0][i])) - int(uint8_t(rgba[1][i]))) > 2;
    EXPECT_EQ(differing, 0u) << "channels that differ between the two frames";
}
