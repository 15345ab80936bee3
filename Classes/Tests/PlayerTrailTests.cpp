// The sample scene's trail and the sample array and volume textures, as the player loads them.
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
bool SaysAnythingAboutTrailsOrTextures(const std::string& output)
{
    return MentionsAnyOf(output, {"Trail", "Texture '", "Texture2DArray", "Texture3D", "Texture upload",
                                  "LineParameters", "Unknown", "class", "invalid"});
}

TEST(PlayerTrails, BothSampleBundlesLoadTheTrailAndTheLayeredTexturesSilently)
{
    for (const fs::path& bundle : LooseAndPacked(PLIMO_SAMPLE_BUNDLE))
    {
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 5");
        EXPECT_EQ(0, run.status) << bundle << "\n" << run.output;
        EXPECT_FALSE(SaysAnythingAboutTrailsOrTextures(run.output)) << bundle << "\n" << run.output;
    }
}

// With graphics the array goes to the device slice by slice, and only its own bytes are read.
TEST(PlayerTrails, TheLayeredTexturesUploadOnMesaSilently)
{
    UseMesa();
    const PlayerRun run = RunPlayer(fs::path(PLIMO_SAMPLE_BUNDLE), "-frames 3");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("Context level  <OpenGL ES 3.0>"), std::string::npos) << run.output;
    EXPECT_FALSE(SaysAnythingAboutTrailsOrTextures(run.output)) << run.output;
}

// The same textures with sizes their bytes do not hold: the player names each and goes on, which shows
// that it reads them.
TEST(PlayerTrails, LayeredTexturesWhoseBytesFallShortAreNamedAndLeftEmpty)
{
    BundleFiles files = SampleFiles();
    std::string assets = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json");
    for (const char* name : {"Sample Layers", "Sample Volume"})
    {
        const std::string from = std::string("\"value\": \"") + name +
                                 "\"}, {\"name\": \"m_Width\", \"type\": \"int\", \"value\": 4}";
        const std::string to = std::string("\"value\": \"") + name +
                               "\"}, {\"name\": \"m_Width\", \"type\": \"int\", \"value\": 64}";
        ASSERT_NE(assets.find(from), std::string::npos) << name;
        assets = Replaced(assets, from, to);
    }
    files["sharedassets0.assets"] = Serialize(assets);
    const PlayerRun run = RunPlayer(MakeBundle("ShortLayeredTextures", files, false), "-batchmode -frames 3");
    EXPECT_EQ(0, run.status) << run.output;
    for (const char* name : {"Sample Layers", "Sample Volume"})
    {
        EXPECT_NE(run.output.find(std::string("Texture '") + name +
                                  "' has an invalid image description and is left without pixel data"),
                  std::string::npos)
            << run.output;
    }
}
} // namespace
