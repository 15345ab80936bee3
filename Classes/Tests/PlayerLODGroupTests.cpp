// Level-of-detail groups in the player: the sample's crate in a group of two levels, drawn only at the
// level the orthographic camera's view picks, and leaving the group's renderers when destroyed.
#include "Classes/Tests/PlayerDeferredScenes.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The sample level with the crate's renderer in level crateLevel of a group on the crate (none for -1),
// and the test scripts' LODGroupReporter, which destroys the renderer in its destroyFrame-th update.
std::string CrateInLODLevel(int crateLevel, int destroyFrame = 1000)
{
    std::string level = SampleLevelOnPath(-1, false);
    if (crateLevel >= 0)
    {
        // One unit wide, seen by a camera two units high: level 0 (up to 0.99 of the screen) is passed
        // over, level 1 (from 0.01) drawn.
        const std::string crate = R"([{"fileID": 0, "pathID": 104}])";
        level = WithComponentOn(level, 101, 5800);
        level.insert(level.rfind(']'), std::string(R"(,
  {"localIdentifier": 5800, "classID": 205, "className": "LODGroup", "lodGroup": {
    "m_GameObject": {"fileID": 0, "pathID": 101}, "m_Size": 1, "m_LODs": [
      {"m_ScreenRelativeHeight": 0.99, "m_Renderers": )") +
                                                  (crateLevel == 0 ? crate : "[]") + R"(},
      {"m_ScreenRelativeHeight": 0.01, "m_Renderers": )" +
                                                  (crateLevel == 1 ? crate : "[]") + "}]}}");
    }
    // Out of the way of the QuitAtFrame object's identifiers.
    level.insert(level.rfind(']'),
                 ScriptedGameObjectDescription(5811, "Reporter") +
                     MonoScriptDescription(5810, "LODGroupReporter", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                     ScriptComponentDescription(5811, 5810, R"(, {"name": "destroyFrame", "type": "int", "value": )" +
                                                                    std::to_string(destroyFrame) + "}"));
    return level;
}

double CrateRed(const DeferredFrame& frame)
{
    return MeanChannelAround(frame.rgba, frame.width, frame.width / 2, frame.height / 2, 0, 24);
}
} // namespace

// Drawn at its own level the crate is the crate of the sample; at the level the view passes over it is
// culled, and what lies behind it shows.
TEST(PlayerLODGroup, TheCrateIsDrawnOnlyAtTheLevelTheViewPicks)
{
    DeferredFrame plain, drawn, culled;
    ASSERT_TRUE(CaptureDeferredFrame("LODGroupNone", CrateInLODLevel(-1), plain));
    ASSERT_TRUE(CaptureDeferredFrame("LODGroupCrateDrawn", CrateInLODLevel(1), drawn));
    ASSERT_TRUE(CaptureDeferredFrame("LODGroupCrateCulled", CrateInLODLevel(0), culled));
    ASSERT_EQ(plain.rgba.size(), drawn.rgba.size());
    EXPECT_TRUE(plain.rgba == drawn.rgba) << "the crate at its level draws as without a group";
    EXPECT_GT(std::abs(CrateRed(plain) - CrateRed(culled)), 20.0) << CrateRed(plain) << " " << CrateRed(culled);
}

// The reporter sees the group hold the crate, drawn at its level or culled at the other, and then,
// destroyed, leave the group's renderers.
TEST(PlayerLODGroup, ADestroyedRendererLeavesItsGroup)
{
    for (const int crateLevel : {0, 1})
    {
        UseMesa();
        BundleFiles files = SampleFiles();
        files["globalgamemanagers"] = Serialize(TestManagers());
        files["level0"] = Serialize(WithQuitAtFrame(CrateInLODLevel(crateLevel, 4), 6));
        const fs::path bundle = MakeBundle("LODGroupReporter" + std::to_string(crateLevel), files, false);
        const PlayerRun run = RunPlayer(bundle, "-frames 30");
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string seen =
            std::string("LODGroupReporter: cached 1 visible ") + (crateLevel == 1 ? "True" : "False");
        EXPECT_EQ(CountOccurrences(run.output, seen), 1) << crateLevel << "\n" << run.output;
        EXPECT_EQ(CountOccurrences(run.output, "LODGroupReporter: cached 0"), 1) << crateLevel << "\n" << run.output;
        EXPECT_EQ(CountOccurrences(run.output, "broken GameObject reference"), 0) << run.output;
    }
}
