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
// The sample scene seen by a perspective camera 6 units up, looking 30 degrees down onto the sample
// terrain, which draws its ground here (the sample frame keeps it off), ended by its test script after
// frame 6. extraTerrainFields go before the terrain's heightmap switch, in the order it reads them (each
// followed by a comma).
BundleFiles PatchTerrainFiles(const std::string& extraTerrainFields = "")
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    std::string level = SampleLevelWithTestScript("QuitAtFrame", R"(,
    {"name": "frames", "type": "int", "value": 6})");
    level = Replaced(
        level,
        R"("pathID": 301}}, {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0, "w": 1}})",
        R"("pathID": 301}}, {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}], "value": {"x": 0.258819, "y": 0, "z": 0, "w": 0.9659258}})");
    level =
        Replaced(level, R"("value": {"x": 0, "y": 0, "z": -10}})", R"("value": {"x": 0, "y": 6, "z": 0}})");
    level = Replaced(level, R"({"name": "orthographic", "type": "bool", "align": true, "value": true})",
                     R"({"name": "orthographic", "type": "bool", "align": true, "value": false})");
    level = Replaced(level, R"({"name": "m_DrawHeightmap", "type": "bool", "value": false, "align": true})",
                     extraTerrainFields +
                         R"({"name": "m_DrawHeightmap", "type": "bool", "value": true, "align": true})");
    files["level0"] = Serialize(level);
    return files;
}

// Runs the bundle without graphics and with frame 4 captured; both end through the script, silently.
// Gives the captured frame's pixels.
std::string RunPatchBundle(const fs::path& bundle, int& width)
{
    const fs::path png = bundle / "frame.png";
    const std::string capture = "-frames 40 -capture-frame 4 -capture-file '" + png.string() + "'";
    for (const std::string& options : {std::string("-batchmode -frames 40"), capture})
    {
        const PlayerRun run = RunPlayer(bundle, options);
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"Unable to", "neighbor", "Terrain data '", "splatdatabase",
                                                "splat texture", "Unable to create base map"}))
            << options << "\n"
            << run.output;
    }
    std::string rgba;
    int height = 0;
    std::string error;
    EXPECT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
    return rgba;
}
} // namespace

// The terrain's ground is drawn by its level-of-detail patches with the splat material: frame 4 shows
// it near the camera and where its left edge meets the background.
TEST(PlayerTerrainPatches, NearGroundAndEdgeMatchGoldenCrops)
{
    UseMesa();
    int width = 0;
    const std::string rgba = RunPatchBundle(MakeBundle("TerrainPatches", PatchTerrainFiles(), false), width);
    ASSERT_EQ(1136, width);
    // The ground just beyond the terrain's near border, and its far left border against the background.
    const std::vector<uint8_t> near = CropRGBAAround(rgba, width, 568, 330);
    EXPECT_TRUE(MatchesGoldenImage("PlayerTerrainPatchNear", near.data(), 64, 64));
    const std::vector<uint8_t> edge = CropRGBAAround(rgba, width, 150, 131);
    EXPECT_TRUE(MatchesGoldenImage("PlayerTerrainPatchEdge", edge.data(), 64, 64));
}

// The sample's heights are a plane, so its one patch is the root, about 10 units from the camera: with a
// base-map distance of 5 it is a far patch and draws once with the pre-blended 16 x 16 base map instead of
// the splat passes, which blurs the ground texture's stripes.
TEST(PlayerTerrainPatches, FarPatchesDrawWithTheBaseMap)
{
    UseMesa();
    int width = 0;
    const std::string rgba = RunPatchBundle(
        MakeBundle("TerrainBaseMapPatches",
                   PatchTerrainFiles(R"({"name": "m_SplatMapDistance", "type": "float", "value": 5}, )"),
                   false),
        width);
    ASSERT_EQ(1136, width);
    const std::vector<uint8_t> far = CropRGBAAround(rgba, width, 568, 330);
    EXPECT_TRUE(MatchesGoldenImage("PlayerTerrainPatchFarBaseMap", far.data(), 64, 64));
}
