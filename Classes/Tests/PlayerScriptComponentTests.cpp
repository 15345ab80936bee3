#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A game object with a script component whose stored fields follow its engine fields, and the script
// asset it names; the class is in no loaded assembly.
const char kScriptedObjects[] = R"(,
  {"localIdentifier": 20, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 21}}, {"component": {"fileID": 0, "pathID": 22}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Scripted"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 21, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 20}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": 19, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "Nowhere", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "Nowhere", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "Game", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "Marrowtide.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 22, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 20}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 19}},
    {"name": "m_Name", "type": "string", "value": "", "align": true},
    {"name": "count", "type": "int", "value": 42},
    {"name": "values", "type": "vector", "element": {"type": "float"}, "value": [1, 2, 3], "align": true}]}
)";
} // namespace

// The player loads a scene holding a script component whose class no assembly has: the engine fields
// are read, the script's data is passed over, the missing script is reported and the frames run.
TEST(PlayerScriptComponents, AComponentWithoutItsClassLoadsAndThePlayerRuns)
{
    BundleFiles files = SampleFiles();
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    level.insert(level.rfind(']'), kScriptedObjects);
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
