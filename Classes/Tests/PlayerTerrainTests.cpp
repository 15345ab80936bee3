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
// The sample scene with a script whose stored field names the sample's terrain (component 422).
BundleFiles TerrainReporterFiles()
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript(
        "TerrainReporter", ",\n    {\"name\": \"terrain\", \"type\": \"PPtr<Terrain>\", \"value\": "
                           "{\"fileID\": 0, \"pathID\": 422}}"));
    return files;
}

} // namespace

// The sample's terrain loads whole: 33 x 33 samples 2 apart and 10 high, a 16-texel alphamap, its tree
// prototype prepared from the sample's tree quad; a script reads its size and alphamap resolution through
// the managed terrain calls. The tree's shader has a billboard shader, so preparing it says nothing.
TEST(PlayerTerrain, TheSampleTerrainLoadsAndAnswersScripts)
{
    const PlayerRun run =
        RunPlayer(MakeBundle("TerrainReporter", TerrainReporterFiles(), false), "-batchmode -frames 50");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("TerrainReporter: size (64, 10, 64) alphamap 16"))
        << run.output;
    EXPECT_EQ(0, CountOccurrences(run.output, "The tree ")) << run.output;
    EXPECT_FALSE(MentionsAnyOf(run.output, {"A tree couldn't", "Tree removed", "Terrain data '"}))
        << run.output;
}

// A copy whose heightmap claims 40 levels says so once, is read as one patch and runs to the end.
TEST(PlayerTerrain, ADamagedLevelCountIsSaidOnceAndReadAsZero)
{
    BundleFiles files = TerrainReporterFiles();
    files["sharedassets0.assets"] = Serialize(Replaced(
        ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json"),
        "\"m_Heightmap\": {\"m_Levels\": 1, \"m_Scale\": {\"x\": 2, \"y\": 10, \"z\": 2}}, \"heights\": "
        "{\"formula\": {\"constant\": 0.1, \"x\": 0.5, \"z\": 0.25}}",
        "\"m_Heightmap\": {\"m_Levels\": 40, \"m_Scale\": {\"x\": 2, \"y\": 10, \"z\": 2}}"));
    const PlayerRun run =
        RunPlayer(MakeBundle("TerrainDamagedLevels", files, false), "-batchmode -frames 50");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output,
                                  "Terrain data 'Sample Terrain' has a heightmap of 40 levels; 0 to 11 "
                                  "are possible. It is read as 0."))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("TerrainReporter: size (32, 10, 32) alphamap 16"))
        << run.output;
}

namespace
{
// The sample whose terrain also stands grass (the ground texture, waving) and small quads (the tree's
// shared quad, vertex-lit) on its 2 × 2 detail patches, without wind so frames repeat.
BundleFiles DetailedTerrainFiles()
{
    BundleFiles files = SampleFiles();
    files["sharedassets0.assets"] = Serialize(
        Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json"),
                 "\"m_DetailDatabase\": {",
                 "\"m_DetailDatabase\": {\"m_DetailPrototypes\": [{\"prototypeTexture\": {\"fileID\": 0, "
                 "\"pathID\": 423}, "
                 "\"renderMode\": 2}, {\"prototype\": {\"fileID\": 0, \"pathID\": 101}, \"renderMode\": 1, "
                 "\"usePrototypeMesh\": 1}], \"m_Patches\": [{\"layerIndices\": [0, 1], \"numberOfObjects\": "
                 "[3, 2, 1, 3, 1, "
                 "1, 0, 1]}, {\"layerIndices\": [0, 1], \"numberOfObjects\": [3, 2, 1, 3, 1, 1, 0, 1]}, "
                 "{\"layerIndices\": "
                 "[0], \"numberOfObjects\": [2, 2, 2, 2]}, {\"layerIndices\": [1, 7], \"numberOfObjects\": "
                 "[1, 1, 1, 1, 1, 1, "
                 "1, 1]}], \"m_PatchCount\": 2, \"m_PatchSamples\": 2, \"m_WavingGrassStrength\": 0, "
                 "\"m_PreloadTextureAtlasData\": [{\"fileID\": 0, \"pathID\": 423}], "));
    return files;
}

} // namespace

// The terrain's base map, atlas and detail patches are made from the loaded data on the way to the first
// frames: with graphics and without, the only word is the one about the stored layer 7 that has no
// prototype. Frame 10 shows the grass and quads standing on the terrain.
TEST(PlayerTerrain, DetailLayersLoadAndDrawSilently)
{
    UseMesa();
    // The test script ends the run after frame 12; -frames is only an upper limit.
    BundleFiles files = DetailedTerrainFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("QuitAtFrame", R"(,
    {"name": "frames", "type": "int", "value": 12})"));
    const fs::path bundle = MakeBundle("TerrainDetails", files, false);
    const fs::path png = bundle / "frame.png";
    const std::string capture = "-frames 40 -capture-frame 10 -capture-file '" + png.string() + "'";
    for (const std::string& options : {std::string("-batchmode -frames 40"), capture})
    {
        const PlayerRun run = RunPlayer(bundle, options);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
        EXPECT_EQ(1, CountOccurrences(run.output, "Detail removed: invalid detail layer 7")) << run.output;
        EXPECT_FALSE(MentionsAnyOf(run.output, {"Detail removed: invalid detail layer 0", "splatdatabase",
                                                "splat texture", "Unable to", "65k", "Terrain data '"}))
            << options << "\n"
            << run.output;
    }
    std::string rgba;
    int width = 0;
    int height = 0;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
    ASSERT_EQ(width, 1136);
    // Where the waving grass stands below the sample quad, its two tints meeting.
    const std::vector<uint8_t> grass = CropRGBAAround(rgba, width, 568, 560);
    EXPECT_TRUE(MatchesGoldenImage("PlayerTerrainDetailGrass", grass.data(), 64, 64));
}
