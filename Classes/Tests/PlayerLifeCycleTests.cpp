#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
fs::path LifeCycleBundle(const std::string& name, const std::vector<std::string>& events)
{
    BundleFiles files = SampleFiles();
    // LifeCycleScript raises each event of its table ("tick event [argument]") on its display-link tick.
    std::string table;
    for (const std::string& event : events)
        table += (table.empty() ? "\"" : ", \"") + event + "\"";
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] =
        Serialize(SampleLevelWithTestScript("LifeCycleScript", R"(,
    {"name": "events", "type": "vector", "element": {"type": "string"}, "value": [)" +
                                                                   table + R"(], "align": true})"));
    return MakeBundle(name, files, false);
}

// Where each line occurs in the output, in order; npos from the first missing one on.
std::vector<size_t> Positions(const std::string& output, const std::vector<std::string>& lines)
{
    std::vector<size_t> positions;
    size_t from = 0;
    for (const std::string& line : lines)
    {
        const size_t at = from == std::string::npos ? std::string::npos : output.find(line, from);
        positions.push_back(at);
        from = at == std::string::npos ? at : at + line.size();
    }
    return positions;
}

// The number after "presented " on the line that begins with the prefix; -1 when there is none.
long PresentedAt(const std::string& output, const std::string& prefix)
{
    const size_t line = output.find(prefix);
    if (line == std::string::npos)
        return -1;
    const size_t number = output.find("presented ", line);
    return number == std::string::npos ? -1 : std::strtol(output.c_str() + number + 10, nullptr, 10);
}
} // namespace

// The test script resigns at tick 10, becomes active at 15, warns of low memory at 20 and quits at 30:
// the life-cycle lines come in order, the scripts hear the pause and the resume, and nothing is presented
// while the application is inactive.
TEST(PlayerLifeCycle, ResignBecomeActiveAndMemoryWarningFromTheRunLoop)
{
    UseMesa();
    const fs::path bundle =
        LifeCycleBundle("LifeCycle", {"10 resign", "15 becomeActive", "20 memoryWarning", "30 quit"});
    const PlayerRun run = RunPlayer(bundle, "-frames 100");
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> expected = {
        "-> applicationDidFinishLaunching()",
        "-> applicationDidBecomeActive()",
        "LifeCycleScript: OnApplicationFocus true",
        "LifeCycleScript: tick 10 resign before",
        "-> applicationWillResignActive()",
        "LifeCycleScript: OnApplicationFocus false",
        "LifeCycleScript: OnApplicationPause true",
        "LifeCycleScript: tick 10 resign after",
        "LifeCycleScript: tick 15 becomeActive before",
        "-> applicationDidBecomeActive()",
        "LifeCycleScript: tick 15 becomeActive after",
        "LifeCycleScript: OnApplicationPause false",
        "LifeCycleScript: tick 20 memoryWarning before",
        "WARNING -> applicationDidReceiveMemoryWarning()",
        "LifeCycleScript: tick 30 quit before",
    };
    const std::vector<size_t> positions = Positions(run.output, expected);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(positions[i], std::string::npos) << "missing or out of order: " << expected[i] << "\n"
                                                   << run.output;
    EXPECT_EQ(run.output.find("OnApplicationPause true", run.output.find("OnApplicationPause true") + 1),
              std::string::npos)
        << "the pause is heard once\n"
        << run.output;

    const long resigned = PresentedAt(run.output, "LifeCycleScript: tick 10 resign after");
    const long beforeActive = PresentedAt(run.output, "LifeCycleScript: tick 15 becomeActive before");
    const long atWarning = PresentedAt(run.output, "LifeCycleScript: tick 20 memoryWarning before");
    EXPECT_GT(resigned, 0) << run.output;
    EXPECT_EQ(resigned, beforeActive) << "nothing is presented while inactive\n" << run.output;
    EXPECT_EQ(atWarning, beforeActive + 5) << "one presented frame per tick once active again\n"
                                           << run.output;
    EXPECT_EQ(run.output.find("-> applicationWillTerminate()"), std::string::npos)
        << "the script's quit ends the process without the system's termination\n"
        << run.output;
}

// SIGTERM in the middle of a run: the run loop delivers the termination on the main thread and the
// player ends normally.
TEST(PlayerLifeCycle, SIGTERMEndsTheRunThroughWillTerminate)
{
    const fs::path bundle = LifeCycleBundle("LifeCycleSignal", {"5 memoryWarning"});
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(output[0]);
        close(output[1]);
        const std::string bundleText = bundle.string();
        execl(PLIMO_PLAYER_PROGRAM, PLIMO_PLAYER_PROGRAM, "-batchmode", "-bundle", bundleText.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string text;
    char buffer[4096];
    bool signalled = false;
    ssize_t got;
    while ((got = read(output[0], buffer, sizeof(buffer))) > 0)
    {
        text.append(buffer, static_cast<size_t>(got));
        // The player is in the middle of its frames once the script's event has come.
        if (!signalled && text.find("LifeCycleScript: tick 5 memoryWarning after") != std::string::npos)
        {
            kill(child, SIGTERM);
            signalled = true;
        }
    }
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(signalled) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("-> applicationWillTerminate()"), std::string::npos) << text;
}

// Resigning twice before a frame queues one pause: scripts hear "OnApplicationPause" true once.
TEST(PlayerLifeCycle, TwoResignsBeforeAFrameAreOnePause)
{
    const fs::path bundle =
        LifeCycleBundle("TwoResigns", {"10 resign", "10 resign", "15 becomeActive", "20 quit"});
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 100");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(2, CountOccurrences(run.output, "-> applicationWillResignActive()")) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "LifeCycleScript: OnApplicationPause true")) << run.output;
}

// A local notification the system hands the application delegate is kept in the received list as a copy:
// the sender's own is gone by the time the list is read.
TEST(PlayerLifeCycle, ReceivedLocalNotificationsAreKeptInArrivalOrder)
{
    setenv("LSAN_OPTIONS", PLIMO_LSAN_MESA_OPTIONS, 1);
    const fs::path bundle =
        LifeCycleBundle("LocalNotificationReceived",
                        {"5 localNotification Reinforcements", "8 localNotification Retreat", "12 quit"});
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 100");
    EXPECT_EQ(0, run.status) << run.output;
    const std::vector<size_t> at =
        Positions(run.output, {"LifeCycleScript: received 1 local notifications, last \"Reinforcements\"",
                               "LifeCycleScript: received 2 local notifications, last \"Retreat\""});
    EXPECT_NE(std::string::npos, at.back()) << run.output;
}
