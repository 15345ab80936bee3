#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// Each of the game's scenes, shipped and of the tests, as the data writer writes its description and unchanged, loaded by the real
// player as its first scene: every object reads as it was written. Test objects are left out on purpose,
// since appending them moves the scene's objects in the file and can hide a fault of the reader.

namespace
{
std::vector<std::string> GameSceneNames()
{
    std::vector<std::string> names;
    for (const char* folder : {PLIMO_GAME_DESCRIPTIONS, PLIMO_GAME_SCENES})
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".json" && entry.path().stem() != "globalgamemanagers" &&
                entry.path().stem() != "sharedassets0.assets")
                names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GameSceneAsFirstScene : public testing::TestWithParam<std::string>
{
};
} // namespace

TEST_P(GameSceneAsFirstScene, EveryObjectReadsAsWritten)
{
    BundleFiles files = SampleFiles();
    SerializeInto(files, "level0", ReadText(GameDescriptionPath(GetParam() + ".json")));
    const PlayerRun run = RunPlayer(MakeBundle("FirstScene", files, false));
    EXPECT_EQ(0, run.status) << run.output;
    for (const char* line : {"corrupted", "Mismatched serialization", "different serialization layout"})
        EXPECT_EQ(std::string::npos, run.output.find(line)) << line << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(GamePlayer, GameSceneAsFirstScene, testing::ValuesIn(GameSceneNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });
