#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Game/Tests/Player/GameTestScenes.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The demonstration scene of the game bundle in the real player: the scripted leader walks to the chest
// and empties it through its own taps on the container panel, then walks to the trader its step brought,
// chooses the second option and trades a knife for a flask, tapping the trade panel itself.

namespace
{
// In ids the scene leaves free: the scripts 4960 to 4963 and the test rig 4970 (pacer 4972,
// seed 4973, ground 4974, log 4975). The scene's unit is 2341, the chest 2752 and the step sequence 4912.
// Unseeded, the rig leaves the rolls to the player's -random-seed, as the run command's recording does.
std::string DemoRig(bool walkableGround = true, int quitAtFrame = 3000, bool seeded = true)
{
    std::vector<int> parts = {4972, 4973, 4974, 4975};
    if (!walkableGround)
        parts.erase(parts.begin() + 2);
    if (!seeded)
        parts.erase(parts.begin() + 1);
    const std::vector<std::string> records = {
        SceneScript(4960, "DemoLog", "MarrowtideTests.dll"),
        SceneScript(4961, "FixedSeed", "MarrowtideTests.dll"),
        SceneScript(4962, "WalkableGround", "MarrowtideTests.dll"),
        R"({"localIdentifier":4963,"classID":115,"className":"MonoScript","version":4,"fields":[{"name":"m_Name","type":"string","align":true,"value":"FramePacer"},{"name":"m_ExecutionOrder","type":"int","value":0},{"name":"m_ClassName","type":"string","align":true,"value":"FramePacer"},{"name":"m_Namespace","type":"string","align":true,"value":"PlimoPlayerTests"},{"name":"m_AssemblyName","type":"string","align":true,"value":"PlimoPlayerTests.dll"},{"name":"m_IsEditorScript","type":"bool","value":false}]})",
        SceneObject(4970, "Test rig", parts),
        SceneBehaviour(4972, 4970, 4963,
                       R"(,{"name":"quitAtFrame","type":"int","value":)" + std::to_string(quitAtFrame) + "}"),
        SceneBehaviour(4973, 4970, 4961, R"(,{"name":"seed","type":"int","value":20261220})"),
        SceneBehaviour(4975, 4970, 4960,
                       SceneReference("sequence", "StepSequence", 4912) +
                           SceneReference("chest", "StorageContainer", 2752) +
                           SceneReference("unit", "TutorialPlayerUnit", 2341)),
    };
    std::vector<std::string> chosen = records;
    if (walkableGround)
        chosen.insert(chosen.end() - 1, SceneBehaviour(4974, 4970, 4962, R"(,{"name":"size","type":"float","value":30})"));
    if (!seeded)
        chosen.erase(chosen.begin() + 6);
    std::string json = "[";
    for (const std::string& record : chosen)
        json += (json.size() > 1 ? "," : "") + record;
    return json + "]";
}
} // namespace

TEST(GamePlayer, TheDemonstrationEmptiesTheChestAndTradesWithTheSpawnedTrader)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("demo.json", DemoRig().c_str());
    // The game's shared file, which holds the people's assets.
    SerializeInto(files, "sharedassets0.assets", ReadText(GameDescriptionPath("sharedassets0.assets.json")));
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.02");
    const fs::path bundle = MakeBundle("Demonstration", files, false);
    // A fresh store: the chest's contents and the character's kit are saved, and would pile up across runs.
    DataHome dataHome(bundle.parent_path() / "DemonstrationHome");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 4000");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Step completed: To the chest", "Chest holds 0",
                               "Character carries Knife, Rope, Lamp", "Step completed: Trader",
                               "Character carries Rope, Lamp, Flask", "Partner carries Compass, Flask, Knife",
                               "Demonstration done"});
    for (const char* unexpected : {"Exception", "missing"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
}

namespace
{
// A saved frame averaged into 64 x 64 cells, as the goldens hold it.
std::vector<uint8_t> DemoFrameCells(const std::string& rgba, int width, int height)
{
    std::vector<uint8_t> cells(64 * 64 * 4);
    for (int cy = 0; cy < 64; ++cy)
        for (int cx = 0; cx < 64; ++cx)
        {
            const int x0 = cx * width / 64, x1 = (cx + 1) * width / 64, y0 = cy * height / 64, y1 = (cy + 1) * height / 64;
            for (int c = 0; c < 4; ++c)
            {
                long sum = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        sum += static_cast<uint8_t>(rgba[(size_t(y) * width + x) * 4 + c]);
                cells[(size_t(cy) * 64 + cx) * 4 + c] = static_cast<uint8_t>(sum / ((x1 - x0) * (y1 - y0)));
            }
        }
    return cells;
}
} // namespace

// The demonstration bundle's first scene as the build describes it, its ground baked into navigation data
// (no walkable ground added), paced one mixed block (1024 samples at 48 kHz) a frame as the run command's
// capture is: it plays through, and its frames at the walk, the chest, the dialogue and the trade match
// their goldens loosely (llvmpipe's threads and the characters' blending move a few levels).
TEST(GamePlayer, TheDemonstrationBundlePlaysOnItsBakedGroundAndShowsItsMoments)
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneTextWith(ReadText(PLIMO_DEMO_SCENE_DESCRIPTION), DemoRig(false, 3500, false).c_str());
    files["globalgamemanagers"] = PacedManagersWithTestScripts("0.021333333");
    // The game's shared files, as the demonstration bundle holds them: its skin's shader is among them.
    const fs::path shared = fs::path(PLIMO_DEMO_SCENE_DESCRIPTION).parent_path().parent_path().parent_path() /
                            "DemoBundle" / "Data" / "sharedassets0.assets";
    const std::string sharedBytes = ReadText(shared);
    ASSERT_FALSE(sharedBytes.empty()) << shared;
    files["sharedassets0.assets"] = std::vector<uint8_t>(sharedBytes.begin(), sharedBytes.end());
    const std::string characterSounds = ReadText(shared.parent_path() / "characters.resS");
    ASSERT_FALSE(characterSounds.empty());
    files["characters.resS"] = std::vector<uint8_t>(characterSounds.begin(), characterSounds.end());
    const fs::path bundle = MakeBundle("DemonstrationBundle", files, false);
    DataHome dataHome(bundle.parent_path() / "DemonstrationBundleHome");
    // The walk to the chest, its panel, the walk to the trader, the dialogue and the trade panel.
    const std::vector<int> moments = {133, 260, 450, 560, 725};
    std::string list;
    for (int frame : moments)
        list += (list.empty() ? "" : ",") + std::to_string(frame);
    const PlayerRun run = RunPlayer(bundle, "-frames 4000 -random-seed 20261220 -capture-frames " + list +
                                                " -capture-file '" + (bundle / "moment-%d.png").string() + "'");
    EXPECT_EQ(0, run.status) << run.output;
    ExpectInOrder(run.output, {"Step completed: To the chest", "Chest holds 0", "Step completed: Trader",
                               "Character carries Rope, Lamp, Flask", "Demonstration done"});
    for (const char* unexpected : {"Exception", "missing", "WalkableGround"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    for (int frame : moments)
    {
        std::string rgba, error;
        int width = 0, height = 0;
        const fs::path png = bundle / ("moment-" + std::to_string(frame) + ".png");
        ASSERT_TRUE(EAGLReadPNG(png.c_str(), rgba, width, height, error)) << error;
        const std::vector<uint8_t> cells = DemoFrameCells(rgba, width, height);
        EXPECT_TRUE(MatchesGoldenImage(("DemonstrationFrame" + std::to_string(frame)).c_str(), cells.data(), 64, 64, 24));
    }
}
