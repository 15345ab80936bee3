#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    const std::string text = ReadText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}
} // namespace

// The player on the sample bundle the build writes, its scene given a script that reports the loaded
// materials: the crate material comes with its shader and its texture, as stored, and nothing else set
// them.
TEST(PlayerMaterials, TheSampleMaterialLoadsWithItsShaderAndTexture)
{
    BundleFiles files;
    for (const char* name : {"globalgamemanagers", "globalgamemanagers.assets", "level0",
                             "sharedassets0.assets", "resources.assets", "plimo default resources"})
        files[name] = ReadBytes(fs::path(PLIMO_SAMPLE_BUNDLE) / "Data" / name);
    // MaterialReporter prints every loaded material with its shader and main texture.
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("MaterialReporter"));
    const PlayerRun run = RunPlayer(MakeBundle("MaterialReporter", files, false));
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("material Crate Planks: shader Unlit/Texture, _MainTex Crate Planks\n"))
        << run.output;
}
