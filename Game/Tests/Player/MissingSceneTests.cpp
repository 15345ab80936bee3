#include "Game/Tests/Player/GameTestScenes.h"

#include <gtest/gtest.h>

#include <string>

// The game bundle without the tutorial's level file (every other file of the built bundle linked in): the
// first start goes to the tutorial, whose load is an error naming the scene and its file, once, instead of
// an empty scene that nobody hears of. The player goes on and quits normally.
TEST(GamePlayer, TheTutorialMissingFromTheBundleIsAnErrorInTheLog)
{
    const fs::path bundle = fs::path(PLIMO_TEST_SCRATCH) / "BundleWithoutTutorial";
    fs::remove_all(bundle);
    fs::create_directories(bundle / "Data");
    const fs::path built = fs::path(PLIMO_GAME_BUNDLE_FOLDER);
    fs::create_symlink(built / "Info.plist", bundle / "Info.plist");
    for (const fs::directory_entry& entry : fs::directory_iterator(built / "Data"))
        if (entry.path().filename() != "level2")
            fs::create_symlink(entry.path(), bundle / "Data" / entry.path().filename());

    DataHome dataHome(fs::path(PLIMO_TEST_SCRATCH) / "BundleWithoutTutorialHome");
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(
        CountOf(run.output,
                "Scene 'Assets/Scenes/Tutorial.plimo' couldn't be loaded because its level file 'level2' is "
                "missing."),
        1u)
        << run.output;
    for (const char* unexpected : {"Exception", "ERROR: AddressSanitizer", "runtime error"})
        EXPECT_EQ(run.output.find(unexpected), std::string::npos) << unexpected << "\n" << run.output;
    fs::remove_all(bundle);
}
