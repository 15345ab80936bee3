#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

// The player loads a scene holding a script component whose class no assembly has: the engine fields
// are read, the script's data is passed over, the missing script is reported and the frames run.
TEST(PlayerScriptComponents, AComponentWithoutItsClassLoadsAndThePlayerRuns)
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    level.insert(level.rfind(']'),
                 ScriptedObjectDescriptions("Nowhere", "Game", "Marrowtide.dll",
                                            R"(,
    {"name": "count", "type": "int", "value": 42},
    {"name": "values", "type": "vector", "element": {"type": "float"}, "value": [1, 2, 3], "align": true})"));
    files["level0"] = Serialize(level);
    for (bool packed : {false, true})
    {
        const fs::path bundle =
            MakeBundle(packed ? "ScriptComponentPacked" : "ScriptComponentLoose", files, packed);
        const PlayerRun run = RunPlayer(bundle);
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("The referenced script on this Behaviour is missing!"))
            << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("different serialization layout")) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("corrupted")) << run.output;
    }
}

namespace
{
// A second game object "Forward" (local identifiers 400 to 402) whose script component uses the script
// asset 19 of the scripted objects, with the stored fields given as there.
std::string ForwardReporterDescriptions(const std::string& storedFields)
{
    return R"(,
  {"localIdentifier": 400, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 401}}, {"component": {"fileID": 0, "pathID": 402}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Forward"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 401, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 400}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": 402, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 400}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 19}},
    {"name": "m_Name", "type": "string", "value": "", "align": true})" +
           storedFields + R"(]}
)";
}

std::string ReporterFields(int tag, int targetID, int peerID)
{
    return ",\n    {\"name\": \"tag\", \"type\": \"int\", \"value\": " + std::to_string(tag) +
           "},\n    {\"name\": \"target\", \"type\": \"PPtr<GameObject>\", \"value\": {\"fileID\": 0, \"pathID\": " +
           std::to_string(targetID) +
           "}},\n    {\"name\": \"peer\", \"type\": \"PPtr<$ReferenceReporter>\", \"value\": {\"fileID\": 0, "
           "\"pathID\": " +
           std::to_string(peerID) + "}}";
}
} // namespace

// Script fields name objects of the scene wherever the file holds them: the first reporter (22) names the
// game object and the reporter that come after it in the file (400, 402), the second names those before it.
TEST(PlayerScriptComponents, ScriptFieldsReferToObjectsBeforeAndAfterThemInTheScene)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    std::string level = SampleLevelWithTestScript("ReferenceReporter", ReporterFields(1, 400, 402));
    level.insert(level.rfind(']'), ForwardReporterDescriptions(ReporterFields(2, 20, 22)));
    files["level0"] = Serialize(level);
    const PlayerRun run = RunPlayer(MakeBundle("ScriptReferencesBothWays", files, false));
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ReferenceReporter 1: target Forward peer 2")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ReferenceReporter 2: target Scripted peer 1")) << run.output;
}
