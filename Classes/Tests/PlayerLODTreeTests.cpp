// Level-of-detail trees on the sample terrain in the player: a prefab whose group holds a mesh level and
// a billboard level, moved by a wind asset and a wind zone, all read from the bundle as the engine's own
// components.
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
std::string LODTreeReference(int id)
{
    return "{\"fileID\": 0, \"pathID\": " + std::to_string(id) + "}";
}

// A game object and its transform (the first component), with its place in the prefab's hierarchy.
std::string LODTreeGameObject(int id, const std::string& name, const std::vector<int>& components, int father,
                              const std::vector<int>& children, const std::string& position)
{
    std::string list, kids;
    for (int c : components)
        list += std::string(list.empty() ? "" : ", ") + "{\"component\": " + LODTreeReference(c) + "}";
    for (int c : children)
        kids += std::string(kids.empty() ? "" : ", ") + LODTreeReference(c);
    return R"(,
  {"localIdentifier": )" + std::to_string(id) + R"(, "classID": 1, "className": "GameObject", "version": 5, "fields": [{"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]}, "value": [)" +
           list + R"(]}, {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": ")" +
           name + R"("}, {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": )" + std::to_string(components[0]) + R"(, "classID": 4, "className": "Transform", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": )" +
           LODTreeReference(id) + R"(}, {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0, "w": 1}}, {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": )" +
           position + R"(}, {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}}, {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [)" +
           kids + R"(]}, {"name": "m_Father", "type": "PPtr<Transform>", "value": )" + LODTreeReference(father) + "}]}";
}

// The trunk's shader bends the quad along x by the wind's vectors, more towards its top; the card's
// turns the billboard's shape towards the camera from the billboard values.
std::string LODTreeShader(int id, const std::string& name, const std::string& vertex, const std::string& uniforms)
{
    return R"(,
  {"localIdentifier": )" + std::to_string(id) + R"(, "classID": 48, "className": "Shader", "shader": {"parsedForm": {"m_Name": ")" + name +
           R"(", "m_PropInfo": {"m_Props": [{"m_Name": "_Color", "m_Description": "Main Color", "m_Type": 0, "m_DefValue[0]": 1, "m_DefValue[1]": 1, "m_DefValue[2]": 1, "m_DefValue[3]": 1}, {"m_Name": "_WindQuality", "m_Description": "Wind", "m_Type": 2, "m_DefValue[0]": 0}]}, "m_SubShaders": [{"m_Passes": [{"m_State": {"m_Name": "", "zTest": {"val": 4}, "zWrite": {"val": 1}, "culling": {"val": 0}, "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}}, "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {}}}, "glsl": ["#version 300 es", "#ifdef VERTEX", )" +
           uniforms + R"("uniform highp mat4 plimo_MatrixVP;", "void main() ", "{", )" + vertex +
           R"("}", "#endif", "#ifdef FRAGMENT", "precision highp float;", "uniform highp vec4 _Color;", "out vec4 fragColor;", "void main() ", "{", "    fragColor = vec4(_Color.rgb, 1.0);", "}", "#endif"]}], "m_Tags": {"tags": {"RenderType": "Opaque"}}}]}}})";
}

std::string LODTreeMaterial(int id, const std::string& name, int shader, const std::string& color,
                            const std::string& floats)
{
    return R"(,
  {"localIdentifier": )" + std::to_string(id) + R"(, "classID": 21, "className": "Material", "material": {"m_Name": ")" + name +
           R"(", "m_Shader": )" + LODTreeReference(shader) +
           R"(, "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Opaque"}, "disabledShaderPasses": [], "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {)" +
           floats + R"(}, "m_Colors": {"_Color": )" + color + "}}}}";
}

// The breeze's first 136 parameter words: the default responses, every oscillation at 3 phase units a
// second whatever the strength, and the global and first branch curves at 1, so that the branches swing.
std::string LODTreeWindWords()
{
    std::vector<float> words = {5.0f, 2.5f, 0.0f, 1.0f};
    words.resize(104, 3.0f);
    words.push_back(50.0f);
    words.push_back(2.0f);
    words.resize(116, 1.0f);
    words.resize(126, 0.0f);
    words.resize(136, 1.0f);
    std::string text;
    for (float word : words)
        text += (text.empty() ? "" : ", ") + std::to_string(word);
    return text;
}

// The prefab "LOD tree" (far below the scene, so that only its placed trees are seen): a group whose first
// level is the trunk, a quad on the sample's quad mesh with a wind receiver naming the wind asset, and
// whose last is the card, a billboard renderer of a two-triangle billboard asset in orange.
std::string LODTreePrefab()
{
    std::string text;
    text += LODTreeShader(1200, "Test/Swaying Trunk",
                          R"("    highp vec4 local = in_POSITION0;", "    highp float height = local.y + 0.5;", )"
                          R"("    local.x += height * (0.6 * _ST_WindBranch.x + 0.6 * _ST_WindGlobal.x + 0.4 * sin(_ST_WindGlobal.x * 7.0 + _ST_WindBranch.y));", )"
                          R"("    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * vec4(local.xyz, 1.0));", )",
                          R"("in highp vec4 in_POSITION0;", "uniform highp mat4 plimo_ObjectToWorld;", "uniform highp vec4 _ST_WindGlobal;", "uniform highp vec4 _ST_WindBranch;", )");
    text += LODTreeShader(1201, "Test/Card",
                          R"("    highp vec3 right = plimo_BillboardTangent.xyz;", )"
                          R"("    if (dot(right, right) < 0.000001) right = vec3(1.0, 0.0, 0.0);", )"
                          R"("    highp vec3 p = in_POSITION0.xyz + right * (in_TEXCOORD0.x - 0.5) * plimo_BillboardSize.x * in_TEXCOORD1.x;", )"
                          R"("    p.y += (in_TEXCOORD0.y * plimo_BillboardSize.y + plimo_BillboardSize.z) * in_TEXCOORD1.y;", )"
                          R"("    gl_Position = plimo_MatrixVP * vec4(p, 1.0);", )",
                          R"("in highp vec4 in_POSITION0;", "in highp vec2 in_TEXCOORD0;", "in highp vec4 in_TEXCOORD1;", "uniform highp vec4 plimo_BillboardTangent;", "uniform highp vec4 plimo_BillboardSize;", )");
    text += LODTreeMaterial(1202, "Trunk", 1200, R"({"r": 0.2, "g": 0.8, "b": 0.2, "a": 1})", R"("_WindQuality": 1)");
    text += LODTreeMaterial(1203, "Card", 1201, R"({"r": 1, "g": 0.5, "b": 0, "a": 1})", R"("_WindQuality": 1)");
    text += R"(,
  {"localIdentifier": 1204, "classID": 226, "className": "BillboardAsset", "billboardAsset": {"m_Name": "Card", "width": 1, "height": 1, "bottom": -0.5, "imageTexCoords": [{"x": 0, "y": 0, "z": 1, "w": 1}], "vertices": [{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 1, "y": 1}, {"x": 0, "y": 1}], "indices": [0, 1, 2, 0, 2, 3], "material": {"fileID": 0, "pathID": 1203}}},
  {"localIdentifier": 1205, "classID": 31610, "className": "WindAsset", "windAsset": {"m_Name": "Breeze", "m_Words": [)" +
            LODTreeWindWords() + "]}}";
    text += LODTreeGameObject(1210, "LOD tree", {1211, 1212}, 0, {1221, 1231}, R"({"x": 0, "y": -1000, "z": 0})");
    text += R"(,
  {"localIdentifier": 1212, "classID": 205, "className": "LODGroup", "lodGroup": {"m_GameObject": {"fileID": 0, "pathID": 1210}, "m_Size": 1, "m_LODs": [{"m_ScreenRelativeHeight": 0.15, "m_Renderers": [{"fileID": 0, "pathID": 1224}]}, {"m_ScreenRelativeHeight": 0.001, "m_Renderers": [{"fileID": 0, "pathID": 1232}]}]}})";
    text += LODTreeGameObject(1220, "Trunk", {1221, 1222, 1224, 1225}, 1211, {}, R"({"x": 0, "y": 0, "z": 0})");
    text += R"(,
  {"localIdentifier": 1222, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 1220}}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 105}}]},
  {"localIdentifier": 1225, "classID": 31611, "className": "WindReceiver", "windReceiver": {"m_GameObject": {"fileID": 0, "pathID": 1220}, "m_WindAsset": {"fileID": 0, "pathID": 1205}}})";
    text += LODTreeGameObject(1230, "Card", {1231, 1232}, 1211, {}, R"({"x": 0, "y": 0, "z": 0})");
    text += R"(,
  {"localIdentifier": 1232, "classID": 227, "className": "BillboardRenderer", "billboardRenderer": {"m_GameObject": {"fileID": 0, "pathID": 1230}, "m_Billboard": {"fileID": 0, "pathID": 1204}}})";
    return text;
}

// The sample's shared assets with the prefab and two of its trees on the sample terrain, 0.75 up, seen by
// the sample's orthographic camera two units high: at x -0.3 one 0.6 tall (0.3 of the screen: its mesh
// level), at x 0.3 one 0.2 tall (0.1: its billboard level).
std::string SharedAssetsWithLODTrees()
{
    std::string text = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    // The trunk renderer is the sample quad's, on the trunk's game object and material.
    const std::string quadRendererStart = "  {\"localIdentifier\": 104, \"classID\": 23";
    const size_t start = text.find(quadRendererStart);
    const size_t end = text.find('\n', start);
    std::string trunk = text.substr(start, end - start);
    trunk = Replaced(trunk, "\"localIdentifier\": 104", "\"localIdentifier\": 1224");
    trunk = Replaced(trunk, "\"pathID\": 101}", "\"pathID\": 1220}");
    trunk = Replaced(trunk, "[{\"fileID\": 0, \"pathID\": 5950}]", "[{\"fileID\": 0, \"pathID\": 1202}]");
    if (!trunk.empty() && trunk.back() == ',')
        trunk.pop_back();
    const std::string terrain = "  {\"localIdentifier\": 14, \"classID\": 156";
    text = Replaced(text, terrain, trunk + LODTreePrefab() + ",\n" + terrain);
    const std::string preload = "       \"pathID\": 105\n      },";
    std::string listed;
    for (int id : {1200, 1201, 1202, 1203, 1204, 1205, 1210, 1211, 1212, 1220, 1221, 1222, 1224, 1225, 1230, 1231, 1232})
        listed += "\n      {\n       \"fileID\": 0,\n       \"pathID\": " + std::to_string(id) + "\n      },";
    text = Replaced(text, preload, preload + listed);
    const std::string instances =
        R"(, {"position": {"x": 0.4953125, "y": 0.575, "z": 0.15625}, "widthScale": 0.2, "heightScale": 0.6, "rotation": 0, "color": {"rgba": 4294967295}, "lightmapColor": {"rgba": 4294967295}, "index": 1}, {"position": {"x": 0.5046875, "y": 0.575, "z": 0.9375}, "widthScale": 0.2, "heightScale": 0.2, "rotation": 0, "color": {"rgba": 4294967295}, "lightmapColor": {"rgba": 4294967295}, "index": 1})";
    text = Replaced(text, "\"index\": 0}], \"m_TreePrototypes\"",
                    std::string("\"index\": 0}") + instances + "], \"m_TreePrototypes\"");
    return Replaced(text, "\"pathID\": 101}, \"bendFactor\": 1}]",
                    "\"pathID\": 101}, \"bendFactor\": 1}, {\"prefab\": {\"fileID\": 0, \"pathID\": 1210}, \"bendFactor\": 1}]");
}

// The paced sample level with a directional wind zone blowing along x.
std::string LevelWithWindZone(int quitAtFrame)
{
    std::string level = SampleLevelWithTestScript("FramePacer", R"(,
    {"name": "quitAtFrame", "type": "int", "value": )" + std::to_string(quitAtFrame) + "}");
    level.insert(level.rfind(']'), ScriptedGameObjectDescription(1300, "Wind") + R"(,
  {"localIdentifier": 1302, "classID": 182, "className": "WindZone", "windZone": {"m_GameObject": {"fileID": 0, "pathID": 1300}, "m_Mode": 0, "m_WindMain": 1, "m_WindTurbulence": 1, "m_WindPulseMagnitude": 0.5, "m_WindPulseFrequency": 0.25}})");
    return level;
}

struct LODTreeFrame
{
    std::string rgba;
    std::string output;
};

bool CaptureLODTreeFrame(const fs::path& bundle, int frame, LODTreeFrame& out)
{
    const fs::path png = bundle / ("frame" + std::to_string(frame) + ".png");
    fs::remove(png);
    const PlayerRun run = RunPlayer(bundle, "-frames 60 -capture-frame " + std::to_string(frame) +
                                                " -capture-file '" + png.string() + "'");
    out.output = run.output;
    EXPECT_EQ(0, run.status) << run.output;
    int width = 0, height = 0;
    std::string error;
    if (run.status != 0 || !EAGLReadPNG(png.c_str(), out.rgba, width, height, error) || width != 1136 ||
        height != 640)
    {
        ADD_FAILURE() << error << " " << width << " x " << height;
        return false;
    }
    return true;
}

// Pixels of the crop that differ between two frames by more than a small step in any channel.
int ChangedLODTreePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int changed = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 24)
            {
                ++changed;
                break;
            }
    return changed;
}

// Pixels of the crop near the colour (r, g, b).
int LODTreePixelsOf(const std::vector<uint8_t>& crop, int r, int g, int b)
{
    int count = 0;
    for (size_t i = 0; i + 3 < crop.size(); i += 4)
        if (std::abs(int(crop[i]) - r) < 40 && std::abs(int(crop[i + 1]) - g) < 40 && std::abs(int(crop[i + 2]) - b) < 40)
            ++count;
    return count;
}
} // namespace

// The far tree draws its billboard renderer's billboard (the card's orange, no trunk green), the near one
// its trunk (green, no orange); between two paced frames the near trunk has moved with the wind zone,
// and the run says nothing about trees.
TEST(PlayerLODTrees, TheFarLevelIsTheBillboardAndTheBranchesMoveWithTheWind)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["sharedassets0.assets"] = Serialize(SharedAssetsWithLODTrees());
    files["globalgamemanagers"] = Serialize(PacedGlobalManagers("0.02"));
    files["level0"] = Serialize(LevelWithWindZone(40));
    const fs::path bundle = MakeBundle("LODTreesInWind", files, false);
    LODTreeFrame early, late;
    ASSERT_TRUE(CaptureLODTreeFrame(bundle, 20, early));
    ASSERT_TRUE(CaptureLODTreeFrame(bundle, 32, late));
    EXPECT_FALSE(MentionsAnyOf(early.output, {"The tree ", "A tree couldn't", "LODGroups", "Error"})) << early.output;

    const std::vector<uint8_t> nearEarly = CropRGBAAround(early.rgba, 1136, 472, 80, 96);
    const std::vector<uint8_t> nearLate = CropRGBAAround(late.rgba, 1136, 472, 80, 96);
    const std::vector<uint8_t> farTree = CropRGBAAround(early.rgba, 1136, 664, 80, 64);
    EXPECT_GT(LODTreePixelsOf(nearEarly, 51, 204, 51), 40) << "the near trunk";
    EXPECT_EQ(LODTreePixelsOf(nearEarly, 255, 128, 0), 0) << "no card near";
    EXPECT_GT(LODTreePixelsOf(farTree, 255, 128, 0), 20) << "the far card";
    EXPECT_EQ(LODTreePixelsOf(farTree, 51, 204, 51), 0) << "no trunk far";
    EXPECT_GT(ChangedLODTreePixels(nearEarly, nearLate), 10) << "the trunk sways";
}
