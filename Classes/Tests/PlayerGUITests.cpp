#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// With graphics each frame's render step repaints every active display's GUI after its cameras, and
// the input stage feeds the queued GUI events; the sample has no OnGUI script yet, so both pass through
// the module without a word.
TEST(PlayerGUI, RenderedFramesRunTheGUIStagesQuietly)
{
    UseMesa();
    const PlayerRun run = RunPlayer(fs::path(PLIMO_SAMPLE_BUNDLE), "-frames 3");
    ASSERT_EQ(0, run.status) << run.output;
    for (const char* unwanted : {"GUIClip", "GUI Error", "IMGUI module is stripped", "GUI dispatch nested"})
        EXPECT_EQ(run.output.find(unwanted), std::string::npos) << unwanted << "\n" << run.output;
}

// The master event is current from each display's first repaint on, whether or not a behaviour has
// OnGUI: a script reading Event.current in Update finds it in the frame after the first render, as
// the repaint event.
TEST(PlayerGUI, EventCurrentIsSetForUpdateFromTheFirstRepaintOn)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("EventCurrentWatcher"));
    const PlayerRun run = RunPlayer(MakeBundle("EventCurrentInUpdate", files, false), "-frames 4");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("EventCurrentWatcher: Event.current in Update of frame 2, type 7"), std::string::npos)
        << run.output;
}

// A label drawn with the default skin finds the built-in font (without it every repaint says it could not
// load it); batch mode repaints nothing, so there it stays quiet either way.
TEST(PlayerGUI, ALabelFindsTheBuiltinFont)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("LabelDrawer"));
    const fs::path bundle = MakeBundle("LabelWithBuiltinFont", files, false);
    for (const char* options : {"-frames 10", "-batchmode -frames 10"})
    {
        const PlayerRun run = RunPlayer(bundle, options);
        ASSERT_EQ(0, run.status) << options << "\n" << run.output;
        EXPECT_EQ(run.output.find("Couldn't load default font or font material!"), std::string::npos)
            << options << "\n" << run.output;
        EXPECT_EQ(run.output.find("Failed to load font from memory"), std::string::npos) << options;
    }
}

namespace
{
// The top-left corner of the frame the player saved with the given capture options.
std::vector<uint8_t> CapturedCorner(const fs::path& bundle, const std::string& options, int cropWidth, int cropHeight)
{
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, options + " -capture-file '" + png.string() + "'");
    EXPECT_EQ(0, run.status) << run.output;
    std::string rgba;
    int width = 0;
    int height = 0;
    std::string error;
    if (!EAGLReadPNG(png.c_str(), rgba, width, height, error) || width < cropWidth || height < cropHeight)
    {
        ADD_FAILURE() << "no frame of at least " << cropWidth << " x " << cropHeight << ": " << error << "\n"
                      << run.output;
        return {};
    }
    std::vector<uint8_t> crop;
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(rgba.data());
    for (int y = 0; y < cropHeight; ++y)
        crop.insert(crop.end(), pixels + size_t(y) * width * 4, pixels + (size_t(y) * width + cropWidth) * 4);
    return crop;
}
} // namespace

// With graphics the label's glyphs land on the screen: the top-left corner of a frame, where the label
// stands, matches its golden picture.
TEST(PlayerGUI, ALabelDrawsItsGlyphs)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("LabelDrawer"));
    // The script quits in frame 4, before that frame is shown, so no capture of it is made: frame 2 is
    // saved instead. -frames only bounds the run.
    const std::vector<uint8_t> crop = CapturedCorner(MakeBundle("LabelGlyphs", files, false), "-frames 10 -capture-frame 2", 128, 48);
    ASSERT_FALSE(crop.empty());
    EXPECT_TRUE(MatchesGoldenImage("PlayerGUILabel", crop.data(), 128, 48));
}

// A script's OnGUI draws one 16 x 16 texture with a 4-pixel frame twice, through the record
// GUI.DrawTexture hands the engine and no material of its own: stretched, its frame grows with the
// rectangle; nine-sliced, its red corners stay 4 x 4 pixels while the blue edges and the green middle
// stretch. Without a material the draw takes the GUI shader the player found by name.
TEST(PlayerGUI, ANineSlicedTextureKeepsItsCorners)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("NineSliceDrawer"));
    // The script quits in the Update of frame 5, after frame 3 was shown.
    const std::vector<uint8_t> crop =
        CapturedCorner(MakeBundle("NineSlicedTexture", files, false), "-frames 10 -capture-frame 3", 168, 64);
    ASSERT_FALSE(crop.empty());
    EXPECT_TRUE(MatchesGoldenImage("PlayerGUINineSlice", crop.data(), 168, 64));
}

// GUI.DrawTexture draws with the GUI materials the player finds by name in its default resources: the
// blended draw at the left lets the scene show through the texture's transparent quarter, the unblended
// one at the right writes that quarter as it is.
TEST(PlayerGUI, GUIDrawTextureBlendsOrWritesTheTexture)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("GUITextureDrawer"));
    const std::vector<uint8_t> crop =
        CapturedCorner(MakeBundle("GUIDrawTexture", files, false), "-frames 10 -capture-frame 3", 120, 64);
    ASSERT_FALSE(crop.empty());
    EXPECT_TRUE(MatchesGoldenImage("PlayerGUIDrawTexture", crop.data(), 120, 64));
}
