#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A game object running the test scripts' MaterialReporter, which prints every loaded material with its
// shader and main texture.
const char kReporterObjects[] = R"(,
  {"localIdentifier": 20, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 21}}, {"component": {"fileID": 0, "pathID": 22}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Material reporter"},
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
    {"name": "m_Name", "type": "string", "value": "MaterialReporter", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "MaterialReporter", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 22, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 20}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 19}},
    {"name": "m_Name", "type": "string", "value": "", "align": true}]}
)";

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

// The player on the sample bundle the build writes, its scene given a script that reports the loaded
// materials: the crate material comes with its shader and its texture, as stored, and nothing else set
// them.
TEST(PlayerMaterials, TheSampleMaterialLoadsWithItsShaderAndTexture)
{
    BundleFiles files;
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "level0",
                             "sharedassets0.assets", "resources.assets", "plimo default resources"})
        files[name] = ReadBytes(fs::path(PLIMO_SAMPLE_BUNDLE) / "Data" / name);
    files["globalgamemanagers"] =
        Serialize(Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json"),
                           "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\""));
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    level.insert(level.rfind(']'), kReporterObjects);
    files["level0"] = Serialize(level);
    const PlayerRun run = RunPlayer(MakeBundle("MaterialReporter", files, false));
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("material Crate Planks: shader Unlit/Texture, _MainTex Crate Planks\n"))
        << run.output;
}
