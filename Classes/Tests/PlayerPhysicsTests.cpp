#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A game object whose script of the test assembly quits the player in its third frame.
const char kQuitAtFrameThree[] = R"(,
  {"localIdentifier": 40, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 41}}, {"component": {"fileID": 0, "pathID": 43}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Quitter"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 41, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 40}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": 42, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "QuitAtFrame", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "QuitAtFrame", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 43, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 40}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 42}},
    {"name": "m_Name", "type": "string", "value": "", "align": true},
    {"name": "frames", "type": "int", "value": 3}]}
)";

BundleFiles QuittingBundle(const std::string& managers)
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    level.insert(level.rfind(']'), kQuitAtFrameThree);
    files["level0"] = Serialize(level);
    files["globalgamemanagers"] =
        Serialize(Replaced(managers, "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\""));
    return files;
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace

// Physics settings stored under their old names, with a contact offset of 0 and 300 solver iterations:
// the player starts the kit, loads them, reports the offset once, and the kit itself says nothing.
TEST(PlayerPhysics, OldStoredSettingsLoadAndABadContactOffsetIsReportedOnce)
{
    std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    managers = Replaced(managers, "\"m_BounceThreshold\"", "\"m_BounceTreshold\"");
    managers =
        Replaced(managers, "\"m_DefaultSolverIterations\",\n     \"type\": \"int\",\n     \"value\": 6",
                 "\"m_SolverIterationCount\",\n     \"type\": \"int\",\n     \"value\": 300");
    managers =
        Replaced(managers, "\"m_DefaultContactOffset\",\n     \"type\": \"float\",\n     \"value\": 0.01",
                 "\"m_DefaultContactOffset\",\n     \"type\": \"float\",\n     \"value\": 0");
    const fs::path bundle = MakeBundle("PhysicsOldSettings", QuittingBundle(managers), false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "The default contact offset must be greater than zero"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "[Physics.PhysX]"), 0) << run.output;
    EXPECT_EQ(Count(run.output, "QuitAtFrame: quit"), 1) << run.output;
}

// The sample's own settings: the kit runs and nothing of physics reaches the log.
TEST(PlayerPhysics, TheSampleSettingsLogNothingOfPhysics)
{
    const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    const fs::path bundle = MakeBundle("PhysicsSampleSettings", QuittingBundle(managers), false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "QuitAtFrame: quit"), 1) << run.output;
    for (const char* physics : {"[Physics.PhysX]", "contact offset", "Couldn't load physics",
                                "PxInitExtensions", "Physics.Simulate"})
        EXPECT_EQ(Count(run.output, physics), 0) << physics << "\n" << run.output;
}
