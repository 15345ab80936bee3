#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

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
// prototype prepared from the sample quad; a script reads its size and alphamap resolution through the
// managed terrain calls. The quad's unlit shader has no billboard shader, which the one warning says.
TEST(PlayerTerrain, TheSampleTerrainLoadsAndAnswersScripts)
{
    const PlayerRun run =
        RunPlayer(MakeBundle("TerrainReporter", TerrainReporterFiles(), false), "-batchmode -frames 50");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("TerrainReporter: size (64, 10, 64) alphamap 16"))
        << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "The tree "));
    EXPECT_EQ(1,
              CountOccurrences(run.output, "The tree Shared quad must use the Nature/Soft Occlusion shader. "
                                           "Otherwise billboarding/lighting will not work correctly."))
        << run.output;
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
