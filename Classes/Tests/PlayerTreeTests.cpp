/*
 * Checks that the player draws a nearby terrain tree as its mesh and a distant one as a billboard.
 * The sample's shared assets are edited as text: a tree prefab, a prototype that refers to it and
 * two instances of that prototype are spliced in, and the result goes into a bundle with a level
 * that quits by script. One run of the player saves a single frame, and a small square around each
 * tree is compared with its golden image. The edits rely on exact markers, spacing included, so a
 * reformatted sample description fails the case.
 */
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
// The objects a tree prefab needs: its material on the built-in tree shader, the game object, transform,
// mesh filter (the shared quad mesh) and mesh renderer.
const char* const kTreePrefabObjects =
    R"({"localIdentifier": 17, "classID": 21, "className": "Material", "material": {"m_Name": "Tree Leaves", "m_Shader": {"fileID": 2, "pathID": 79}, "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Opaque"}, "disabledShaderPasses": [], "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {"_Color": {"r": 0.2, "g": 0.7, "b": 0.25, "a": 1}}}}},
  {"localIdentifier": 106, "classID": 1, "className": "GameObject", "version": 5, "fields": [{"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]}, "value": [{"component": {"fileID": 0, "pathID": 107}}, {"component": {"fileID": 0, "pathID": 108}}, {"component": {"fileID": 0, "pathID": 109}}]}, {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": "Sample tree"}, {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 107, "classID": 4, "className": "Transform", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 106}}, {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0, "w": 1}}, {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}}, {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}}, {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []}, {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": 108, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 106}}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 105}}]},
  {"localIdentifier": 109, "classID": 23, "className": "MeshRenderer", "version": 1, "fields": [{"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 106}}, {"name": "m_Enabled", "type": "bool", "flags": 1, "value": true}, {"name": "m_CastShadows", "type": "UInt8", "flags": 0, "value": 1}, {"name": "m_ReceiveShadows", "type": "UInt8", "flags": 256, "value": 1}, {"name": "m_MotionVectors", "type": "UInt8", "flags": 0, "value": 1}, {"name": "m_LightProbeUsage", "type": "UInt8", "flags": 0, "value": 1}, {"name": "m_ReflectionProbeUsage", "type": "UInt8", "flags": 0, "value": 1, "align": true}, {"name": "m_LightmapIndex", "type": "UInt16", "flags": 8388609, "value": 65535}, {"name": "m_LightmapIndexDynamic", "type": "UInt16", "flags": 8388609, "value": 65535}, {"name": "m_LightmapTilingOffset", "type": "Vector4f", "flags": 8388609, "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 1, "y": 1, "z": 0, "w": 0}}, {"name": "m_LightmapTilingOffsetDynamic", "type": "Vector4f", "flags": 8388609, "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 1, "y": 1, "z": 0, "w": 0}}, {"name": "m_Materials", "type": "vector", "element": {"type": "PPtr<Material>"}, "value": [{"fileID": 0, "pathID": 17}], "align": true}, {"name": "m_StaticBatchInfo", "type": "StaticBatchInfo", "flags": 1, "fields": [{"name": "firstSubMesh", "type": "UInt16"}, {"name": "subMeshCount", "type": "UInt16"}], "value": {"firstSubMesh": 0, "subMeshCount": 0}}, {"name": "m_StaticBatchRoot", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}, "flags": 1}, {"name": "m_ProbeAnchor", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}, {"name": "m_LightProbeVolumeOverride", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 0}, "align": true}, {"name": "m_SortingLayerID", "type": "int", "flags": 8388609, "value": 0}, {"name": "m_SortingLayer", "type": "SInt16", "flags": 1, "value": 0}, {"name": "m_SortingOrder", "type": "SInt16", "flags": 1, "value": 0, "align": true}, {"name": "m_AdditionalVertexStreams", "type": "PPtr<Mesh>", "value": {"fileID": 0, "pathID": 0}, "flags": 1}]})";
// Positions are fractions of the terrain's size, here 64 units: 0.4953125 is 0.0046875 short of
// the middle, and times 64 that gives the x of -0.3. Along z, 0.15625 * 64 = 10 and 0.9375 * 64 =
// 60, which are 30 and 80 units from a camera standing 20 units before the terrain's edge. The
// index counts from zero, so 1 picks the prototype added below.
const char* const kTreeInstances =
    R"(, {"position": {"x": 0.4953125, "y": 0.575, "z": 0.15625}, "widthScale": 0.1, "heightScale": 0.4, "rotation": 0, "color": {"rgba": 4294967295}, "lightmapColor": {"rgba": 4294967295}, "index": 1}, {"position": {"x": 0.5046875, "y": 0.575, "z": 0.9375}, "widthScale": 0.1, "heightScale": 0.4, "rotation": 0, "color": {"rgba": 4294967295}, "lightmapColor": {"rgba": 4294967295}, "index": 1})";
// Has to come second in the prototype list to be number 1 for the instances above; put in front of
// the existing prototype, it would swap the two. It refers to the prefab's game object, 106, and
// not to its mesh filter or renderer.
const char* const kTreePrototype = R"(, {"prefab": {"fileID": 0, "pathID": 106}, "bendFactor": 1})";

// The sample's shared assets with a mesh-tree prefab on the built-in tree shader and two trees of it on the
// sample terrain, both 0.75 up: one 30 units ahead of the camera at x -0.3, one 80 ahead at x 0.3.
std::string SharedAssetsWithTrees()
{
    std::string text = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    // This marks the place to insert at, so it is written back behind the new objects. The prefab
    // text has no comma at its end, which is why one is added between the two.
    const std::string terrain = "  {\"localIdentifier\": 14, \"classID\": 156";
    text = Replaced(text, terrain, std::string("  ") + kTreePrefabObjects + ",\n" + terrain);
    const std::string preload = "       \"pathID\": 105\n      },";
    std::string listed;
    for (const char* id : {"17", "106", "107", "108", "109"})
        listed += std::string("\n      {\n       \"fileID\": 0,\n       \"pathID\": ") + id + "\n      },";
    // The marker ends in a comma and so does each added entry, which keeps the list valid in front
    // of the entry that follows. The five ids are those of the prefab's objects and must change
    // along with them.
    text = Replaced(text, preload, preload + listed);
    // The marker reaches into the next field's name to pin down the end of the instance list. The
    // closing bracket is written back after the new trees.
    text = Replaced(text, "\"index\": 0}], \"m_TreePrototypes\"",
                    std::string("\"index\": 0}") + kTreeInstances + "], \"m_TreePrototypes\"");
    return Replaced(text, "\"pathID\": 101}, \"bendFactor\": 1}]",
                    std::string("\"pathID\": 101}, \"bendFactor\": 1}") + kTreePrototype + "]");
}

} // namespace

// A mesh-tree prototype on the sample terrain stands 30 units ahead of the camera, drawn as its mesh with the
// tree values, and 80 units ahead, past the cross-fade limit, drawn as a billboard showing the imposter's
// picture. Frame 20 comes after the imposter's 16 stable frames, so its mipmapped copy is on the screen.
TEST(PlayerTrees, NearTreesDrawAsMeshesAndFarTreesAsBillboards)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["sharedassets0.assets"] = Serialize(SharedAssetsWithTrees());
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    // The frame numbers need this order: the picture is taken at frame 20, the script quits at 22,
    // and the -frames limit of 40 is only reached if the script does not end the run.
    files["level0"] = Serialize(SampleLevelWithTestScript("QuitAtFrame", R"(,
    {"name": "frames", "type": "int", "value": 22})"));
    const fs::path bundle = MakeBundle("TerrainTrees", files, false);
    const fs::path png = bundle / "frame.png";
    const PlayerRun run =
        RunPlayer(bundle, "-frames 40 -capture-frame 20 -capture-file '" + png.string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Unable to find shaders used for the terrain engine"))
        << run.output;
    std::string rgba;
    int width = 0;
    int height = 0;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
    ASSERT_EQ(width, 1136);
    ASSERT_EQ(height, 640);
    // The near tree at x -0.3 and the far one at x 0.3, both 0.75 up.
    const std::vector<uint8_t> nearTree = CropRGBAAround(rgba, width, 472, 80);
    // At 320 pixels a unit from the frame's centre at (568, 320), 0.3 is 96 pixels and 0.75 is
    // 240. That gives the columns 568 - 96 = 472 and 568 + 96 = 664, both in row 320 - 240 = 80.
    // Depth does not enter into it: the trees are equally far from the middle although one is 30
    // units away and the other 80.
    const std::vector<uint8_t> farTree = CropRGBAAround(rgba, width, 664, 80);
    // The 64 is the default side of CropRGBAAround, so a crop of another size needs both changed.
    EXPECT_TRUE(MatchesGoldenImage("PlayerTreesNear", nearTree.data(), 64, 64));
    EXPECT_TRUE(MatchesGoldenImage("PlayerTreesFar", farTree.data(), 64, 64));
}
