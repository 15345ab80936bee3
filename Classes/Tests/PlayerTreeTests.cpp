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
// The 64 × 64 square of an RGBA frame centred on (x, y).
std::vector<uint8_t> TreeCrop(const std::string& rgba, int width, int x, int y)
{
    const int kSide = 64;
    std::vector<uint8_t> crop;
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(rgba.data());
    for (int row = y - kSide / 2; row < y + kSide / 2; ++row)
        crop.insert(crop.end(), pixels + (size_t(row) * width + size_t(x - kSide / 2)) * 4,
                    pixels + (size_t(row) * width + size_t(x + kSide / 2)) * 4);
    return crop;
}
} // namespace

// The sample terrain's mesh-tree prototype stands 30 units ahead of the camera, drawn as its mesh with the
// tree values, and 80 units ahead, past the cross-fade limit, drawn as a billboard showing the imposter's
// picture. Frame 20 comes after the imposter's 16 stable frames, so its mipmapped copy is on the screen.
TEST(PlayerTrees, NearTreesDrawAsMeshesAndFarTreesAsBillboards)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("QuitAtFrame", R"(,
    {"name": "frames", "type": "int", "value": 22})"));
    const fs::path bundle = MakeBundle("TerrainTrees", files, false);
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 40 -capture-frame 20 -capture-file '" + png.string() + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "QuitAtFrame: quit")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Unable to find shaders used for the terrain engine")) << run.output;
    std::string rgba;
    int width = 0;
    int height = 0;
    std::string error;
    ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
    ASSERT_EQ(width, 1136);
    ASSERT_EQ(height, 640);
    // The near tree at x -0.3 and the far one at x 0.3, both 0.75 up.
    const std::vector<uint8_t> nearTree = TreeCrop(rgba, width, 472, 80);
    const std::vector<uint8_t> farTree = TreeCrop(rgba, width, 664, 80);
    EXPECT_TRUE(MatchesGoldenImage("PlayerTreesNear", nearTree.data(), 64, 64));
    EXPECT_TRUE(MatchesGoldenImage("PlayerTreesFar", farTree.data(), 64, 64));
}
