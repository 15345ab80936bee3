// Trails and custom shader data as the player draws them.
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerParticleDescriptions.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds text descriptions of a sample bundle with two extra particle systems, runs the player on
// it as a separate run, and compares two crops of one captured frame with stored images. Each
// system's text comes from its own function. TrailAndCustomDataFiles joins them to the sample's
// level, adds the shader and material to the shared assets, and serializes both. The pieces meet
// through the fixed ids below, so an id has to agree wherever it is written. Fixed frame time,
// seed and emission count keep the captured frame repeatable.
constexpr int kTrailedID = 3600;
// Offsets from kTrailedID are taken too: 3602 is the system, 3603 its renderer, 3604 the trail
// material and 3610 the mover's object. A new id in the level has to avoid these.
constexpr int kMoverScriptID = 3605;
constexpr int kTintedID = 3620;
constexpr int kCustomStreamShaderID = 3640;
constexpr int kCustomStreamMaterialID = 3641;

// The tail of a curve key, closing brace included: the caller writes the opening brace, time and
// value. Zero slopes on both sides make the curve leave and reach its keys level.
const char kFlatCurveKey[] = R"("inSlope": 0, "outSlope": 0})";

// "Trailed": a local system whose three particles, emitted at rest in Start across a disc of radius 0.4,
// leave world-space trails that narrow to nothing at their old end; EmitterMover moves the system by
// (0.08, 0.04, 0) every frame. The trails are drawn with the renderer's second material, the particle
// shader on white.
std::string TrailedSystemDescriptions(const std::string& level)
{
    const std::string go = std::to_string(kTrailedID);
    const std::string key = kFlatCurveKey;
    // The start lies 0.7 left of the camera's x of 300, and ten steps of (0.08, 0.04) would bring
    // the system to (300.1, 0.2), so the path crosses the middle of the view. The position is
    // replaced in this object's own text before it joins the level, which leaves the sample's
    // objects at the origin alone.
    std::string text =
        Replaced(ScriptedGameObjectDescription(kTrailedID, "Trailed"),
                 R"("value": {"x": 0, "y": 0, "z": 0}})", R"("value": {"x": 299.3, "y": -0.2, "z": 0}})");
    // The emission rate is 0, so the particles come from the mover's count, and the fixed seed
    // places them alike in each run. A lifetime of 100 s outlasts the 0.24 s of twelve frames. The
    // particles rest in local space, so it is the world-space trail that records the motion. One
    // step is about 0.089 long, more than minVertexDistance 0.05; a step below that distance would
    // not add a point each frame.
    text += R"(,
  {"localIdentifier": )" +
            std::to_string(kTrailedID + 2) +
            R"(, "classID": 198, "className": "ParticleSystem", "particleSystem": {
    "m_GameObject": {"fileID": 0, "pathID": )" +
            go + R"(}, "playOnAwake": false, "autoRandomSeed": false,
    "randomSeed": 31, "moveWithTransform": 0,
    "EmissionModule": {"enabled": true, "rateOverTime": {"minMaxState": 0, "scalar": 0}},
    "ShapeModule": {"enabled": true, "radius": {"value": 0.4}},
    "InitialModule": {"startSpeed": {"minMaxState": 0, "scalar": 0},
                      "startLifetime": {"minMaxState": 0, "scalar": 100},
                      "startSize": {"minMaxState": 0, "scalar": 0.12},
                      "startColor": {"minMaxState": 0, "maxColor": {"r": 1, "g": 0.5, "b": 0.1, "a": 1}},
                      "gravityModifier": {"minMaxState": 0, "scalar": 0}},
    "TrailModule": {"enabled": true, "worldSpace": true, "minVertexDistance": 0.05, "textureMode": 0,
                    "widthOverTrail": {"minMaxState": 1, "scalar": 1, "maxCurve": {"m_Curve": [
                        {"time": 0, "value": 1, )" +
            key + R"(, {"time": 1, "value": 0, )" + key + R"(],
                        "m_PreInfinity": 2, "m_PostInfinity": 2, "m_RotationOrder": 4}}}}},
  {"localIdentifier": )" +
            std::to_string(kTrailedID + 4) + R"(, "classID": 21, "className": "Material", "material": {
    "m_Name": "Trail", "m_Shader": {"fileID": 1, "pathID": 434}, "m_ShaderKeywords": "", "m_LightmapFlags": 4,
    "m_CustomRenderQueue": -1, "stringTagMap": {}, "disabledShaderPasses": [],
    "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {}}}})";
    // The order of the material list matters: the first entry draws the particles, the second the
    // trails. File 1 is the shared assets and file 0 the level itself, where the trail material
    // stands. The size limit goes from 0.05 to 1 to leave the particle's size to startSize.
    text += Replaced(Replaced(SparksRendererDescription(level, kTrailedID + 3, kTrailedID),
                              R"("value": [{"fileID": 1, "pathID": 435}])",
                              R"("value": [{"fileID": 1, "pathID": 435}, {"fileID": 0, "pathID": )" +
                                  std::to_string(kTrailedID + 4) + "}]"),
                     R"("name": "m_MaxParticleSize", "type": "float", "value": 0.05})",
                     R"("name": "m_MaxParticleSize", "type": "float", "value": 1})");
    text += MonoScriptDescription(kMoverScriptID, "EmitterMover", "PlimoPlayerTests", "PlimoPlayerTests.dll");
    text += ScriptedGameObjectDescription(kTrailedID + 10, "Trailed mover");
    // The component finds the system by its id in the same file. Its count of 3 and its step give
    // the three trails and their slope, so changing either one changes the golden image.
    text += ScriptComponentDescription(kTrailedID + 10, kMoverScriptID,
                                       R"(,
    {"name": "system", "type": "PPtr<ParticleSystem>", "value": {"fileID": 0, "pathID": )" +
                                           std::to_string(kTrailedID + 2) + R"(}},
    {"name": "count", "type": "int", "value": 3},
    {"name": "step", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"},
      {"name": "z", "type": "float"}], "value": {"x": 0.08, "y": 0.04, "z": 0}})");
    return text;
}

// "Tinted": one red particle at rest whose custom slot 0 holds green, drawn through a shader that colours
// by the Custom0XYZW stream alone (the renderer's stream list: position, colour, Custom0XYZW, which packs
// into the first coordinate set).
std::string TintedSystemDescriptions(const std::string& level)
{
    // With the shape off, the particle starts at the system's own position. Red as start colour
    // and green as custom colour tell the two sources apart: a shader fed from the wrong stream
    // would not draw green.
    std::string text = EmittingSystemDescriptions(kTintedID, "Tinted", 1.0f, R"(
    "ShapeModule": {"enabled": false},
    "InitialModule": {"startSpeed": {"minMaxState": 0, "scalar": 0},
                      "startLifetime": {"minMaxState": 0, "scalar": 100},
                      "startSize": {"minMaxState": 0, "scalar": 0.5},
                      "startColor": {"minMaxState": 0, "maxColor": {"r": 1, "g": 0, "b": 0, "a": 1}},
                      "gravityModifier": {"minMaxState": 0, "scalar": 0}},
    "CustomDataModule": {"enabled": true, "mode0": 2,
                         "color0": {"minMaxState": 0, "maxColor": {"r": 0, "g": 1, "b": 0, "a": 1}}})",
                                                  1);
    text =
        Replaced(text, R"("value": {"x": 0, "y": 0, "z": 0}})", R"("value": {"x": 301, "y": 0.3, "z": 0}})");
    std::string renderer = SparksRendererDescription(level, kTintedID + 3, kTintedID);
    // This material is stored in the shared assets, hence file 1, unlike the trail material above.
    renderer =
        Replaced(renderer, R"("value": [{"fileID": 1, "pathID": 435}])",
                 R"("value": [{"fileID": 1, "pathID": )" + std::to_string(kCustomStreamMaterialID) + "}]");
    renderer = Replaced(renderer, R"("name": "m_MaxParticleSize", "type": "float", "value": 0.05})",
                        R"("name": "m_MaxParticleSize", "type": "float", "value": 1})");
    // Both the flag and the list have to change. Custom0XYZW is the one stream listed that goes to
    // a coordinate set, so its four values fill in_TEXCOORD0 whole, which the shader passes on as
    // the colour.
    renderer = Replaced(
        renderer,
        R"({"name": "m_UseCustomVertexStreams", "type": "bool", "value": false, "align": true}, {"name": "m_VertexStreams", "type": "vector", "element": {"type": "UInt8"}, "value": [0, 1, 3, 4], "align": true})",
        R"({"name": "m_UseCustomVertexStreams", "type": "bool", "value": true, "align": true}, {"name": "m_VertexStreams", "type": "vector", "element": {"type": "UInt8"}, "value": [0, 3, 34], "align": true})");
    return text + renderer;
}

// The tinted system's shader and material, for the shared assets.
std::string CustomStreamAssetDescriptions()
{
    // The json delimiter is needed because the shader source holds main() followed by a quote,
    // which would end a plain raw string. The leading comma lets the text follow the last object
    // of a list. The shader reads no vertex colour, so the red start colour cannot reach the
    // output.
    return R"json(,
  {"localIdentifier": )json" +
           std::to_string(kCustomStreamShaderID) +
           R"json(, "classID": 48, "className": "Shader", "shader": {"parsedForm": {
    "m_Name": "Tests/Custom Stream Colour", "m_PropInfo": {"m_Props": []}, "m_SubShaders": [{"m_Passes": [{"m_State": {
      "m_Name": "", "zTest": {"val": 4}, "zWrite": {"val": 0}, "culling": {"val": 0},
      "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}},
      "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {}},
      "rtBlend0": {"srcBlend": {"val": 5}, "destBlend": {"val": 10}, "srcBlendAlpha": {"val": 1},
                   "destBlendAlpha": {"val": 10}, "colMask": {"val": 15}}},
     "glsl": ["#version 300 es", "#ifdef VERTEX", "in highp vec4 in_POSITION0;", "in highp vec4 in_TEXCOORD0;",
              "uniform highp mat4 plimo_ObjectToWorld;", "uniform highp mat4 plimo_MatrixVP;",
              "out lowp vec4 custom;", "void main()", "{",
              "    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);",
              "    custom = in_TEXCOORD0;", "}", "#endif", "#ifdef FRAGMENT", "precision highp float;",
              "in lowp vec4 custom;", "out vec4 fragColor;", "void main()", "{", "    fragColor = custom;", "}",
              "#endif"]}],
    "m_Tags": {"tags": {"Queue": "Transparent", "RenderType": "Transparent"}}}]}}},
  {"localIdentifier": )json" +
           std::to_string(kCustomStreamMaterialID) +
           R"(, "classID": 21, "className": "Material", "material": {
    "m_Name": "Custom Stream Colour", "m_Shader": {"fileID": 0, "pathID": )" +
           std::to_string(kCustomStreamShaderID) + R"(},
    "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1, "stringTagMap": {},
    "disabledShaderPasses": [], "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {}}}})";
}

// The paced sample (0.02 s a frame; FramePacer quits in the Update of frame 12) with its camera moved to
// the two systems, away from the sample's own objects.
BundleFiles TrailAndCustomDataFiles()
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": 12})");
    level = Replaced(level, R"("value": {"x": 0, "y": 0, "z": -10}})",
                     R"("value": {"x": 300, "y": 0, "z": -10}})");
    // The renderers are derived from the sample level's text, so this is built before anything is
    // inserted there.
    std::string added = ParticleEmitterScriptDescription() + TrailedSystemDescriptions(level) +
                        TintedSystemDescriptions(level);
    // The last bracket closes the object list, so the new objects land behind the existing ones.
    level.insert(level.rfind(']'), added + "\n");
    // The renderers are attached after the insert, since their game objects are not in the level
    // text before it.
    level = WithComponentOn(level, kTrailedID, kTrailedID + 3);
    level = WithComponentOn(level, kTintedID, kTintedID + 3);
    files["level0"] = Serialize(level);
    std::string shared = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    shared.insert(shared.rfind(']'), CustomStreamAssetDescriptions() + "\n");
    files["sharedassets0.assets"] = Serialize(shared);
    return files;
}
} // namespace

// Frame 10: the three trails run back from their particles along the emitter's path, narrowing to nothing,
// and the tinted particle is green, the colour its custom slot carries, not its own red.
TEST(PlayerParticleTrails, TrailsFollowTheMovedEmitterAndCustomDataColoursTheShader)
{
    UseMesa();
    const fs::path bundle = MakeBundle("ParticleTrailsAndCustomData", TrailAndCustomDataFiles(), false);
    const fs::path png = bundle / "frame.png";
    // The limit of 30 frames is a fallback beyond the script's own end at frame 12, and the
    // capture at frame 10 comes before both. There is no -batchmode, as the frame has to be drawn.
    const PlayerRun run =
        RunPlayer(bundle, "-frames 30 -capture-frame 10 -capture-file '" + png.string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    // Twelve lines show that the script ended the run; reaching the 30-frame limit would give
    // another count.
    EXPECT_EQ(12, CountOccurrences(run.output, "FramePacer frame ")) << "ended by the script after frame 10";
    // A zero status alone would let a logged problem pass, so the output is searched as well.
    EXPECT_FALSE(MentionsAnyOf(
        run.output, {"ParticleSystem", "Particle System", "Error", "Exception", "missing", "Unsupported"}))
        << run.output;
    std::string rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
    // The crop positions below are pixels of a 1136 by 640 frame, so another size stops the test
    // here.
    ASSERT_EQ(width, 1136);
    ASSERT_EQ(height, 640);
    const std::vector<uint8_t> trails = CropRGBAAround(rgba, width, 478, 260, 480);
    EXPECT_TRUE(MatchesGoldenImage("PlayerParticleTrails", trails.data(), 480, 480));
    // The particle is 1 right of and 0.3 above the camera's axis. At 320 pixels a unit from the
    // frame's centre (568, 320) that gives (888, 224), and its size of 0.5 takes 160 of the crop's
    // 192 pixels.
    const std::vector<uint8_t> tinted = CropRGBAAround(rgba, width, 888, 224, 192);
    EXPECT_TRUE(MatchesGoldenImage("PlayerParticleCustomData", tinted.data(), 192, 192));
}
