// The sample meshes and the game objects that draw them, as the player loads them: headless from both
// sample bundles and uploaded by Mesa's OpenGL ES device.
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
bool SaysAnythingAboutMeshes(const std::string& output)
{
    return MentionsAnyOf(output,
                         {"Mesh '", "mesh", "Vertex data", "MeshFilter", "MeshRenderer", "Static batch"});
}

TEST(PlayerMeshes, BothSampleBundlesLoadTheirMeshesAndRenderersSilently)
{
    for (const fs::path& bundle : LooseAndPacked(PLIMO_SAMPLE_BUNDLE))
    {
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 5");
        EXPECT_EQ(0, run.status) << bundle << "\n" << run.output;
        EXPECT_FALSE(SaysAnythingAboutMeshes(run.output)) << bundle << "\n" << run.output;
    }
}

// The level's quad with a sub-mesh of no known topology: the player names the mesh, drops the range
// and runs on.
TEST(PlayerMeshes, DamagedSubMeshesAreReportedAndDropped)
{
    BundleFiles files = SampleFiles();
    const std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    files["level0"] = Serialize(Replaced(level, "\"topology\": 0}]", "\"topology\": 9}]"));
    const PlayerRun run = RunPlayer(MakeBundle("DamagedQuad", files, false), "-batchmode -frames 3");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(
        run.output.find("Mesh 'quad': 1 sub-meshes lie outside the index buffer or have no known topology "
                        "and are dropped"),
        std::string::npos)
        << run.output;
}

// With graphics the meshes go to the device as they load.
TEST(PlayerMeshes, SampleMeshesUploadOnMesa)
{
    UseMesa();
    const PlayerRun run = RunPlayer(fs::path(PLIMO_SAMPLE_BUNDLE), "-frames 3");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("Context level  <OpenGL ES 3.0>"), std::string::npos) << run.output;
    EXPECT_FALSE(SaysAnythingAboutMeshes(run.output)) << run.output;
}
} // namespace
