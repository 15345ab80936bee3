// Procedural materials as the player loads them: the data writer's procedural example (a package, a
// material and its two texture outputs) in the first scene. The player makes no substance system, so
// nothing is generated: the scene loads and runs as usual, a baked output shows its stored pixels and the
// other its placeholder.
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The first scene with the example's objects appended, after an optional edit of the example.
std::string LevelWithProceduralExample(const std::string& from = "", const std::string& to = "")
{
    const std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    std::string example = ReadText(fs::path(PLIMO_DATAWRITER_EXAMPLES) / "procedural.json");
    if (!from.empty())
        example = Replaced(example, from, to);
    const size_t first = example.find('[') + 1;
    const std::string objects = example.substr(first, example.rfind(']') - first);
    const size_t end = level.rfind(']');
    return level.substr(0, level.rfind('}', end) + 1) + "," + objects + level.substr(end);
}

PlayerRun RunWithProceduralLevel(const std::string& name, const std::string& level, const std::string& options)
{
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    return RunPlayer(MakeBundle(name, files, false), options);
}

bool SaysAnythingProcedural(const std::string& output)
{
    for (const char* word : {"rocedural", "ubstance", "Baked data", "Rock", "rock_"})
    {
        if (output.find(word) != std::string::npos)
            return true;
    }
    return false;
}

TEST(PlayerProcedural, AProceduralMaterialLoadsWithoutASystemHeadlessAndOnMesa)
{
    const std::string level = LevelWithProceduralExample();
    const PlayerRun headless = RunWithProceduralLevel("GraphMaterial", level, "-batchmode -frames 5");
    EXPECT_EQ(0, headless.status) << headless.output;
    EXPECT_FALSE(SaysAnythingProcedural(headless.output)) << headless.output;

    UseMesa();
    const PlayerRun mesa = RunWithProceduralLevel("GraphMaterialMesa", level, "-frames 3");
    EXPECT_EQ(0, mesa.status) << mesa.output;
    EXPECT_FALSE(SaysAnythingProcedural(mesa.output)) << mesa.output;
}

// Baked pixels fewer than their stored size describes: the player names the texture, shows the
// placeholder and runs on.
TEST(PlayerProcedural, BakedDataShorterThanItsSizeIsReportedAndTheSceneRunsOn)
{
    const std::string level = LevelWithProceduralExample(
        "\"m_BakedParameters\": {\"width\": 2, \"height\": 2", "\"m_BakedParameters\": {\"width\": 4, \"height\": 4");
    const PlayerRun run = RunWithProceduralLevel("ProceduralShortBakedData", level, "-batchmode -frames 3");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("Baked data of procedural texture rock_diffuse does not match its size"),
              std::string::npos)
        << run.output;
}
} // namespace
