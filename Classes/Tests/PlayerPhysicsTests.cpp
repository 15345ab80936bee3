#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
BundleFiles QuittingBundle(const std::string& managers)
{
    BundleFiles files = SampleFiles();
    // QuitAtFrame quits the player in its third frame.
    files["level0"] = Serialize(SampleLevelWithTestScript("QuitAtFrame", R"(,
    {"name": "frames", "type": "int", "value": 3})"));
    files["globalgamemanagers"] =
        Serialize(Replaced(managers, "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"PlimoPlayerTests.dll\""));
    return files;
}
} // namespace

// Physics settings stored under their old names, with a contact offset of 0 and 300 solver iterations:
// the player starts the kit, loads them, reports the offset once, and the kit itself says nothing.
TEST(PlayerPhysics, OldStoredSettingsLoadAndABadContactOffsetIsReportedOnce)
{
    std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    managers = Replaced(managers, "\"m_BounceThreshold\"", "\"m_BounceTreshold\"");
    managers =
        Replaced(managers, "\"m_DefaultSolverIterations\",\n     \"type\": \"int\",\n     \"value\": 6",
                 "\"m_SolverIterationCount\",\n     \"type\": \"int\",\n     \"value\": 300");
    managers =
        Replaced(managers, "\"m_DefaultContactOffset\",\n     \"type\": \"float\",\n     \"value\": 0.01",
                 "\"m_DefaultContactOffset\",\n     \"type\": \"float\",\n     \"value\": 0");
    const fs::path bundle = MakeBundle("PhysicsOldSettings", QuittingBundle(managers), false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "The default contact offset must be greater than zero"), 1) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "[Physics.PhysX]"), 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "QuitAtFrame: quit"), 1) << run.output;
}

// The sample's own settings: the kit runs and nothing of physics reaches the log.
TEST(PlayerPhysics, TheSampleSettingsLogNothingOfPhysics)
{
    const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    const fs::path bundle = MakeBundle("PhysicsSampleSettings", QuittingBundle(managers), false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 600");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOccurrences(run.output, "QuitAtFrame: quit"), 1) << run.output;
    for (const char* physics : {"[Physics.PhysX]", "contact offset", "Couldn't load physics",
                                "PxInitExtensions", "Physics.Simulate"})
        EXPECT_EQ(CountOccurrences(run.output, physics), 0) << physics << "\n" << run.output;
}
