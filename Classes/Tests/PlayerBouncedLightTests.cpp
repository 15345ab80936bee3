// Bounced light in the player: the sample's ground as a floor and its quad as a wall standing on it, one
// realtime GI system of the two, the sun straight down on the floor and nothing else lighting the wall.
// The wall shows only what its realtime lightmap holds: the floor's light bounced by the GI solve, whose
// albedo the player rendered through the floor material's META pass.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerOnMesaDevice.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Tools/DataWriter/GIDataBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The sixteen bytes 0x5a to 0x69 in hex. The same value stands as the identifier in kFloorAndWall,
// goes into the level through HashJson, and is rebuilt byte by byte as 0x5a + i in the last test,
// so a change here has to be made in all of them or the system is no longer found by its hash.
const char kSystem[] = "5a5b5c5d5e5f60616263646566676869";
const char kAtlas[] = "33000000000000000000000000000002";

// One system of two 1 x 1 charts: the floor's cluster left, the wall's right; their points lie where the
// scene's ground and quad meet.
const char kFloorAndWall[] = R"({"giData": {"systems": [
    {"identifier": "5a5b5c5d5e5f60616263646566676869", "output": [2, 1],
     "charts": [{"x": 0, "y": 0, "width": 1, "height": 1}, {"x": 1, "y": 0, "width": 1, "height": 1}],
     "clusters": [{"chart": 0, "albedo": [0.8, 0.8, 0.8]}, {"chart": 1, "albedo": [0.5, 0.5, 0.5]}],
     "points": [{"position": [0, -0.5, -0.5], "normal": [0, 1, 0], "cluster": 0, "area": 1, "uv": [0.5, 0.5]},
                {"position": [0, 0, 0], "normal": [0, 0, -1], "cluster": 1, "area": 1, "uv": [0.5, 0.5]}]}],
  "probeSets": []}})";

// Turns 32 hex digits into the sixteen numbered decimal fields the scene description uses for a
// hash: the leading "5a" of kSystem becomes "bytes[0]": 90. The string must hold at least 32
// digits, since its length is not checked, and std::stoul throws where a pair does not begin with
// a hex digit.
std::string HashJson(const char* hex)
{
    std::string json = "{";
    for (int i = 0; i < 16; ++i)
        json += std::string(i != 0 ? ", " : "") + "\"bytes[" + std::to_string(i) + "]\": " +
                std::to_string(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
    return json + "}";
}

// One renderer's entry in the scene mapping. stInSystem is pasted in as raw JSON, so it has to be
// a complete object. The systemId is fixed at 0, the place of the single entry in m_Systems, and
// fileID 0 means the renderer is in the level itself.
std::string RendererJson(int rendererId, const char* stInSystem)
{
    return std::string(R"({"renderer": {"fileID": 0, "pathID": )") + std::to_string(rendererId) +
           R"(}, "dynamicLightmapSTInSystem": )" + stInSystem + R"(, "systemId": 0, "instanceHash": )" +
           HashJson(kSystem) + "}";
}

// The GI material's shader: albedo is the colour times the texture, lit by the main light and, with
// DYNAMICLIGHTMAP_ON, by the realtime lightmap; no ambient, so only the two light it.
std::string GILitShader()
{
    // The first pass gives the wall nothing from the sun, because the light's direction is at
    // right angles to its normal and the dot product is 0; what is left is the lightmap term. The
    // second pass places each vertex by its lightmap UV instead of its position, so the mesh is
    // drawn flat into lightmap space. It writes the albedo, capped at plimo_MaxOutputValue, when
    // plimo_MetaFragmentControl.x is above 0, and otherwise black with an alpha of 1/255.
    return R"J({"localIdentifier": 6150, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_Name": "Plimo/GI Lit", "m_PropInfo": {"m_Props": [{"m_Name": "_Color", "m_Description": "Color", "m_Type": 0, "m_DefValue[0]": 1, "m_DefValue[1]": 1, "m_DefValue[2]": 1, "m_DefValue[3]": 1}, {"m_Name": "_MainTex", "m_Description": "Albedo", "m_Type": 4, "m_DefTexture": {"m_DefaultName": "white", "m_TexDim": 2}}]}, "m_SubShaders": [{"m_Passes": [)J"
           R"J({"m_State": {"m_Name": "", "zTest": {"val": 4}, "zWrite": {"val": 1}, "culling": {"val": 0}, "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}}, "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {"LightMode": "ForwardBase"}}, "rtBlend0": {"srcBlend": {"val": 1}, "destBlend": {"val": 0}, "srcBlendAlpha": {"val": 1}, "destBlendAlpha": {"val": 0}, "colMask": {"val": 15}}}, "variants": ["DYNAMICLIGHTMAP_ON"], "glsl": ["#version 300 es", "#ifdef VERTEX", "in highp vec4 in_POSITION0;", "in highp vec3 in_NORMAL0;", "in highp vec2 in_TEXCOORD0;", "in highp vec2 in_TEXCOORD1;", "uniform highp mat4 plimo_ObjectToWorld;", "uniform highp mat4 plimo_MatrixVP;", "uniform highp vec4 plimo_DynamicLightmapST;", "out highp vec2 uv;", "out highp vec2 lightmapUV;", "out highp vec3 worldNormal;", "void main()", "{", "    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);", "    uv = in_TEXCOORD0;", "    lightmapUV = in_TEXCOORD1 * plimo_DynamicLightmapST.xy + plimo_DynamicLightmapST.zw;", "    worldNormal = normalize(mat3(plimo_ObjectToWorld) * in_NORMAL0);", "}", "#endif", "#ifdef FRAGMENT", "precision highp float;", "uniform lowp sampler2D _MainTex;", "uniform lowp vec4 _Color;", "uniform highp vec4 _WorldSpaceLightPos0;", "uniform highp vec4 _LightColor0;", "#if defined(DYNAMICLIGHTMAP_ON)", "uniform highp sampler2D plimo_DynamicLightmap;", "#endif", "in highp vec2 uv;", "in highp vec2 lightmapUV;", "in highp vec3 worldNormal;", "out vec4 fragColor;", "void main()", "{", "    vec3 albedo = texture(_MainTex, uv).rgb * _Color.rgb;", "    vec3 light = _LightColor0.rgb * max(0.0, dot(normalize(worldNormal), _WorldSpaceLightPos0.xyz));", "#if defined(DYNAMICLIGHTMAP_ON)", "    light += texture(plimo_DynamicLightmap, lightmapUV).rgb;", "#endif", "    fragColor = vec4(albedo * light, 1.0);", "}", "#endif"]}, )J"
           R"J({"m_State": {"m_Name": "", "zTest": {"val": 8}, "zWrite": {"val": 0}, "culling": {"val": 0}, "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}}, "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {"LightMode": "Meta"}}, "rtBlend0": {"srcBlend": {"val": 1}, "destBlend": {"val": 0}, "srcBlendAlpha": {"val": 1}, "destBlendAlpha": {"val": 0}, "colMask": {"val": 15}}}, "glsl": ["#version 300 es", "#ifdef VERTEX", "in highp vec4 in_POSITION0;", "in highp vec2 in_TEXCOORD0;", "in highp vec2 in_TEXCOORD1;", "uniform highp mat4 plimo_MatrixVP;", "uniform highp vec4 plimo_DynamicLightmapST;", "out highp vec2 uv;", "void main()", "{", "    gl_Position = plimo_MatrixVP * vec4(in_TEXCOORD1 * plimo_DynamicLightmapST.xy + plimo_DynamicLightmapST.zw, 0.0, 1.0);", "    uv = in_TEXCOORD0;", "}", "#endif", "#ifdef FRAGMENT", "precision highp float;", "uniform lowp sampler2D _MainTex;", "uniform lowp vec4 _Color;", "uniform highp vec4 plimo_MetaFragmentControl;", "uniform highp float plimo_MaxOutputValue;", "in highp vec2 uv;", "out vec4 fragColor;", "void main()", "{", "    vec3 albedo = min(texture(_MainTex, uv).rgb * _Color.rgb, vec3(plimo_MaxOutputValue));", "    fragColor = plimo_MetaFragmentControl.x > 0.0 ? vec4(albedo, 1.0) : vec4(0.0, 0.0, 0.0, 1.0 / 255.0);", "}", "#endif"]}], "m_Tags": {"tags": {"RenderType": "Opaque"}}}]}}})J";
}

std::string GIMaterial(int id, const char* name, float grey)
{
    const std::string g = std::to_string(grey);
    return std::string(R"({"localIdentifier": )") + std::to_string(id) +
           R"(, "classID": 21, "className": "Material", "material": {"m_Name": ")" + name +
           R"(", "m_Shader": {"fileID": 0, "pathID": 6150}, "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Opaque"}, "disabledShaderPasses": [], "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {"_Color": {"r": )" +
           g + R"(, "g": )" + g + R"(, "b": )" + g + R"(, "a": 1}}}}})";
}

// Rewrites the sample level by exact text matches inside numbered objects, so a change to the
// sample's values or spacing has to be followed here. The sun's quaternion goes from 50 degrees
// about x to 90, which makes its direction (0, -1, 0): full light on the floor's upward normal and
// none on the upright wall.
std::string FloorAndWallLevel()
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    // Both draw the square mesh, whose lightmap UVs cover the unit square.
    ReplaceInSampleObject(level, 103, R"("pathID": 106)", R"("pathID": 105)");
    // The second UV set repeats the corners of the first. Both passes of GILitShader read it as
    // in_TEXCOORD1, and the scale and offset of each renderer then move the unit square onto that
    // renderer's own texel.
    ReplaceInSampleObject(level, 105, R"("uv": [[0, 0], [1, 0], [1, 1], [0, 1]])",
                          R"("uv": [[0, 0], [1, 0], [1, 1], [0, 1]], "uv1": [[0, 0], [1, 0], [1, 1], [0, 1]])");
    // The system's two texels at the start of a 4 x 4 atlas: the ground's on the left, the quad's right.
    const struct
    {
        int id;
        // The material the sample gives this renderer, needed only to find the reference that is
        // to be replaced.
        int sampleMaterial;
        int material;
        // Scale in x and y, offset in z and w, in fractions of the atlas. A quarter of 4 texels is
        // one texel, so the ground covers u from 0 to 0.25 and the quad, moved by z = 0.25, covers
        // u from 0.25 to 0.5.
        const char* atlasST;
    } renderers[] = {{114, 16, 6151, R"({"x": 0.25, "y": 0.25, "z": 0, "w": 0})"},
                     {104, 5900, 6152, R"({"x": 0.25, "y": 0.25, "z": 0.25, "w": 0})"}};
    for (const auto& r : renderers)
    {
        // Index 0 is the place of the one atlas listed in m_SystemAtlases below, which the system
        // names as its atlasIndex.
        ReplaceInSampleObject(level, r.id, R"("name": "m_LightmapIndexDynamic", "type": "UInt16", "flags": 8388609, "value": 65535)",
                              R"("name": "m_LightmapIndexDynamic", "type": "UInt16", "flags": 8388609, "value": 0)");
        ReplaceInSampleObject(level, r.id, R"("m_LightmapTilingOffsetDynamic", "type": "Vector4f", "flags": 8388609, "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 1, "y": 1, "z": 0, "w": 0})",
                              std::string(R"("m_LightmapTilingOffsetDynamic", "type": "Vector4f", "flags": 8388609, "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": )") + r.atlasST);
        // The reference keeps fileID 1, because FloorAndWallBundle adds the new materials to the
        // same shared assets file that holds the sample's own.
        ReplaceInSampleObject(level, r.id, R"({"fileID": 1, "pathID": )" + std::to_string(r.sampleMaterial) + "}",
                              R"({"fileID": 1, "pathID": )" + std::to_string(r.material) + "}");
    }
    // The sun straight down and without shadows; the crate's lamp out; no ambient light and no fog.
    ReplaceInSampleObject(level, 521, R"("value": {"x": 0.4226183, "y": 0, "z": 0, "w": 0.9063078})",
                          R"("value": {"x": 0.7071068, "y": 0, "z": 0, "w": 0.7071068})");
    ReplaceInSampleObject(level, 522, R"("value": {"m_Type": 1, "m_Resolution": -1)", R"("value": {"m_Type": 0, "m_Resolution": -1)");
    ReplaceInSampleObject(level, 530, R"("name": "m_IsActive", "type": "bool", "align": true, "value": true)",
                          R"("name": "m_IsActive", "type": "bool", "align": true, "value": false)");
    ReplaceInSampleObject(level, 560, R"("name": "m_Fog", "type": "bool", "value": true, "align": true)", R"("name": "m_Fog", "type": "bool", "value": false, "align": true)");
    for (const char* colour : {R"({"r": 0.3, "g": 0.28, "b": 0.26, "a": 1})", R"({"r": 0.114, "g": 0.125, "b": 0.133, "a": 1})",
                               R"({"r": 0.047, "g": 0.043, "b": 0.035, "a": 1})"})
        ReplaceInSampleObject(level, 560, colour, R"({"r": 0, "g": 0, "b": 0, "a": 1})");
    // Here the scale and offset are fractions of the system's own 2 x 1 output, not of the atlas:
    // half of 2 texels is one texel, so the ground has the left one and the quad, moved by 0.5,
    // the right. These are the same texels that atlasST gives in the 4 x 4 atlas, and the two sets
    // must agree with each other and with the charts of kFloorAndWall.
    const std::string mapping =
        std::string(R"("m_EnlightenSceneMapping": {"m_Renderers": [)") +
        RendererJson(114, R"({"x": 0.5, "y": 1, "z": 0, "w": 0})") + ", " +
        RendererJson(104, R"({"x": 0.5, "y": 1, "z": 0.5, "w": 0})") +
        R"(], "m_Systems": [{"rendererIndex": 0, "rendererSize": 2, "atlasIndex": 0, "atlasOffsetX": 0, "atlasOffsetY": 0, "inputSystemHash": )" +
        HashJson(kSystem) + R"(, "radiositySystemHash": )" + HashJson(kSystem) +
        R"(}], "m_Probesets": [], "m_SystemAtlases": [{"atlasSize": 4, "atlasHash": )" + HashJson(kAtlas) +
        R"(, "firstSystemId": 0}], "m_TerrainChunks": []}, )";
    const std::string settings =
        R"(, "m_GISettings": {"m_BounceScale": 1, "m_IndirectOutputScale": 1, "m_AlbedoBoost": 1, )"
        R"("m_TemporalCoherenceThreshold": 1, "m_EnvironmentLightingMode": 0, "m_EnableBakedLightmaps": true, )"
        R"("m_EnableRealtimeLightmaps": true})";
    // The mapping goes in ahead of the first member and therefore ends with a comma, while the
    // settings follow the last member and begin with one. The match on m_LightmapsMode takes in
    // the two closing braces, so they are written again after the settings.
    level = Replaced(level, R"("lightmapSettings": {"m_Lightmaps")", R"("lightmapSettings": {)" + mapping + R"("m_Lightmaps")");
    return Replaced(level, R"("m_LightmapsMode": 0}})", R"("m_LightmapsMode": 0)" + settings + "}}");
}

// Makes a complete bundle: the sample's files with the GI data added and the shared assets,
// managers and level replaced. floorAlbedo reaches only the material's colour; the 0.8 stored for
// the floor's cluster in kFloorAndWall stays the same, so a difference between two bundles comes
// from the albedo the player renders.
fs::path FloorAndWallBundle(const char* name, float floorAlbedo)
{
    BundleFiles files = SampleFiles();
    GIDataFiles gi;
    std::string error;
    // An EXPECT, because the fatal ASSERT macros can be used only in functions that return void.
    // After a failure here the bundle is still built and the test goes on.
    EXPECT_TRUE(BuildGIDataFiles(kFloorAndWall, gi, error)) << error;
    for (auto& [file, bytes] : gi)
        files["Assets/Scenes/GI/Sample/" + file] = bytes;
    std::string shared = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    // The last bracket of the file closes its list of objects, so text put in front of it joins
    // the list, and each addition starts with a comma. The place is looked up before the
    // insertion, since the added shader and materials contain brackets of their own.
    const size_t end = shared.rfind(']');
    shared.insert(end, ",\n  " + GILitShader() + ",\n  " + GIMaterial(6151, "GI Floor", floorAlbedo) + ",\n  " +
                           GIMaterial(6152, "GI Wall", 1.0f) + "\n");
    files["sharedassets0.assets"] = Serialize(shared);
    // Every tier gives the GI no share of the processors: one worker thread on any machine.
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    // Each search starts again at the place just replaced. That ends, because the new text with 0
    // no longer matches, and it skips nothing, because the replacement does not move what stands
    // before it.
    for (size_t at = managers.find(R"("realtimeGICPUUsage": 25)"); at != std::string::npos;
         at = managers.find(R"("realtimeGICPUUsage": 25)", at))
        managers.replace(at, std::string(R"("realtimeGICPUUsage": 25)").size(), R"("realtimeGICPUUsage": 0)");
    files["globalgamemanagers"] = Serialize(managers);
    // The script quits at frame 35, after the capture at frame 30 and before the limit of 40
    // frames that the player runs are given.
    files["level0"] = Serialize(WithQuitAtFrame(FloorAndWallLevel(), 35));
    return MakeBundle(name, files, false);
}

// A decoded picture with four bytes to a pixel; the string is used as a plain byte buffer and may
// hold zero bytes.
struct Frame
{
    std::string rgba;
    int width = 0;
    int height = 0;
};

// Returns an AssertionResult, so that the calling test stops with the player's output as its
// message. The frame is meant to be read only after success.
testing::AssertionResult CaptureWall(const char* name, float floorAlbedo, Frame& frame)
{
    UseMesa();
    const fs::path bundle = FloorAndWallBundle(name, floorAlbedo);
    const fs::path png = bundle / "frame.png";
    // The path stands in single quotes within one argument string, so that spaces in it do not
    // split it.
    const PlayerRun run = RunPlayer(bundle, "-frames 40 -capture-frame 30 -capture-file '" + png.string() + "'");
    if (run.status != 0)
        return testing::AssertionFailure() << "exit status " << run.status << "\n" << run.output;
    // An exit status of 0 does not show that the GI ran as set up, so the log is read too. The
    // worker thread line shows that the processor usage written into the managers took effect;
    // without it the number of threads could differ from machine to machine.
    if (MentionsAnyOf(run.output, {"Error", "does not have Meta pass"}) ||
        run.output.find("Setting up 1 worker threads for Enlighten.") == std::string::npos)
        return testing::AssertionFailure() << run.output;
    std::string error;
    if (!EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error))
        return testing::AssertionFailure() << error << "\n" << run.output;
    return testing::AssertionSuccess();
}
} // namespace

TEST(PlayerBouncedLight, TheWallShowsTheFloorsBouncedLight)
{
    Frame frame;
    ASSERT_TRUE(CaptureWall("BouncedLightWall", 1.0f, frame));
    const std::vector<uint8_t> wall = CropRGBAAround(frame.rgba, frame.width, frame.width / 2, frame.height / 2);
    // The middle of the 64 x 64 crop: row 32, column 32 is texel 2080, at byte 8320. A wall that
    // is wholly black fails here with a plain message, whatever the golden image holds.
    const uint8_t* centre = wall.data() + (32 * 64 + 32) * 4;
    EXPECT_GT(int(centre[0]), 0) << "bounced light reaches the wall";
    EXPECT_TRUE(MatchesGoldenImage("PlayerBouncedLightWall", wall.data(), 64, 64));
}

// The counterpart of the test above: the wall's material is still white and the sun still shines,
// so light found on the wall would have to come from something other than the floor's rendered
// albedo, such as the albedo stored with the GI data.
TEST(PlayerBouncedLight, ABlackFloorBouncesNothing)
{
    Frame frame;
    ASSERT_TRUE(CaptureWall("BouncedLightBlackFloor", 0.0f, frame));
    const std::vector<uint8_t> wall = CropRGBAAround(frame.rgba, frame.width, frame.width / 2, frame.height / 2);
    // Red, green and blue are added as ints, so the sum cannot wrap round to 0. Alpha is left out
    // because the shader writes it as 1.
    for (size_t i = 0; i < wall.size(); i += 4)
        ASSERT_EQ(0, wall[i] + wall[i + 1] + wall[i + 2]) << "texel " << i / 4 << " of the wall is lit";
}

// Without a graphics device nothing renders the albedo: a headless run is no fault, so the GI tries no
// render and says nothing, and the run goes on to its last frame.
TEST(PlayerBouncedLight, InBatchModeTheAlbedoIsLeftQuietlyAndTheRunGoesOn)
{
    const PlayerRun run = RunPlayer(FloorAndWallBundle("BouncedLightBatch", 1.0f), "-batchmode -frames 40");
    EXPECT_EQ(run.status, 0) << run.output;
    // "rror" finds both "Error" and "error".
    EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "Global Illumination"})) << run.output;
    EXPECT_NE(run.output.find("QuitAtFrame: quit"), std::string::npos) << run.output;
}

namespace
{
// Empty, but needed: GoogleTest wants all tests of a suite to share one fixture class, so the test
// on the device cannot belong to the PlayerBouncedLight suite, whose tests use plain TEST.
class PlayerBouncedLightOnMesa : public PlayerOnMesaDevice
{
};
} // namespace

// The material step without the emission switch: the albedo is rendered, the
// emission texture is all zero, and the emission buffer is made again from it, so no earlier emission
// stays in the solve.
TEST_F(PlayerBouncedLightOnMesa, WithoutTheEmissionSwitchTheEmissionIsZeroAndItsBufferIsMadeFromIt)
{
    // The rest of the case starts a whole player inside the process, so it runs only where this
    // call returns false.
    if (RunCaseInOwnProcess())
        return;
    StartPlayerWithGraphics(FloorAndWallBundle("BouncedLightNoEmission", 1.0f).c_str());
    PlayerLoadFirstScene(false);
    PlatformFrame();
    EnlightenRuntimeManager* gi = GetEnlightenRuntimeManager();
    ASSERT_NE(gi, nullptr);
    Hash128 system;
    for (int i = 0; i < 16; ++i)
        system.bytes[i] = uint8_t(0x5a + i);
    RadiosityData* data = gi->GetDataRegistry().FindSystemData(system);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->emissionTextureData, nullptr);
    // The pointer is kept to be compared after the call. The buffer has one value for each of the
    // two clusters in kFloorAndWall.
    auto* emission = static_cast<Enlighten::EmissiveBuffer*>(data->emissionBuffer);
    ASSERT_NE(emission, nullptr);
    ASSERT_EQ(2u, emission->clusterCount);
    // Two 1 x 1 charts side by side: a system texture of 2 x 1 texels.
    const size_t bytes = 2 * 1 * 4;
    // Each store starts from a value that the right result cannot have: 0xEE in the emission
    // texture, 0 in the albedo and 5 in the emission buffer. Without this, a call that did nothing
    // could pass on memory that happened to be right already.
    std::memset(data->emissionTextureData, 0xEE, bytes);
    std::memset(data->albedoTextureData, 0, bytes);
    for (uint32_t c = 0; c < emission->clusterCount; ++c)
        for (float& channel : emission->values[c].rgb)
            channel = 5.0f;

    ASSERT_TRUE(gi->PrepareSystemMaterials(system, false));
    const uint8_t* emitted = static_cast<const uint8_t*>(data->emissionTextureData);
    EXPECT_EQ(std::vector<uint8_t>(bytes, 0), std::vector<uint8_t>(emitted, emitted + bytes));
    // The first byte belongs to the texel at x = 0, which is the floor's chart.
    EXPECT_GT(int(static_cast<const uint8_t*>(data->albedoTextureData)[0]), 0)
        << "the floor's albedo is rendered all the same";
    // The values are rewritten in place, so the pointer taken before the call is still the one to
    // read in the loop below.
    EXPECT_EQ(emission, data->emissionBuffer) << "the same buffer";
    for (uint32_t c = 0; c < emission->clusterCount; ++c)
        for (float channel : emission->values[c].rgb)
            EXPECT_EQ(0.0f, channel) << "cluster " << c;
    EXPECT_TRUE(PlayerShutdown());
}
