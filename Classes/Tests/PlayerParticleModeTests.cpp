#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Local identifiers of the systems of this bundle: 1540 the emitter script, then ten per system.
constexpr int kModeScriptID = 1540;

struct ModeSystem
{
    const char* name;
    float x, y;
    // Turned a quarter about y, the system's z (its particles' direction) runs along the world's x.
    bool alongX;
    int renderMode;
    // Stored overrides of the particle system beyond the common ones, each followed by a comma.
    const char* overrides;
};

// Stretched, horizontal, vertical and mesh particles, and a 4 x 4 sheet on billboards, in a row before
// the camera; one particle each, emitted in Start and moving slowly to the right.
const ModeSystem kModeSystems[] = {
    {"Stretched", 98.6f, -5.77f, true, 1, ""},
    {"Horizontal", 99.3f, -5.77f, true, 2, ""},
    {"Vertical", 100, -5.77f, true, 3, ""},
    {"Meshes", 100.7f, -5.77f, true, 4, ""},
    {"Sheet", 101.4f, -5.77f, true, 0,
     R"("UVModule": {"enabled": true, "tilesX": 4, "tilesY": 4,
                     "frameOverTime": {"minMaxState": 1, "scalar": 0.9999}}, )"},
};

std::string ModeSystemDescriptions(const std::string& level, int index, const ModeSystem& system)
{
    const int id = kModeScriptID + 10 * (index + 1);
    const std::string go = std::to_string(id), transform = std::to_string(id + 1),
                      particles = std::to_string(id + 2), renderer = std::to_string(id + 3);
    std::string text = R"(,
  {"localIdentifier": )" + go + R"(, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": )" + transform + R"(}},
               {"component": {"fileID": 0, "pathID": )" + particles + R"(}},
               {"component": {"fileID": 0, "pathID": )" + renderer + R"(}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": ")" + system.name + R"("},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": )" + transform + R"(, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" + go + R"(}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": )" + (system.alongX ? "0.70710677" : "0") + R"(, "z": 0, "w": )" +
                       (system.alongX ? "0.70710677" : "1") + R"(}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}],
     "value": {"x": )" + std::to_string(system.x) + R"(, "y": )" + std::to_string(system.y) + R"(, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": )" + particles + R"(, "classID": 198, "className": "ParticleSystem", "particleSystem": {
    "m_GameObject": {"fileID": 0, "pathID": )" + go + R"(}, "lengthInSec": 5, "randomSeed": )" +
                       std::to_string(7000 + index) + R"(, "autoRandomSeed": false, "playOnAwake": false, )" +
                       system.overrides + R"(
    "EmissionModule": {"enabled": false}, "ShapeModule": {"enabled": false},
    "InitialModule": {"startLifetime": {"minMaxState": 0, "scalar": 1},
                      "startSpeed": {"minMaxState": 0, "scalar": 0.5},
                      "startSize": {"minMaxState": 0, "scalar": )" +
                       (system.renderMode == 1 ? "0.25" : "0.4") + "}}}}";
    // The sample Sparks' renderer, made this system's.
    const std::string sparksStart = R"({"localIdentifier": 433, )";
    const size_t begin = level.find(sparksStart);
    const size_t end = level.find('\n', begin);
    std::string own = level.substr(begin, end - begin);
    if (!own.empty() && own.back() == ',')
        own.pop_back();
    own = Replaced(own, "\"localIdentifier\": 433", "\"localIdentifier\": " + renderer);
    own = Replaced(own, "{\"fileID\": 0, \"pathID\": 430}", "{\"fileID\": 0, \"pathID\": " + go + "}");
    own = Replaced(own, R"({"name": "m_RenderMode", "type": "UInt16", "value": 0})",
                   R"({"name": "m_RenderMode", "type": "UInt16", "value": )" + std::to_string(system.renderMode) +
                       "}");
    own = Replaced(own, R"({"name": "m_MaxParticleSize", "type": "float", "value": 0.05})",
                   R"({"name": "m_MaxParticleSize", "type": "float", "value": 1})");
    if (system.renderMode == 4)
        own = Replaced(own, R"({"name": "m_Mesh", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 0}})",
                       R"({"name": "m_Mesh", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 106}})");
    text += ",\n  " + own;
    // Its emitter: one particle in Start, never quitting.
    text += ScriptedGameObjectDescription(id + 5, std::string(system.name) + " Emitter") +
            ScriptComponentDescription(id + 5, kModeScriptID, R"(,
    {"name": "system", "type": "PPtr<ParticleSystem>", "value": {"fileID": 0, "pathID": )" + particles + R"(}},
    {"name": "count", "type": "int", "value": 1},
    {"name": "frames", "type": "int", "value": 100000})");
    return text;
}

// The paced sample (0.02 s a frame) with FramePacer quitting in the given frame, its orthographic camera
// moved to the row of systems and tilted down by 30 degrees, so that flat quads show.
BundleFiles ParticleModeFiles(int quitAtFrame)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(quitAtFrame) +
                                                  "}");
    const std::string cameraPlace = R"("value": {"x": 0, "y": 0, "z": 0, "w": 1}}, {"name": "m_LocalPosition", )"
                                    R"("type": "Vector3f", "fields": [{"name": "x", "type": "float"}, )"
                                    R"({"name": "y", "type": "float"}, {"name": "z", "type": "float"}], )"
                                    R"("value": {"x": 0, "y": 0, "z": -10}})";
    EXPECT_NE(level.find(cameraPlace), std::string::npos);
    level = Replaced(level, cameraPlace,
                     Replaced(Replaced(cameraPlace, R"("x": 0, "y": 0, "z": 0, "w": 1)",
                                       R"("x": 0.25881904, "y": 0, "z": 0, "w": 0.9659258)"),
                              R"("x": 0, "y": 0, "z": -10)", R"("x": 100, "y": 0, "z": -10)"));
    std::string added = R"(,
  {"localIdentifier": )" + std::to_string(kModeScriptID) +
                        R"(, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "ParticleEmitter", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "ParticleEmitter", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "PlimoPlayerTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "PlimoPlayerTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]})";
    for (int i = 0; i < int(std::size(kModeSystems)); ++i)
        added += ModeSystemDescriptions(level, i, kModeSystems[i]);
    level.insert(level.rfind(']'), added + "\n");
    files["level0"] = Serialize(level);
    return files;
}
} // namespace

// Frame 10 of the paced row: each render mode's particle where its age and motion put it, the same in
// every run. FramePacer quits in the Update of frame 12, after frame 10 has been presented.
TEST(PlayerParticleModes, EveryRenderModeDrawsItsParticle)
{
    UseMesa();
    const fs::path bundle = MakeBundle("ParticleModes", ParticleModeFiles(12), false);
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 30 -capture-frame 10 -capture-file '" + png.string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(12, CountOccurrences(run.output, "FramePacer frame ")) << "ended by the script after frame 10";
    EXPECT_FALSE(MentionsAnyOf(run.output, {"ParticleSystem", "Particle System", "Error", "Exception"}))
        << run.output;
    std::string rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
    ASSERT_EQ(width, 1136);
    ASSERT_EQ(height, 640);
    struct Crop
    {
        const char* golden;
        int x, y;
    } crops[] = {
        // Drawn back from the head along the motion to the right.
        {"PlayerParticleStretched", 80, 318},
        {"PlayerParticleHorizontal", 378, 318},
        {"PlayerParticleVertical", 603, 318},
        {"PlayerParticleMeshes", 826, 318},
        // About 0.2 s into its 1 s life the sheet shows frame 3: the top right tile, the texture's glow
        // coming in from its lower left.
        {"PlayerParticleSheet", 1050, 318},
    };
    for (const Crop& c : crops)
    {
        const std::vector<uint8_t> pixels = CropRGBAAround(rgba, width, c.x, c.y, 160);
        EXPECT_TRUE(MatchesGoldenImage(c.golden, pixels.data(), 160, 160)) << c.golden;
    }
}
