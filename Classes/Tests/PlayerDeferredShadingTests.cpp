#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The sample level with its camera on the rendering path, perspective or not; the perspective camera
// looks down on the crate from above, as the shadow frames do.
std::string SampleLevelOnPath(int path, bool perspective)
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    ReplaceInSampleObject(level, 303, R"({"name": "m_RenderingPath", "type": "int", "value": -1})",
                          R"({"name": "m_RenderingPath", "type": "int", "value": )" + std::to_string(path) + "}");
    if (perspective)
    {
        ReplaceInSampleObject(level, 303, R"({"name": "orthographic", "type": "bool", "align": true, "value": true})",
                              R"({"name": "orthographic", "type": "bool", "align": true, "value": false})");
        ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})",
                              R"("value": {"x": 0.25881904, "y": 0, "z": 0, "w": 0.96592583})");
        ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": -10})",
                              R"("value": {"x": 0, "y": 5, "z": -8.660254})");
    }
    return level;
}

// A copy of the sample's sun as a local light without shadows: its game object, transform and light take
// the ids from firstId on, and sit right after the sun in the level.
void AddLocalLight(std::string& level, int firstId, int type, const std::string& position,
                   const std::string& rotation, const std::string& color, const std::string& range)
{
    const auto objectLine = [&](int id)
    {
        const std::string start = "{\"localIdentifier\": " + std::to_string(id) + ",";
        const size_t at = level.find(start);
        EXPECT_NE(at, std::string::npos) << id;
        return level.substr(at, level.find('\n', at) - at);
    };
    std::string gameObject = objectLine(520), transform = objectLine(521), light = objectLine(522);
    const std::string sunLight = light;
    const auto ids = [&](std::string& line)
    {
        for (int id = 520; id <= 522; ++id)
            for (const std::string& form : {"\"localIdentifier\": " + std::to_string(id) + ",",
                                            "\"pathID\": " + std::to_string(id) + "}"})
            {
                const size_t at = line.find(form);
                if (at != std::string::npos)
                {
                    std::string renamed = form;
                    renamed.replace(renamed.find(std::to_string(id)), 3, std::to_string(firstId + id - 520));
                    line.replace(at, form.size(), renamed);
                }
            }
    };
    for (std::string* line : {&gameObject, &transform, &light})
        for (int pass = 0; pass < 3; ++pass)
            ids(*line);
    gameObject = Replaced(gameObject, R"("value": "Sun")", R"("value": "Local light")");
    transform = Replaced(transform, R"("value": {"x": 0.4226183, "y": 0, "z": 0, "w": 0.9063078})", rotation);
    transform = Replaced(transform, R"("value": {"x": 0, "y": 3, "z": 0})", position);
    light = Replaced(light, R"("name": "m_Type", "type": "int", "value": 1})",
                     R"("name": "m_Type", "type": "int", "value": )" + std::to_string(type) + "}");
    light = Replaced(light, R"("value": {"r": 1, "g": 1, "b": 1, "a": 1})", color);
    light = Replaced(light, R"("name": "m_Intensity", "type": "float", "value": 1})",
                     R"("name": "m_Intensity", "type": "float", "value": 3})");
    light = Replaced(light, R"("name": "m_Range", "type": "float", "value": 10})",
                     R"("name": "m_Range", "type": "float", "value": )" + range + "}");
    light = Replaced(light, R"("name": "m_SpotAngle", "type": "float", "value": 30})",
                     R"("name": "m_SpotAngle", "type": "float", "value": 70})");
    light = Replaced(light, R"("value": {"m_Type": 1, "m_Resolution": -1)", R"("value": {"m_Type": 0, "m_Resolution": -1)");
    const size_t after = level.find(sunLight) + sunLight.size();
    level.insert(after, "\n  " + gameObject + "\n  " + transform + "\n  " + light);
}

// A dimmed sun, a bright red point light left of the crate and a bright blue spot shining down right of it.
std::string DeferredSceneOfThreeLights()
{
    std::string level = SampleLevelOnPath(3, true);
    AddLocalLight(level, 5200, 2, R"("value": {"x": -2, "y": 1, "z": -1})", R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})",
                  R"("value": {"r": 1, "g": 0.2, "b": 0.1, "a": 1})", "4");
    AddLocalLight(level, 5203, 0, R"("value": {"x": 2, "y": 3, "z": -1})",
                  R"("value": {"x": 0.7071068, "y": 0, "z": 0, "w": 0.7071068})",
                  R"("value": {"r": 0.2, "g": 0.4, "b": 1, "a": 1})", "6");
    ReplaceInSampleObject(level, 522, R"("name": "m_Intensity", "type": "float", "value": 1})",
                          R"("name": "m_Intensity", "type": "float", "value": 0.3})");
    return level;
}

// A half-transparent blue box left of the crate: a copy of the crate's game object whose tint material
// (queue Transparent, alpha blended, no depth writes) is added to the shared assets.
struct SceneWithGlass
{
    std::string level;
    std::string sharedAssets;
};
SceneWithGlass DeferredSceneWithGlass()
{
    std::string level = SampleLevelOnPath(3, true);
    const auto objectLine = [&](int id)
    {
        const std::string start = "{\"localIdentifier\": " + std::to_string(id) + ",";
        const size_t at = level.find(start);
        EXPECT_NE(at, std::string::npos) << id;
        return level.substr(at, level.find('\n', at) - at);
    };
    const std::string lastCrateLine = objectLine(104);
    std::string copies;
    for (int id = 101; id <= 104; ++id)
    {
        std::string line = objectLine(id);
        for (int other = 101; other <= 104; ++other)
            for (const char* form : {"\"localIdentifier\": %d,", "\"pathID\": %d}"})
            {
                char from[32], to[32];
                std::snprintf(from, sizeof(from), form, other);
                std::snprintf(to, sizeof(to), form, 5599 + other);
                for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at))
                    line.replace(at, std::strlen(from), to);
            }
        copies += "\n  " + line;
    }
    copies = Replaced(copies, R"("value": "Quad")", R"("value": "Glass")");
    copies = Replaced(copies, R"("value": {"x": 0, "y": 0, "z": 0}})", R"("value": {"x": -1.4, "y": 0, "z": -1.2}})");
    copies = Replaced(copies, R"([{"fileID": 1, "pathID": 16}])", R"([{"fileID": 1, "pathID": 5701}])");
    std::string assets = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    std::string tint = ",\n  " R"json({"localIdentifier": 5700, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_Name": "Plimo/Transparent Tint", "m_PropInfo": {"m_Props": [{"m_Name": "_Color", "m_Description": "Tint", "m_Type": 0, "m_DefValue[0]": 1, "m_DefValue[1]": 1, "m_DefValue[2]": 1, "m_DefValue[3]": 1}]}, "m_SubShaders": [{"m_Passes": [{"m_State": {"m_Name": "", "zTest": {"val": 4}, "zWrite": {"val": 0}, "culling": {"val": 2}, "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}}, "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {}}, "rtBlend0": {"srcBlend": {"val": 5}, "destBlend": {"val": 10}, "srcBlendAlpha": {"val": 1}, "destBlendAlpha": {"val": 10}, "colMask": {"val": 15}}}, "glsl": ["#version 300 es", "#ifdef VERTEX", "in highp vec4 in_POSITION0;", "uniform highp mat4 plimo_ObjectToWorld;", "uniform highp mat4 plimo_MatrixVP;", "void main()", "{", "    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);", "}", "#endif", "#ifdef FRAGMENT", "precision highp float;", "uniform lowp vec4 _Color;", "out vec4 fragColor;", "void main()", "{", "    fragColor = _Color;", "}", "#endif"]}], "m_Tags": {"tags": {"Queue": "Transparent", "RenderType": "Transparent"}}}]}}},)json";
    tint += "\n  " R"({"localIdentifier": 5701, "classID": 21, "className": "Material", "material": {"m_Name": "Glass Tint", "m_Shader": {"fileID": 0, "pathID": 5700}, "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [], "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {"_Color": {"r": 0.2, "g": 0.5, "b": 1, "a": 0.5}}}}})";
    assets.insert(assets.rfind('}', assets.rfind(']')) + 1, tint);
    const size_t after = level.find(lastCrateLine) + lastCrateLine.size();
    level.insert(after, copies);
    return {level, assets};
}

struct Frame
{
    std::string rgba;
    int width = 0;
    int height = 0;
};

testing::AssertionResult CaptureFrame(const std::string& name, const std::string& level, Frame& frame,
                                      const std::string& sharedAssets = "", bool tierHDR = false)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    if (!sharedAssets.empty())
        files["sharedassets0.assets"] = Serialize(sharedAssets);
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    // Every graphics tier switches HDR on.
    for (size_t at = managers.find("\"useHDR\": false"); tierHDR && at != std::string::npos;
         at = managers.find("\"useHDR\": false", at))
        managers.replace(at, 16, "\"useHDR\": true");
    files["globalgamemanagers"] = Serialize(managers);
    files["level0"] = Serialize(WithQuitAtFrame(level, 5));
    const fs::path bundle = MakeBundle(name, files, false);
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 30 -capture-frame 3 -capture-file '" + png.string() + "'");
    if (run.status != 0)
        return testing::AssertionFailure() << "exit status " << run.status << "\n" << run.output;
    if (run.output.find("Attempting to release") != std::string::npos)
        return testing::AssertionFailure() << run.output;
    std::string error;
    if (!EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error))
        return testing::AssertionFailure() << error;
    return testing::AssertionSuccess();
}
} // namespace

// A perspective camera storing path 3 draws the lit ground through the G-buffer, the sun added into the
// light buffer as a screen quad and combined where the G-buffer drew: the clear colour stays around it.
// The crate's quads have no deferred pass and come back to the forward loop, drawn over the ground.
TEST(PlayerDeferredShading, APerspectiveCameraOnPathThreeShadesTheGroundDeferred)
{
    Frame frame;
    ASSERT_TRUE(CaptureFrame("DeferredFromAbove", SampleLevelOnPath(3, true), frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const std::vector<uint8_t> ground = CropRGBAAround(frame.rgba, frame.width, 568, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundAndCrate", ground.data(), 64, 64));
    const std::vector<uint8_t> edge = CropRGBAAround(frame.rgba, frame.width, 360, 440);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundEdge", edge.data(), 64, 64));
}

// Three lights added into the light buffer: the sun as a screen quad, the point light as a sphere and the
// spot as a pyramid, each kept by stencil to the pixels its volume reaches.
TEST(PlayerDeferredShading, ThreeLightsAreAddedIntoTheLightBuffer)
{
    Frame frame;
    ASSERT_TRUE(CaptureFrame("DeferredThreeLights", DeferredSceneOfThreeLights(), frame));
    const std::vector<uint8_t> point = CropRGBAAround(frame.rgba, frame.width, 470, 380);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredPointLight", point.data(), 64, 64));
    const std::vector<uint8_t> spot = CropRGBAAround(frame.rgba, frame.width, 690, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSpotLight", spot.data(), 64, 64));
}

// Deferred shading needs a perspective camera: an orthographic one storing path 3 renders forward, pixel
// for pixel as it does on the forward path.
TEST(PlayerDeferredShading, AnOrthographicCameraOnPathThreeRendersForward)
{
    Frame deferred, forward;
    ASSERT_TRUE(CaptureFrame("DeferredOrthographic", SampleLevelOnPath(3, false), deferred));
    ASSERT_TRUE(CaptureFrame("ForwardOrthographic", SampleLevelOnPath(1, false), forward));
    ASSERT_EQ(deferred.rgba.size(), forward.rgba.size());
    EXPECT_TRUE(deferred.rgba == forward.rgba);
}

// A mixed scene: the lit ground and the crate through the G-buffer, then the transparent box through the
// forward loop after the combine, blended over the lit ground it stands on.
TEST(PlayerDeferredShading, ATransparentObjectIsBlendedOverTheDeferredFrame)
{
    Frame frame;
    const SceneWithGlass scene = DeferredSceneWithGlass();
    ASSERT_TRUE(CaptureFrame("DeferredWithGlass", scene.level, frame, scene.sharedAssets));
    ASSERT_EQ(frame.width, 1136);
    const std::vector<uint8_t> glass = CropRGBAAround(frame.rgba, frame.width, 505, 385);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredTransparentGlass", glass.data(), 64, 64));
}

// An HDR camera on path 3 lights its own floating-point target instead of a light buffer and has no
// combine pass; the sun-lit ground comes out as in the LDR frame.
TEST(PlayerDeferredShading, AnHDRCameraLightsItsOwnTargetAsTheLDRCameraDoes)
{
    std::string level = SampleLevelOnPath(3, true);
    ReplaceInSampleObject(level, 303, R"({"name": "m_HDR", "type": "bool", "value": false})",
                          R"({"name": "m_HDR", "type": "bool", "value": true})");
    Frame frame;
    ASSERT_TRUE(CaptureFrame("DeferredHDR", level, frame, "", true));
    const std::vector<uint8_t> ground = CropRGBAAround(frame.rgba, frame.width, 568, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundAndCrate", ground.data(), 64, 64));
}
