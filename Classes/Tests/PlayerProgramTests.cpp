#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLDrawable.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Core/Modules/EngineVersionText.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

// The player program on bundles written by the data writer: each damaged bundle must end with its
// exact console lines and exit status, and a sound one must run its frames and exit 0.

namespace
{

struct Described
{
    int localIdentifier;
    int classID;
    const char* className;
};

std::string Describe(const std::vector<Described>& objects)
{
    std::ostringstream json;
    json << "{\"objects\": [";
    for (size_t i = 0; i < objects.size(); ++i)
    {
        json << (i ? ", " : "") << "{\"localIdentifier\": " << objects[i].localIdentifier
             << ", \"classID\": " << objects[i].classID << ", \"className\": \"" << objects[i].className
             << "\", \"fields\": []}";
    }
    json << "]}";
    return json.str();
}

std::string SampleDescription(const std::string& name)
{
    return ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / (name + ".json"));
}

const char* const kFailedToLoad =
    "PlayerInitEngineNoGraphics settings: Failed to load %s (internal index #%d).\r\n"
    "Most likely data file is corrupted, or built with mismatching\r\neditor and "
    "platform support versions.\n   engine intialization failed\n";

std::string FailedToLoad(const char* className, int index)
{
    char text[512];
    std::snprintf(text, sizeof(text), kFailedToLoad, className, index);
    return text;
}

// The sample's global managers with one object left out, or replaced by a field-less object of another
// class; every other manager keeps its real data.
std::vector<uint8_t> SampleManagersWith(int localIdentifier, const Described* replacement)
{
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(SampleDescription("globalgamemanagers"), description, error)) << error;
    std::vector<DescribedObject>& objects = description.objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const DescribedObject& object)
                                 { return object.localIdentifier == localIdentifier; }),
                  objects.end());
    if (replacement != nullptr)
    {
        DescribedObject object;
        object.localIdentifier = replacement->localIdentifier;
        object.classID = replacement->classID;
        object.className = replacement->className;
        objects.push_back(object);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(WriteDataDescription(description, bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The saved frame's pixels (rows top-down) and its size.
struct SavedFrame
{
    std::string rgba;
    int width = 0;
    int height = 0;

    const uint8_t* At(int x, int y) const
    {
        return reinterpret_cast<const uint8_t*>(rgba.data()) + (size_t(y) * width + x) * 4;
    }
    // The square of the given side whose top-left pixel is (x, y).
    std::vector<uint8_t> Crop(int x, int y, int side) const
    {
        std::vector<uint8_t> square;
        for (int row = y; row < y + side; ++row)
            square.insert(square.end(), At(x, row), At(x, row) + side * 4);
        return square;
    }
    // The bottom-right square of the given side, where the development watermark sits.
    std::vector<uint8_t> Corner(int side) const { return Crop(width - side, height - side, side); }
};

// The sample camera's background colour (0.1, 0.15, 0.2) as the frame stores it, and where its quad
// covers the 1136 x 640 frame (rows top-down).
const uint8_t kSampleBackground[4] = {26, 38, 51, 255};
bool InSampleQuad(int x, int y)
{
    return x >= 64 && x < 1072 && y >= 160 && y < 480;
}

// The square of the crate lamp's halo: 0.6 units (192 pixels) each side of the lamp.
bool InLampHalo(int x, int y)
{
    return std::abs(x - 664) <= 193 && std::abs(y - 240) <= 193;
}

// Runs the player with graphics on Mesa and reads back the frame it saved.
testing::AssertionResult RunAndCapture(const fs::path& bundle, const std::string& options, SavedFrame& frame)
{
    UseMesa();
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, options + " -capture-file '" + png.string() + "'");
    if (run.status != 0)
        return testing::AssertionFailure() << "exit status " << run.status << "\n" << run.output;
    std::string error;
    if (!EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error))
        return testing::AssertionFailure() << error;
    return testing::AssertionSuccess();
}

// The sample level with its quad's transform replaced (values as JSON objects).
std::string SampleLevelWithQuadAt(const std::string& rotation, const std::string& position,
                                  const std::string& scale)
{
    std::string level = SampleDescription("level0");
    const size_t start = level.find(R"({"localIdentifier": 102, "classID": 4, "className": "Transform")");
    if (start == std::string::npos)
    {
        ADD_FAILURE() << "the sample level has no quad transform";
        return level;
    }
    const size_t end = level.find('\n', start);
    std::string transform = level.substr(start, end - start);
    transform = Replaced(transform, R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})", "\"value\": " + rotation);
    transform = Replaced(transform, R"("value": {"x": 0, "y": 0, "z": 0})", "\"value\": " + position);
    transform = Replaced(transform, R"("value": {"x": 1, "y": 1, "z": 1})", "\"value\": " + scale);
    level.replace(start, end - start, transform);
    // The crate is a cube; these cases want its planks, without the lacquer's reflection, on the flat quad
    // mesh.
    level = Replaced(level, R"("value": [{"fileID": 1, "pathID": 5900}])", R"("value": [{"fileID": 1, "pathID": 16}])");
    return Replaced(level, R"("fileID": 0, "pathID": 101}}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 106}})",
                    R"("fileID": 0, "pathID": 101}}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 105}})");
}

// The sample bundle whose quad is turned 20 degrees in the screen plane, so that its edges cross pixels
// diagonally, with the level in force ("High") asking for the given anti-aliasing.
fs::path TurnedQuadBundle(const std::string& name, int antiAliasing)
{
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(
        WithQuitAtFrame(SampleLevelWithQuadAt(R"({"x": 0, "y": 0, "z": 0.17364818, "w": 0.98480775})",
                                              R"({"x": 0, "y": 0, "z": 0})", R"({"x": 1, "y": 1, "z": 1})"),
                        5));
    const std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    size_t high = managers.find(R"({"name": "High", "pixelLightCount")");
    if (high == std::string::npos)
    {
        ADD_FAILURE() << "the sample has no \"High\" level";
        high = 0;
    }
    std::string tail = managers.substr(high);
    tail = Replaced(tail, R"("antiAliasing": 0)", "\"antiAliasing\": " + std::to_string(antiAliasing));
    files["globalgamemanagers"] = Serialize(managers.substr(0, high) + tail);
    return MakeBundle(name, files, false);
}

// The sample's files with the test scripts' QuitAtFrame, which ends the run in its fifth frame.
BundleFiles SampleFilesQuitInFrame5()
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(WithQuitAtFrame(SampleDescription("level0"), 5));
    return files;
}

// Whether the two squares agree in every channel within the tolerance.
bool WithinTolerance(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    return true;
}
} // namespace

TEST(PlayerProgram, SoundBundlesLooseAndPackedRunTheirFramesAndExitZero)
{
    for (bool packed : {false, true})
    {
        SCOPED_TRACE(packed);
        const fs::path bundle = MakeBundle(packed ? "SoundPacked" : "SoundLoose", SampleFiles(), packed);
        const PlayerRun run = RunPlayer(bundle);
        EXPECT_EQ(0, run.status) << run.output;
        const bool reportedMissingArchive =
            run.output.find("Player data archive not found at `" + Data(bundle) +
                            "/data.plimo3d`, using local filesystem\n") != std::string::npos;
        EXPECT_EQ(!packed, reportedMissingArchive) << run.output;
    }
}

TEST(PlayerProgram, WithTheSplashScreenTheFirstSceneLoadsBehindItAndThePlayerRuns)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = SampleManagersWithSplashScreen(0);
    const fs::path bundle = MakeBundle("SplashScreen", files, false);
    // Frames run back to back: enough of them for the loading thread to finish while they run.
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 200000");
    EXPECT_EQ(0, run.status) << run.output;
    const size_t loaded = run.output.find("UnloadTime: ");
    EXPECT_NE(std::string::npos, loaded) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("UnloadTime: ", loaded + 1)) << run.output;
}

TEST(PlayerProgram, FilesNamedByTheLevelOpenFromTheBundleAndNowhereElse)
{
    const std::string refusal = "Refusing to open '";
    for (bool packed : {false, true})
    {
        SCOPED_TRACE(packed);
        // The level's preload data names "resources.assets" and the remapped built-in resources.
        const fs::path bundle =
            MakeBundle(packed ? "NamedFilesPacked" : "NamedFilesLoose", SampleFiles(), packed);
        const PlayerRun run = RunPlayer(bundle);
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find(refusal)) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("could not be loaded")) << run.output;
    }

    // Preload data that names a file beside the bundle: that file stays closed, and the player runs on.
    BundleFiles files = SampleFiles();
    files["sharedassets0.assets"] = Serialize(
        R"({"externals": [{"path": "../../outside.assets"}], "objects": [{"localIdentifier": 1,
            "classID": 150, "className": "PreloadData", "fields": [{"name": "m_Name", "type": "string",
            "value": ""}, {"name": "m_Assets", "type": "vector", "element": {"type": "PPtr<Object>"},
            "value": [{"fileID": 1, "pathID": 2}]}]}]})");
    const fs::path bundle = MakeBundle("NamedFileOutside", files, false);
    WriteBytes(bundle.parent_path() / "outside.assets", files["resources.assets"]);
    const PlayerRun run = RunPlayer(bundle);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(refusal + Data(bundle) +
                                                 "/../../outside.assets': files named by other "
                                                 "serialized files must lie in the data, bundle or cache "
                                                 "folders."))
        << run.output;
}

TEST(PlayerProgram, DamagedBundlesPrintTheirLinesAndExitOne)
{
    struct Case
    {
        const char* name;
        const char* file;
        std::vector<uint8_t> replacement; // empty: the file is left out
        bool packed;
        std::string expected; // %s: the bundle's Data folder
    };
    const std::string noManagers = "No GlobalGameManagers file was found at %s, quitting player!\n"
                                   "   engine intialization failed\n";
    const std::string noPreloadData = "PlayerInitEngineGraphics: PreloadData is missing. It should always be "
                                      "there.\n   gfx intialization failed\n";
    const Described tagManagerForBuildSettings = {11, 78, "TagManager"};
    const Described tagManagerForMonoManager = {6, 78, "TagManager"};
    std::string monoManagerOfOtherClass = FailedToLoad("MonoManager", 5);
    monoManagerOfOtherClass.replace(0, std::strlen("PlayerInitEngineNoGraphics settings"),
                                    "PlayerInitEngineGraphics");
    monoManagerOfOtherClass.replace(monoManagerOfOtherClass.find("engine intialization"), 6, "gfx");
    std::string noScenesDescription = SampleDescription("globalgamemanagers");
    const std::string onlyScene = "\"Assets/Scenes/Sample.plimo\"";
    ASSERT_NE(noScenesDescription.find(onlyScene), std::string::npos);
    noScenesDescription.erase(noScenesDescription.find(onlyScene), onlyScene.size());
    const std::vector<uint8_t> noScenes = Serialize(noScenesDescription);
    const Case cases[] = {
        {"NoManagers", "globalgamemanagers", {}, false, noManagers},
        {"NoManagersInArchive", "globalgamemanagers", {}, true, noManagers},
        {"NoPlayerSettings", "globalgamemanagers", SampleManagersWith(1, nullptr), false,
         FailedToLoad("PlayerSettings", 0)},
        {"TagManagerForBuildSettings", "globalgamemanagers",
         SampleManagersWith(11, &tagManagerForBuildSettings), false, FailedToLoad("BuildSettings", 10)},
        {"NoQualitySettingsPacked", "globalgamemanagers", SampleManagersWith(12, nullptr), true,
         FailedToLoad("QualitySettings", 11)},
        {"NoScenes", "globalgamemanagers", noScenes, false,
         "PlayerInitEngineNoGraphics settings: The build settings list no scenes: there is no first scene to "
         "load.\n   engine intialization failed\n"},
        {"TagManagerForMonoManager", "globalgamemanagers", SampleManagersWith(6, &tagManagerForMonoManager),
         false, monoManagerOfOtherClass},
        {"NoManagerAssets", "globalgamemanagers.assets", {}, false, noPreloadData},
        {"ManagerAssetsWithoutPreloadData", "globalgamemanagers.assets",
         Serialize(Describe({{1, 78, "TagManager"}})), false, noPreloadData},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BundleFiles files = SampleFiles();
        files[c.file] = c.replacement;
        const fs::path bundle = MakeBundle(c.name, files, c.packed);
        const PlayerRun run = RunPlayer(bundle);
        EXPECT_EQ(1, run.status) << run.output;
        char expected[2048];
        std::snprintf(expected, sizeof(expected), c.expected.c_str(), Data(bundle).c_str());
        // The failure lines end the output.
        const std::string tail = expected;
        ASSERT_GE(run.output.size(), tail.size()) << run.output;
        EXPECT_EQ(tail, run.output.substr(run.output.size() - tail.size())) << run.output;
    }
}

TEST(PlayerProgram, StartUpPrintsTheEngineVersionString)
{
    const fs::path bundle = MakeBundle("Version", SampleFiles(), false);
    const PlayerRun run = RunPlayer(bundle);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find(std::string("\nInitialize engine version: ") + GetEngineVersionString() + "\n"),
              std::string::npos)
        << run.output;
}

TEST(PlayerProgram, AnUnreadableFirstLevelIsReportedAndThePlayerRunsOn)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> level0; // empty: left out
        const char* error;           // the persistent manager's reason, or none
    };
    std::vector<uint8_t> cut = SampleFiles()["level0"];
    cut.resize(cut.size() / 2);
    const Case cases[] = {
        {"MissingLevel", {}, nullptr},
        {"CutLevel", cut, "Unknown error occurred while loading 'level0'."},
        {"GarbageLevel", std::vector<uint8_t>(64, 0xEE),
         "Failed to load 'level0' because its serialized file version is higher than what this version of "
         "Plimo supports."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BundleFiles files = SampleFiles();
        files["level0"] = c.level0;
        const PlayerRun run = RunPlayer(MakeBundle(c.name, files, false));
        EXPECT_EQ(0, run.status) << run.output;
        // The scene still becomes loaded: its load replaced the loaded scenes.
        EXPECT_NE(run.output.find("UnloadTime: "), std::string::npos) << run.output;
        if (c.error != nullptr)
        {
            EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
        }
    }
}

TEST(PlayerProgram, ArchiveEntriesWinOverLooseFilesOfTheSameName)
{
    const fs::path bundle = MakeBundle("ArchiveOverLoose", SampleFiles(), true);
    for (const char* name : {"globalgamemanagers", "level0"})
        WriteBytes(bundle / "Data" / name, std::vector<uint8_t>(300, 0x5A));
    const PlayerRun run = RunPlayer(bundle);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(run.output.find("level0"), std::string::npos) << run.output;
}

TEST(PlayerProgram, AnUnreadableArchiveFallsBackToTheLooseFiles)
{
    const fs::path bundle = MakeBundle("GarbageArchive", SampleFiles(), false);
    WriteBytes(bundle / "Data" / "data.plimo3d", std::vector<uint8_t>(300, 0x5A));
    const PlayerRun run = RunPlayer(bundle);
    EXPECT_EQ(0, run.status) << run.output;
}

TEST(PlayerProgram, RefusesABadFrameCountAndAMissingBundle)
{
    const fs::path bundle = MakeBundle("FrameCount", SampleFiles(), false);
    EXPECT_EQ(2, RunPlayer(bundle, "-batchmode -frames many").status);
    EXPECT_EQ(2, RunPlayer(bundle, "-batchmode -frames 2 -random-seed many").status);
    EXPECT_EQ(2, RunPlayer(bundle, "-batchmode -frames 2 -random-seed").status);
    EXPECT_EQ(0, RunPlayer(bundle, "-batchmode -frames 2 -random-seed 7").status);
    EXPECT_EQ(1, RunPlayer(fs::path(PLIMO_TEST_SCRATCH) / "NoSuchBundle").status);
}

// Capture options need a count and a file, and a frame that is never presented (batch runs present
// none) is an error. With graphics the frame asked for is saved as a PNG of the main screen's size.
TEST(PlayerProgram, CapturedFramesAreSavedAsPNG)
{
    const fs::path bundle = MakeBundle("Capture", SampleFiles(), false);
    const fs::path png = bundle / "frame.png";
    const std::string file = " -capture-file '" + png.string() + "'";
    EXPECT_EQ(2, RunPlayer(bundle, "-batchmode -frames 2 -capture-frame two" + file).status);
    EXPECT_EQ(2, RunPlayer(bundle, "-batchmode -frames 2 -capture-frame 2").status);
    const PlayerRun headless = RunPlayer(bundle, "-batchmode -frames 3" + file);
    EXPECT_EQ(1, headless.status);
    EXPECT_NE(headless.output.find("frame 1 was never presented"), std::string::npos) << headless.output;
    EXPECT_FALSE(fs::exists(png));

    SavedFrame frame;
    ASSERT_TRUE(RunAndCapture(bundle, "-frames 4 -capture-frame 2", frame));
    EXPECT_EQ(frame.width, 1136);
    EXPECT_EQ(frame.height, 640);
    // The main camera clears to its background colour; the quad, the lamp's halo and, in the bottom-right
    // corner, the development watermark are drawn over it. The drawable's marker colour is gone.
    const int corner = 64;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (!InSampleQuad(x, y) && !InLampHalo(x, y) && (x < frame.width - corner || y < frame.height - corner))
                ASSERT_EQ(0, std::memcmp(frame.At(x, y), kSampleBackground, 4)) << x << ", " << y;
    EXPECT_TRUE(MatchesGoldenImage("PlayerWatermarkCorner", frame.Corner(corner).data(), corner, corner));
}

// -capture-frames saves each listed frame where "%d" of the path names it (other "%" signs are kept);
// a list out of order, with a repeat or with no number, and a path without "%d" are refused with one line
// naming the option; each listed frame the run never presented is reported.
TEST(PlayerProgram, ListedFramesAreSavedToNumberedFiles)
{
    const fs::path bundle = MakeBundle("CaptureList", SampleFiles(), false);
    const std::string numbered = " -capture-file '" + (bundle / "frame-%d-50%.png").string() + "'";
    const struct
    {
        const char* options;
        std::string file;
    } refused[] = {
        {"-capture-frames 4,2", numbered},
        {"-capture-frames 2,2", numbered},
        {"-capture-frames 2,,4", numbered},
        {"-capture-frames 0,2", numbered},
        {"-capture-frames 2,4", " -capture-file '" + (bundle / "frame.png").string() + "'"},
        {"-capture-frames 2,4", ""},
        {"-capture-frames 2 -capture-frame 2", numbered},
    };
    for (const auto& c : refused)
    {
        const PlayerRun run = RunPlayer(bundle, std::string("-frames 3 ") + c.options + c.file);
        EXPECT_EQ(2, run.status) << c.options << c.file << "\n" << run.output;
        EXPECT_NE(run.output.find("plimo-player: -capture-frames"), std::string::npos) << c.options << "\n" << run.output;
    }

    UseMesa();
    const PlayerRun run = RunPlayer(bundle, "-frames 5 -capture-frames 2,4,9,12" + numbered);
    EXPECT_EQ(1, run.status) << run.output;
    for (const char* frame : {"9", "12"})
        EXPECT_NE(run.output.find(std::string("frame ") + frame + " was never presented, nothing written to " +
                                  (bundle / ("frame-" + std::string(frame) + "-50%.png")).string()),
                  std::string::npos)
            << run.output;
    for (const char* frame : {"2", "4"})
    {
        std::string rgba, error;
        int width = 0, height = 0;
        const fs::path png = bundle / ("frame-" + std::string(frame) + "-50%.png");
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
        EXPECT_EQ(width, 1136);
        EXPECT_EQ(height, 640);
    }
    EXPECT_FALSE(fs::exists(bundle / "frame-9-50%.png"));

    // A quit from a script before a listed frame fails the run too.
    const fs::path quitting = MakeBundle("CaptureListQuit", SampleFilesQuitInFrame5(), false);
    const PlayerRun quit = RunPlayer(quitting, "-frames 30 -capture-frames 2,8 -capture-file '" +
                                                   (quitting / "frame-%d.png").string() + "'");
    EXPECT_EQ(1, quit.status) << quit.output;
    EXPECT_NE(quit.output.find("frame 8 was never presented"), std::string::npos) << quit.output;
    EXPECT_TRUE(fs::exists(quitting / "frame-2.png"));
}

// Drawn without a display, a run reads back only the frames it saves: none without a capture, and with one
// only the listed frames, which still hold what was drawn.
TEST(PlayerProgram, ARunWithoutADisplayReadsBackOnlyTheFramesItSaves)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(
        SampleLevelWithTestScript("DesktopReporter", R"(, {"name": "quitAt", "type": "int", "value": 30})"));
    const fs::path bundle = MakeBundle("ReadBacks", files, false);
    UseMesa();
    const auto lineOf = [](const std::string& output, int frame)
    {
        const std::string prefix = "DesktopReporter: frame " + std::to_string(frame) + " presented ";
        const size_t at = output.find(prefix);
        return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
    };
    const struct
    {
        const char* options;
        const char* readBack;
    } cases[] = {
        {"", " read back 0 window none "},
        {" -capture-frames 10,20 -capture-file '%s'", " read back 2 window none "},
    };
    for (const auto& c : cases)
    {
        char options[1024];
        std::snprintf(options, sizeof(options), c.options, (bundle / "frame-%d.png").c_str());
        const PlayerRun run = RunPlayer(bundle, std::string("-frames 100") + options);
        ASSERT_EQ(0, run.status) << options << "\n" << run.output;
        const std::string last = lineOf(run.output, 30);
        unsigned long long presented = 0;
        ASSERT_EQ(1, std::sscanf(last.c_str(), "DesktopReporter: frame 30 presented %llu ", &presented)) << last;
        EXPECT_GT(presented, 20u) << "drawn and presented";
        EXPECT_NE(std::string::npos, last.find(c.readBack)) << options << "\n" << last;
    }
    for (const char* frame : {"10", "20"})
    {
        std::string rgba, error;
        int width = 0, height = 0;
        ASSERT_TRUE(EAGLReadPNG((bundle / ("frame-" + std::string(frame) + ".png")).c_str(), rgba, width, height,
                                error))
            << error;
        // The sample camera's background, not the drawable's marker.
        EXPECT_EQ(0, std::memcmp(rgba.data(), kSampleBackground, 4)) << frame;
    }
}

// Frames and sound captured together keep step: each frame lasts at least one mixed block (1024 samples at
// 48 kHz) and advances game time by exactly one, so the sound file holds one block for each frame.
TEST(PlayerProgram, FramesAndSoundCapturedTogetherStepOneMixedBlockAFrame)
{
    BundleFiles files = SampleFiles();
    // The sample's own maximum step, a third of a second: the capture's pace replaces it.
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.3333333"));
    files["level0"] = Serialize(SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 30})"));
    const fs::path bundle = MakeBundle("CaptureInStep", files, false);
    const fs::path wav = bundle / "sound.wav";
    UseMesa();
    const PlayerRun run = RunPlayer(bundle, "-frames 60 -capture-frames 10,20 -capture-file '" +
                                                (bundle / "frame-%d.png").string() + "' -audio-capture-file '" +
                                                wav.string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    std::vector<double> deltas, times;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
    {
        int frame = 0;
        double time = 0, delta = 0;
        if (std::sscanf(line.c_str(), "FramePacer frame %d time %lf delta %lf", &frame, &time, &delta) == 3)
        {
            deltas.push_back(delta);
            times.push_back(time);
        }
    }
    ASSERT_EQ(deltas.size(), 30u) << run.output;
    // The first two frames are the time manager's start-up frames. After them no frame falls behind the
    // sound, not even by less than a block: frame i is shown i - 2 blocks after frame 2 (the times are
    // printed to four places).
    for (size_t i = 2; i < deltas.size(); ++i)
    {
        EXPECT_NEAR(deltas[i], 1024.0 / 48000.0, 1e-4) << "update " << i;
        EXPECT_NEAR(times[i] - times[2], static_cast<double>(i - 2) * 1024.0 / 48000.0, 1.5e-4) << "update " << i;
    }
    // A float WAV: the data chunk's size in bytes over 1024 stereo frames of 4-byte samples.
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + data + 4, 4);
    const double blocks = size / (1024.0 * 2 * 4);
    EXPECT_NEAR(blocks, 30.0, 2.0) << size;
    EXPECT_TRUE(fs::exists(bundle / "frame-20.png"));
}

// The sample's frame drawn through its camera: the background, the quad's "Crate Planks" as the player
// resolved it (lit by the sun, the crate lamp and the flat ambient, in linear fog), and the watermark over
// both.
TEST(PlayerProgram, TheSampleFrameIsDrawnThroughTheMainCamera)
{
    SavedFrame frame;
    ASSERT_TRUE(RunAndCapture(MakeBundle("CameraFrame", SampleFilesQuitInFrame5(), false),
                              "-frames 30 -capture-frame 3", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const int side = 64;
    // The crate is lit by the scene's light probes; the baked tile left of it shows its lightmap's blocks.
    EXPECT_TRUE(MatchesGoldenImage("PlayerFrameQuad", frame.Crop(568 - side / 2, 320 - side / 2, side).data(),
                                   side, side));
    EXPECT_TRUE(MatchesGoldenImage("PlayerFrameBakedTile", frame.Crop(184 - side / 2, 288 - side / 2, side).data(),
                                   side, side));
    EXPECT_TRUE(MatchesGoldenImage("PlayerFrameBackground", frame.Crop(0, 0, side).data(), side, side));
    EXPECT_TRUE(MatchesGoldenImage("PlayerWatermarkCorner", frame.Corner(side).data(), side, side));
}

// Only active displays are drawn, and the player's only active display is the first: with the sample's
// camera aimed at the second, no camera draws, and the frame keeps the device's opaque black where the
// background, the quad and the lamp's halo would be.
TEST(PlayerProgram, ACameraOfADisplayThatIsNotActiveDrawsNothing)
{
    BundleFiles files = SampleFilesQuitInFrame5();
    files["level0"] = Serialize(Replaced(WithQuitAtFrame(SampleDescription("level0"), 5),
                                         R"({"name": "m_TargetDisplay", "type": "int", "value": 0})",
                                         R"({"name": "m_TargetDisplay", "type": "int", "value": 1})"));
    SavedFrame frame;
    ASSERT_TRUE(RunAndCapture(MakeBundle("SecondDisplayCamera", files, false), "-frames 30 -capture-frame 3", frame));
    const uint8_t undrawn[4] = {0, 0, 0, 255};
    for (const auto& [x, y] : {std::pair{568, 320}, std::pair{0, 0}, std::pair{664, 240}})
        EXPECT_EQ(0, std::memcmp(frame.At(x, y), undrawn, 4))
            << x << ", " << y << ": " << int(frame.At(x, y)[0]) << " " << int(frame.At(x, y)[1]) << " "
            << int(frame.At(x, y)[2]);
}

// The crate lamp lights the upper right of the crate per pixel in the level in force ("High", two pixel
// lights); with the preference on the level without pixel lights ("Low") the same lamp reaches the crate
// per vertex, brighter at the corners near it and smooth across the face. The sun side of the crate
// (its lower left, away from the lamp) is the same in both.
TEST(PlayerProgram, TheCrateLampIsLitPerPixelOrPerVertexAsTheQualityLevelSays)
{
    const int side = 64;
    SavedFrame pixel;
    ASSERT_TRUE(RunAndCapture(MakeBundle("LitFrame", SampleFilesQuitInFrame5(), false),
                              "-frames 30 -capture-frame 3", pixel));
    EXPECT_TRUE(MatchesGoldenImage("PlayerLitLampSpot", pixel.Crop(632, 208, side).data(), side, side));
    EXPECT_TRUE(MatchesGoldenImage("PlayerLitSunSide", pixel.Crop(96, 400, side).data(), side, side));

    // The data home starts empty; the store then holds the level's index as a player left it.
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "LowQualityHome";
    DataHome dataHome(home);
    const fs::path preferences = home / "plimo3d" / "Library" / "Preferences";
    fs::create_directories(preferences);
    const std::string store = "PlimoPreferences 1\ni 20 PlimoGraphicsQuality 1 0\n";
    WriteBytes(preferences / "plimo.playerprefs", std::vector<uint8_t>(store.begin(), store.end()));
    SavedFrame vertex;
    ASSERT_TRUE(RunAndCapture(MakeBundle("VertexLitFrame", SampleFilesQuitInFrame5(), false),
                              "-frames 30 -capture-frame 3", vertex));
    EXPECT_TRUE(MatchesGoldenImage("PlayerVertexLitLampSpot", vertex.Crop(632, 208, side).data(), side, side));
    EXPECT_TRUE(MatchesGoldenImage("PlayerLitSunSide", vertex.Crop(96, 400, side).data(), side, side));
    EXPECT_NE(0, std::memcmp(pixel.Crop(632, 208, side).data(), vertex.Crop(632, 208, side).data(), side * side * 4));
}

// A level asking for 4x anti-aliasing renders into a multisampled buffer that is resolved into the
// drawable: the quad's slanted edges are smoothed the same way in every run, while away from the edges
// the frame is the one drawn without multisampling.
TEST(PlayerProgram, AFourTimesAntiAliasedLevelIsResolvedIntoTheSavedFrame)
{
    const int side = 64;
    const fs::path multisampled = TurnedQuadBundle("MultisampledFrame", 4);
    SavedFrame first;
    SavedFrame second;
    ASSERT_TRUE(RunAndCapture(multisampled, "-frames 30 -capture-frame 3", first));
    ASSERT_TRUE(RunAndCapture(multisampled, "-frames 30 -capture-frame 3", second));
    ASSERT_EQ(first.width, 1136);
    ASSERT_EQ(first.height, 640);
    EXPECT_TRUE(first.rgba == second.rgba) << "two runs resolve to the same frame";
    SavedFrame single;
    ASSERT_TRUE(
        RunAndCapture(TurnedQuadBundle("SingleSampledFrame", 0), "-frames 30 -capture-frame 3", single));

    // Across the top edge, which climbs to the right.
    const int edgeX = 480, edgeY = 140;
    EXPECT_TRUE(
        MatchesGoldenImage("PlayerMultisampledEdge", first.Crop(edgeX, edgeY, side).data(), side, side));
    EXPECT_FALSE(WithinTolerance(first.Crop(edgeX, edgeY, side), single.Crop(edgeX, edgeY, side), 8))
        << "the edge is smoothed only with multisampling";
    EXPECT_TRUE(WithinTolerance(first.Crop(568 - side / 2, 320 - side / 2, side),
                                single.Crop(568 - side / 2, 320 - side / 2, side), 2));
    EXPECT_TRUE(MatchesGoldenImage("PlayerWatermarkCorner", first.Corner(side).data(), side, side));
}

// Through a perspective camera the quad, laid flat below it as a floor, reaches from 5 to past 25 units
// away: the sample's linear fog (5 to 30, in the background's colour) leaves its near part clear and
// fades its far edge almost into the background.
TEST(PlayerProgram, LinearFogThickensTowardsTheFarEdgeOfAFloor)
{
    BundleFiles files = SampleFiles();
    std::string level =
        SampleLevelWithQuadAt(R"({"x": 0.70710678, "y": 0, "z": 0, "w": 0.70710678})",
                              R"({"x": 0, "y": -1.5, "z": 5})", R"({"x": 30, "y": 20, "z": 1})");
    // The sample's own ground lies flat under the crate, in front of this floor once seen in perspective.
    level = Replaced(level, R"("value": "Ground"}, {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "value": true)",
                     R"("value": "Ground"}, {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "value": false)");
    files["level0"] = Serialize(WithQuitAtFrame(
        Replaced(level, R"({"name": "orthographic", "type": "bool", "align": true, "value": true})",
                 R"({"name": "orthographic", "type": "bool", "align": true, "value": false})"),
        5));
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    SavedFrame frame;
    ASSERT_TRUE(RunAndCapture(MakeBundle("FoggedFloor", files, false), "-frames 30 -capture-frame 3", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    // Down a column inside one light plank, from the far edge (row 354) to the near one (row 484), the
    // floor stands out ever more from the fog colour, which is the background's.
    auto fromFog = [&](int y)
    {
        int sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(frame.At(540, y)[c]) - int(kSampleBackground[c]));
        return sum;
    };
    EXPECT_LT(fromFog(356), 100) << "the far edge is mostly fog";
    EXPECT_GT(fromFog(480), 250) << "the near part is clear";
    for (int y = 355; y <= 484; ++y)
        ASSERT_GE(fromFog(y) + 2, fromFog(y - 1)) << "row " << y;
    EXPECT_EQ(0, std::memcmp(frame.At(540, 340), kSampleBackground, 4)) << "beyond the floor";
    const int side = 64;
    EXPECT_TRUE(
        MatchesGoldenImage("PlayerFogFarEdge", frame.Crop(568 - side / 2, 320, side).data(), side, side));
}

// With the splash on, frames show its background over the whole screen. Here the background is the
// built-in emblem texture, static, at aspect 1: the middle of the screen shows the middle of the emblem,
// where its three faces meet. The engine logo is off and the one logo slot is empty for ten seconds, so
// the captured frame is the same however fast the frames run.
TEST(PlayerProgram, TheSplashBackgroundIsDrawnOverTheFrame)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = SampleManagersWithSplashScreen(
        1, 10.0f,
        R"({"name": "m_ShowPlimoSplashLogo", "type": "bool", "value": false, "align": true},
           {"name": "m_SplashScreenAnimation", "type": "int", "value": 0},
           {"name": "m_SplashScreenBackgroundLandscapeAspect", "type": "float", "value": 1},
           {"name": "m_SplashScreenBackgroundLandscape", "type": "PPtr<Texture2D>",
            "value": {"fileID": 1, "pathID": 10421}}, )");
    const fs::path bundle = MakeBundle("SplashFrame", files, false);
    SavedFrame frame;
    ASSERT_TRUE(RunAndCapture(bundle, "-frames 3 -capture-frame 2", frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    std::vector<uint8_t> middle;
    for (int y = frame.height / 2 - 32; y < frame.height / 2 + 32; ++y)
        middle.insert(middle.end(), frame.At(frame.width / 2 - 32, y), frame.At(frame.width / 2 + 32, y));
    EXPECT_TRUE(MatchesGoldenImage("PlayerSplashBackground", middle.data(), 64, 64));
}

// The build settings list the rendering APIs in the order the player tries them. The first whose
// context or device the platform can make wins; types it does not know are skipped.
TEST(PlayerProgram, TheBuildSettingsChooseTheRenderingAPI)
{
    struct Case
    {
        const char* name;
        const char* apis;
        bool presents;
    };
    // Metal wins when listed first: the Metal-shaped layer makes a device, whose display surface does
    // not present yet.
    const Case cases[] = {
        {"ApiGLES2", "8", true},
        {"ApiMetalThenGLES2", "16, 8", false},
        {"ApiMetalOnly", "16", false},
        {"ApiUnknownThenGLES3", "4, 11", true},
        {"ApiNothingUsable", "1, 2", true},
    };
    UseMesa();
    const std::string sample = SampleDescription("globalgamemanagers");
    const size_t field = sample.find("\"m_GraphicsAPIs\"");
    ASSERT_NE(std::string::npos, field);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string json = sample;
        const size_t open = json.find('[', field);
        json.replace(open, json.find(']', open) - open + 1, std::string("[") + c.apis + "]");
        BundleFiles files = SampleFiles();
        files["globalgamemanagers"] = Serialize(json);
        const fs::path bundle = MakeBundle(c.name, files, false);
        const fs::path png = bundle / "frame.png";
        const PlayerRun run = RunPlayer(bundle, "-frames 3 -capture-frame 2 -capture-file '" + png.string() + "'");
        EXPECT_EQ(c.presents ? 0 : 1, run.status) << run.output;
        EXPECT_EQ(c.presents, fs::exists(png)) << run.output;
        if (!c.presents)
            EXPECT_NE(std::string::npos, run.output.find("frame 2 was never presented")) << run.output;
    }
}

// The sample's script manager names "PlimoEngine.dll" and "Marrowtide.dll", both of which the player
// holds: scripting starts, every class the engine looks up in its API is there, nothing is reported.
// Without a script manager the player runs just the same, and nothing is looked up.
TEST(PlayerProgram, ScriptingStartsWithTheSampleAssembliesAndWithoutAScriptManager)
{
    struct Case
    {
        const char* name;
        bool packed;
        bool withScriptManager;
    };
    const Case cases[] = {
        {"ScriptingLoose", false, true},
        {"ScriptingPacked", true, true},
        {"NoScriptManager", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BundleFiles files = SampleFiles();
        if (!c.withScriptManager)
            files["globalgamemanagers"] = SampleManagersWith(6, nullptr);
        const fs::path bundle = MakeBundle(c.name, files, c.packed);
        const PlayerRun run = RunPlayer(bundle);
        EXPECT_EQ(0, run.status) << run.output;
        for (const char* unexpected : {"Unable to find", "BRENIC", "MonoManager", "rror"})
            EXPECT_EQ(std::string::npos, run.output.find(unexpected)) << unexpected << "\n" << run.output;
    }
}

TEST(PlayerProgram, TheSampleTextureLoadsAndADamagedOneIsRefusedByName)
{
    const std::string refused =
        "Texture 'Crate Planks' has an invalid image description and is left without pixel data";
    const PlayerRun sound = RunPlayer(MakeBundle("SoundTexture", SampleFiles(), false));
    EXPECT_EQ(0, sound.status) << sound.output;
    EXPECT_EQ(sound.output.find(refused), std::string::npos) << sound.output;

    // The description claims a longer mip chain than the image size holds.
    std::string shared = SampleDescription("sharedassets0.assets");
    const std::string mips = "\"name\": \"m_MipCount\",\n     \"type\": \"int\",\n     \"value\": 1";
    const size_t at = shared.find(mips);
    ASSERT_NE(std::string::npos, at);
    shared.replace(at + mips.size() - 1, 1, "7");
    BundleFiles files = SampleFiles();
    files["sharedassets0.assets"] = Serialize(shared);
    const PlayerRun damaged = RunPlayer(MakeBundle("DamagedTexture", files, false));
    EXPECT_EQ(0, damaged.status) << damaged.output;
    EXPECT_NE(damaged.output.find(refused), std::string::npos) << damaged.output;
}
