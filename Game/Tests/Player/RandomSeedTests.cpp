#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The player's -random-seed in the real player: each scene draws the same rolls from its start however
// long the scene before it ran, as a generated level must for one seed to give one level.

namespace
{
// A scene whose draws run for the frames given before it loads the next scene, or quits at -1.
std::string SceneDrawing(int frames, int next)
{
    return "[" + SceneScript(5150, "SceneDraws", "MarrowtideTests.dll") + "," + SceneObject(5151, "Draws", {5153}) +
           "," +
           SceneBehaviour(5153, 5151, 5150,
                          R"(,{"name":"frames","type":"int","value":)" + std::to_string(frames) +
                              R"(},{"name":"next","type":"int","value":)" + std::to_string(next) + "}") +
           "]";
}

// Each scene's first draw, in the order the scenes woke.
std::vector<std::string> FirstDraws(int framesOfTheFirstScene, const std::string& seed)
{
    BundleFiles files = SampleFiles();
    files["level0"] = GameSceneFileWith("level0.json", SceneDrawing(framesOfTheFirstScene, 1).c_str());
    files["level1"] = GameSceneFileWith("level0.json", SceneDrawing(2, -1).c_str());
    SerializeInto(files, "globalgamemanagers",
                  ManagersWithScenesText({"Assets/Scenes/First.plimo", "Assets/Scenes/Second.plimo"}));
    const fs::path bundle = MakeBundle("SceneDraws" + std::to_string(framesOfTheFirstScene), files, false);
    const PlayerRun run = RunPlayer(bundle, kBatchUntilTheScriptQuits + " -random-seed " + seed);
    EXPECT_EQ(0, run.status) << run.output;
    std::vector<std::string> draws;
    for (size_t at = run.output.find("First draw of the scene "); at != std::string::npos;
         at = run.output.find("First draw of the scene ", at + 1))
        draws.push_back(RestOfLine(run.output.substr(at), "First draw of the scene "));
    return draws;
}
} // namespace

TEST(GamePlayer, OneRandomSeedGivesEachSceneTheSameDrawsHoweverLongTheSceneBeforeItRan)
{
    const std::vector<std::string> brief = FirstDraws(3, "11");
    const std::vector<std::string> long_ = FirstDraws(90, "11");
    ASSERT_EQ(brief.size(), 2u);
    ASSERT_EQ(long_.size(), 2u);
    EXPECT_EQ(brief, long_);
    // The next scene starts from the seed again: its first draw is the first scene's.
    EXPECT_EQ(brief[1], brief[0]);
    // Another seed, other rolls.
    const std::vector<std::string> other = FirstDraws(3, "12");
    ASSERT_EQ(other.size(), 2u);
    EXPECT_NE(other[1], brief[1]);
}
