/*
 * Runs the player on a sample bundle whose first level carries an extra scripted object, then
 * checks in the printed output which launch image was chosen. The test splices the JSON records of
 * that object into the level, names the script's assembly in the global managers, serialises both
 * and writes the bundle with the sample property list beside them. Nothing is read from the player
 * directly: the script's log line is the sole evidence, so the splicing must be finished before
 * the bundle is made and the bundle before the run.
 */
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
// A game object whose script of the test assembly logs the chosen launch image and quits.
const char kReporter[] = R"(,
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
    {"name": "m_Name", "type": "string", "value": "LaunchImageReporter", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "LaunchImageReporter", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 53, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 50}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 52}},
    {"name": "m_Name", "type": "string", "value": "", "align": true}]}
)";
} // namespace

// The splash chooses its artwork before the first frame; a script reads the name it kept. The player
// itself prints nothing of it.
TEST(PlayerLaunchScreen, AScriptSeesTheLaunchImageTheSplashChose)
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    // The last ']' closes the object list, and the records open with a comma, so they continue
    // that list as further elements.
    level.insert(level.rfind(']'), kReporter);
    files["level0"] = Serialize(level);
    const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    // The reporter's MonoScript record names PlimoPlayerTests.dll, so that assembly has to stand
    // in the managers' list next to the sample's own.
    files["globalgamemanagers"] =
        Serialize(Replaced(managers, "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\""));
    const fs::path bundle = MakeBundle("LaunchImage", files, false);
    // This comes after MakeBundle because an ofstream creates no directories. The temporary stream
    // closes at the end of the statement, so the text is on disk before the player starts.
    std::ofstream(bundle / "Info.plist") << ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "Info.plist");

    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 60");
    EXPECT_EQ(run.status, 0) << run.output;
    // A phone whose screen has no side of 568, 667 or 736 points, at scale 1, on a system after 7.0.
    EXPECT_NE(run.output.find("LaunchImageReporter: LaunchImage-700\n"), std::string::npos) << run.output;
    // The hyphen matters: "LaunchImageReporter" in the same log line doesn't match, so the first
    // hit is the image name itself.
    const size_t first = run.output.find("LaunchImage-");
    // Searching from one past the first hit finds a second mention. With no hit at all, npos + 1
    // wraps to 0 and this check passes, so a missing name is reported by the expectation above.
    EXPECT_EQ(run.output.find("LaunchImage-", first + 1), std::string::npos) << "only the script names it";
}
