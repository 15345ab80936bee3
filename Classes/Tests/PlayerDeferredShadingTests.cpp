#include "Classes/Tests/PlayerDeferredScenes.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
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
    copies = Replaced(copies, R"([{"fileID": 1, "pathID": 5900}])", R"([{"fileID": 1, "pathID": 5701}])");
    std::string assets = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    std::string tint = ",\n  " R"json({"localIdentifier": 5700, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_Name": "Plimo/Transparent Tint", "m_PropInfo": {"m_Props": [{"m_Name": "_Color", "m_Description": "Tint", "m_Type": 0, "m_DefValue[0]": 1, "m_DefValue[1]": 1, "m_DefValue[2]": 1, "m_DefValue[3]": 1}]}, "m_SubShaders": [{"m_Passes": [{"m_State": {"m_Name": "", "zTest": {"val": 4}, "zWrite": {"val": 0}, "culling": {"val": 2}, "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}}, "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {}}, "rtBlend0": {"srcBlend": {"val": 5}, "destBlend": {"val": 10}, "srcBlendAlpha": {"val": 1}, "destBlendAlpha": {"val": 10}, "colMask": {"val": 15}}}, "glsl": ["#version 300 es", "#ifdef VERTEX", "in highp vec4 in_POSITION0;", "uniform highp mat4 plimo_ObjectToWorld;", "uniform highp mat4 plimo_MatrixVP;", "void main()", "{", "    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);", "}", "#endif", "#ifdef FRAGMENT", "precision highp float;", "uniform lowp vec4 _Color;", "out vec4 fragColor;", "void main()", "{", "    fragColor = _Color;", "}", "#endif"]}], "m_Tags": {"tags": {"Queue": "Transparent", "RenderType": "Transparent"}}}]}}},)json";
    tint += "\n  " R"({"localIdentifier": 5701, "classID": 21, "className": "Material", "material": {"m_Name": "Glass Tint", "m_Shader": {"fileID": 0, "pathID": 5700}, "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [], "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {"_Color": {"r": 0.2, "g": 0.5, "b": 1, "a": 0.5}}}}})";
    assets.insert(assets.rfind('}', assets.rfind(']')) + 1, tint);
    const size_t after = level.find(lastCrateLine) + lastCrateLine.size();
    level.insert(after, copies);
    return {level, assets};
}

// The test managers with HDR switched on in every graphics tier.
std::string ManagersWithHDRTiers()
{
    std::string managers = TestManagers();
    for (size_t at = managers.find("\"useHDR\": false"); at != std::string::npos; at = managers.find("\"useHDR\": false", at))
        managers.replace(at, 16, "\"useHDR\": true");
    return managers;
}
} // namespace

// A perspective camera storing path 3 draws the lit ground through the G-buffer, the sun added into the
// light buffer as a screen quad and combined where the G-buffer drew: the clear colour stays around it.
// The crate's quads have no deferred pass and come back to the forward loop, drawn over the ground.
TEST(PlayerDeferredShading, APerspectiveCameraOnPathThreeShadesTheGroundDeferred)
{
    DeferredFrame frame;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredFromAbove", SampleLevelOnPath(3, true), frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const std::vector<uint8_t> ground = CropRGBAAround(frame.rgba, frame.width, 568, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundAndCrate", ground.data(), 64, 64));
    const std::vector<uint8_t> edge = CropRGBAAround(frame.rgba, frame.width, 360, 440);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundEdge", edge.data(), 64, 64));
}

// Three lights added into the light buffer: the sun as a screen quad, the point light as a sphere and the
// spot as a pyramid, each kept by stencil to the pixels its volume reaches. The sun's map is rendered in
// the light pass and collected in screen space: the crate's shadow darkens the ground right of it, which
// the same scene with the sun casting no shadow lights.
TEST(PlayerDeferredShading, ThreeLightsAreAddedIntoTheLightBuffer)
{
    DeferredFrame frame, unshadowed;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredThreeLights", SceneOfThreeLights(3), frame));
    const std::vector<uint8_t> point = CropRGBAAround(frame.rgba, frame.width, 470, 380);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredPointLight", point.data(), 64, 64));
    const std::vector<uint8_t> spot = CropRGBAAround(frame.rgba, frame.width, 690, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSpotLight", spot.data(), 64, 64));
    const std::vector<uint8_t> shadow = CropRGBAAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSunShadow", shadow.data(), 64, 64));

    const std::string level = SceneOfThreeLights(3);
    ASSERT_TRUE(CaptureDeferredFrame("DeferredThreeLightsUnshadowed",
                             Replaced(level, R"({"m_Type": 1, "m_Resolution": -1)", R"({"m_Type": 0, "m_Resolution": -1)"),
                             unshadowed));
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_LT(MeanChannelAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY, channel, 12) + 15,
                  MeanChannelAround(unshadowed.rgba, unshadowed.width, kSunShadowX, kSunShadowY, channel, 12))
            << channel;
}

// With cascaded maps on the graphics tiers the forward loop's receivers read the sun's shadow too: the
// light pass keeps the collected screen-space texture for the camera's render, which gives it back once.
// The ground shows the same shadow as without cascades.
TEST(PlayerDeferredShading, TheCollectedShadowIsKeptForTheForwardReceivers)
{
    std::string managers = TestManagers();
    for (int tier = 0; tier < 3; ++tier)
        managers = Replaced(managers, R"("useCascadedShadowMaps": false)", R"("useCascadedShadowMaps": true)");
    DeferredFrame frame;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredKeptShadow", SceneOfThreeLights(3), frame, managers));
    const std::vector<uint8_t> shadow = CropRGBAAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSunShadow", shadow.data(), 64, 64));
}

// With the quality level's shadows off the light pass draws no shadow even for a light that casts one:
// the frame is the one of the sun without shadows.
TEST(PlayerDeferredShading, QualityShadowsOffDrawsNoShadow)
{
    const std::string level = SceneOfThreeLights(3);
    const std::string managers =
        Replaced(TestManagers(), R"("pixelLightCount": 2, "shadows": 1,)",
                 R"("pixelLightCount": 2, "shadows": 0,)");
    DeferredFrame off, unshadowed;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredQualityShadowsOff", level, off, managers));
    ASSERT_TRUE(CaptureDeferredFrame("DeferredSunWithoutShadows",
                             Replaced(level, R"({"m_Type": 1, "m_Resolution": -1)", R"({"m_Type": 0, "m_Resolution": -1)"),
                             unshadowed, managers));
    ASSERT_EQ(off.rgba.size(), unshadowed.rgba.size());
    EXPECT_TRUE(off.rgba == unshadowed.rgba);
}

// Deferred shading needs a perspective camera: an orthographic one storing path 3 renders forward, pixel
// for pixel as it does on the forward path.
TEST(PlayerDeferredShading, AnOrthographicCameraOnPathThreeRendersForward)
{
    DeferredFrame deferred, forward;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredOrthographic", SampleLevelOnPath(3, false), deferred));
    ASSERT_TRUE(CaptureDeferredFrame("ForwardOrthographic", SampleLevelOnPath(1, false), forward));
    ASSERT_EQ(deferred.rgba.size(), forward.rgba.size());
    EXPECT_TRUE(deferred.rgba == forward.rgba);
}

// A mixed scene: the lit ground and the crate through the G-buffer, then the transparent box through the
// forward loop after the combine, blended over the lit ground it stands on.
TEST(PlayerDeferredShading, ATransparentObjectIsBlendedOverTheDeferredFrame)
{
    DeferredFrame frame;
    const SceneWithGlass scene = DeferredSceneWithGlass();
    ASSERT_TRUE(CaptureDeferredFrame("DeferredWithGlass", scene.level, frame, TestManagers(), scene.sharedAssets));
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
    DeferredFrame frame;
    ASSERT_TRUE(CaptureDeferredFrame("DeferredHDR", level, frame, ManagersWithHDRTiers()));
    const std::vector<uint8_t> ground = CropRGBAAround(frame.rgba, frame.width, 568, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundAndCrate", ground.data(), 64, 64));
}

// One red point light of intensity 3 left of the crate adds about as much red to the ground on the deferred
// path as on the forward path (their falloffs differ a little): both light in the project's colour space,
// where a linear colour would add several times as much. Measured where neither frame saturates.
TEST(PlayerDeferredShading, APointLightAddsAsMuchOnTheDeferredPathAsForward)
{
    const auto redGain = [](int path)
    {
        const std::string unlit = SampleLevelOnPath(path, true);
        std::string lit = unlit;
        AddLocalLight(lit, 5200, 2, R"("value": {"x": -2, "y": 1, "z": -1})",
                      R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})", R"("value": {"r": 1, "g": 0, "b": 0, "a": 1})",
                      "4");
        DeferredFrame without, with;
        const std::string name = "RedPointOnPath" + std::to_string(path);
        EXPECT_TRUE(CaptureDeferredFrame(name + "Unlit", unlit, without));
        EXPECT_TRUE(CaptureDeferredFrame(name, lit, with));
        if (with.rgba.size() != without.rgba.size() || with.rgba.empty())
            return -1000.0;
        return MeanChannelAround(with.rgba, with.width, 560, 400, 0, 12) -
               MeanChannelAround(without.rgba, without.width, 560, 400, 0, 12);
    };
    const double forward = redGain(1);
    const double deferred = redGain(3);
    EXPECT_GT(forward, 15.0);
    EXPECT_NEAR(deferred, forward, 0.3 * forward) << "forward " << forward;
}
