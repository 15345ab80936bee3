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
// A game object whose script of the test assembly logs the chosen launch image and quits.
const char kScriptObject[] = R"(,
  {"localIdentifier": 50, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 51}}, {"component": {"fileID": 0, "pathID": 53}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Reporter"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 51, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 50}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": 52, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "@CLASS@", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "@CLASS@", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 53, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 50}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 52}},
    {"name": "m_Name", "type": "string", "value": "", "align": true}@FIELDS@]}
)";

// The sample bundle with a game object holding the test assembly's script of that class.
fs::path BundleWithScript(const std::string& name, const std::string& scriptClass, const std::string& fields = "")
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    level.insert(level.rfind(']'), Replaced(Replaced(Replaced(kScriptObject, "@CLASS@", scriptClass), "@CLASS@", scriptClass), "@FIELDS@", fields));
    files["level0"] = Serialize(level);
    const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    files["globalgamemanagers"] =
        Serialize(Replaced(managers, "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\""));
    const fs::path bundle = MakeBundle(name, files, false);
    std::ofstream(bundle / "Info.plist") << ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "Info.plist");
    return bundle;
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
    // Mesa's compiler keeps objects past the end of the process.
    setenv("LSAN_OPTIONS", PLIMO_LSAN_MESA_OPTIONS, 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", "2", 1);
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
