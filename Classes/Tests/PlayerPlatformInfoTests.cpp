#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The platform's answers to scripts through the real player: preferences across two runs, and kept from runs
// outside a case's data home; the device generation, a local notification's record and the crash report of
// an unhandled exception.

namespace
{
fs::path PlatformInfoBundle(const std::string& name, const std::string& script,
                            const std::string& fields = "")
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript(script, fields));
    return MakeBundle(name, files, false);
}
} // namespace

// The first run stores and quits (the store is written at shutdown); the second reads through the
// bindings what the first stored, the "@" key under its "_" spelling, a float read as an int as the default.
TEST(PlayerPlatformInfo, PreferencesStoredInOneRunReadBackInTheNext)
{
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "PreferencesHome";
    DataHome dataHome(home);
    const PlayerRun first =
        RunPlayer(PlatformInfoBundle("PreferencesStore", "PreferencesScript"), "-batchmode -frames 20");
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_NE(std::string::npos, first.output.find("PreferencesScript: stored")) << first.output;
    EXPECT_TRUE(fs::exists(home / "plimo3d" / "Library" / "Preferences" / "plimo.playerprefs"));

    const PlayerRun second = RunPlayer(PlatformInfoBundle("PreferencesRead", "PreferencesScript", R"(,
    {"name": "mode", "type": "int", "value": 1})"),
                                       "-batchmode -frames 20");
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_NE(
        std::string::npos,
        second.output.find("PreferencesScript: level 42 volume 0.75 name Ada \xC3\xA9 missing -1 has 1"))
        << second.output;
}

// A run outside every DataHome keeps off the folder the environment names, which stands here for the user's
// own, where other runs save: it starts from an empty folder of its own, the second run too.
TEST(PlayerPlatformInfo, ARunWithoutADataHomeReadsNothingAnotherRunStored)
{
    const fs::path others = fs::path(PLIMO_TEST_SCRATCH) / "PreferencesOfOthersHome";
    {
        DataHome dataHome(others);
        ASSERT_EQ(0, RunPlayer(PlatformInfoBundle("PreferencesOfOthers", "PreferencesScript"), "-batchmode -frames 20")
                         .status);
    }
    ASSERT_TRUE(fs::exists(others / "plimo3d" / "Library" / "Preferences" / "plimo.playerprefs"));
    const fs::path reader = PlatformInfoBundle("PreferencesNotOurs", "PreferencesScript", R"(,
    {"name": "mode", "type": "int", "value": 1})");
    const char* outer = std::getenv("XDG_DATA_HOME");
    const std::string kept = outer != nullptr ? outer : "";
    setenv("XDG_DATA_HOME", others.c_str(), 1);
    const PlayerRun first = RunPlayer(reader, "-batchmode -frames 20");
    const PlayerRun second = RunPlayer(reader, "-batchmode -frames 20");
    if (outer != nullptr)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    for (const PlayerRun* run : {&first, &second})
    {
        EXPECT_EQ(0, run->status) << run->output;
        EXPECT_NE(std::string::npos,
                  run->output.find("PreferencesScript: level -1 volume -1.00 name none missing -1 has 0"))
            << run->output;
    }
}

// The application's pause writes the store: a paused application may be ended without another word.
TEST(PlayerPlatformInfo, PreferencesReachTheDiskWhenTheApplicationPauses)
{
    UseMesa();
    DataHome dataHome(fs::path(PLIMO_TEST_SCRATCH) / "PreferencesPauseHome");
    const PlayerRun run = RunPlayer(PlatformInfoBundle("PreferencesPause", "PreferencesScript", R"(,
    {"name": "mode", "type": "int", "value": 2})"),
                                    "-frames 100");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("PreferencesScript: written at the pause")) << run.output;
}

TEST(PlayerPlatformInfo, TheModelSetBeforeAnythingAsksGivesItsGeneration)
{
    const PlayerRun run =
        RunPlayer(PlatformInfoBundle("DeviceGeneration", "DeviceGenerationScript"), "-batchmode -frames 20");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("DeviceGenerationScript: generation 34")) << run.output;
}

TEST(PlayerPlatformInfo, ALocalNotificationKeepsItsFireDateAndUserInformation)
{
    const PlayerRun run = RunPlayer(PlatformInfoBundle("LocalNotification", "LocalNotificationScript"),
                                    "-batchmode -frames 20");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("LocalNotificationScript: fire date ticks 631139040100000000 "
                              "entries 2 level 4 title Wave"))
        << run.output;
}

// The engine's handler records the exception's texts and ends the process with them on standard error.
TEST(PlayerPlatformInfo, AnUnhandledExceptionEndsTheRunWithTheCrashRecord)
{
    const PlayerRun run = RunPlayer(PlatformInfoBundle("UnhandledException", "UnhandledExceptionScript"),
                                    "-batchmode -frames 20");
    EXPECT_NE(0, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("Crash report: unhandled managed exception\n"
                              "System.InvalidOperationException: the troops ran out of orders"))
        << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "Crash report:")) << run.output;
}
